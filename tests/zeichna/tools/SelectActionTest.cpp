/*
 * Tests what SelectAction gives the tools built on it: picking entities of the accepted classes,
 * recording where each was hit, clearing the selection at the start, and the trim option tied to
 * the handler's flag. LinePicker is the smallest such tool, and its step count shows when the base
 * class moves on even though nothing was picked. Picks are driven by direct calls to the tool,
 * while the option test runs it through the handler, so that the bar's log can be read.
 */
#include "tests/zeichna/tools/ModifyTestSupport.h"

#include "zeichna/tools/SelectAction.h"

#include <algorithm>

using namespace Zeichna;
using Tensa::Vector3f;
using tool_test::Log;
using tool_test::Scene;

namespace {

constexpr uint32_t kLeft = DrawAction::ModLeftButton;

// Takes lines only and counts its stage steps.
class LinePicker : public SelectAction {
public:
    explicit LinePicker(DrawHandler* h) : SelectAction(h) { m_classes.push_back(CDxfLine::GetThisClass()); }
    void NextStage() override
    {
        ++steps;
        // Back to the first stage, so every click in a test meets the tool in the same state.
        m_nStage = 0;
    }
    int steps = 0;
};

// Bypasses viewport and handler, so the tool need not be the handler's current action.
void Release(SelectAction& tool, POINT from, POINT to)
{
    tool.MousePressed(from, Scene::World(from), kLeft);
    tool.MouseReleased(to, Scene::World(to), kLeft);
}

} // namespace

TEST(SelectAction, RecordsWhereEachNewLineWasHit)
{
    Scene s;
    CDxfLine* other = s.Line(60, 60, 80, 60);
    const Vector3f corner[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    CDxfLine* polyline = s.Add(new CDxfLine(corner, 3, false), false);
    s.Add(new CDxfPoint(Vector3f(40, 40, 0), 1.0f, CDxfPoint::PointStyle(0)), false);

    LinePicker tool(&s.handler);
    // Line() adds it selected, so constructing the tool must have cleared it. The later check on
    // other depends on this.
    EXPECT_FALSE(other->IsSelected());
    // (10, 4) lies on the leg from (10, 0) to (10, 10). Segments count from 0, so that is segment
    // 1, hit at 4 / 10 = 0.4.
    Release(tool, Scene::Px(10, 4), Scene::Px(10, 4));
    ASSERT_EQ(tool.GetPicks().size(), 1u);
    EXPECT_EQ(tool.GetPicks()[0].entity, polyline);
    EXPECT_EQ(tool.GetPicks()[0].segment, 1);
    EXPECT_NEAR(tool.GetPicks()[0].param, 0.4, 1e-6);
    EXPECT_TRUE(polyline->IsSelected());
    EXPECT_EQ(tool.steps, 1);

    // Picked already, of another class, or a drag: nothing more, but a step each.
    Release(tool, Scene::Px(10, 6), Scene::Px(10, 6));
    Release(tool, Scene::Px(40, 40), Scene::Px(40, 40));
    // Ten pixels are five units, so the release at (75, 60) is still on the line: the movement
    // prevents the pick, not a miss.
    Release(tool, Scene::Px(70, 60), POINT{Scene::Px(70, 60).x + 10, Scene::Px(70, 60).y});
    EXPECT_EQ(tool.GetPicks().size(), 1u);
    EXPECT_FALSE(other->IsSelected());
    EXPECT_EQ(tool.steps, 4);
    // Other buttons neither pick nor step.
    tool.MousePressed(Scene::Px(70, 60), Scene::At(70, 60), DrawAction::ModRightButton);
    tool.MouseReleased(Scene::Px(70, 60), Scene::At(70, 60), DrawAction::ModRightButton);
    EXPECT_EQ(tool.steps, 4);
}

TEST(SelectAction, TrimOptionIsTheControllersFlag)
{
    Scene s(true);
    auto* tool = new LinePicker(&s.handler);
    // Set before the tool starts, so the "on" logged below shows that the button takes its state
    // from the handler.
    s.handler.SetTrimMode(true);
    s.handler.SetAction(tool, -1);
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "bar.AddOption 26 check"), s.log.end());
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "bar.Check 26 on"), s.log.end());
    s.log.clear();
    EXPECT_TRUE(tool->HandleOptionChar('t'));
    EXPECT_FALSE(s.handler.GetTrimMode());
    // The flag goes from off to on although false is passed, so that argument is not the new
    // state.
    EXPECT_TRUE(tool->HandleOption(SelectAction::kTrimOption, false));
    EXPECT_TRUE(s.handler.GetTrimMode());
    // An unknown letter is refused and adds nothing to the log, which is compared in full below.
    EXPECT_FALSE(tool->HandleOptionChar('q'));
    EXPECT_EQ(s.log, (Log{"bar.Check 26 off", "bar.Check 26 on"}));
    s.log.clear();
    s.handler.SetAction(nullptr, 0);
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "bar.RemoveOption 26"), s.log.end());
}

TEST(SelectAction, StartingClearsTheSelection)
{
    Scene s;
    CDxfLine* line = s.Line(10, 10, 20, 10);
    const int redraws = s.window.m_invalidated;
    // Construction alone must clear the selection and cause a redraw; the tool is never handed to
    // the handler.
    LinePicker tool(&s.handler);
    EXPECT_FALSE(line->IsSelected());
    EXPECT_GT(s.window.m_invalidated, redraws);
}
