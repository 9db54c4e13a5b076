/*
 * Checks a real main window against the globals it shares with the program. The fixture creates
 * the frame on demand through Make and tears it down afterwards; the tests then follow
 * g_pMainFrame through creation and destruction and compare the status bar with the model,
 * friction and zoom it is fed.
 */
#include "program/frame/ui/MainFrame.h"

#include "../app/AppTestSupport.h"
#include "platform/ui/UiApp.h"
#include "program/app/ProgramState.h"
#include "program/frame/FrameGlobals.h"
#include "program/frame/ui/MainStatusBar.h"
#include "program/vehicle/SimHelpers.h"

#include <wx/panel.h>
#include <wx/slider.h>

namespace {

class MainFrameWindow : public AppTest {
protected:
    ~MainFrameWindow() override
    {
        // A test that destroyed the frame itself must null this pointer, or it would be destroyed
        // twice.
        if (frame) frame->Destroy();
        ui::RunPendingEvents();
    }
    CMainFrame* Make(bool minimised = false)
    {
        frame = new CMainFrame;
        EXPECT_TRUE(frame->Create(minimised));
        return frame;
    }
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameWindow, GlobalPointerFollowsTheWindowsLife)
{
    ASSERT_EQ(g_pMainFrame, nullptr);
    Make();
    EXPECT_EQ(g_pMainFrame, frame);
    EXPECT_EQ(frame->GetStatusBar(), frame->GetMainStatusBar());
    EXPECT_EQ(frame->GetMainStatusBar()->GetId(), CMainStatusBar::kId);
    frame->Destroy();
    frame = nullptr;
    // Checked before pending events run, so the pointer has to be cleared by Destroy itself.
    EXPECT_EQ(g_pMainFrame, nullptr);
    ui::RunPendingEvents();
}

TEST_F(MainFrameWindow, StatusPanesShowModelFrictionAndScale)
{
    Make();
    auto* view = new wxPanel(frame);
    double zoom = 2.0;
    // The lambda captures zoom by reference, so the later change to 50 reaches the frame without
    // another SetView.
    frame->SetView(view, [&zoom] { return zoom; });
    const int32_t oldModel = g_nSimModel;
    const double oldMue = g_dDefMue;
    g_dDefMue = 0.8;
    CMainStatusBar* bar = frame->GetMainStatusBar();
    for (int model : {1, 0}) {
        g_nSimModel = model;
        frame->UpdateStatusPanes();
        EXPECT_EQ(bar->GetPaneText(59144), Str(model ? 5100 : 5101));
    }
    EXPECT_EQ(bar->GetPaneText(59145), L"\u00B5: 0.80");
    // Text 1156 used as the format with 400 / zoom.
    EXPECT_EQ(bar->GetPaneText(59146), L"Scale 1:200");
    EXPECT_EQ(bar->GetZoomSlider()->GetValue(), 200);
    EXPECT_EQ(bar->GetZoomSlider()->GetId(), 59147);
    zoom = 50.0;
    frame->UpdateStatusPanes();
    // At zoom 50 the scale formula would give 400 / 50 = 8, yet the slider is expected at 1000.
    EXPECT_EQ(bar->GetZoomSlider()->GetValue(), 1000);
    g_nSimModel = oldModel;
    g_dDefMue = oldMue;
}

} // namespace
