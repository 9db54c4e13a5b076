// The join-point and spline-tangent tools that the viewport's point edits start.
#include "tests/zeichna/tools/ModifyTestSupport.h"

#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/JoinPointAction.h"
#include "zeichna/tools/SplineTangentsAction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Zeichna;
using Tensa::Vector3d;
using Tensa::Vector3f;
using tool_test::Scene;

namespace {

// The last constructor argument false leaves the polyline open, which the join requires of its
// sources.
CDxfLine* Polyline(Scene& s, std::vector<Vector3f> points, bool selected)
{
    return s.Add(new CDxfLine(points.data(), points.size(), false), selected);
}

// Compares the count first, so that the loop cannot read past the end. World x and y are checked,
// z is not.
void ExpectPoints(const CDxfLine& line, const std::vector<Vector3f>& want)
{
    ASSERT_EQ(size_t(line.GetNumPoints()), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(line.GetWorldPoint(i).x, want[i].x, 1e-5f) << i;
        EXPECT_NEAR(line.GetWorldPoint(i).y, want[i].y, 1e-5f) << i;
    }
}

// Starts the join on the target as the viewport does, picks the sources by
// a window over the whole drawing and presses Enter.
void Join(Scene& s, CDxfLine* target)
{
    // JoinPoint works on the selected line and the base point, so both are set up before the call.
    s.draw.SelectNone();
    s.draw.Select(target, 0);
    s.view.SetBasePoint(target->GetWorldPoint(0));
    s.view.JoinPoint();
    ASSERT_NE(s.handler.GetAction(), nullptr);
    // The tool runs without a command number of its own; after the join the handler is back at 0.
    EXPECT_EQ(s.handler.GetCurrDrawAction(), -1);
    // The window below also covers the target, which stays locked while the sources are picked.
    EXPECT_TRUE(target->IsLocked());
    // Reaches from (-20, 20) to (20, -5) and so takes in each line and arc that the tests draw.
    s.Drag(Scene::Px(-20, 20), Scene::Px(20, -5));
    s.handler.GetAction()->Apply();
}

TEST(JoinPointAction, ChainedLinesJoinInOneGoWhateverTheirOrder)
{
    Scene s(true);
    CDxfLine* target = s.Line(0, 0, 1, 0, false);
    // Added from the far end inwards: at first only the last of these touches the target. One pass
    // in drawing order would miss the others, so the join has to look again after each success.
    s.Line(3, 0, 4, 0, false);
    s.Line(2, 0, 3, 0, false);
    s.Line(1, 0, 2, 0, false);
    Join(s, target);
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    EXPECT_EQ(s.handler.GetCurrDrawAction(), 0);
    // Four lines have eight ends, but each shared point is kept once, which leaves five.
    ExpectPoints(*target, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    // The joined sources are gone from the drawing.
    EXPECT_EQ(s.draw.GetNumEntities(), 1u);
    EXPECT_FALSE(target->IsLocked());
    EXPECT_FALSE(target->IsSelected());
}

TEST(JoinPointAction, AReversedLineKeepsItsShape)
{
    Scene s(true);
    CDxfLine* target = s.Line(0, 0, 10, 0, false);
    // Starts where the target starts, so it has to be turned round and put in front.
    CDxfLine* source = Polyline(s, {{0, 0, 0}, {-5, 0, 0}, {-5, 5, 0}}, false);
    source->SetBulge(0, 0.5f);
    Join(s, target);
    ExpectPoints(*target, {{-5, 5, 0}, {-5, 0, 0}, {0, 0, 0}, {10, 0, 0}});
    EXPECT_FLOAT_EQ(target->GetBulge(0), 0.0f);
    // The bulge belonged to the segment from (0, 0) to (-5, 0). Turned round this is the second
    // segment, and its sign changes because the arc is now run through the other way.
    EXPECT_FLOAT_EQ(target->GetBulge(1), -0.5f);
    EXPECT_FLOAT_EQ(target->GetBulge(2), 0.0f);
}

TEST(JoinPointAction, AnArcBecomesOneArcSegment)
{
    Scene s(true);
    CDxfLine* target = s.Line(0, 0, 1, 0, false);
    // Centre (1, 1), radius 1, from -90° to 0°: the arc begins at (1, 0), the target's end, and
    // finishes at (2, 1).
    s.Add(new CDxfArc(Vector3f(1, 1, 0), 1, -std::numbers::pi / 2, 0, Vector3f(0, 0, 1), 0), false);
    Join(s, target);
    ExpectPoints(*target, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}});
    // The bulge is the tangent of a quarter of the arc's angle: tan(90° / 4) = 0.41421, positive
    // for counterclockwise.
    EXPECT_NEAR(target->GetBulge(1), 0.4142136f, 1e-5f);
    EXPECT_EQ(s.draw.GetNumEntities(), 1u);
}

