/*
 * Runs the side view and axle load frames inside a live main frame and checks what their commands
 * do to the windows, the views and shared program state. The fixture builds the frame, plan view
 * and tool windows, and each test then fetches its frames through the tool slots. Commands mostly
 * go straight to OnCommandId, while dialogs are answered by a scoped callback instead of a user.
 * Window work may finish only in later event rounds, so tests call Settle before reading results
 * that depend on it.
 */
#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Driving.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/AxleLoadWnd.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/windows/planview/ui/SideViewFrame.h"
#include "program/windows/planview/ui/SideViewOptions.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/scrolbar.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

// Gives null both for an empty slot and for a native window of another class. The step through
// wxWindow gives dynamic_cast a polymorphic type to check.
SideViewFrame* FrameOf(ToolSlot slot)
{
    ToolWindow* tool = ToolWindows().Get(slot);
    return tool ? dynamic_cast<SideViewFrame*>(static_cast<wxWindow*>(tool->NativeWindow())) : nullptr;
}

// Ten rounds with a 20 ms pause each, so at least 200 ms pass. An event posted by a handler in one
// round can still be run in a later one.
void Settle()
{
    for (int i = 0; i < 10; ++i) {
        ui::RunPendingEvents();
        wxMilliSleep(20);
    }
}

// The main frame and plan view with the two windows' factories installed.
class SideViewWindows : public AppTest {
protected:
    // The globals are reset and redirected before the frame exists, so whatever is created below
    // already sees default view parameters and the fixture's own refresh parameters.
    SideViewWindows()
    {
        KZVLib::KZVResourceHandler::GetSingleton();
        g_ViewParams = CViewParams();
        m_saved = g_pRefreshParams;
        g_pRefreshParams = &m_refresh;
        frame = new CMainFrame;
        EXPECT_TRUE(frame->Create(false));
        InstallSideViewWindows(frame);
        wnd = CColvexViewWnd::Create(frame);
        // The lambda captures the fixture and reads wnd at call time, so the frame must not use it
        // after the fixture is gone; the destructor destroys the frame first.
        if (wnd) frame->SetView(wnd, [this] { return wnd->Params().zoom; });
        frame->Show();
        Settle();
    }
    // Undoes the constructor in reverse. wxWidgets defers deletion of a top-level window after
    // Destroy(), so pending events are run while g_pRefreshParams still points at m_refresh.
    ~SideViewWindows() override
    {
        RemoveSideViewWindows();
        if (frame) frame->Destroy();
        ui::RunPendingEvents();
        g_pRefreshParams = m_saved;
        g_ViewParams = CViewParams();
    }

    // Declared first, so the hooks are in place before the other fixture members and the
    // constructor body, and outlast them on the way down.
    ScopedPlanViewHooks hooks;
    CRefreshParams m_refresh;
    CRefreshParams* m_saved = nullptr;
    CMainFrame* frame = nullptr;
    CColvexViewWnd* wnd = nullptr;
};

TEST_F(SideViewWindows, BothAreMadeHiddenAndCloseOnlyHides)
{
    ASSERT_NE(wnd, nullptr);
    SideViewFrame* side = FrameOf(ToolSlot::SideViewWnd);
    SideViewFrame* axle = FrameOf(ToolSlot::AxleLoadWnd);
    ASSERT_NE(side, nullptr);
    ASSERT_NE(axle, nullptr);
    EXPECT_FALSE(side->IsShown());
    EXPECT_FALSE(axle->IsShown());
    EXPECT_EQ(g_pSideViewWnd, &side->View());
    EXPECT_EQ(g_pAxleLoadWnd, &axle->View());
    EXPECT_TRUE(axle->IsAxleLoad());
    EXPECT_EQ(side->GetTitle(), "Side view");

    // Fallback placement: the lower half of the plan view, written back on hide.
    ToolWindows().Get(ToolSlot::SideViewWnd)->Show(kShow);
    Settle();
    EXPECT_TRUE(side->IsShown());
    const wxSize plan = wnd->GetClientSize();
    EXPECT_EQ(side->GetSize().x, plan.x);
    side->Close();
    Settle();
    EXPECT_FALSE(side->IsShown());
    // The default passed here is itself the empty placement, so the check passes only if hiding
    // wrote a real rectangle. The axle load window was never shown, so its key must still give the
    // default "none".
    EXPECT_NE(profile.GetString(L"PARAMETERS", L"SIDEVIEW", L"0 0 0 0"), L"0 0 0 0");
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"AXLELOAD", L"none"), L"none");
}

