// The move, rotate, scale and mirror tools, driven through the viewport and
// the input bar as a user drives them.
#include "tests/zeichna/tools/ModifyTestSupport.h"

#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ModifyAction.h"
#include "zeichna/tools/MoveAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace Zeichna;
using Tensa::Vector3f;
using tool_test::ExpectEnds;
using tool_test::Scene;

namespace {

constexpr double kPi = std::numbers::pi;

// Linear precision 2, angular precision 1, metric units, no last point.
class TransformTools : public ::testing::Test {
protected:
    // The settings and the last point are globals that outlive a test. The old settings are saved
    // before being replaced, and the point is cleared so that no test starts from where another
    // one ended.
    void SetUp() override
    {
        m_saved[0] = g_LibSettings.m_nLinearPrecision;
        m_saved[1] = g_LibSettings.m_nAngularPrecision;
        m_saved[2] = g_LibSettings.m_nUnitSystem;
        g_LibSettings.m_nLinearPrecision = 2;
        g_LibSettings.m_nAngularPrecision = 1;
        g_LibSettings.m_nUnitSystem = 0;
        DrawAction::s_lastPoint = Vector3f(0, 0, 0);
    }
    // Runs even when an ASSERT has ended the test early, so a test may change the settings itself,
    // as the imperial one does, without restoring them.
    void TearDown() override
    {
        g_LibSettings.m_nLinearPrecision = m_saved[0];
        g_LibSettings.m_nAngularPrecision = m_saved[1];
        g_LibSettings.m_nUnitSystem = m_saved[2];
    }

