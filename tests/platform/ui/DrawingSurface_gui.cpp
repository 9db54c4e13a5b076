/*
 * Exercises a drawing surface that keeps its picture in a buffer: when the owner's redraw callback
 * runs, what drawing through an acquired device context changes and shows, and how nested mouse
 * captures are counted and lost. Further tests check the translation of toolkit key codes to
 * virtual keys and the contents of simulated mouse events. Paints arrive through the event loop,
 * so the tests that read pixels or paint counts first wait for the initial paint.
 */
#include "platform/fw/KeyState.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Services.h"
#include "platform/ui/UiApp.h"

#include <wx/frame.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Paints come from the display server later; false when none came.
bool WaitFor(const std::function<bool()>& arrived)
{
    for (int tries = 0; tries < 300; ++tries) {
        ui::RunPendingEvents();
        if (arrived()) return true;
        wxMilliSleep(10);
    }
    return false;
}

// The redraw callback captures this object's address to count its runs, so an instance must stay
// where it was built and outlive its window.
struct SurfaceWindow {
    SurfaceWindow()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "surface");
        surface = new ui::DrawingSurface(frame, wxID_ANY, wxSize(120, 80));
        surface->SetRedraw([this](CDC& dc, const RECT&) {
            ++painted;
            dc.MoveTo(10, 10);
            dc.LineTo(30, 10);
        });
        frame->Show();
    }
    ~SurfaceWindow()
    {
        // Destroy only schedules the deletion of a frame; running the events here lets it finish
        // while the counter used by the callback still exists.
        frame->Destroy();
        ui::RunPendingEvents();
    }

    wxFrame* frame;
    ui::DrawingSurface* surface;
    int painted = 0;
};

// The top byte is masked off, so only the colour is compared.
uint32_t Pixel(const ui::DrawingSurface* s, int x, int y)
{
    return s->Buffer().GetPixels()->Row(y)[x] & 0xFFFFFF;
}

} // namespace

TEST(DrawingSurface, OwnerPaintsOnlyAfterAnInvalidation)
{
    SurfaceWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.painted > 0; }));
    EXPECT_EQ(Pixel(w.surface, 10, 10), 0u);
    const int painted = w.painted;
    // A plain refresh repaints the window from the buffer without asking the owner, so the count
    // must stand still; only invalidating the surface runs the callback again.
    w.surface->Refresh(false);
    w.surface->Update();
    ui::RunPendingEvents();
    EXPECT_EQ(w.painted, painted);
    w.surface->Surface().Invalidate();
    ASSERT_TRUE(WaitFor([&] { return w.painted > painted; }));
    EXPECT_EQ(w.surface->GetRedrawCount(), w.painted);
}

TEST(DrawingSurface, DeviceDrawsExactlyAndShowsTheTouchedArea)
{
    SurfaceWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.painted > 0; }));
    gdi::WindowSurface& s = w.surface->Surface();
    for (int pass = 0; pass < 2; ++pass) {
        CDC* dc = s.AcquireDC();
        ASSERT_NE(dc, nullptr);
        // This mode stores NOT (pen XOR pixel). With a black pen on white, the first pass gives
        // NOT (0 XOR FFFFFF) = 0, black, and the second NOT (0 XOR 0) = FFFFFF, white again.
        dc->SetROP2(gdi::R2_NOTXORPEN);
        dc->MoveTo(40, 50);
        dc->LineTo(40, 70);
        s.ReleaseDC(dc);
        const RECT shown = w.surface->GetLastShownArea();
        EXPECT_EQ(shown.left, 40);
        EXPECT_EQ(shown.top, 50);
        // Right and bottom are exclusive, so column 40 gives 41. LineTo leaves out its end point,
        // so the last row drawn is 69 and the bottom is 70.
        EXPECT_EQ(shown.right, 41);
        EXPECT_EQ(shown.bottom, 70);
        EXPECT_EQ(Pixel(w.surface, 40, 60), pass == 0 ? 0u : 0xFFFFFFu) << "drawn twice, gone";
    }
}

TEST(DrawingSurface, CapturesAreBalanced)
{
    SurfaceWindow w;
    gdi::WindowSurface& s = w.surface->Surface();
    // Captures nest: two need two releases, and the mouse is let go only at the second.
    s.SetCapture();
    s.SetCapture();
    s.ReleaseCapture();
    EXPECT_TRUE(s.HasCapture());
    s.ReleaseCapture();
    EXPECT_FALSE(s.HasCapture());
    EXPECT_FALSE(w.surface->HasCapture());
    s.ReleaseCapture(); // one too many changes nothing
    EXPECT_FALSE(s.HasCapture());
    s.SetCapture();
    EXPECT_TRUE(s.HasCapture());
    s.ReleaseCapture();
}

