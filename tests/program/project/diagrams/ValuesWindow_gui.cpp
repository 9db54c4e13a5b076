#include "program/windows/diagrams/ValuesWindow.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "platform/ui/UiApp.h"
#include "program/app/ToolWindows.h"
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/project/diagrams/RichTextRtf.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewPrinting.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/support/TempFolder.h"

#include <wx/menu.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/utils.h>

#include <cwchar>
#include <filesystem>

namespace {

// Runs pending events until the condition holds, at most about a second.
template <class Condition>
bool Poll(Condition condition)
{
    // Events are pumped before the check, so a condition that waits on an already queued event is
    // met on the first pass. The 100 sleeps of 10 ms bound the waiting; time spent in handlers
    // comes on top.
    for (int i = 0; i < 100; ++i) {
        ui::RunPendingEvents();
        if (condition()) return true;
        wxMilliSleep(10);
    }
    // One last look after the final sleep, without pumping events again.
    return condition();
}

// Owns the frame and the swapped global for one test. A test starts with the window made but
// hidden, so whatever needs it on screen calls ShowWindow() first.
class ValuesWindowTest : public AppTest {
protected:
    ValuesWindowTest()
    {
        KZVLib::KZVResourceHandler::GetSingleton();
        // The pointer is swapped before the frame exists, so code run while the windows are built
        // sees the fixture's parameters.
        m_saved = g_pRefreshParams;
        g_pRefreshParams = &m_refresh;
        frame = new CMainFrame;
        // Fatal assertions cannot be used in a constructor, so a failure here is reported and the
        // set-up goes on.
        EXPECT_TRUE(frame->Create(false));
        InstallValuesWindow(frame);
        view = CColvexViewWnd::Create(frame);
        // The zoom callback holds the fixture's this pointer, so the frame has to be gone before
        // the fixture's members are.
        if (view) frame->SetView(view, [this] { return view->Params().zoom; });
        frame->Show();
        ui::RunPendingEvents();
    }
    ~ValuesWindowTest() override
    {
        RemoveValuesWindow();
        if (frame) frame->Destroy();
        // Destroy() on a top-level window is deferred; this round of events carries it out while
        // m_refresh is still the installed object. Restoring the pointer has to come after it.
        ui::RunPendingEvents();
        g_pRefreshParams = m_saved;
        // g_ValuesWnd outlives the test, so flags, path and text left here would leak into the
        // next one.
        g_ValuesWnd.ResetReportFlags(0);
        g_ValuesWnd.m_strFilePath.clear();
        g_ValuesWnd.Text().Clear();
    }

    // A menu command as the menu bar sends it.
    void Menu(int id)
    {
        // The command number is mapped to a window id, as the handlers expect. The event is
        // processed before the call returns; only work that the handler itself defers needs
        // Poll().
        wxCommandEvent event(wxEVT_MENU, ui::ToWindowId(id));
        event.SetEventObject(wnd());
        wnd()->ProcessWindowEvent(event);
    }
    // Both accessors read the global anew on each call. text() dereferences it unchecked, so the
    // window must exist.
    CValuesWindow* wnd() const { return g_hwndValuesWnd; }
    wxRichTextCtrl* text() const { return g_hwndValuesWnd->GetTextCtrl(); }
    void ShowWindow()
    {
        ToolWindows().Get(ToolSlot::ValuesWnd)->Show(kShow);
        // A fatal failure here leaves only this helper; the calling test continues.
        ASSERT_TRUE(Poll([this] { return wnd()->IsShown(); }));
    }