    // A press alone is enough for these tools to take a point; no release is sent. The window
    // position and the drawing point are passed together and must describe the same place.
    static void Click(Scene& s, float x, float y) { s.view.LeftButtonDown(Scene::Px(x, y), Scene::At(x, y)); }
    static void Point(Scene& s, float x, float y) { s.view.MouseMove(Scene::Px(x, y), Scene::At(x, y)); }
    // Puts the text into the input bar and executes it, as Enter would. Calling OnExecute without
    // TypeOver stands for Enter on the value already offered.
    static void Type(Scene& s, const std::wstring& text)
    {
        s.bar.TypeOver(text);
        s.bar.OnExecute();
    }
    // Gives -1 when no tool is active, so a tool that ended too early fails a stage check instead
    // of crashing the test.
    static int Stage(const Scene& s) { return s.handler.GetAction() ? s.handler.GetAction()->GetStage() : -1; }
    // Needs an active tool, since the action is used without a check.
    static std::wstring Status(const Scene& s)
    {
        std::wstring text;
        s.handler.GetAction()->GetStatusText(text);
        return text;
    }
    // The lines of the drawing in their order.
    static std::vector<CDxfLine*> Lines(Scene& s)
    {
        // Copies are appended to the drawing, so the source made first is at index 0 and the
        // copies follow in the order they were made.
        std::vector<CDxfLine*> out;
        for (const auto& e : s.draw.GetEntities())
            if (auto* l = dynamic_cast<CDxfLine*>(e.get())) out.push_back(l);
        return out;
    }

private:
    int m_saved[3] = {};
};

TEST_F(TransformTools, MoveByClicksShiftCtrlAndTypedSecondPoint)
{
    Scene s(true);
    CDxfLine* line = s.Line(10, 10, 20, 10);
    // With the line already selected the tool starts at stage 2, waiting for the base point; stage
    // 3 waits for the second point.
    s.handler.SetCurrDrawAction(33);
    ASSERT_EQ(Stage(s), 2);
    Click(s, 10, 10);
    EXPECT_EQ(Stage(s), 3);
    // From the base (10,10) to (15,12) the displacement is (5,2). The tool then returns to stage 2
    // and offers that displacement in the bar, in relative form and with the two decimals set up
    // for these tests.
    Click(s, 15, 12);
    ExpectEnds(*line, {15, 12, 0}, {25, 12, 0});
    EXPECT_EQ(Stage(s), 2);
    EXPECT_EQ(s.bar.editText, L"@5.00;2.00");
    EXPECT_EQ(s.handler.GetLastMoveVector(), Vector3f(5, 2, 0));

    // Shift holds the second point level with the base.
    Click(s, 10, 10);
    // The key goes down only after the base click. The pointer is at (20,13), but the point is
    // taken as (20,10), so the line moves by (10,0) and stays at y = 12.
    s.keys.keys.Press(fw::VK_LSHIFT);
    Click(s, 20, 13);
    // Without the release the key would still act on the following clicks.
    s.keys.keys.ReleaseAll();
    ExpectEnds(*line, {25, 12, 0}, {35, 12, 0});

    Click(s, 10, 10);
    // Ctrl turns this one move into a copy: the source stays at (25,12) and a second line appears
    // 10 further on.
    s.keys.keys.Press(fw::VK_LCONTROL);
    Click(s, 20, 10);
    s.keys.keys.ReleaseAll();
    ASSERT_EQ(Lines(s).size(), 2u);
    ExpectEnds(*line, {25, 12, 0}, {35, 12, 0});
    ExpectEnds(*Lines(s)[1], {35, 12, 0}, {45, 12, 0});

    Click(s, 10, 10);
    // A relative entry counts from the base just clicked, so the source moves up by 5, from y = 12
    // to 17. The copy made before is not part of this move.
    Type(s, L"@0;5");
    ExpectEnds(*line, {25, 17, 0}, {35, 17, 0});
    EXPECT_EQ(s.handler.GetLastMoveVector(), Vector3f(0, 5, 0));
}

// Enter on the unedited field: copies step on from each other, moved
// sources go the same way each time.
TEST_F(TransformTools, EnterRepeatsTheLastDisplacement)
{
    struct Case {
        int code;
        std::vector<Vector3f> starts;
    };
    // With the displacement (3,4), code 34 leaves the source and adds copies at (3,4), (6,8) and
    // (9,12). Code 33 adds nothing and carries the one line through the same three steps to
    // (9,12).
    const Case cases[] = {
        {34, {{0, 0, 0}, {3, 4, 0}, {6, 8, 0}, {9, 12, 0}}},
        {33, {{9, 12, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Scene s(true);
        // The handler keeps the last displacement, and it is set before the tool starts so that
        // the tool can offer it at once.
        s.handler.SetLastMoveVector(Vector3f(3, 4, 0));
        s.Line(0, 0, 1, 0);
        s.handler.SetCurrDrawAction(c.code);
        for (int i = 0; i < 3; ++i) s.bar.OnExecute();
        const std::vector<CDxfLine*> lines = Lines(s);
        ASSERT_EQ(lines.size(), c.starts.size());
        for (size_t i = 0; i < lines.size(); ++i) ExpectEnds(*lines[i], c.starts[i], c.starts[i] + Vector3f(1, 0, 0));
        EXPECT_EQ(Stage(s), 2);
        if (c.code == 33) {
            // The stored vector remains the single step (3,4), not the sum (9,12) of the three
            // moves.
            EXPECT_EQ(s.handler.GetLastMoveVector(), Vector3f(3, 4, 0));
        }
    }
}

TEST_F(TransformTools, MultipleCopyStaysOnItsBaseAndEscLeavesTheSource)
{
    Scene s(true);
    CDxfLine* line = s.Line(10, 10, 20, 10);
    s.handler.SetCurrDrawAction(35);
    // Taken after the tool has started and before its first point, so that it shows the window
    // without feedback.
    const std::vector<uint32_t> before = s.window.Pixels();
    Click(s, 10, 10);
    // Both targets are measured from the base (10,10): the copies are shifted by 10 and 20 in y.
    // The tool stays at stage 3 for more targets and does not ask for a new base.
    Click(s, 10, 20);
    Click(s, 10, 30);
    EXPECT_EQ(Stage(s), 3);
    ASSERT_EQ(Lines(s).size(), 3u);
    ExpectEnds(*Lines(s)[1], {10, 20, 0}, {20, 20, 0});
    ExpectEnds(*Lines(s)[2], {10, 30, 0}, {20, 30, 0});
    // Brings the feedback up first, so that cancelling has something to erase.
    Point(s, 30, 40);
    EXPECT_TRUE(s.handler.GetAction()->IsVisible());
    s.handler.GetAction()->Cancel();
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    ExpectEnds(*line, {10, 10, 0}, {20, 10, 0});
    EXPECT_EQ(s.window.Pixels(), before);
}

// The preview copies follow the pointer without being copied anew.
TEST_F(TransformTools, MovePreviewFollowsThePointer)
{
    Scene s(true);
    s.Line(10, 10, 20, 10);
    s.handler.SetCurrDrawAction(33);
    Click(s, 10, 10);
    Point(s, 12, 10);
    auto* tool = static_cast<MoveAction*>(s.handler.GetAction());
    ASSERT_EQ(tool->GetPreview().size(), 1u);
    // The address of the preview copy is kept to show that the second pointer move shifts the same
    // object.
    const Entity* first = tool->GetPreview()[0].get();
    Point(s, 15, 13);
    ASSERT_EQ(tool->GetPreview().size(), 1u);
    EXPECT_EQ(tool->GetPreview()[0].get(), first);
    // The preview stands at the full offset (5,3) from the base. Were the second move added to the
    // first one's (2,0), it would begin at x = 17 instead of 15.
    ExpectEnds(*static_cast<const CDxfLine*>(first), {15, 13, 0}, {25, 13, 0});
}

TEST_F(TransformTools, RotateByTypedAngles)
{
    struct Case {
        std::vector<std::wstring> typed;
        Vector3f a, b;
    };
    const float h = std::sqrt(3.0f) / 2.0f;
    // A single angle turns the line directly. After r the first value is the reference and the
    // second the new angle, so 30 and 90 turn it by 60 degrees: (1,0) goes to (cos 60, sin 60) =
    // (0.5, h).
    const Case cases[] = {
        {{L"90"}, {0, 1, 0}, {0, 2, 0}},
        {{L"270"}, {0, -1, 0}, {0, -2, 0}},
        {{L"r", L"30", L"90"}, {0.5f, h, 0}, {1, 2 * h, 0}},
    };
    for (const Case& c : cases) {
        // The typed texts are plain ASCII, so copying them character by character gives a readable
        // trace.
        SCOPED_TRACE(std::string(c.typed.back().begin(), c.typed.back().end()));
        Scene s(true);
        CDxfLine* line = s.Line(1, 0, 2, 0);
        s.handler.SetCurrDrawAction(36);
        Click(s, 0, 0);
        ASSERT_EQ(Stage(s), 3);
        for (const std::wstring& t : c.typed) Type(s, t);
        ExpectEnds(*line, c.a, c.b);
        EXPECT_EQ(Stage(s), 2);
    }
}

TEST_F(TransformTools, RotateRemembersItsAnglesForTheNextTool)
{
    Scene s(true);
    s.Line(1, 0, 2, 0);
    s.handler.SetCurrDrawAction(36);
    Click(s, 0, 0);
    Type(s, L"90");
    // The first tool is ended and a new one started, so the angle offered next can only come from
    // what is kept outside the tool.
    s.handler.EndAction();
    s.handler.SetCurrDrawAction(36);
    Click(s, 0, 0);
    EXPECT_EQ(s.bar.editText, L"90.0");

    Type(s, L"r");
    EXPECT_EQ(Stage(s), 4);
    // A typed reference angle leads from stage 4 straight to 7; stage 6 occurs only when the
    // reference is picked with two points.
    Type(s, L"30");
    EXPECT_EQ(Stage(s), 7);
    Type(s, L"90");
    // The handler keeps all three angles in radians: new 90, reference 30, and their difference 60
    // as the rotation.
    EXPECT_NEAR(s.handler.GetRotateNewAngle(), kPi / 2, 1e-6);
    EXPECT_NEAR(s.handler.GetRotateAngle(), kPi / 3, 1e-6);
    EXPECT_NEAR(s.handler.GetRotateRefAngle(), kPi / 6, 1e-6);
}

TEST_F(TransformTools, RotateByPickedReferenceAndStatus)
{
    Scene s(true);
    CDxfLine* line = s.Line(1, 0, 2, 0);
    s.handler.SetCurrDrawAction(36);
    Click(s, 0, 0);
    Point(s, 1, 1);
    // The angle is that of the line from the base (0,0) to the pointer (1,1), shown with one
    // decimal.
    EXPECT_EQ(Status(s), L"φ = 45.0°");
    Type(s, L"r");
    // The two reference points (5,0) and (6,0) give a reference angle of 0.
    Click(s, 5, 0);
    EXPECT_EQ(Stage(s), 6);
    Click(s, 6, 0);
    EXPECT_EQ(Stage(s), 7);
    // The new direction is measured from the first reference point.
    Click(s, 5, 1);
    ExpectEnds(*line, {0, 1, 0}, {0, 2, 0});
    EXPECT_EQ(Stage(s), 2);
}

TEST_F(TransformTools, RotateShowsItsOptionsOnlyInTheirStages)
{
    Scene s(true);
    s.Line(1, 0, 2, 0);
    s.handler.SetCurrDrawAction(36);
    // Drops the entries logged while the tool started, so the searches below find only what the
    // clicks and entries cause.
    s.log.clear();
    Click(s, 0, 0);
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "bar.ShowOption 27"), s.log.end());
    Type(s, L"r");
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "bar.HideOption 27"), s.log.end());
    Type(s, L"30");
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "bar.ShowOption 28"), s.log.end());
    // The right button takes the value the bar shows.
    s.bar.TypeOver(L"90");
    s.view.RightButtonPressed(Scene::Px(50, 50), Scene::At(50, 50));
    s.view.RightButtonReleased();
    EXPECT_EQ(Stage(s), 2);
    EXPECT_NEAR(s.handler.GetRotateAngle(), kPi / 3, 1e-6);
}