TEST(DrawingSurface, ALostCaptureEndsEveryCaptureAndTellsTheOwnerOnce)
{
    SurfaceWindow w;
    gdi::WindowSurface& s = w.surface->Surface();
    int lost = 0;
    w.surface->SetCaptureLost([&] { ++lost; });
    wxMouseCaptureLostEvent event(w.surface->GetId());
    event.SetEventObject(w.surface);
    w.surface->ProcessWindowEvent(event); // nothing held: nobody to tell
    EXPECT_EQ(lost, 0);
    // Two captures are held, yet one loss event clears both and calls the owner once, instead of
    // once per capture.
    s.SetCapture();
    s.SetCapture();
    w.surface->ProcessWindowEvent(event);
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(s.HasCapture());
    s.ReleaseCapture(); // the holder's own release changes nothing now
    EXPECT_FALSE(s.HasCapture());
    // The display took the mouse for real; the synthetic loss did not.
    if (w.surface->HasCapture()) w.surface->ReleaseMouse();
    // The callback refers to the local counter, which is destroyed before the window, so it is
    // detached first.
    w.surface->SetCaptureLost(nullptr);
}

TEST(KeyCodes, ToolkitKeysGiveTheVirtualKeys)
{
    // Pairs a toolkit key code with the expected virtual key, where 0 means there is none, as for
    // '-' and '.'. Both Enter keys give 13, and a lower-case letter gives the code of its capital.
    struct Case {
        int wx;
        int32_t vk;
    } cases[] = {
        {WXK_RETURN, 13},
        {WXK_NUMPAD_ENTER, 13},
        {WXK_ESCAPE, 27},
        {WXK_NUMPAD0, 0x60},
        {WXK_NUMPAD9, 0x69},
        {WXK_NUMPAD_MULTIPLY, 0x6A},
        {WXK_NUMPAD_ADD, 0x6B},
        {WXK_NUMPAD_SEPARATOR, 0x6C},
        {WXK_NUMPAD_SUBTRACT, 0x6D},
        {WXK_NUMPAD_DECIMAL, 0x6E},
        {WXK_NUMPAD_DIVIDE, 0x6F},
        {'A', 'A'},
        {'z', 'Z'},
        {'7', '7'},
        {WXK_F1, 0x70},
        {WXK_F12, 0x7B},
        {WXK_SHIFT, 0x10},
        {WXK_CONTROL, 0x11},
        {WXK_ALT, 0x12},
        {WXK_NUMPAD_LEFT, 0x25},
        {WXK_DELETE, 0x2E},
        {WXK_SPACE, 0x20},
        {'-', 0},
        {'.', 0},
        {WXK_NONE, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::VirtualKeyFromWx(c.wx), c.vk) << c.wx;
}

TEST(MouseDriving, EventsCarryPointButtonsAndModifiers)
{
    SurfaceWindow w;
    std::vector<std::string> seen;
    // Writes each event as a type number, the point, then the buttons and modifiers held. The
    // click count is added only for presses and double clicks, so releases and moves end without
    // an x.
    auto note = [&](wxMouseEvent& e) {
        std::string s = std::to_string(e.GetEventType() == wxEVT_LEFT_DOWN     ? 0
                                       : e.GetEventType() == wxEVT_LEFT_UP     ? 1
                                       : e.GetEventType() == wxEVT_LEFT_DCLICK ? 2
                                       : e.GetEventType() == wxEVT_RIGHT_DOWN  ? 3
                                       : e.GetEventType() == wxEVT_MOTION      ? 4
                                                                               : 9);
        s += " " + std::to_string(e.GetX()) + "," + std::to_string(e.GetY());
        s += e.LeftIsDown() ? " L" : "";
        s += e.RightIsDown() ? " R" : "";
        s += e.ShiftDown() ? " shift" : "";
        s += e.ControlDown() ? " ctrl" : "";
        if (e.ButtonDown() || e.ButtonDClick()) s += " x" + std::to_string(e.GetClickCount());
        seen.push_back(s);
    };
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_MOTION})
        w.surface->Bind(type, note);

    ui::drive::MousePress(w.surface, wxPoint(3, 4), ui::drive::RightButton, wxMOD_SHIFT);
    ui::drive::MouseMove(w.surface, wxPoint(5, 6), ui::drive::LeftButton, wxMOD_CONTROL);
    // A double click arrives as four events: press with count 1, release, double click with count
    // 2, release. The releases carry no L because the button is already up by then.
    ui::drive::DoubleClick(w.surface, wxPoint(7, 8));
    EXPECT_EQ(seen, (std::vector<std::string>{"3 3,4 R shift x1", "4 5,6 L ctrl", "0 7,8 L x1", "1 7,8", "2 7,8 L x2",
                                              "1 7,8"}));
}
