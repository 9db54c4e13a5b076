/*
 * Runs the diagram window inside a real main frame and plan view and checks its title, menu and
 * check marks through the command handlers. The fixture builds frame, window registration and view
 * in that order, since creating the plan view is what brings the diagram window into being. A
 * separate test needs no window and checks only how a stored position is turned into a rectangle.
 */
#include "program/diagrams/ui/UdsWnd.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/UiApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/frame/ui/MainFrame.h"
#include "program/planview/ui/ColvexViewWnd.h"
#include "program/vehicle/Car.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/planview/ColvexViewSupport.h"

#include <wx/utils.h>

namespace {

// Ten rounds with pauses, about 200 ms in all, give events that are posted by other events or
// arrive late a chance to run.
void Settle()
{
    for (int i = 0; i < 10; ++i) {
        ui::RunPendingEvents();
        wxMilliSleep(20);
    }
}

// Counts the copy item among the entries directly inside each bar's popups, so a second insertion
// would show as 2.
int CopyItems(ui::CommandBars& bars)
{
    int n = 0;
    for (const ui::CommandBar& bar : bars.Bars())
        for (const ui::CommandBarControl& popup : bar.controls)
            for (const ui::CommandBarControl& c : popup.controls) n += c.id == CUDSWndCore::ID_COPY ? 1 : 0;
    return n;
}

class UdsWindow : public AppTest {
protected:
    UdsWindow()
    {
        KZVLib::KZVResourceHandler::GetSingleton();
        m_saved = g_pRefreshParams;
        // Set before the frame is created and put back only after it is gone, so the windows do
        // not outlive the parameters they may use.
        g_pRefreshParams = &m_refresh;
        frame = new CMainFrame;
        EXPECT_TRUE(frame->Create(false));
        InstallUdsWindow(frame);
        view = CColvexViewWnd::Create(frame);
        if (view) frame->SetView(view, [this] { return view->Params().zoom; });
        frame->Show();
        Settle();
    }
    ~UdsWindow() override
    {
        RemoveUdsWindow();
        if (frame) frame->Destroy();
        // Destroying a frame is deferred by wxWidgets, so pending events have to run before the
        // members go.
        ui::RunPendingEvents();
        g_pRefreshParams = m_saved;
    }

    ScopedPlanViewHooks hooks;
    CRefreshParams m_refresh;
    CRefreshParams* m_saved = nullptr;
    CMainFrame* frame = nullptr;
    CColvexViewWnd* view = nullptr;
};

TEST_F(UdsWindow, ThePlanViewMakesItHiddenWithItsMenu)
{
    ASSERT_NE(g_hwndUdsWnd, nullptr);
    CUDSWnd& wnd = *g_hwndUdsWnd;
    EXPECT_FALSE(wnd.IsShown());
    EXPECT_EQ(wnd.GetTitle().ToStdWstring(), LoadAppString(40028));
    EXPECT_EQ(wnd.m_bGrid, 1);
    ASSERT_NE(wnd.GetCommandBars(), nullptr);
    // The copy item is added once, however often the menu is prepared.
    EXPECT_EQ(CopyItems(*wnd.GetCommandBars()), 1);
    wnd.OnInitMenu();
    wnd.OnInitMenu();
    EXPECT_EQ(CopyItems(*wnd.GetCommandBars()), 1);
    EXPECT_EQ(wnd.GetMenuState(CUDSWndCore::ID_COPY) & 0x2, 0x2);   // grayed without a vehicle

    wnd.OnCommandId(CUDSWndCore::ID_ZOOM_TIME);
    EXPECT_EQ(wnd.GetMenuCheck(CUDSWndCore::ID_ZOOM_TIME), 1);
    // The two modes exclude each other: choosing the readout clears the time zoom's check mark.
    wnd.OnCommandId(CUDSWndCore::ID_READOUT);
    EXPECT_EQ(wnd.GetMenuCheck(CUDSWndCore::ID_ZOOM_TIME), 0);

    wnd.ReloadMenu();
    EXPECT_EQ(wnd.GetTitle().ToStdWstring(), LoadAppString(40359));
    EXPECT_EQ(CopyItems(*wnd.GetCommandBars()), 1);
}

TEST(UdsPlacement, OutsideThePlanViewTakesTheDefault)
{
    const RECT plan{0, 100, 1200, 900};
    // The stored rectangle lies wholly outside the plan view, so neither its place nor its 400 by
    // 400 size is kept. The default starts at the view's left edge, 40 below its top, and measures
    // 400 by 360.
    const RECT r = UdsFirstPlacement(L"2000 2000 2400 2400", plan, 20);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 140);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 500);
    const RECT kept = UdsFirstPlacement(L"10 120 300 400", plan, 20);
    EXPECT_EQ(kept.left, 10);
    EXPECT_EQ(kept.bottom, 400);
}

} // namespace
