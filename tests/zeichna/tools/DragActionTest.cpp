/*
 * Drives the drag tool through a scene's handler with hand-made mouse events, then compares the
 * end points of the drawn lines. Start puts a tool into the handler by its code, 1 for turning and
 * 59 for moving, and Drag sends it a press, a move and a release. Rotation centre and line-modify
 * mode are set before the tool starts. The window's capture count has to be back at 0 when a drag
 * is over, whether it was finished or broken off.
 */
#include "tests/zeichna/tools/ModifyTestSupport.h"

#include "zeichna/tools/DragAction.h"

using namespace Zeichna;
using Tensa::Vector3f;
using tool_test::ExpectEnds;
using tool_test::Scene;

namespace {

constexpr uint32_t kLeft = DrawAction::ModLeftButton;

// The handler keeps the tool, so the returned pointer serves only until the tool ends. A tool of
// another type gives null and a recorded failure, but the calling test runs on.
DragAction* Start(Scene& s, int32_t code)
{
    s.handler.SetCurrDrawAction(code);
    auto* tool = dynamic_cast<DragAction*>(s.handler.GetAction());
    EXPECT_NE(tool, nullptr);
    return tool;
}

// Positions are world coordinates, sent together with the matching pixel. The move carries no
// modifiers, so a case can add Ctrl to the release alone.
void Drag(DragAction* tool, float x0, float y0, float x1, float y1, uint32_t releaseModifiers = kLeft)
{
    tool->MousePressed(Scene::Px(x0, y0), Scene::At(x0, y0), kLeft);
    tool->MouseMoved(Scene::Px(x1, y1), Scene::At(x1, y1), 0);
    tool->MouseReleased(Scene::Px(x1, y1), Scene::At(x1, y1), releaseModifiers);
}

} // namespace

TEST(DragAction, RotatesTheSelectionAboutTheCentre)
{
    Scene s;
    CDxfLine* line = s.Line(55, 50, 60, 50);
    s.handler.SetRotCenter(Tensa::Vector2f(50, 50));
    DragAction* tool = Start(s, 1);
    ASSERT_EQ(tool->GetStage(), 2);
    // About (50, 50) the pointer turns from direction (10, 0) to (0, 10). The press lies 20 pixels
    // from the centre, far enough to turn the selection instead of grabbing the centre.
    Drag(tool, 60, 50, 50, 60);
    // A quarter turn to the left: (55, 50) goes to (50, 55).
    ExpectEnds(*line, Vector3f(50, 55, 0), Vector3f(50, 60, 0));
    // Unlike the move with code 59, a finished rotation leaves the tool in the handler, back at
    // stage 0.
    EXPECT_EQ(s.handler.GetAction(), tool);
    EXPECT_EQ(tool->GetStage(), 0);
    EXPECT_EQ(s.window.m_captures, 0);
    EXPECT_EQ(s.window.m_unbalancedReleases, 0);
}

TEST(DragAction, APressNearTheCentreMovesTheCentre)
{
    Scene s;
    s.Line(55, 60, 60, 60);
    s.handler.SetRotCenter(Tensa::Vector2f(50, 50));
    DragAction* tool = Start(s, 1);
    // (55, 50) lies 10 pixels from the centre.
    tool->MousePressed(Scene::Px(55, 50), Scene::At(55, 50), kLeft);
    EXPECT_EQ(tool->GetStage(), 4);
    EXPECT_TRUE(s.window.HasCapture());
    tool->MouseMoved(Scene::Px(57, 52), Scene::At(57, 52), 0);
    tool->MouseReleased(Scene::Px(57, 52), Scene::At(57, 52), kLeft);
    // The centre follows the pointer's travel and does not jump to the pointer: (50, 50) plus (2,
    // 2) gives (52, 52), while the release was at (57, 52).
    EXPECT_FLOAT_EQ(s.handler.GetRotCenter().x, 52.0f);
    EXPECT_FLOAT_EQ(s.handler.GetRotCenter().y, 52.0f);
    EXPECT_EQ(tool->GetStage(), 0);
    EXPECT_EQ(s.window.m_captures, 0);
}