TEST_F(TransformTools, ScaleByFactorAndByLengths)
{
    {
        Scene s(true);
        CDxfLine* line = s.Line(2, 1, 3, 1);
        s.handler.SetCurrDrawAction(37);
        Click(s, 1, 1);
        ASSERT_EQ(Stage(s), 3);
        Type(s, L"2");
        // Distances from the base (1,1) are doubled: x = 2 goes to 3 and x = 3 to 5. The line lies
        // level with the base, so y does not change.
        ExpectEnds(*line, {3, 1, 0}, {5, 1, 0});
        s.handler.EndAction();
        s.handler.SetCurrDrawAction(37);
        Click(s, 1, 1);
        EXPECT_EQ(s.bar.editText, L"2.00");
    }
    {
        Scene s(true);
        CDxfLine* line = s.Line(2, 1, 3, 1);
        s.handler.SetCurrDrawAction(37);
        Click(s, 1, 1);
        Type(s, L"r");
        EXPECT_EQ(Stage(s), 4);
        Type(s, L"4");
        Type(s, L"6");
        // The factor is new length over reference length, 6 / 4 = 1.5, which takes the offsets 1
        // and 2 to 1.5 and 3.
        ExpectEnds(*line, {2.5f, 1, 0}, {4, 1, 0});
        EXPECT_EQ(s.handler.GetScaleRefLength(), 4.0f);
        EXPECT_EQ(s.handler.GetScaleNewLength(), 6.0f);
    }
}

