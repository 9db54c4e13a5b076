/*
 * Checks that a delayed close of the main frame follows the program clock and happens once. The
 * fixture installs the window services, registers a plain frame as the main one and counts its
 * close events; the test drives it through Dde() with a manual clock.
 */
#include "platform/fw/Clock.h"
#include "platform/ui/UiApp.h"
#include "program/core/AutomationLinks.h"
#include "program/windows/app/AppWindowServices.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/frame.h>
#include <wx/utils.h>

namespace {

class MainFrameClose : public AppTest {
protected:
    MainFrameClose()
    {
        installed = InstallAppWindowServices();
        frame = new wxFrame(nullptr, wxID_ANY, "Main");
        frame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            ++closes;
            // Skipping passes the event on to the default handler, which destroys the frame. The
            // destructor therefore destroys it only if no close was counted.
            event.Skip();
        });
        SetAppMainFrame(frame);
    }
    ~MainFrameClose() override
    {
        RemoveAppWindowServices();
        if (closes == 0) frame->Destroy();
        ui::RunPendingEvents();
    }

    // Lets the toolkit run its timers for a while.
    void RunFor(int ms)
    {
        for (int waited = 0; waited < ms; waited += 10) {
            ui::RunPendingEvents();
            wxMilliSleep(10);
        }
        ui::RunPendingEvents();
    }

    fw::ScopedManualClock clock;
    bool installed = false;
    wxFrame* frame = nullptr;
    int closes = 0;
};

TEST_F(MainFrameClose, FrameClosesOnceTheProgramClockHasPassedTheDelay)
{
    ASSERT_TRUE(installed);
    frame->Hide();
    Dde().ShowMainFrame();
    EXPECT_TRUE(frame->IsShown());

    Dde().CloseMainFrameAfter(5000);
    // Real time passes here while the manual clock stands still, so the frame must stay open.
    RunFor(200);
    EXPECT_EQ(closes, 0);
    // 4999 is one short of the delay; the single step below reaches 5000.
    clock.clock.Advance(4999);
    RunFor(200);
    EXPECT_EQ(closes, 0);
    clock.clock.Advance(1);
    for (int waited = 0; waited < 2000 && closes == 0; waited += 100) RunFor(100);
    EXPECT_EQ(closes, 1);
    // Once only.
    clock.clock.Advance(10000);
    RunFor(200);
    EXPECT_EQ(closes, 1);
}

} // namespace
