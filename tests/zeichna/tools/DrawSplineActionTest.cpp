/*
 * Drives the spline tool through the scene's pointer, option and bar entries and checks its stage,
 * its input mode and the splines that reach the drawing. Most tests start from ThreePoints, which
 * leaves a fourth point moving; an option then switches the input mode, and a typed entry or a
 * click answers it. Once the tool has ended, the results are read from the drawing and the
 * controller, not through the old tool pointer.
 */
#include "tests/zeichna/tools/DrawShapeScene.h"

#include "zeichna/document/LanguageStrings.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/tools/DrawSplineAction.h"

#include <gtest/gtest.h>

using namespace Zeichna;
using tool_test::DrawToolScene;

namespace {

constexpr int kSpline = 66;

void ExpectVector(const Tensa::Vector3d& v, double x, double y, double z = 0)
{
    EXPECT_NEAR(v.x, x, 1e-5);
    EXPECT_NEAR(v.y, y, 1e-5);
    EXPECT_NEAR(v.z, z, 1e-5);
}

// Three fit points fixed; the fourth follows the pointer.
DrawSplineAction* ThreePoints(DrawToolScene& s)
{
    // Moving to the next place before clicking puts the moving point there before the click fixes
    // it.
    s.handler.SetCurrDrawAction(kSpline);
    s.Click(0, 0);
    s.Move(10, 5);
    s.Click(10, 5);
    s.Move(20, 0);
    s.Click(20, 0);
    return s.Tool<DrawSplineAction>();
}

} // namespace

TEST(DrawSplineActionTest, FinishAsksBothTangentsThenAddsOneOpenSpline)
{
    DrawToolScene s;
    DrawSplineAction* tool = ThreePoints(s);
    ASSERT_NE(tool, nullptr);
    // The stage equals the number of fixed points, so the spline holds one fit point more: 3 fixed
    // and 1 moving make 4.
    EXPECT_EQ(tool->GetStage(), 3);
    ASSERT_EQ(tool->GetSpline()->GetNumFitPoints(), 4u);

    EXPECT_TRUE(tool->HandleOptionChar('f'));
    EXPECT_EQ(tool->GetInputMode(), DrawSplineAction::ModeStartTangent);
    std::wstring prompt;
    LoadLanguageString(42695, prompt);
    EXPECT_EQ(s.bar.GetStaticText(), prompt);
    // With '@' the tangent runs from the start point.
    s.Type(L"@0;5");
    EXPECT_EQ(tool->GetInputMode(), DrawSplineAction::ModeEndTangent);
    // For the end tangent the reference is the last fixed point, (20, 0), not the moving one.
    EXPECT_FLOAT_EQ(tool->GetReferencePoint().x, 20.0f);
    // Enter on an emptied entry leaves the end free.
    s.Type(L"");

    EXPECT_EQ(s.handler.GetAction(), nullptr);
    const auto splines = s.All<DxfSpline>();
    ASSERT_EQ(splines.size(), 1u);
    const DxfSpline& sp = *splines[0];
    EXPECT_FALSE(sp.IsClosed());
    // Finishing drops the moving point, so 4 fit points become 3.
    ASSERT_EQ(sp.GetNumFitPoints(), 3u);
    ExpectVector(sp.GetFitPoint(0), 0, 0);
    ExpectVector(sp.GetFitPoint(1), 10, 5);
    ExpectVector(sp.GetFitPoint(2), 20, 0);
    ExpectVector(sp.GetStartTangent(), 0, 1);
    // A zero vector stands for a tangent that was left free.
    ExpectVector(sp.GetEndTangent(), 0, 0);
}

TEST(DrawSplineActionTest, CloseAsksOnlyTheStartTangentUnlessItIsSkipped)
{
    {
        DrawToolScene s;
        DrawSplineAction* tool = ThreePoints(s);
        EXPECT_TRUE(tool->HandleOption(DrawSplineAction::OptClose, false));
        // Without '@' the entry is a direction, wherever the spline starts.
        s.Type(L"1;0");
        // A start tangent is enough for a closed spline: the tool ends without asking for the end
        // tangent.
        EXPECT_EQ(s.handler.GetAction(), nullptr);
        const auto splines = s.All<DxfSpline>();
        ASSERT_EQ(splines.size(), 1u);
        EXPECT_TRUE(splines[0]->IsClosed());
        ExpectVector(splines[0]->GetStartTangent(), 1, 0);
    }
    {
        DrawToolScene s;
        DrawSplineAction* tool = ThreePoints(s);
        EXPECT_TRUE(tool->HandleOptionChar('c'));
        s.Type(L"");
        // The skipped start tangent must not end the tool; this has to hold before the old pointer
        // is used again.
        ASSERT_EQ(s.Tool<DrawSplineAction>(), tool);
        EXPECT_EQ(tool->GetInputMode(), DrawSplineAction::ModeEndTangent);
        // The pointer sets the end tangent; the click fixes it.
        s.Move(0, -3);
        s.Click(0, -3);
        ASSERT_EQ(s.All<DxfSpline>().size(), 1u);
    }
}