TEST(JoinPointAction, EndsApartOrClosedLinesAreNotJoined)
{
    Scene s(true);
    CDxfLine* target = s.Line(0, 0, 1, 0, false);
    // A gap of 0.00002 is already too wide to join.
    s.Line(1.00002f, 0, 2, 0, false);
    // One corner lies exactly on the target's end, so being closed is what keeps the square out.
    const Vector3f square[4] = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}};
    s.Add(new CDxfLine(square, 4, true), false);
    Join(s, target);
    ExpectPoints(*target, {{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(s.draw.GetNumEntities(), 3u);
    // The lock is released even if nothing was joined.
    EXPECT_FALSE(target->IsLocked());
}

TEST(JoinPointAction, CancelledBeforeTheJoinOnlyUnlocks)
{
    Scene s(true);
    // Added selected, so the tool can be started directly.
    CDxfLine* target = s.Line(0, 0, 1, 0);
    s.view.JoinPoint();
    ASSERT_TRUE(target->IsLocked());
    s.handler.GetAction()->Cancel();
    EXPECT_FALSE(target->IsLocked());
    ExpectPoints(*target, {{0, 0, 0}, {1, 0, 0}});
}

// A scene with a selected spline through three fit points, on which the tangent tool is already
// running when a test begins. Both tangents are given as zero vectors.
struct SplineScene : Scene {
    SplineScene() : Scene(true)
    {
        const Vector3f fit[3] = {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}};
        spline = Add(new DxfSpline(fit, 3, Vector3d(), Vector3d(), false), true);
        view.SplineTangents();
    }
    // Gives -1 once the tool has ended, so the tests need not check for a null action themselves.
    int Stage() const { return handler.GetAction() ? handler.GetAction()->GetStage() : -1; }
    DxfSpline* spline;
};

TEST(SplineTangentsAction, TwoClicksSetBothTangentsAndEnd)
{
    SplineScene s;
    ASSERT_EQ(s.Stage(), 2);
    // Taken while the tool is running but before the first mouse move, for the comparison at the
    // end.
    const std::vector<uint32_t> before = s.window.Pixels();
    s.view.MouseMove(Scene::Px(0, 10), Scene::At(0, 10));
    s.view.LeftButtonDown(Scene::Px(0, 10), Scene::At(0, 10));
    EXPECT_EQ(s.Stage(), 3);
    // Each tangent is the direction from its end of the spline to the click, at unit length: from
    // (0, 0) to (0, 10) gives (0, 1), from (10, 0) to (20, 0) gives (1, 0).
    s.view.LeftButtonDown(Scene::Px(20, 0), Scene::At(20, 0));
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    const Vector3d a = s.spline->GetStartTangent();
    const Vector3d b = s.spline->GetEndTangent();
    EXPECT_NEAR(a.x, 0, 1e-6);
    EXPECT_NEAR(a.y, 1, 1e-6);
    EXPECT_NEAR(b.x, 1, 1e-6);
    EXPECT_NEAR(b.y, 0, 1e-6);
    // Refitted: the curve is the one fitted with these tangents.
    const Vector3f fit[3] = {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}};
    const util::ref_ptr<DxfSpline> want(new DxfSpline(fit, 3, Vector3d(0, 1, 0), Vector3d(1, 0, 0), false));
    ASSERT_EQ(s.spline->GetNumControlPoints(), want->GetNumControlPoints());
    for (int i = 0; i < want->GetNumControlPoints(); ++i) {
        EXPECT_NEAR(s.spline->GetControlPoint(i).x, want->GetControlPoint(i).x, 1e-5) << i;
        EXPECT_NEAR(s.spline->GetControlPoint(i).y, want->GetControlPoint(i).y, 1e-5) << i;
    }
    // The lines drawn while aiming must have been taken off again.
    EXPECT_EQ(s.window.Pixels(), before);
}

TEST(SplineTangentsAction, RightButtonGivesAZeroTangentAndEscChangesNothing)
{
    SplineScene s;
    const Vector3d end = s.spline->GetEndTangent();
    // The right button does not end the tool here; it leaves this tangent at zero and goes on to
    // the next.
    s.view.RightButtonPressed(Scene::Px(5, 5), Scene::At(5, 5));
    s.view.RightButtonReleased();
    EXPECT_EQ(s.Stage(), 3);
    auto* tool = static_cast<SplineTangentsAction*>(s.handler.GetAction());
    EXPECT_EQ(tool->GetStartTangent(), Vector3d(0, 0, 0));
    // Moves the end tangent to another direction first, so that Cancel has something to discard.
    s.view.MouseMove(Scene::Px(30, 30), Scene::At(30, 30));
    tool->Cancel();
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    EXPECT_EQ(s.spline->GetEndTangent(), end);
}

TEST(SplineTangentsAction, TypedVectorsAndStatus)
{
    // The setting is global, so it is put back at the end for the tests that follow.
    const int precision = g_LibSettings.m_nAngularPrecision;
    g_LibSettings.m_nAngularPrecision = 1;
    // The spline starts at the origin, so the absolute and the relative input mean the same
    // direction. Scaled to length 1 it is 1/√2 = 0.7071 in x and y.
    for (const wchar_t* typed : {L"1;1", L"@1;1"}) {
        SplineScene s;
        s.view.MouseMove(Scene::Px(5, 5), Scene::At(5, 5));
        std::wstring status;
        s.handler.GetAction()->GetStatusText(status);
        // The mouse at (5, 5) seen from the origin gives 45°, written with the one decimal place
        // set above.
        EXPECT_EQ(status, L"φ1 = 45.0°");
        auto* tool = static_cast<SplineTangentsAction*>(s.handler.GetAction());
        s.bar.TypeOver(typed);
        s.bar.OnExecute();
        EXPECT_EQ(s.Stage(), 3);
        EXPECT_NEAR(tool->GetStartTangent().x, 0.7071068, 1e-6);
        EXPECT_NEAR(tool->GetStartTangent().y, 0.7071068, 1e-6);
        EXPECT_EQ(tool->GetStartTangent().z, 0.0);
    }
    g_LibSettings.m_nAngularPrecision = precision;
}

} // namespace
