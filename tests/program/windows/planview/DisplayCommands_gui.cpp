/*
 * Sends plan view commands through a real main frame and checks what the user would see: menu
 * captions and greying, a command bar appearing, a settings dialog and the page on which the
 * drawing options open. The fixture builds the chain from language file to application hooks,
 * frame and view for each test, and its destructor takes it down again. The tests pass numeric
 * command ids to the view and read the outcome from the frame, the globals or the profile. Dialogs
 * would block, so a ui::ScopedModalAnswer has to exist before the command that opens one.
 */
#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Modal.h"
#include "program/app/ColvexApp.h"
#include "program/app/FrameGlobals.h"
#include "program/windows/app/AppEventHooks.h"
#include "program/core/AppHelpers.h"
#include "program/windows/frame/ui/DefaultSettingsDlg.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/ui/DisplayDialogs.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/SourcePaths.h"

#include <wx/menu.h>
#include <wx/panel.h>

namespace {

// The plan view's commands against the program's main frame, reached as the
// running program reaches it.
class DisplayCommandsWindow : public CarTest, public ColvexViewFixture {
protected:
    DisplayCommandsWindow()
    {
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        // ASSERT macros cannot be used in a constructor, so the results of loading and creating
        // are kept in flags that SetUp checks before the test body runs.
        loaded = app.GetResourceHandler().SetLangFile(L"eng64.dll") == 1;
        hooks = std::make_unique<AppEventHooks>(app);
        KZVLib::KZVResourceHandler::GetSingleton();
        frame = new CMainFrame;
        created = frame->Create(false);
        frame->Show();
        frame->SetView(new wxPanel(frame), [] { return 1.0; });
        InstallDisplayDialogs(frame);
        Create();
    }
    ~DisplayCommandsWindow() override
    {
        RemoveDisplayDialogs();
        view.reset();
        // wxWidgets defers deleting a top-level window, so pending events are run here, while the
        // hooks and the application still exist.
        frame->Destroy();
        ui::RunPendingEvents();
        hooks.reset();
        // These globals outlive the fixture; a mode or a car left behind would change the menus
        // and commands of the next test.
        g_bEditFollowPath = g_bFrictionPolyMode = g_bSlopePolyMode = 0;
        g_nCars = 0;
    }
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(created);
    }
    ui::CommandBar& Menu() { return *KZVLib::FindMenuBar(*frame->GetCommandBars()); }
    // The label of an item of a shown menu, found by its text.
    bool MenuShows(size_t menu, const std::wstring& text)
    {
        // GetItemLabelText drops mnemonics and accelerators, so text must be given without an
        // ampersand.
        wxMenu* m = frame->GetMenuBar()->GetMenu(menu);
        for (wxMenuItem* item : m->GetMenuItems())
            if (item->GetItemLabelText().ToStdWstring() == text) return true;
        return false;
    }

    // Declared before app, so it is constructed earlier and destroyed later than the application.
    fw::ScopedRecordingMessages messages;
    CColvexApp app;
    std::unique_ptr<AppEventHooks> hooks;
    // Not a smart pointer, because a wxWidgets frame is ended with Destroy().
    CMainFrame* frame = nullptr;
    bool loaded = false, created = false;
};

TEST_F(DisplayCommandsWindow, MenuNamesTheVehicleAndGreysWhatNeedsVehicles)
{
    ViewCmdUI ui;
    // The assertions below look at the menu bar and not at ui: updating this command is what
    // refreshes the frame's menus.
    ASSERT_TRUE(view->OnUpdateCommand(1458, ui));
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsEnabledTop(0));
    EXPECT_TRUE(bar->IsEnabledTop(2)) << "the view needs no vehicles";
    EXPECT_TRUE(bar->IsEnabledTop(4)) << "the vehicle menu adds the first one";
    EXPECT_FALSE(bar->IsEnabledTop(5)) << "simulation: no vehicles";
    EXPECT_FALSE(bar->IsEnabledTop(6)) << "impact";
    // The vehicle menu's pop-up of the current vehicle, not an entry of another menu.
    EXPECT_EQ(Menu().controls[4].controls[2].caption, L"Vehicle");
    EXPECT_EQ(Menu().controls[4].controls[2].type, ui::BarControlType::Popup);
    EXPECT_EQ(Menu().controls[2].controls[2].caption, L"Zoom &window");

    MakeCar(g_Cars[0]);
    g_nCars = 1;
    g_Cars[0].SetBoxName(L"Alpha");
    ASSERT_TRUE(view->OnUpdateCommand(1458, ui));
    // Fetched again after the update, so the test does not rely on the frame keeping the same menu
    // bar object.
    bar = frame->GetMenuBar();
    EXPECT_TRUE(bar->IsEnabledTop(5));
    EXPECT_TRUE(bar->IsEnabledTop(6));
    EXPECT_EQ(Menu().controls[4].controls[2].caption, L"Vehicle Alpha");
    EXPECT_TRUE(MenuShows(4, L"Vehicle Alpha"));
}

TEST_F(DisplayCommandsWindow, EditModeShowsItsCommandBar)
{
    const int bar = frame->ToolbarBarId(353);
    ASSERT_NE(bar, 0);
    // Hidden first, so that the bar can only be visible afterwards because the command showed it.
    frame->ShowToolBar(bar, false);
    ASSERT_FALSE(frame->IsToolBarVisible(bar));
    ASSERT_TRUE(view->OnCommand(333));
    EXPECT_TRUE(frame->IsToolBarVisible(bar));
    EXPECT_EQ(g_bEditFollowPath, 1);
    ASSERT_TRUE(view->OnCommand(333));
    EXPECT_EQ(g_bEditFollowPath, 0);
}

TEST_F(DisplayCommandsWindow, DefaultSettingsDialogCancelledStillSwitchesDirect3D)
{
    view->m_bDirectX = 0;
    // Stays -1 if the settings dialog never comes up, which tells that case from a dialog preset
    // to 0.
    int preset = -1;
    ui::ScopedModalAnswer answer([&](wxDialog& dialog) {
        auto* settings = dynamic_cast<CDefaultSettingsDlg*>(&dialog);
        if (!settings) return wxID_CANCEL;
        preset = settings->m_Values.useDirectX;
        // The value changes from 0 to 1 and the dialog is then cancelled; the view and the profile
        // must still end up with 1.
        settings->m_Values.useDirectX = 1;
        return wxID_CANCEL;
    });
    ASSERT_TRUE(view->OnCommand(7149));
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(preset, 0);
    EXPECT_EQ(view->m_bDirectX, 1);
    EXPECT_EQ(profile->GetInt(L"REFRESH", L"USEDIRECTX", 0), 1);
}

} // namespace

namespace {

TEST_F(DisplayCommandsWindow, ObjectSnapWithoutRunningSnapsOpensTheirOptionsPage)
{
    // With no running snap modes set, the command has to ask for them, and the view then remembers
    // page 1.
    view->GetViewport().GetDrawHandler().SetRunningObjectSnapModes(0);
    ui::ScopedModalAnswer answer([](wxDialog&) { return wxID_CANCEL; });
    ASSERT_TRUE(view->OnCommand(7401));
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(view->DrawOptionsPage(), 1);
}

} // namespace