TEST_F(TransformTools, ScaleByPickedLengthsShowsDistanceAndFactor)
{
    Scene s(true);
    CDxfLine* line = s.Line(2, 1, 3, 1);
    s.handler.SetCurrDrawAction(37);
    Click(s, 1, 1);
    // A click at stage 3 starts the reference length without the r option, and stage 6 then waits
    // for its second point.
    Click(s, 5, 5);
    EXPECT_EQ(Stage(s), 6);
    Click(s, 7, 5);
    EXPECT_EQ(Stage(s), 7);
    Point(s, 8, 5);
    // The reference runs from (5,5) to (7,5) and is 2 long. The new length is also measured from
    // (5,5), so the pointer at (8,5) gives 3 and the factor 1.5.
    EXPECT_EQ(Status(s), L"d = 3.00 | (1.50)");
    Click(s, 8, 5);
    ExpectEnds(*line, {2.5f, 1, 0}, {4, 1, 0});
    EXPECT_EQ(Stage(s), 2);
}

TEST_F(TransformTools, ImperialUnitsConvertTheLengthsButNotTheFactor)
{
    g_LibSettings.m_nUnitSystem = 1;
    // Read after the switch to feet, so that it holds the factor of the unit system the tool will
    // use.
    const float feet = float(g_LibSettings.GetLengthFactor());
    Scene s(true);
    CDxfLine* line = s.Line(2, 1, 3, 1);
    // The stored factor and reference length are set before the tool starts. The factor 2 appears
    // unchanged in the bar, while the reference length 1 appears later as 3.28.
    s.handler.SetScaleFactor(2);
    s.handler.SetScaleRefLength(1);
    s.handler.SetCurrDrawAction(37);
    Click(s, 1, 1);
    EXPECT_EQ(s.bar.editText, L"2.00");
    Type(s, L"2");
    ExpectEnds(*line, {3, 1, 0}, {5, 1, 0});
    EXPECT_EQ(s.handler.GetScaleFactor(), 2.0f);

    // The lengths are typed in feet; their ratio is the factor.
    Click(s, 1, 1);
    Type(s, L"r");
    EXPECT_EQ(s.bar.editText, L"3.28");
    Type(s, L"4");
    Type(s, L"6");
    // The line is (3,1)-(5,1) by now, so the offsets 2 and 4 from the base grow by 1.5 to 3 and 6.
    // The stored lengths are converted back to metres.
    ExpectEnds(*line, {4, 1, 0}, {7, 1, 0}, 1e-4f);
    EXPECT_FLOAT_EQ(s.handler.GetScaleRefLength(), 4.0f / feet);
    EXPECT_FLOAT_EQ(s.handler.GetScaleNewLength(), 6.0f / feet);
}

