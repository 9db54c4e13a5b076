/*
 * Drives the polygon drawing tool through clicks and mouse moves, and checks both the polygon it
 * builds and what it draws as feedback. The fixture connects handler, list and tool, and replaces
 * the global default friction during each test. Feedback goes to a recording context, which is
 * cleared between stages so that only the latest calls are counted.
 */
#include "program/model/terrain/DrawPolyAction.h"

#include "program/core/ProgramState.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

using Tensa::Vector3f;

namespace {

class DrawPolyActionTest : public ::testing::Test {
protected:
    DrawPolyActionTest()
    {
        // The friction default is global: without saving it here and restoring it in the
        // destructor, 0.55 would leak into later tests.
        oldMue = g_dDefMue;
        g_dDefMue = 0.55;
        handler.SetDxfPointer(&list);
        handler.SetAction(tool, 5);
    }
    ~DrawPolyActionTest() override
    {
        handler.SetAction(nullptr, 0);
        handler.SetDxfPointer(nullptr);
        g_dDefMue = oldMue;
    }

    void Click(float x, float y)
    {
        tool->MousePressed(POINT{0, 0}, Vector3f(x, y, 0), Zeichna::DrawAction::ModLeftButton);
    }

    double oldMue = 0.8;
    SlopePolygonList list;
    Zeichna::DrawHandler handler;
    // Declared last so that list and handler are already constructed when the tool receives their
    // addresses.
    SlopePolygonList::DrawPolyAction* tool = new SlopePolygonList::DrawPolyAction(&handler, &list);
};

TEST_F(DrawPolyActionTest, ANewPolygonOfTheTargetWithTheDefaultFrictionAndItsFeedback)
{
    Zeichna::RecordingDrawContext dc;
    tool->DrawFeedback(dc);
    EXPECT_TRUE(dc.calls.empty()) << "nothing before the first point";

    Click(0, 0);
    auto* polygon = dynamic_cast<SlopePolygon*>(tool->GetLine());
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetOwner(), &list);
    EXPECT_EQ(polygon->m_dMue, 0.55);
    EXPECT_TRUE(polygon->IsClosed());
    // One click yields two points: the clicked one and a second that follows the mouse until the
    // next click.
    ASSERT_EQ(polygon->GetNumPoints(), 2);

    // Two points: the edge as a plain two-point line, no filled polygon.
    tool->MouseMoved(POINT{0, 0}, Vector3f(10, 0, 0), 0);
    dc.Clear();
    tool->DrawFeedback(dc);
    ASSERT_EQ(dc.calls.size(), 1u);
    EXPECT_EQ(dc.calls[0].op, "DrawPolyline");
    ASSERT_EQ(dc.calls[0].model.size(), 2u);
    EXPECT_EQ(dc.calls[0].model[1], Tensa::Vector3d(10, 0, 0));
    EXPECT_FALSE(dc.calls[0].closed);

    // From the third point on the polygon draws itself.
    Click(10, 0);
    tool->MouseMoved(POINT{0, 0}, Vector3f(10, 10, 0), 0);
    ASSERT_EQ(polygon->GetNumPoints(), 3);
    dc.Clear();
    tool->DrawFeedback(dc);
    EXPECT_FALSE(dc.calls.empty());
    for (const auto& call : dc.calls) EXPECT_FALSE(call.op == "DrawPolyline" && call.model.size() == 2u);
}

} // namespace
