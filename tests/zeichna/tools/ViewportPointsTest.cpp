// The viewport's edits of points and vertices at the base point.
#include "tests/zeichna/tools/ModifyTestSupport.h"
#include "tests/zeichna/tools/RecordingDialogs.h"

#include "zeichna/document/Layer.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Zeichna;
using Tensa::Vector3d;
using Tensa::Vector3f;
using tool_test::Scene;

namespace {

// The first vertex of a closed line is not repeated in the argument; the line stores the closing
// point itself.
CDxfLine* Polyline(Scene& s, std::vector<Vector3f> points, bool closed = false, bool selected = true)
{
    return s.Add(new CDxfLine(points.data(), points.size(), closed), selected);
}

void ExpectPoints(const CDxfLine& line, const std::vector<Vector3f>& want)
{
    // Ends this helper on a different count, so the loop does not read past the last vertex; the
    // calling test goes on. Heights are not compared.
    ASSERT_EQ(size_t(line.GetNumPoints()), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(line.GetWorldPoint(i).x, want[i].x, 1e-5f) << i;
        EXPECT_NEAR(line.GetWorldPoint(i).y, want[i].y, 1e-5f) << i;
    }
}

// A right press sets the base point, as before a context menu.
void At(Scene& s, float x, float y)
{
    s.view.RightButtonPressed(Scene::Px(x, y), Scene::At(x, y));
}

TEST(ViewportPoints, AddPointKeepsClearOfVertices)
{
    struct Case {
        float x, y;
        std::vector<Vector3f> want;
    };
    // A new vertex closer than 0.5 to an existing one is moved along the segment: x = 0.2 becomes
    // 0.5, and 9.8 becomes 9.5. Both cases use a segment of length 10. A press off the line adds
    // nothing.
    const Case cases[] = {
        {0.2f, 0, {{0, 0, 0}, {0.5f, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
        {9.8f, 0, {{0, 0, 0}, {9.5f, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
        {20, 20, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
    };
    for (const Case& c : cases) {
        Scene s;
        CDxfLine* line = Polyline(s, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
        At(s, c.x, c.y);
        s.view.AddPoint();
        ExpectPoints(*line, c.want);
    }
}

TEST(ViewportPoints, DeletePointCountsDistinctVertices)
{
    {
        Scene s;
        CDxfLine* line = Polyline(s, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, true);
        // Nearest to vertex (4,0), which is removed. Two distinct vertices remain and the line
        // stays closed, so GetPoints() holds three entries: the two and the repeated first one.
        At(s, 3.9f, 0.1f);
        s.view.DeletePoint();
        ExpectPoints(*line, {{0, 0, 0}, {0, 3, 0}});
        EXPECT_TRUE(line->IsClosed());
        EXPECT_EQ(line->GetPoints().Size(), 3u);
    }
    {
        // An open line of two points cannot lose one, so the call leaves it as it was.
        Scene s;
        CDxfLine* line = Polyline(s, {{0, 0, 0}, {4, 0, 0}});
        At(s, 4, 0);
        s.view.DeletePoint();
        ExpectPoints(*line, {{0, 0, 0}, {4, 0, 0}});
    }
}

TEST(ViewportPoints, SplitPointCutsOpensOrLeavesTheEnds)
{
    {
        Scene s;
        CDxfLine* line = Polyline(s, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
        // A bulge belongs to the segment that starts at its vertex, here the one from (10,0) to
        // (10,10).
        line->SetBulge(1, 0.5f);
        At(s, 10, 0.2f);
        s.view.SplitPoint();
        // Both parts keep the vertex at the cut. The segment with the bulge goes to the new line,
        // where it has index 0; the old line now ends at that vertex, so its bulge there must be
        // cleared.
        ExpectPoints(*line, {{0, 0, 0}, {10, 0, 0}});
        EXPECT_EQ(line->GetBulge(1), 0.0f);
        ASSERT_EQ(s.draw.GetNumEntities(), 2u);
        auto* tail = dynamic_cast<CDxfLine*>(s.draw.GetEntities()[1].get());
        ASSERT_NE(tail, nullptr);
        ExpectPoints(*tail, {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
        EXPECT_EQ(tail->GetBulge(0), 0.5f);
        EXPECT_EQ(tail->GetBulge(1), 0.0f);
        EXPECT_FALSE(tail->IsSelected());
        EXPECT_FALSE(s.draw.HasSelection());
    }
    {
        Scene s;
        CDxfLine* line = Polyline(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
        At(s, 1, 0);
        // Cutting a ring gives one open line and no second entity. The vertices are turned so that
        // the cut comes first, and it is repeated at the end: four vertices become five points.
        s.view.SplitPoint();
        EXPECT_FALSE(line->IsClosed());
        ExpectPoints(*line, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}});
        EXPECT_EQ(s.draw.GetNumEntities(), 1u);
    }
    // At either end an open line stays whole: no part of a single point.
    for (float x : {0.0f, 10.0f}) {
        Scene s;
        CDxfLine* line = Polyline(s, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
        At(s, x, 0);
        s.view.SplitPoint();
        ExpectPoints(*line, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
        EXPECT_EQ(s.draw.GetNumEntities(), 1u);
        // The selection is dropped even when nothing was cut.
        EXPECT_FALSE(s.draw.HasSelection());
    }
}

TEST(ViewportPoints, LineSubdivideIntoEqualPartsKeepsArcs)
{
    tool_test::RecordingDialogs dialogs;
    {
        Scene s;
        CDxfLine* line = Polyline(s, {{0, 0, 0}, {8, 0, 0}});
        // Four parts of a line of length 8 put vertices at 2, 4 and 6. The dialog was offered 10
        // as its starting value, which segmentCountSeen checks.
        dialogs.segmentCount = 4;
        At(s, 3, 0);
        s.view.LineSubdivide();
        ExpectPoints(*line, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}});
        EXPECT_EQ(dialogs.segmentCountSeen, 10);
    }
    {
        Scene s;
        CDxfLine* line = Polyline(s, {{0, 0, 0}, {2, 0, 0}});
        // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle, here
        // below the line around (1,0). The count is still 4, so each part spans 45 degrees and
        // gets tan(11.25°) = 0.1989; the new vertices lie on the circle and not on the chord.
        line->SetBulge(0, 1.0f);
        At(s, 1, -1);
        s.view.LineSubdivide();
        const float r = 0.7071068f;
        ExpectPoints(*line, {{0, 0, 0}, {1 - r, -r, 0}, {1, -1, 0}, {1 + r, -r, 0}, {2, 0, 0}});
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(line->GetBulge(i), 0.1989124f, 1e-5f) << i;
    }
    // One part changes nothing even when confirmed; four parts would, but this time the dialog is
    // cancelled.
    for (int n : {1, 4}) {
        Scene s;
        CDxfLine* line = Polyline(s, {{0, 0, 0}, {8, 0, 0}});
        dialogs.segmentCount = n;
        dialogs.ok = n != 4;
        At(s, 3, 0);
        s.view.LineSubdivide();
        EXPECT_EQ(line->GetNumPoints(), 2) << n;
    }
}

// Keeps the arguments of the factory so the test can see which line and vertex were picked.
struct TestVertexTool : DrawAction {
    TestVertexTool(DrawHandler* h, CDxfLine* l, int v) : DrawAction(h), line(l), vertex(v) {}
    CDxfLine* line;
    int vertex;
};

TEST(ViewportPoints, ChamferAndFilletStartOnInnerOrClosedVertices)
{
    const auto make = [](DrawHandler& h, CDxfLine* l, int v) -> DrawAction* { return new TestVertexTool(&h, l, v); };
    DrawHandler::SetVertexToolFactory(DrawHandler::ToolChamferPoint, make);
    DrawHandler::SetVertexToolFactory(DrawHandler::ToolFilletPoint, make);
    struct Case {
        bool closed;
        float x;
        int vertex; // -1: nothing starts
    };
    // An open line has no second segment at its ends, x = 0 and x = 30, so nothing starts there.
    // When closed, vertex 0 has a neighbour on both sides and is accepted.
    const Case cases[] = {{false, 0, -1}, {false, 30, -1}, {false, 10, 1}, {true, 0, 0}};
    for (bool fillet : {false, true}) {
        for (const Case& c : cases) {
            Scene s(true);
            CDxfLine* line = Polyline(s, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, c.closed);
            At(s, c.x, 0);
            if (fillet)
                s.view.FilletPoint();
            else
                s.view.ChamferPoint();
            auto* tool = dynamic_cast<TestVertexTool*>(s.handler.GetAction());
            if (c.vertex < 0) {
                EXPECT_EQ(tool, nullptr);
                continue;
            }
            ASSERT_NE(tool, nullptr);
            EXPECT_EQ(tool->line, line);
            EXPECT_EQ(tool->vertex, c.vertex);
            // Tools started at a vertex run without a regular action number.
            EXPECT_EQ(s.handler.GetCurrDrawAction(), -1);
        }
    }
    // These factories are static as well; cleared so that no later test starts the tool above.
    DrawHandler::SetVertexToolFactory(DrawHandler::ToolChamferPoint, nullptr);
    DrawHandler::SetVertexToolFactory(DrawHandler::ToolFilletPoint, nullptr);
}

TEST(ViewportPoints, SplineControlPointsAndFitData)
{
    const E3POINT points[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
    // Eight knots for four control points of degree 3. That is the smallest number of control
    // points for this degree, so the first deletion is refused.
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    Scene s;
    auto* spline = s.Add(new DxfSpline(points, 4, sizeof(E3POINT), knots, 3), true);
    At(s, 1, 1);
    s.view.DeleteControlPoint();
    EXPECT_EQ(spline->GetNumControlPoints(), 4);
    // The middle of this curve is (1.5, 0.75). Adding there gives five control points, and the
    // deletion that follows, at the same base point, is now allowed.
    const Vector3d on = spline->GetPointAtParam(0.5);
    At(s, float(on.x), float(on.y));
    s.view.AddControlPoint();
    EXPECT_EQ(spline->GetNumControlPoints(), 5);
    s.view.DeleteControlPoint();
    EXPECT_EQ(spline->GetNumControlPoints(), 4);
    s.view.RefineSpline();
    EXPECT_GT(spline->GetNumControlPoints(), 4);

    Scene f;
    const Vector3f fit[3] = {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}};
    auto* fitted = f.Add(new DxfSpline(fit, 3, Vector3d(1, 0, 0), Vector3d(1, 0, 0), false), true);
    util::PodVector<double> params;
    fitted->GetParamsAtFitPoints(params);
    ASSERT_EQ(params.Size(), 3u);
    // Halfway between the first two fit points in parameter, so the new one must be inserted at
    // index 1. On a spline with fit data AddPoint adds a fit point, where on a polyline it adds a
    // vertex.
    const Vector3d between = fitted->GetPointAtParam((params[0] + params[1]) / 2);
    At(f, float(between.x), float(between.y));
    f.view.AddPoint();
    ASSERT_EQ(fitted->GetNumFitPoints(), 4u);
    EXPECT_NEAR(fitted->GetFitPoint(1).x, between.x, 1e-4);
    EXPECT_NEAR(fitted->GetFitPoint(1).y, between.y, 1e-4);
    // At the end of the curve the point goes last.
    const Vector3d end = fitted->GetEndPoint();
    At(f, float(end.x), float(end.y));
    f.view.AddPoint();
    ASSERT_EQ(fitted->GetNumFitPoints(), 5u);
    // Dropping the fit data also resets both tangents, given as (1, 0, 0) above, to zero.
    f.view.PurgeFitData();
    EXPECT_EQ(fitted->GetNumFitPoints(), 0u);
    EXPECT_EQ(fitted->GetStartTangent(), Vector3d(0, 0, 0));
    EXPECT_EQ(fitted->GetEndTangent(), Vector3d(0, 0, 0));
}

TEST(ViewportPoints, DeformationLineToggles)
{
    Scene s;
    CDxfLine* line = Polyline(s, {{0, 0, 0}, {8, 0, 0}});
    ASSERT_NE(line->GetLayer(), nullptr);
    // Copied before the layer changes, because the second call has to bring the line back to the
    // layer it came from.
    const std::wstring first = line->GetLayer()->GetName();
    EXPECT_FALSE(s.view.IsDeformationLine());
    s.view.SetDeformationLine();
    EXPECT_EQ(line->GetLayer()->GetName(), L"DeformLine");
    EXPECT_TRUE(s.view.IsDeformationLine());
    s.view.SetDeformationLine();
    EXPECT_EQ(line->GetLayer()->GetName(), first);
    // The layer is recognised whatever the case of the name asked for.
    line->SetLayer(s.draw.GetOrCreateLayer(std::wstring(L"DEFORMLINE")));
    EXPECT_TRUE(s.view.IsDeformationLine());
}

TEST(ViewportPoints, ChangeObjectStyleAsksWithThePickedGroup)
{
    tool_test::RecordingDialogs dialogs;
    {
        Scene s;
        CDxfLine* a = s.Line(10, 10, 20, 10);
        CDxfLine* b = s.Line(10, 30, 20, 30);
        a->SetGroupNr(4);
        dialogs.groupAnswer = 9;
        // The press is on line a, so the dialog is offered its group 4. The answer 9 goes to b as
        // well, though b is not under the base point.
        At(s, 15, 10);
        s.view.ChangeObjectStyle(0);
        EXPECT_EQ(dialogs.groupSeen, 4);
        EXPECT_EQ(a->GetGroupNr(), 9);
        EXPECT_EQ(b->GetGroupNr(), 9);
    }
    // Emptied so that the check at the end sees just the two calls that must not ask: one on a
    // line of group 32001, one on a text.
    dialogs.calls.clear();
    {
        Scene s;
        s.Line(10, 10, 20, 10)->SetGroupNr(32001);
        At(s, 15, 10);
        s.view.ChangeObjectStyle(0);
        auto* text = s.Add(new CDxfText(Vector3f(50, 50, 0), L"xy", 5, 0, 0), true);
        (void)text;
        At(s, 51, 51);
        s.view.ChangeObjectStyle(0);
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST(ViewportPoints, PurgeAsksForTheTables)
{
    tool_test::RecordingDialogs dialogs;
    Scene s;
    s.draw.GetOrCreateLayer(std::wstring(L"Unused"));
    const auto layers = s.draw.GetLayers()->GetNumItems();
    // A cancelled dialog must leave the unused layer in place. Confirmed with 2, out of the 7
    // offered, the purge removes it.
    dialogs.ok = false;
    s.view.Purge();
    EXPECT_EQ(s.draw.GetLayers()->GetNumItems(), layers);
    dialogs.ok = true;
    dialogs.purgeAnswer = 2;
    s.view.Purge();
    EXPECT_EQ(dialogs.purgeSeen, 7);
    EXPECT_LT(s.draw.GetLayers()->GetNumItems(), layers);
}

} // namespace