TEST_F(TransformTools, MirrorAddsCopiesInANewGroupOrReplaces)
{
    {
        Scene s(true);
        const Vector3f ends[2] = {{1, 1, 0}, {2, 1, 0}};
        // Built by hand because the group number has to be set before the line joins the drawing.
        // The copy must then get the group 4, not share 3.
        auto* line = new CDxfLine(ends, 2, false);
        line->SetGroupNr(3);
        s.Add(line, true);
        s.handler.SetCurrDrawAction(38);
        Click(s, 0, 0);
        Click(s, 0, 5);
        ASSERT_EQ(Lines(s).size(), 2u);
        ExpectEnds(*line, {1, 1, 0}, {2, 1, 0});
        // The axis through (0,0) and (0,5) is the line x = 0, so only the signs of x change.
        ExpectEnds(*Lines(s)[1], {-1, 1, 0}, {-2, 1, 0});
        EXPECT_EQ(Lines(s)[1]->GetGroupNr(), 4);
    }
    {
        Scene s(true);
        CDxfLine* line = s.Line(3, 0, 3, 1);
        s.handler.SetCurrDrawAction(38);
        Click(s, 2, 0);
        // The second axis point is relative to the first, which makes the axis x = 2 and takes x =
        // 3 to 1.
        Type(s, L"@0;1");
        ASSERT_EQ(Lines(s).size(), 2u);
        ExpectEnds(*Lines(s)[1], {1, 0, 0}, {1, 1, 0});
        // The option replaces the sources.
        Type(s, L"e");
        Click(s, 2, 0);
        Click(s, 2, 1);
        // The count remains 2: the source itself is now at x = 1, on top of the copy made before,
        // and no third line is added.
        ASSERT_EQ(Lines(s).size(), 2u);
        ExpectEnds(*line, {1, 0, 0}, {1, 1, 0});
    }
}

TEST_F(TransformTools, ZeroAxisMirrorsNothingButStillCopies)
{
    Scene s(true);
    CDxfLine* line = s.Line(1, 1, 2, 1);
    s.handler.SetCurrDrawAction(38);
    // Two equal points give an axis without direction. The copy is still made, lying exactly over
    // the source, and the source is unchanged.
    Click(s, 4, 4);
    Click(s, 4, 4);
    ASSERT_EQ(Lines(s).size(), 2u);
    ExpectEnds(*Lines(s)[1], {1, 1, 0}, {2, 1, 0});
    ExpectEnds(*line, {1, 1, 0}, {2, 1, 0});
}

// Esc after the feedback was shown leaves the window as it was.
TEST_F(TransformTools, EscErasesEveryToolsFeedback)
{
    for (int code : {33, 34, 35, 36, 37, 38}) {
        SCOPED_TRACE(code);
        Scene s(true);
        s.Line(10, 10, 20, 10);
        s.handler.SetCurrDrawAction(code);
        // Taken once the tool is running but before its first point, so any mark left by the base
        // point or the feedback would show as a difference.
        const std::vector<uint32_t> before = s.window.Pixels();
        Click(s, 5, 5);
        Point(s, 30, 40);
        // The second move makes the tool replace the feedback it drew for (30,40); remains of
        // either drawing would fail the comparison after Cancel.
        Point(s, 35, 45);
        ASSERT_NE(s.handler.GetAction(), nullptr);
        EXPECT_TRUE(s.handler.GetAction()->IsVisible());
        s.handler.GetAction()->Cancel();
        EXPECT_EQ(s.handler.GetAction(), nullptr);
        EXPECT_EQ(s.window.Pixels(), before);
    }
}

} // namespace
