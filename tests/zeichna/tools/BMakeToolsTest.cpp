/*
 * Checks the three tools that work for the block making dialog: the base point marker, the base
 * point pick and the object pick. They share the state returned by RememberedBlockMake(), and the
 * pick tools reach the dialog only through the two callbacks of a BlockMakeDialogLink. Once a pick
 * tool is current it has ended the dialog with its own code; when the pick succeeds it posts the
 * command that reopens the dialog. The tests record both callbacks and compare the lists, so a
 * second call would show up as well.
 */
#include "tests/zeichna/tools/DrawShapeScene.h"

#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/tools/BMakeTools.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Zeichna;
using tool_test::DrawToolScene;

namespace {

struct Link {
    std::vector<int> ended;
    std::vector<int> posted;
    // The callbacks capture this, so the Link must stay in place for as long as a tool may still
    // call them.
    BlockMakeDialogLink Make()
    {
        BlockMakeDialogLink link;
        link.endDialog = [this](int code) { ended.push_back(code); };
        link.postToParent = [this](int command) { posted.push_back(command); };
        return link;
    }
};

// The remembered state is shared by the whole program, so it is set back on entry and on exit,
// even when an assertion leaves the test early.
struct StateReset {
    StateReset() { RememberedBlockMake() = BlockMakeState{}; }
    ~StateReset() { RememberedBlockMake() = BlockMakeState{}; }
};

} // namespace

TEST(BMakeToolsTest, ShowPosDrawsOneRedCrossAtTheRememberedBasePoint)
{
    StateReset reset;
    EXPECT_EQ(RememberedBlockMake().treatment, 1);
    RememberedBlockMake().basePoint = Tensa::Vector3d(3, 1, 0);
    DrawToolScene s;
    BMakeShowPos marker(&s.handler);
    EXPECT_FALSE(marker.IsAutoDelete());
    EXPECT_TRUE(marker.IsReadOnly());
    RecordingDrawContext dc;
    marker.DrawFeedback(dc);
    ASSERT_EQ(dc.calls.size(), 2u);
    EXPECT_EQ(dc.calls[0].op, "SetPen");
    // The colour holds red in its lowest byte, so 0x0000FF is red.
    EXPECT_EQ(dc.calls[0].pen, (PenStyle{0, 0, 0x0000FF}));
    EXPECT_EQ(dc.calls[1].op, "DrawMarkers");
    EXPECT_EQ(dc.calls[1].style, 16);
    EXPECT_EQ(dc.calls[1].size, 10);
    ASSERT_EQ(dc.calls[1].model.size(), 1u);
    EXPECT_DOUBLE_EQ(dc.calls[1].model[0].x, 3.0);
    EXPECT_DOUBLE_EQ(dc.calls[1].model[0].y, 1.0);
}

TEST(BMakeToolsTest, PickBasePointTakesAClickOrARelativeEntryAndPostsTheReopening)
{
    {
        StateReset reset;
        DrawToolScene s;
        Link link;
        s.handler.SetAction(new BMakePickBasePointAction(&s.handler, link.Make()), 68);
        EXPECT_EQ(link.ended, std::vector<int>{1615});
        s.Click(3, 4);
        EXPECT_EQ(s.handler.GetAction(), nullptr);
        EXPECT_EQ(link.posted, std::vector<int>{7325});
        EXPECT_DOUBLE_EQ(RememberedBlockMake().basePoint.x, 3.0);
        EXPECT_DOUBLE_EQ(RememberedBlockMake().basePoint.y, 4.0);
        EXPECT_FLOAT_EQ(DrawAction::s_lastPoint.x, 3.0f);
        EXPECT_FLOAT_EQ(DrawAction::s_lastPoint.y, 4.0f);
    }
    {
        StateReset reset;
        DrawToolScene s;
        DrawAction::s_lastPoint = Tensa::Vector3f(2, 2, 0);
        Link link;
        s.handler.SetAction(new BMakePickBasePointAction(&s.handler, link.Make()), 68);
        // The @ makes the entry relative to the last point: (2, 2) plus (1, 1) gives (3, 3).
        s.Type(L"@1;1");
        EXPECT_EQ(s.handler.GetAction(), nullptr);
        EXPECT_EQ(link.posted, std::vector<int>{7325});
        EXPECT_DOUBLE_EQ(RememberedBlockMake().basePoint.x, 3.0);
        EXPECT_DOUBLE_EQ(RememberedBlockMake().basePoint.y, 3.0);
        EXPECT_DOUBLE_EQ(RememberedBlockMake().basePoint.z, 0.0);
    }
}

TEST(BMakeToolsTest, PickObjectsSelectsUntilEnterAndEscPostsNothing)
{
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter);
        DrawToolScene s;
        const Tensa::Vector3f a[2] = {{3, 1, 0}, {5, 1, 0}};
        const Tensa::Vector3f b[2] = {{3, 10, 0}, {5, 10, 0}};
        s.Add(new CDxfLine(a, 2, false), true);
        auto* other = s.Add(new CDxfLine(b, 2, false), false);
        Link link;
        s.handler.SetAction(new BMakePickObjectsAction(&s.handler, link.Make()), 68);
        EXPECT_EQ(link.ended, std::vector<int>{1616});
        EXPECT_EQ(s.handler.GetAction()->GetStage(), 0);
        // With Shift held the click adds to the selection. The line selected beforehand stays
        // selected, which makes two.
        s.keys.keys.Press(fw::VK_LSHIFT);
        s.Click(4, 10);
        s.keys.keys.Release(fw::VK_LSHIFT);
        EXPECT_TRUE(other->IsSelected());
        EXPECT_EQ(s.draw.GetNumSelectedObjects(), 2);
        // 13 is Enter and 27 is Esc. Both end the tool, but only Enter asks for the dialog again.
        s.handler.GetAction()->KeyPressed(enter ? 13 : 27, 0);
        EXPECT_EQ(s.handler.GetAction(), nullptr);
        EXPECT_EQ(link.posted, enter ? std::vector<int>{7325} : std::vector<int>{});
    }
}