TEST_F(SideViewWindows, CommandsZoomScrollAndToggle)
{
    SideViewFrame* side = FrameOf(ToolSlot::SideViewWnd);
    ASSERT_NE(side, nullptr);
    side->Show();
    Settle();
    CSideViewWnd& view = side->View();
    side->OnCommandId(SideViewFrame::ID_ZOOM_IN);
    // The default rectangle runs from -20 to 20; zooming in scales its width of 40 by 0.8, which
    // gives 32.
    EXPECT_NEAR(view.m_ViewRect.right - view.m_ViewRect.left, 32, 1e-4);
    side->OnCommandId(SideViewFrame::ID_DEPTH_SORTING);
    EXPECT_EQ(view.m_bDepthSorting, 0);
    EXPECT_EQ(side->GetMenuCheck(SideViewFrame::ID_DEPTH_SORTING), 0);
    side->OnCommandId(SideViewFrame::ID_STATUS_BAR);
    EXPECT_FALSE(side->GetStatusBar()->IsShown());
    EXPECT_EQ(side->GetMenuCheck(SideViewFrame::ID_STATUS_BAR), 0);
    // No vehicle at its start: the pitch command is off.
    EXPECT_EQ(side->GetMenuState(SideViewFrame::ID_PITCH) & KZVLib::MF_DISABLED, KZVLib::MF_DISABLED);

    const float top = view.m_ViewRect.top;
    side->OnScrollRequest(false, kScrollPageDown, 0);
    EXPECT_NEAR(view.m_ViewRect.top, top - 0.5 * (top - view.m_ViewRect.bottom - 0.0), 2.0);
    EXPECT_EQ(side->GetScrollBar(false)->GetThumbPosition(), 100);
    // Showing the frame has already painted the canvas, so only the growth of the counter counts.
    // The comparison is "greater than" because extra repaints may come in.
    const int redraws = side->GetCanvas()->GetRedrawCount();
    side->GetCanvas()->Refresh();
    side->GetCanvas()->Update();
    Settle();
    EXPECT_GT(side->GetCanvas()->GetRedrawCount(), redraws);
}

TEST_F(SideViewWindows, PrintButtonsPostTheFramesCommands)
{
    std::vector<int> routed;
    // Only the address matters: it is the key under which the handlers are registered and later
    // removed.
    const int owner = 0;
    for (const int id : {7041, 7042, 7215, 7216})
        ui::CommandRouter::Instance().Add(
            id, [&routed](int command) { routed.push_back(command); }, &owner);
    // For the side view, print is 7042 and preview 7041; for the axle load window, print is 7215
    // and preview 7216. The expected list therefore also proves that the posting order is kept.
    FrameOf(ToolSlot::SideViewWnd)->OnCommandId(SideViewFrame::ID_PRINT);
    FrameOf(ToolSlot::SideViewWnd)->OnCommandId(SideViewFrame::ID_PREVIEW);
    FrameOf(ToolSlot::AxleLoadWnd)->OnCommandId(SideViewFrame::ID_PRINT);
    FrameOf(ToolSlot::AxleLoadWnd)->OnCommandId(SideViewFrame::ID_PREVIEW);
    Settle();
    EXPECT_EQ(routed, (std::vector<int>{7042, 7041, 7215, 7216}));
    // The router is a singleton and its handlers hold a reference to the local vector, so they
    // must go before this test returns.
    ui::CommandRouter::Instance().Remove(&owner);
}

TEST_F(SideViewWindows, SettingsRefuseAZeroGridSpacing)
{
    SideViewFrame* side = FrameOf(ToolSlot::SideViewWnd);
    ASSERT_NE(side, nullptr);
    int shown = 0;
    // The callback runs when ID_SETTINGS opens the dialog further down. Its return value is the
    // dialog's result, so it passes on the code left by the last OK click.
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        ++shown;
        // Transfers the stored values to the controls first; with the grid off, the spacing field
        // must start disabled.
        d.InitDialog();
        EXPECT_FALSE(ui::FindControl(&d, CSideViewOptions::IDC_SPACING)->IsEnabled());
        ui::drive::Click(ui::FindControl(&d, CSideViewOptions::IDC_GRID));
        EXPECT_TRUE(ui::FindControl(&d, CSideViewOptions::IDC_SPACING)->IsEnabled());
        ui::drive::TypeOver(ui::FindControl(&d, CSideViewOptions::IDC_SPACING), "0");
        const size_t before = messages.service.shown.size();
        ui::drive::Click(ui::FindControl(&d, ui::IDOK));
        // Refused with the framework's message; the dialog stays open.
        EXPECT_EQ(messages.service.shown.size(), before + 1);
        EXPECT_NE(d.GetReturnCode(), wxID_OK);
        ui::drive::TypeOver(ui::FindControl(&d, CSideViewOptions::IDC_SPACING), "2.5");
        ui::drive::TypeOver(ui::FindControl(&d, CSideViewOptions::IDC_SCALE), "250");
        ui::drive::Click(ui::FindControl(&d, ui::IDOK));
        return d.GetReturnCode();
    });
    side->OnCommandId(SideViewFrame::ID_SETTINGS);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(side->View().m_bGrid, 1);
    EXPECT_DOUBLE_EQ(side->View().m_dGridSpacing, 2.5);
    EXPECT_DOUBLE_EQ(side->View().m_dScaleNumber, 250);
}

