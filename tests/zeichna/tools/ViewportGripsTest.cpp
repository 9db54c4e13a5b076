#include "tests/zeichna/tools/ToolTestSupport.h"
#include "tests/zeichna/tools/ViewportTestAccess.h"

#include "platform/fw/KeyState.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/GripAction.h"
#include "zeichna/render/DrawContextGDI.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

using Tensa::Vector3f;

using namespace Zeichna;

namespace {

class WarpCountingWindow : public tool_test::OffscreenWindow {
public:
    WarpCountingWindow() : OffscreenWindow(200, 200) {}
    void WarpPointer(POINT pt) override
    {
        ++m_warps;
        OffscreenWindow::WarpPointer(pt);
    }
    int m_warps = 0;
};

// World (0,0)–(100,100) on 200 × 200 pixels: (x, y) shows at (2x, 200 − 2y).
struct GripView {
    DrawHandler handler;
    DrawContextGDI dc;
    WarpCountingWindow window;
    Viewport view{dc, handler};
    std::vector<std::unique_ptr<CDxfLine>> lines;

    GripView() { view.SetHWnd(&window); }

    CDxfLine* NewLine()
    {
        lines.push_back(std::make_unique<CDxfLine>());
        return lines.back().get();
    }
    void AddGrip(Entity* e, float x, float y, int32_t index)
    {
        Grip g;
        g.position = Vector3f(x, y, 1.5f);
        g.x = int32_t(2 * x);
        g.y = int32_t(200 - 2 * y);
        g.entity = e;
        g.index = index;
        ViewportTestAccess::Grips(view).PushBack(g);
    }
    bool Pick(int32_t x, int32_t y, bool pressed = false)
    {
        pt = POINT{x, y};
        P = Vector3f(x / 2.0f, (200 - y) / 2.0f, 0);
        return ViewportTestAccess::PickGrips(view, pt, P, pressed);
    }
    size_t Active() const { return view.GetActiveGrips().size(); }

    POINT pt;
    Vector3f P;
};

} // namespace

TEST(ViewportGrips, TheGripSquareAroundTheCursorIsHalfOpen)
{
    struct Case {
        POINT cursor;
        bool found;
    } const cases[] = {
        {{100, 100}, true}, {{104, 104}, true}, {{96, 96}, true},
        {{95, 100}, false}, {{100, 95}, false}, {{105, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursor.x << "," << c.cursor.y);
        GripView v;
        v.AddGrip(v.NewLine(), 50, 50, 0);
        EXPECT_EQ(v.Pick(c.cursor.x, c.cursor.y), c.found);
        EXPECT_EQ(v.Active(), c.found ? 1u : 0u);
    }
}

TEST(ViewportGrips, OneActiveGripPerEntityAtTheNearestPosition)
{
    GripView v;
    CDxfLine* a = v.NewLine();
    CDxfLine* b = v.NewLine();
    CDxfLine* closed = v.NewLine();
    CDxfLine* locked = v.NewLine();
    locked->SetLocked(true);
    v.AddGrip(a, 30, 10, 1); // shared end point of a and b
    v.AddGrip(b, 30, 10, 0);
    v.AddGrip(a, 31, 10, 0);      // 2 pixels away: found, but not the nearest
    v.AddGrip(closed, 20, 20, 0); // an outline that returns to its start
    v.AddGrip(closed, 30, 20, 1);
    v.AddGrip(closed, 20, 20, 2);
    v.AddGrip(locked, 60, 60, 0);
    v.AddGrip(a, 80, 80, 2);
    ViewportTestAccess::Grips(v.view).Back().x = INT_MAX; // does not map to the window

    EXPECT_TRUE(v.Pick(60, 181));
    ASSERT_EQ(v.Active(), 2u);
    std::vector<Entity*> owners{v.view.GetActiveGrips()[0]->entity, v.view.GetActiveGrips()[1]->entity};
    EXPECT_TRUE((owners == std::vector<Entity*>{a, b} || owners == std::vector<Entity*>{b, a}));
    for (const Grip* g : v.view.GetActiveGrips()) EXPECT_EQ(g->x, 60);

    EXPECT_TRUE(v.Pick(40, 160));
    ASSERT_EQ(v.Active(), 1u);
    EXPECT_EQ(v.view.GetActiveGrips()[0]->entity, closed);

    EXPECT_TRUE(v.Pick(120, 80)); // the locked grip is never active: leaving clears
    EXPECT_EQ(v.Active(), 0u);
    EXPECT_FALSE(v.Pick(160, 40)); // nor one that does not map to the window
}

TEST(ViewportGrips, OnlyAChangeOfTheActiveGripsIsReported)
{
    GripView v;
    v.AddGrip(v.NewLine(), 50, 50, 0);
    EXPECT_TRUE(v.Pick(100, 100));
    EXPECT_FALSE(v.Pick(101, 100));
    EXPECT_FALSE(v.Pick(101, 101));
    EXPECT_TRUE(v.Pick(150, 150)); // to empty space: cleared once
    EXPECT_EQ(v.Active(), 0u);
    EXPECT_FALSE(v.Pick(151, 150));

    // With no grips at all, only the first call after the last grip went is a change.
    EXPECT_TRUE(v.Pick(100, 100));
    v.view.ClearGrips();
    EXPECT_FALSE(v.Pick(100, 100));
}

TEST(ViewportGrips, WithoutAToolOnlyAPressPullsTheCursor)
{
    GripView v;
    v.AddGrip(v.NewLine(), 50, 50, 0);
    v.Pick(103, 102);
    EXPECT_EQ(v.pt.x, 103); // a move is left where it is
    EXPECT_EQ(v.window.m_warps, 0);

    v.Pick(103, 102, true);
    EXPECT_EQ(v.pt.x, 100);
    EXPECT_EQ(v.pt.y, 100);
    EXPECT_EQ(v.P, Vector3f(50, 50, 1.5f));
    EXPECT_EQ(v.window.m_warps, 1);
    EXPECT_EQ(v.window.m_pointer.x, 100);
    EXPECT_EQ(v.window.m_pointer.y, 100);
    v.Pick(101, 101, true); // already on the grip: pulled, not warped again
    EXPECT_EQ(v.pt.x, 100);
    EXPECT_EQ(v.window.m_warps, 1);
}

TEST(ViewportGrips, WhileTheGripsToolRunsAnotherGripCatchesThePointOncePerVisit)
{
    GripView v;
    v.AddGrip(v.NewLine(), 50, 50, 0);
    v.AddGrip(v.NewLine(), 60, 50, 0);
    v.Pick(100, 100, true); // grabs the grip at (50,50)
    v.handler.SetCurrDrawAction(39);
    ASSERT_EQ(v.handler.GetCurrDrawAction(), 39);
    ViewportTestAccess::ForgetCursorOnGrip(v.view);
    const int warpsAtGrab = v.window.m_warps;

    v.Pick(102, 101); // the grabbed grip itself does not catch
    EXPECT_EQ(v.pt.x, 102);
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        v.Pick(118, 99);
        EXPECT_EQ(v.pt.x, 120);
        EXPECT_EQ(v.pt.y, 100);
        EXPECT_EQ(v.P, Vector3f(60, 50, 1.5f));
        v.Pick(121, 102);
        EXPECT_EQ(v.pt.x, 120);
        EXPECT_EQ(v.window.m_warps, warpsAtGrab + visit);
        v.Pick(140, 100); // away from every grip
        EXPECT_EQ(v.pt.x, 140);
    }
}