    ScopedPlanViewHooks hooks;
    CRefreshParams m_refresh;
    CRefreshParams* m_saved = nullptr;
    CMainFrame* frame = nullptr;
    CColvexViewWnd* view = nullptr;
    test_support::TempFolder folder;
};

TEST_F(ValuesWindowTest, ThePlanViewMakesItHiddenInItsSlotWithMenuAndFormatBar)
{
    ASSERT_NE(wnd(), nullptr);
    EXPECT_FALSE(wnd()->IsShown());
    EXPECT_EQ(ToolWindows().Get(ToolSlot::ValuesWnd), wnd()->AsToolWindow());
    EXPECT_EQ(wnd()->GetTitle().ToStdWstring(), Str(40026));
    ui::CommandBars* bars = wnd()->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    for (int id : {201, 202, 203, 204, 205, 40002, 130, 989, 1033, 1035, 7063, 7048})
        EXPECT_NE(bars->FindControl(id), nullptr) << id;
    // The format bar is expected to be the last bar, so adding a bar after it breaks this test.
    const ui::CommandBar& format = bars->Bars().back();
    ASSERT_EQ(format.controls.size(), 7u);
    // The control ids skip 32843 but the tooltip strings run on without a gap: 32844 at index 6
    // takes string 636.
    const int order[] = {32837, 32838, 32839, 32840, 32841, 32842, 32844};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(format.controls[i].id, order[i]);
        EXPECT_EQ(format.controls[i].tooltip, Str(630 + static_cast<uint32_t>(i)));
    }
}

// Switching on the collision report disables the row group item 989. The test sends 1034 twice:
// the first ends the collision report, and 989 is checked for being enabled only after the second.
TEST_F(ValuesWindowTest, ModeCommandsCheckTheirItemAndGreyTheRowGroups)
{
    ShowWindow();
    Menu(1035);
    EXPECT_EQ(g_ValuesWnd.m_bCollisionReport, 1);
    EXPECT_EQ(wnd()->GetMenuCheck(1035), 1);
    EXPECT_EQ(wnd()->GetMenuState(989) & KZVLib::MF_DISABLED, KZVLib::MF_DISABLED);
    Menu(1034);
    EXPECT_EQ(g_ValuesWnd.m_bCollisionReport, 0);
    EXPECT_EQ(wnd()->GetMenuCheck(1035), 0);
    Menu(1034);
    EXPECT_EQ(wnd()->GetMenuState(989) & KZVLib::MF_DISABLED, 0);
    Menu(989);
    EXPECT_EQ(wnd()->GetMenuCheck(989), 1);
    // The vehicle table is what the control shows.
    EXPECT_NE(text()->GetValue().ToStdWstring().find(Str(2900)), std::wstring::npos);
}

TEST_F(ValuesWindowTest, TypedTextIsFormattedAndTheButtonsFollow)
{
    ShowWindow();
    Menu(201);
    text()->SetFocus();
    ui::drive::Type(text(), "plain bold");
    // The end is exclusive: 6 to 10 covers the four letters of "bold" and leaves the space
    // unformatted.
    text()->SetSelection(6, 10);
    Menu(CValuesWindow::ID_BOLD);
    // The check marks are compared after an explicit update, which has to follow each change of
    // selection or format.
    wnd()->UpdateCommands();
    EXPECT_EQ(wnd()->GetMenuCheck(CValuesWindow::ID_BOLD), 1);
    text()->SetSelection(0, 5);
    wnd()->UpdateCommands();
    EXPECT_EQ(wnd()->GetMenuCheck(CValuesWindow::ID_BOLD), 0);
    Menu(CValuesWindow::ID_CENTRE);
    wnd()->UpdateCommands();
    EXPECT_EQ(wnd()->GetMenuCheck(CValuesWindow::ID_CENTRE), 1);
    EXPECT_EQ(wnd()->GetMenuCheck(CValuesWindow::ID_ALIGN_LEFT), 0);

    // What the plan view prints is the text as the user left it.
    EXPECT_EQ(TheValuesTextLink().Text(), L"plain bold");
    const auto& p = g_ValuesWnd.Text().Paragraphs();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].align, ParagraphAlign::Centre);
    // The run boundary falls where the selection began, so "plain " keeps its trailing space in
    // the first, non-bold run. Centring applies to the whole paragraph and adds no run.
    ASSERT_EQ(p[0].runs.size(), 2u);
    EXPECT_EQ(p[0].runs[0].text, L"plain ");
    EXPECT_FALSE(p[0].runs[0].format.bold);
    EXPECT_EQ(p[0].runs[1].text, L"bold");
    EXPECT_TRUE(p[0].runs[1].format.bold);
}

