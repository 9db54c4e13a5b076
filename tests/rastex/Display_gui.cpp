/*
 * Shows a stretched picture in a real window and reads it back from the screen. The surface calls
 * the redraw function while events are pumped, so the test alternates between pumping events and
 * looking, with a limit on the tries.
 */
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/UiApp.h"
#include "rastex/Display.h"
#include "tests/rastex/DibBuilders.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <functional>

using namespace rastex_test;

namespace {

bool WaitFor(const std::function<bool()>& arrived)
{
    for (int tries = 0; tries < 300; ++tries) {
        ui::RunPendingEvents();
        // Checked only after pending events have run, because painting happens in them; 300 tries
        // with 10 ms sleeps give about three seconds.
        if (arrived()) return true;
        wxMilliSleep(10);
    }
    return false;
}

// The window's area as the display shows it.
wxImage FromScreen(wxWindow* window)
{
    const wxRect area = window->GetScreenRect();
    wxBitmap bitmap(area.width, area.height);
    {
        // The inner scope releases the bitmap from the memory DC before it is converted.
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    return bitmap.ConvertToImage();
}

} // namespace

TEST(DisplayWindow, AStretchedPictureShowsOnTheScreen)
{
    // Stored bottom row first (blue, green), so the screen shows red and white
    // over blue and green.
    const std::string pixels = Bytes({255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0});
    Dib picture(DibOf(InfoHeader(2, 2, 24) + pixels));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "picture");
    auto* surface = new ui::DrawingSurface(frame, wxID_ANY, wxSize(100, 80));
    int painted = 0;
    surface->SetRedraw([&](CDC& dc, const RECT&) {
        ++painted;
        StretchDIB(dc.GetSafeHdc(), picture.get(), nullptr, 10, 20, 40, 30, 0);
    });
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return painted > 0; }));
    struct Spot {
        int x, y;
        unsigned char r, g, b;
    };
    bool shown = false;
    // A finished paint call may reach the display later, so the grab is repeated until all six
    // spots match at once.
    for (int tries = 0; tries < 100 && !shown; ++tries) {
        ui::RunPendingEvents();
        const wxImage screen = FromScreen(surface);
        shown = true;
        for (const Spot s : {Spot{15, 25, 255, 0, 0}, Spot{45, 25, 255, 255, 255}, Spot{15, 45, 0, 0, 255},
                             Spot{45, 45, 0, 255, 0}, Spot{60, 60, 255, 255, 255}, Spot{5, 5, 255, 255, 255}})
            shown = shown && screen.GetRed(s.x, s.y) == s.r && screen.GetGreen(s.x, s.y) == s.g &&
                    screen.GetBlue(s.x, s.y) == s.b;
        if (!shown) wxMilliSleep(10);
    }
    EXPECT_TRUE(shown);
    // Destroy defers the deletion, so events run once more; the redraw function refers to locals
    // of this test.
    frame->Destroy();
    ui::RunPendingEvents();
}