TEST(ViewportGrips, EmptyingTheGripsForgetsTheirPositions)
{
    // The set points into the grips array: after it was emptied and filled
    // anew, only the new grips may be found.
    for (bool byRedraw : {false, true}) {
        SCOPED_TRACE(byRedraw);
        GripView v;
        CDxfLine* line = v.NewLine();
        v.AddGrip(line, 50, 50, 0);
        EXPECT_TRUE(v.Pick(100, 100));
        if (byRedraw)
            v.view.RedrawNotify(nullptr, true);
        else
            v.view.ClearGrips();
        EXPECT_EQ(v.Active(), 0u);
        v.AddGrip(line, 10, 10, 0);
        EXPECT_FALSE(v.Pick(100, 100));
        EXPECT_TRUE(v.Pick(20, 180));
        EXPECT_EQ(v.view.GetActiveGrips()[0]->position, Vector3f(10, 10, 1.5f));
    }
}

// The same through the viewport's mouse handling, on grips a repaint collected.
TEST(ViewportGrips, TheMouseCatchesAGripAndTheGripsToolMovesIt)
{
    fw::ScopedKeyState keys;
    GripView v;
    CDxfDraw draw;
    v.dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 200, 200}, 1);
    v.handler.SetDxfPointer(&draw);
    const Vector3f ends[2] = {{10, 10, 0}, {30, 10, 0}};
    const util::ref_ptr<CDxfLine> line(new CDxfLine(ends, 2, false));
    draw.AddEntityImpl(line.get(), true);
    {
        CDC* cdc = v.window.AcquireDC();
        v.dc.BeginDraw(cdc);
        v.view.Draw2D(v.dc, 0, nullptr);
        v.dc.EndDraw();
        v.window.ReleaseDC(cdc);
    }
    ASSERT_EQ(v.view.GetGrips().Size(), 3u);
    auto world = [](POINT pt) { return Vector3f(pt.x / 2.0f, (200 - pt.y) / 2.0f, 0); };
    auto move = [&](POINT pt) { v.view.MouseMove(pt, world(pt)); };

    int repaints = v.window.m_invalidated;
    move({61, 181}); // onto the end grip (60,180): one repaint shows it caught
    EXPECT_EQ(v.Active(), 1u);
    EXPECT_EQ(v.window.m_invalidated, ++repaints);
    move({62, 181});
    EXPECT_EQ(v.window.m_invalidated, repaints);
    move({100, 100}); // off it: one more
    EXPECT_EQ(v.Active(), 0u);
    EXPECT_EQ(v.window.m_invalidated, ++repaints);
    move({62, 178});
    EXPECT_EQ(v.window.m_warps, 0); // a move never warps without a tool

    v.view.LeftButtonDown({62, 178}, world({62, 178}));
    EXPECT_EQ(v.window.m_warps, 1);
    EXPECT_EQ(v.window.m_pointer.x, 60);
    EXPECT_EQ(v.window.m_pointer.y, 180);
    EXPECT_EQ(v.handler.GetCurrDrawAction(), 39);
    auto* tool = dynamic_cast<GripAction*>(v.handler.GetAction());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetStage(), 3);
    EXPECT_EQ(tool->GetBasePoint(), Vector3f(30, 10, 0)); // pulled onto the grip
    v.view.LeftButtonUp({62, 178}, world({62, 178}));
    move({60, 160});
    EXPECT_EQ(v.window.m_warps, 1);
    v.view.LeftButtonDown({60, 160}, world({60, 160}));
    EXPECT_EQ(v.handler.GetAction(), nullptr);
    EXPECT_EQ(v.handler.GetCurrDrawAction(), 0);
    EXPECT_EQ(line->GetPoint(1), Vector3f(30, 20, 0));
    EXPECT_EQ(line->GetPoint(0), Vector3f(10, 10, 0));
    v.handler.SetDxfPointer(nullptr);
}