TEST_F(ValuesWindowTest, SaveAndOpenGoThroughTheFileDialog)
{
    ShowWindow();
    Menu(201);
    ui::drive::Type(text(), "report");
    text()->SetSelection(0, 6);
    Menu(CValuesWindow::ID_ITALIC);
    const std::wstring path = folder.Wide("rep.rtf");
    {
        // The answer lives in its own block so that it covers just this dialog; the open below
        // installs another.
        ui::ScopedModalAnswer answer([&](wxDialog&) { return wxID_OK; });
        answer.Choose(path);
        Menu(204);
        EXPECT_EQ(answer.Count(), 1);
    }
    const std::string bytes = folder.Read("rep.rtf");
    // rfind with start position 0 can match only at the beginning, so this tests a prefix.
    EXPECT_EQ(bytes.rfind("{\\rtf1", 0), 0u);
    // After a save the title carries the full path, while after an open, at the end of the test,
    // it carries the bare file name.
    EXPECT_EQ(wnd()->GetTitle().ToStdWstring(), Str(1102) + L" " + path);

    // Emptying the control first makes sure the text found later was read from the file.
    Menu(201);
    EXPECT_TRUE(text()->GetValue().empty());
    {
        ui::ScopedModalAnswer answer([&](wxDialog&) { return wxID_OK; });
        answer.Choose(path);
        Menu(202);
    }
    EXPECT_EQ(text()->GetValue().ToStdWstring(), L"report");
    text()->SetSelection(0, 6);
    EXPECT_TRUE(text()->IsSelectionItalics());
    EXPECT_EQ(wnd()->GetTitle().ToStdWstring(), Str(1102) + L" rep.rtf");
}

TEST_F(ValuesWindowTest, ASaveThatFailsLeavesTheOldFileAndAnOpenOfADamagedFileChangesNothing)
{
    ShowWindow();
    Menu(201);
    ui::drive::Type(text(), "new");
    // The new file cannot take the old one's place: a folder holds it.
    std::filesystem::create_directory(folder / "rep.txt");
    folder.Write("rep.txt/old", "old");
    // With a path already set, command 203 saves straight to it, so no dialog answer is installed.
    g_ValuesWnd.m_strFilePath = folder.Wide("rep.txt");
    const wxString title = wnd()->GetTitle();
    Menu(203);
    EXPECT_EQ(folder.Read("rep.txt/old"), "old");
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, Str(1115) + L"\n" + folder.Wide("rep.txt"));
    EXPECT_EQ(wnd()->GetTitle(), title);

    // Two groups are opened and neither is closed, which the reader must refuse as a whole instead
    // of showing the part it could read.
    folder.Write("cut.rtf", "{\\rtf1 {\\b cut");
    {
        ui::ScopedModalAnswer answer([&](wxDialog&) { return wxID_OK; });
        answer.Choose(folder.Wide("cut.rtf"));
        Menu(202);
    }
    EXPECT_EQ(text()->GetValue().ToStdWstring(), L"new");
    EXPECT_EQ(g_ValuesWnd.m_strFilePath, folder.Wide("rep.txt"));
    EXPECT_EQ(wnd()->GetTitle(), title);
    // The count is cumulative: one message from the failed save, one from the refused open.
    EXPECT_EQ(messages.service.shown.size(), 2u);
}

TEST_F(ValuesWindowTest, TheContextMenuOpensOverTheTextOnly)
{
    ShowWindow();
    Menu(201);
    ui::drive::Type(text(), "word");
    text()->SelectAll();
    std::vector<int> items;
    wxPoint shownAt;
    // The chooser takes the place of the popup menu: it records the entries and the position, and
    // the id it returns is carried out as the user's choice.
    wnd()->SetPopupChooser([&](wxMenu& menu, const wxPoint& at) {
        for (const wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator()) items.push_back(ui::FromWindowId(item->GetId()));
        shownAt = at;
        return ui::ToWindowId(CValuesWindow::ID_UNDERLINE);
    });
    const wxPoint inside = text()->ClientToScreen(wxPoint(5, 5));
    wnd()->OnContextMenu(inside);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), 35001);
    EXPECT_EQ(shownAt, inside);
    EXPECT_TRUE(text()->IsSelectionUnderlined());

    // Over the bars, or from the keyboard while the text is away from the
    // screen's corner, nothing opens.
    items.clear();
    wnd()->OnContextMenu(wnd()->ClientToScreen(wxPoint(2, 2)));
    wxPoint key(-1, -1);
    if (!wnd()->ContextMenuPoint(key)) wnd()->OnContextMenu(wxPoint(-1, -1));
    EXPECT_TRUE(items.empty());
}

