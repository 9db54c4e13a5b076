/*
 * Runs a grip edit through a real window with simulated mouse events, so that painting, picking
 * and event handling all take part. The line is added selected, and the test waits until a repaint
 * has collected its grips, for before that there is nothing to catch.
 */
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/fRect.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"
#include "zeichna/tools/ui/DrawHostWindow.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

using namespace Zeichna;

// A selected line in a real window: pressing on its end grip, dragging and
// clicking again moves that end.
TEST(DrawHostWindow, DraggingAGripMovesThatEnd)
{
    CDxfDraw draw;
    DrawHandler handler;
    auto* window = new DrawHostWindow(handler);
    handler.SetDxfPointer(&draw);
    window->Show();
    window->SetWorld(fRect(0, 100, 100, 0));
    ui::RunPendingEvents();
    // Uses the window's own mapping, because the pixel positions depend on its real size.
    auto px = [&](float x, float y) {
        POINT p;
        window->GetDrawContext().MapPoint(Tensa::Vector2f(x, y), p);
        return wxPoint(p.x, p.y);
    };

    const Tensa::Vector3f ends[2] = {{30, 70, 0}, {40, 70, 0}};
    const util::ref_ptr<CDxfLine> line(new CDxfLine(ends, 2, false));
    draw.AddEntityImpl(line.get(), true);
    window->GetViewport().Redraw(true);
    bool painted = false;
    // Painting comes through the event loop, so this polls for up to 300 · 10 ms, about three
    // seconds.
    for (int tries = 0; tries < 300 && !painted; ++tries) {
        ui::RunPendingEvents();
        painted = window->GetViewport().GetGrips().Size() == 3;
        if (!painted) wxMilliSleep(10);
    }
    ASSERT_TRUE(painted);

    // Slightly beside the grip, which must still catch.
    ui::drive::MouseMove(window->GetSurface(), px(40, 70) + wxPoint(2, 1));
    ui::drive::MousePress(window->GetSurface(), px(40, 70) + wxPoint(2, 1));
    EXPECT_EQ(handler.GetCurrDrawAction(), 39);
    ui::drive::MouseRelease(window->GetSurface(), px(40, 70));
    ui::drive::MouseMove(window->GetSurface(), px(45, 80));
    ui::drive::MousePress(window->GetSurface(), px(45, 80));
    ui::drive::MouseRelease(window->GetSurface(), px(45, 80));
    EXPECT_EQ(handler.GetCurrDrawAction(), 0);
    const Tensa::Vector3f moved = line->GetPoint(1);
    // Mouse positions are whole pixels, hence the wide tolerance.
    EXPECT_NEAR(moved.x, 45, 0.5);
    EXPECT_NEAR(moved.y, 80, 0.5);
    EXPECT_EQ(line->GetPoint(0), ends[0]);

    window->Destroy();
    // Destroy may leave the deletion to the event loop; it is run while handler and drawing still
    // exist.
    ui::RunPendingEvents();
    handler.EndAction();
    handler.SetDxfPointer(nullptr);
}
