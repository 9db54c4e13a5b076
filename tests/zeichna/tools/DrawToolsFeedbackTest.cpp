// Every drawing tool of the command table: its feedback is drawn in XOR and
// leaves no trace when the tool ends, and a tool ended inside its own
// handler is not touched again (the sanitizer watches).
#include "tests/zeichna/tools/DrawToolScene.h"

#include "zeichna/tools/DrawPolylineAction.h"

using namespace Zeichna;
using tool_test::DrawScene;

namespace {

// The points each tool takes before its feedback shows the whole shape.
struct ToolCase {
    int code;
    int clicks;
    // Arc option for the polyline: an arc tool on top of it.
    bool arc = false;
};

const ToolCase kTools[] = {
    {2, 1},  {3, 1},  {4, 2},  {4, 2, true}, {5, 1},  {40, 1}, {41, 1}, {42, 1}, {43, 2}, {44, 2}, {45, 2},
    {46, 1}, {50, 2}, {51, 2}, {52, 2},      {53, 2}, {54, 2}, {55, 2}, {56, 2}, {57, 2}, {58, 0},
};

std::string Name(const ToolCase& c)
{
    return "command " + std::to_string(c.code) + (c.arc ? " with an arc" : "");
}

} // namespace

TEST(DrawToolsFeedback, EscapeLeavesTheWindowAsItWas)
{
    for (const ToolCase& c : kTools) {
        SCOPED_TRACE(Name(c));
        DrawScene s;
        // Something to start a tangent arc from.
        s.AddLine(-30, -20, -20, -20);
        const std::vector<uint32_t> before = s.Pixels();
        s.handler.SetCurrDrawAction(c.code);
        ASSERT_NE(s.Tool(), nullptr);
        const float pts[3][2] = {{-10, -10}, {10, 5}, {0, 15}};
        for (int i = 0; i < c.clicks; ++i) {
            s.Move(pts[i][0], pts[i][1]);
            s.Click(pts[i][0], pts[i][1]);
        }
        if (c.arc) {
            ASSERT_TRUE(s.Option(DrawPolylineAction::OptionArc));
        }
        s.Move(20, 20);
        EXPECT_TRUE(s.Tool()->IsVisible());
        EXPECT_NE(s.Pixels(), before) << "the feedback shows";
        const size_t count = s.Count();
        EXPECT_TRUE(s.Key(27));
        EXPECT_EQ(s.Tool(), nullptr);
        EXPECT_EQ(s.Count(), count) << "nothing added";
        EXPECT_EQ(s.Pixels(), before);
    }
}

TEST(DrawToolsFeedback, ARightClickEndsTheToolBeforeItsFirstPoint)
{
    for (const ToolCase& c : kTools) {
        if (c.arc) continue;
        SCOPED_TRACE(Name(c));
        DrawScene s;
        s.handler.SetCurrDrawAction(c.code);
        ASSERT_NE(s.Tool(), nullptr);
        s.RightClick(5, 5);
        EXPECT_EQ(s.Tool(), nullptr);
        EXPECT_EQ(s.Count(), 0u);
    }
}

TEST(DrawToolsFeedback, AnArcToolUnderAPolylineEndsWithIt)
{
    DrawScene s;
    s.Start<DrawPolylineAction>(4);
    s.Click(0, 0);
    s.Click(10, 0);
    ASSERT_TRUE(s.Option(DrawPolylineAction::OptionArc));
    s.Move(15, 5);
    // Escape reaches the polyline first and ends both.
    EXPECT_TRUE(s.Key(27));
    EXPECT_EQ(s.Tool(), nullptr);
    EXPECT_EQ(s.Count(), 0u);
    // A right click under a polyline of two vertices finishes it instead.
    s.Start<DrawPolylineAction>(4);
    s.Click(0, 0);
    s.Click(10, 0);
    ASSERT_TRUE(s.Option(DrawPolylineAction::OptionArc));
    s.Move(15, 5);
    s.RightClick(15, 5);
    EXPECT_EQ(s.Count(), 1u);
    EXPECT_NE(dynamic_cast<DrawPolylineAction*>(s.Tool()), nullptr);
}