TEST_F(ValuesWindowTest, HidingAndShowingKeepThePlacementAndRunAPendingRefresh)
{
    ShowWindow();
    Menu(215);
    ASSERT_TRUE(Poll([this] { return !wnd()->IsShown(); }));
    int r[4] = {};
    const std::wstring stored = profile.GetString(L"PARAMETERS", L"VALUESWND", L"");
    // swscanf returns the number of fields converted, so 4 means that a complete rectangle was
    // stored on hiding.
    EXPECT_EQ(std::swscanf(stored.c_str(), L"%d %d %d %d", &r[0], &r[1], &r[2], &r[3]), 4);

    // A refresh while hidden waits for the next showing.
    Menu(201);
    g_ValuesWnd.Refresh(1);
    EXPECT_EQ(g_ValuesWnd.m_bRefreshPending, 1);
    EXPECT_TRUE(text()->GetValue().empty());
    ShowWindow();
    // The pending flag is cleared by deferred work after the showing, hence the wait.
    EXPECT_TRUE(Poll([] { return g_ValuesWnd.m_bRefreshPending == 0; }));
    EXPECT_NE(text()->GetValue().ToStdWstring().find(Str(5109)), std::wstring::npos);
}

TEST_F(ValuesWindowTest, TheDatabaseLockGreysTheMenusAndHoldsTheReport)
{
    ShowWindow();
    Menu(201);
    g_ValuesWnd.Lock(true);
    // Collects the enabled state of the popups in the menu bar alone; the other bars are passed
    // over.
    const auto menusEnabled = [this] {
        std::vector<bool> enabled;
        for (const ui::CommandBar& bar : wnd()->GetCommandBars()->Bars())
            if (bar.barId == KZVLib::kMenuBarId)
                for (const ui::CommandBarControl& popup : bar.controls) enabled.push_back(popup.enabled);
        return enabled;
    };
    EXPECT_EQ(menusEnabled(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(wnd()->GetMenuState(40002) & KZVLib::MF_DISABLED, KZVLib::MF_DISABLED);
    g_ValuesWnd.Refresh(0);
    EXPECT_TRUE(text()->GetValue().empty());
    // Print preview stays away while the item is greyed.
    int previews = 0;
    // The handler refers to a local counter, so it must be removed through its owner, this, before
    // the test returns.
    ui::CommandRouter::Instance().Add(
        CValuesWindow::ID_PREVIEW_VALUES, [&](int) { ++previews; }, this);
    Menu(40002);
    g_ValuesWnd.Lock(false);
    EXPECT_EQ(menusEnabled(), (std::vector<bool>{true, true, true}));
    Menu(40002);
    // Commands arrive with a delay. Had the one sent under the lock been let through, it would
    // arrive here too and the count would reach 2.
    EXPECT_TRUE(Poll([&] { return previews == 1; }));
    ui::CommandRouter::Instance().Remove(this);
    EXPECT_EQ(previews, 1);
}

TEST_F(ValuesWindowTest, TheFontIsStoredEvenWhenTheDialogIsCancelled)
{
    ShowWindow();
    g_ViewTextFont.lfHeight = -13;
    std::wcscpy(g_ViewTextFont.lfFaceName, L"Courier");
    {
        ui::ScopedModalAnswer answer([](wxDialog&) { return wxID_CANCEL; });
        Menu(130);
        EXPECT_EQ(answer.Count(), 1);
    }
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"WFONT", L""), L"Courier");
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"WFHEIGHT", 0), -13);
    // The report takes the font: 13 / 1.375 points, in twips.
    const auto& runs = g_ValuesWnd.Text().Paragraphs()[0].runs;
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0].format.face, L"Courier");
    EXPECT_EQ(runs[0].format.sizeTwips, 189);
}

} // namespace