TEST(DrawSplineActionTest, UndoMovesTheMovingPointToThePointerByLetterAndOntoTheLastPointByButton)
{
    DrawToolScene s;
    DrawSplineAction* tool = ThreePoints(s);
    // Undo by letter at stage 3: the pointer is at (25, 3).
    s.Move(25, 3);
    ASSERT_EQ(tool->GetStage(), 3);
    EXPECT_TRUE(tool->HandleOptionChar('u'));
    ASSERT_EQ(tool->GetStage(), 2);
    ASSERT_EQ(tool->GetSpline()->GetNumFitPoints(), 3u);
    ExpectVector(tool->GetSpline()->GetFitPoint(2), 25, 3);
    // The reference point and the shared last point both step back to (10, 5), the last point
    // still fixed.
    EXPECT_FLOAT_EQ(tool->GetReferencePoint().x, 10.0f);
    EXPECT_FLOAT_EQ(DrawAction::s_lastPoint.y, 5.0f);

    // By button at stage 2: the moving point lies on the last fixed one.
    EXPECT_TRUE(tool->HandleOption(DrawSplineAction::OptUndo, false));
    ASSERT_EQ(tool->GetStage(), 1);
    ExpectVector(tool->GetSpline()->GetFitPoint(1), 0, 0);

    // At stage 1 the spline goes; at stage 0 there is nothing to undo.
    EXPECT_TRUE(tool->HandleOption(DrawSplineAction::OptUndo, false));
    EXPECT_EQ(tool->GetStage(), 0);
    EXPECT_EQ(tool->GetSpline(), nullptr);
    EXPECT_FALSE(tool->HandleOption(DrawSplineAction::OptUndo, true));
}

TEST(DrawSplineActionTest, FitToleranceIsCheckedAndGoesToControllerAndSpline)
{
    DrawToolScene s;
    DrawSplineAction* tool = ThreePoints(s);
    EXPECT_TRUE(tool->HandleOptionChar('t'));
    EXPECT_EQ(tool->GetInputMode(), DrawSplineAction::ModeTolerance);
    s.Type(L"6");
    // The refused 6 leaves the tool asking and the controller's tolerance at its old value.
    ASSERT_EQ(s.bar.refused.size(), 1u);
    EXPECT_EQ(tool->GetInputMode(), DrawSplineAction::ModeTolerance);
    EXPECT_DOUBLE_EQ(s.handler.GetFitTolerance(), 0.0);
    // The pointer is ignored meanwhile.
    s.Click(30, 30);
    EXPECT_EQ(tool->GetStage(), 3);
    s.Type(L"0.5");
    EXPECT_DOUBLE_EQ(s.handler.GetFitTolerance(), 0.5);
    EXPECT_DOUBLE_EQ(tool->GetSpline()->GetFitTolerance(), 0.5);
    // An accepted tolerance returns to point entry with the spline in progress kept.
    EXPECT_EQ(tool->GetInputMode(), DrawSplineAction::ModeFitPoints);
}

TEST(DrawSplineActionTest, FinishNeedsTwoFixedPointsAndTheRightButtonEndsBelowThat)
{
    DrawToolScene s;
    s.handler.SetCurrDrawAction(kSpline);
    auto* tool = s.Tool<DrawSplineAction>();
    s.Click(0, 0);
    // One fixed point is too few for either option, so both return false and the tool goes on
    // until the right click.
    EXPECT_FALSE(tool->HandleOption(DrawSplineAction::OptFinish, false));
    EXPECT_FALSE(tool->HandleOption(DrawSplineAction::OptClose, true));
    s.RightClick();
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    EXPECT_TRUE(s.All<DxfSpline>().empty());
}