// The line-modify mode lets x through with bits 0x01 without 0x08, y with
// 0x02 without 0x10; Ctrl at the release adds a moved copy instead.
TEST(DragAction, MovesTheSelectionOnceAndEnds)
{
    struct Case {
        uint16_t mode;
        uint32_t modifiers;
        Vector3f a, b;
        bool copy;
    };
    // The pointer travels by (3, 4). Mode 7 has 0x01 and 0x02 without 0x08 or 0x10, so both parts
    // pass. Mode 6 lacks 0x01 and mode 0x0F has 0x08, so in both x stays and only the 4 in y is
    // applied.
    const Case cases[] = {
        {7, kLeft, {13, 14, 0}, {23, 14, 0}, false},
        {6, kLeft, {10, 14, 0}, {20, 14, 0}, false},
        {0x0F, kLeft, {10, 14, 0}, {20, 14, 0}, false},
        {7, kLeft | DrawAction::ModRightCtrl, {13, 14, 0}, {23, 14, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Scene s;
        CDxfLine* line = s.Line(10, 10, 20, 10);
        s.handler.SetLineModifyMode(c.mode);
        DragAction* tool = Start(s, 59);
        Drag(tool, 15, 10, 18, 14, c.modifiers);
        // The move ends the tool by itself, so from here on the test asks the handler and leaves
        // the tool pointer alone.
        EXPECT_EQ(s.handler.GetAction(), nullptr);
        EXPECT_EQ(s.handler.GetCurrDrawAction(), 0);
        EXPECT_EQ(s.window.m_captures, 0);
        if (c.copy) {
            ExpectEnds(*line, Vector3f(10, 10, 0), Vector3f(20, 10, 0));
            // Has to stop the test on failure, because the copy is read at index 1 next.
            ASSERT_EQ(s.draw.GetNumEntities(), 2u);
            ExpectEnds(*static_cast<CDxfLine*>(s.draw.GetEntity(1)), c.a, c.b);
        } else {
            EXPECT_EQ(s.draw.GetNumEntities(), 1u);
            ExpectEnds(*line, c.a, c.b);
        }
    }
}

// Ending the tool while it drags gives the mouse back, whatever stage it is in.
TEST(DragAction, EndingMidDragReleasesTheCapture)
{
    struct Case {
        int32_t code;
        float x, y;
        bool byEscape;
    };
    // With code 1, a press at (55, 50) grabs the centre and one at (70, 50), 40 pixels away,
    // starts a turn. With code 59, (15, 10) lies on the line itself.
    for (const Case& c :
         {Case{1, 55, 50, true}, Case{1, 55, 50, false}, Case{1, 70, 50, true}, Case{59, 15, 10, true}}) {
        // Gives each case its own number: 1155, 155, 1170 and 6915.
        SCOPED_TRACE(c.code * 100 + int(c.x) + (c.byEscape ? 1000 : 0));
        Scene s;
        CDxfLine* line = s.Line(10, 10, 20, 10);
        s.handler.SetRotCenter(Tensa::Vector2f(50, 50));
        DragAction* tool = Start(s, c.code);
        tool->MousePressed(Scene::Px(c.x, c.y), Scene::At(c.x, c.y), kLeft);
        EXPECT_TRUE(s.window.HasCapture());
        if (c.byEscape) {
            tool->KeyPressed(27, 0);
        } else {
            tool->MousePressed(Scene::Px(c.x, c.y), Scene::At(c.x, c.y), DrawAction::ModRightButton);
            tool->MouseReleased(Scene::Px(c.x, c.y), Scene::At(c.x, c.y), DrawAction::ModRightButton);
        }
        EXPECT_EQ(s.handler.GetAction(), nullptr);
        EXPECT_EQ(s.window.m_captures, 0);
        EXPECT_EQ(s.window.m_unbalancedReleases, 0);
        ExpectEnds(*line, Vector3f(10, 10, 0), Vector3f(20, 10, 0));
    }
}

// The viewport starts the move itself on a press on the selection.
TEST(DragAction, APressOnTheSelectionDragsItThroughTheViewport)
{
    Scene s;
    CDxfLine* line = s.Line(10, 10, 20, 10);
    // Between the line's grips, 5 pixels from each.
    s.Drag(Scene::Px(17.5f, 10), Scene::Px(20.5f, 14));
    ExpectEnds(*line, Vector3f(13, 14, 0), Vector3f(23, 14, 0));
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    EXPECT_EQ(s.window.m_captures, 0);
}