TEST_F(SideViewWindows, CopyPutsSvgAndBitmapOnTheClipboard)
{
    SideViewFrame* axle = FrameOf(ToolSlot::AxleLoadWnd);
    ASSERT_NE(axle, nullptr);
    axle->Show();
    Settle();
    ui::drive::PressKey(axle->GetCanvas(), 'C', true, true);
    Settle();
    // Reading needs an open clipboard, and the locker holds it open to the end of the test. Its
    // operator! tells that opening failed.
    wxClipboardLocker lock;
    ASSERT_FALSE(!lock);
    EXPECT_TRUE(wxTheClipboard->IsSupported(wxDataFormat(wxString("image/svg+xml"))));
    EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
    wxCustomDataObject svg(wxDataFormat(wxString("image/svg+xml")));
    ASSERT_TRUE(wxTheClipboard->GetData(svg));
    // The length is passed explicitly, since clipboard data need not end in a null character.
    const std::string text(static_cast<const char*>(svg.GetData()), svg.GetSize());
    EXPECT_NE(text.find("<svg"), std::string::npos);
}

TEST_F(SideViewWindows, PitchCommandOnlyWithAVehicleAtItsStart)
{
    SideViewFrame* side = FrameOf(ToolSlot::SideViewWnd);
    ASSERT_NE(side, nullptr);
    g_nCars = 2;
    // The second vehicle has moved on from its start.
    CCar& moved = g_Cars[1];
    // Two data sets are needed: the first is the start, and making the second current moves the
    // vehicle off it. Vehicle 0 has no data sets yet and counts as being at its start, which keeps
    // the command on.
    CDataSet* first = moved.CreateDataSet();
    moved.AddDataSetAtEnd(first);
    moved.SetCurrentPos(first);
    CDataSet* second = moved.CreateDataSet();
    moved.AddDataSetAtEnd(second);
    moved.SetCurrentPos(second);
    // The data sets were changed directly on the vehicle, so the frame is redrawn before its menu
    // state is read.
    side->Redraw();
    EXPECT_EQ(side->GetMenuState(SideViewFrame::ID_PITCH) & KZVLib::MF_DISABLED, 0);

    const double pitch0 = g_Cars[0].GetOrient().y, pitch1 = moved.GetOrient().y;
    const int redraws = side->GetCanvas()->GetRedrawCount();
    int asked = 0;
    {
        // The inner block ends this answer before the second one is installed below. Cancelling
        // must leave both pitches exactly equal, hence no tolerance.
        ui::ScopedModalAnswer cancel([&](wxDialog&) {
            ++asked;
            return wxID_CANCEL;
        });
        side->OnCommandId(SideViewFrame::ID_PITCH);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(g_Cars[0].GetOrient().y, pitch0);
    EXPECT_EQ(moved.GetOrient().y, pitch1);
    side->Show();
    Settle();
    EXPECT_GT(side->GetCanvas()->GetRedrawCount(), redraws);

    // Both off their start: the command is off and does nothing.
    CDataSet* other = g_Cars[0].CreateDataSet();
    g_Cars[0].AddDataSetAtEnd(other);
    g_Cars[0].SetCurrentPos(other);
    // With one data set the current position would still be the start, so a second one is added
    // here too.
    CDataSet* later = g_Cars[0].CreateDataSet();
    g_Cars[0].AddDataSetAtEnd(later);
    g_Cars[0].SetCurrentPos(later);
    side->Redraw();
    EXPECT_EQ(side->GetMenuState(SideViewFrame::ID_PITCH) & KZVLib::MF_DISABLED, KZVLib::MF_DISABLED);
    ui::ScopedModalAnswer never([&](wxDialog&) {
        ++asked;
        return wxID_CANCEL;
    });
    // Calling OnCommandId bypasses the disabled menu item, so the command itself must refuse. A
    // dialog opened by mistake would raise asked to 2.
    side->OnCommandId(SideViewFrame::ID_PITCH);
    EXPECT_EQ(asked, 1);
}

} // namespace
