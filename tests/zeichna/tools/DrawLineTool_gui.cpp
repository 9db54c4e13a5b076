// The line tool in the host window, driven as a user drives it: clicks and
// moves on the drawing, typing and Enter in the input bar, Escape.
#include "platform/gdi/Surface.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/DrawLineAction.h"
#include "zeichna/tools/ui/DrawHostWindow.h"
#include "zeichna/tools/ui/DrawInputToolBar.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace Zeichna;

namespace {

// Runs the waiting events before testing the condition, since paints are handled on this same
// thread. It gives up after 300 rounds of 10 ms, about three seconds plus the time spent on
// events, and then returns false.
bool WaitFor(const std::function<bool()>& arrived)
{
    for (int tries = 0; tries < 300; ++tries) {
        ui::RunPendingEvents();
        if (arrived()) return true;
        wxMilliSleep(10);
    }
    return false;
}

// Takes a copy because the buffer changes with later painting. The mask drops the top byte of a
// pixel, so that two copies compare by colour alone.
std::vector<uint32_t> Copy(const gdi::BackBuffer& buffer)
{
    std::vector<uint32_t> pixels;
    const gdi::Bitmap* bitmap = buffer.GetPixels();
    for (int32_t y = 0; y < bitmap->Height(); ++y)
        for (int32_t x = 0; x < bitmap->Width(); ++x) pixels.push_back(bitmap->Pixel(x, y) & 0xFFFFFF);
    return pixels;
}

} // namespace

TEST(DrawLineToolWindow, TypedEndAndARubberLineThatEscapeRemoves)
{
    // The controller first: it outlives the window.
    CDxfDraw draw;
    DrawHandler handler;
    // With sequence off, the typed end finishes the line and the tool returns to stage 0 instead
    // of going on with a chain.
    DrawLineAction::s_connect = false;
    auto* window = new DrawHostWindow(handler);
    handler.SetDxfPointer(&draw);
    window->Show();
    handler.SetActiveViewport(&window->GetViewport());
    ui::DrawingSurface* surface = window->GetSurface();
    ASSERT_TRUE(WaitFor([&] { return surface->GetRedrawCount() > 0; })) << "no first paint";
    handler.SetCurrDrawAction(3);
    auto* tool = dynamic_cast<DrawLineAction*>(handler.GetAction());
    ASSERT_NE(tool, nullptr);
    wxTextCtrl* edit = window->GetInputBar()->GetEdit();

    ui::drive::MouseMove(surface, wxPoint(40, 120));
    ui::drive::MousePress(surface, wxPoint(40, 120));
    ui::drive::MouseRelease(surface, wxPoint(40, 120));
    ASSERT_EQ(tool->GetStage(), 1);
    // The world position of pixel (40, 120) depends on the window's mapping, so the start is read
    // from the tool and the end is checked as start + 5.
    const Tensa::Vector3f start = tool->GetStartPoint();
    ui::drive::TypeOver(edit, "@5;0");
    ui::drive::PressKey(edit, WXK_RETURN);
    ASSERT_EQ(draw.GetNumEntities(), 1u);
    auto* line = dynamic_cast<CDxfLine*>(draw.GetEntity(0));
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->GetWorldPoint(0).x, start.x, 1e-5f);
    EXPECT_NEAR(line->GetWorldPoint(0).y, start.y, 1e-5f);
    EXPECT_NEAR(line->GetWorldPoint(1).x, start.x + 5, 1e-5f);
    EXPECT_NEAR(line->GetWorldPoint(1).y, start.y, 1e-5f);
    EXPECT_EQ(handler.GetAction(), tool);
    EXPECT_EQ(tool->GetStage(), 0);

    // The added line painted; then a second line under way.
    const int painted = surface->GetRedrawCount();
    // The count is read before the request, so a paint that comes at once still counts as new.
    window->GetViewport().Redraw(false);
    ASSERT_TRUE(WaitFor([&] { return surface->GetRedrawCount() > painted; }));
    // The picture with only the finished line, which Escape has to bring back.
    const std::vector<uint32_t> before = Copy(surface->Buffer());
    ui::drive::MouseMove(surface, wxPoint(100, 60));
    ui::drive::MousePress(surface, wxPoint(100, 60));
    ui::drive::MouseRelease(surface, wxPoint(100, 60));
    ui::drive::MouseMove(surface, wxPoint(200, 60));
    // One round of events and no waiting: the rubber line must already be in the buffer.
    ui::RunPendingEvents();
    EXPECT_TRUE(tool->IsVisible());
    int dark = 0;
    const gdi::Bitmap* pixels = surface->Buffer().GetPixels();
    // Looks at 80 pixels along the line's row, staying ten clear of both ends at x = 100 and x =
    // 200. More than 60 must differ from white, so up to 19 may be missing.
    for (int x = 110; x < 190; ++x) dark += (pixels->Pixel(x, 60) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(dark, 60) << "the rubber line shows at once";

    ui::drive::PressKey(surface, WXK_ESCAPE);
    EXPECT_EQ(handler.GetAction(), nullptr);
    EXPECT_EQ(draw.GetNumEntities(), 1u);
    // Copied without waiting for a repaint, so Escape itself must have removed the rubber line.
    const std::vector<uint32_t> after = Copy(surface->Buffer());
    EXPECT_EQ(after, before);
    // A fresh repaint draws the same picture.
    const int redraws = surface->GetRedrawCount();
    window->GetViewport().Redraw(false);
    ASSERT_TRUE(WaitFor([&] { return surface->GetRedrawCount() > redraws; }));
    EXPECT_EQ(Copy(surface->Buffer()), after);

    // Destroying a top-level window is deferred, so the events have to run before the handler and
    // the drawing go. The action ends and the handler lets go of the drawing while both objects
    // still exist.
    window->Destroy();
    ui::RunPendingEvents();
    handler.EndAction();
    handler.SetDxfPointer(nullptr);
}
