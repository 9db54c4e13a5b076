/*
 * Drives a modal property sheet as a user would and checks which calls its pages get, how often
 * and in what order. A test builds a sheet of counting pages, then RunSheet shows it and runs the
 * test's actions, which end by pressing OK or Cancel. The pages outlast the modal run, so their
 * counters and texts can be read both during the actions and after the sheet has closed.
 */
#include "platform/ui/PropertySheet.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"

#include <wx/button.h>
#include <wx/listbook.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A page with one edit whose text "bad" it refuses to take; counts its calls.
class CountingPage : public ui::PropertyPage {
public:
    CountingPage(wxWindow* parent, const wxString& title) : ui::PropertyPage(parent, title)
    {
        new wxTextCtrl(this, kEdit);
    }
    int OnInitDialog() override
    {
        ++inits;
        return ui::PropertyPage::OnInitDialog();
    }
    // Moves the text between the edit and the field in the direction m_bSaveAndValidate gives. The
    // refusal applies to saving alone, so loading "bad" into the edit would pass.
    void DoDataExchange(ui::DataExchange* pDX) override
    {
        ui::DDX_Text(pDX, kEdit, text);
        // Has to follow DDX_Text: when saving, the field holds what the user typed only after that
        // call.
        if (pDX->m_bSaveAndValidate && text == L"bad") {
            pDX->PrepareEditCtrl(kEdit);
            pDX->Fail();
        }
    }
    bool OnApply() override
    {
        ++applied;
        appliedText = text;
        // Written before the page unmarks itself, so the sheet's "unchanged" entry for this page
        // lands after its "apply" entry.
        if (log) log->push_back(L"apply " + GetLabel().ToStdWstring());
        if (unmarkOnApply) SetModified(false);
        return true;
    }
    bool OnKillActive() override
    {
        // Counted before the base class decides, so an attempt to leave that is refused counts
        // too.
        ++kills;
        return ui::PropertyPage::OnKillActive();
    }
    void OnCancel() override { ++cancelled; }
    wxTextCtrl* Edit() const { return ui::FindControlAs<wxTextCtrl>(this, kEdit); }

    static constexpr int kEdit = 1001;
    std::wstring text;
    std::wstring appliedText;
    int inits = 0;
    int applied = 0;
    int cancelled = 0;
    int kills = 0;
    bool unmarkOnApply = false;
    // Not owned. It points at the sheet's own log, so that page and sheet entries share one
    // sequence; null turns the page's logging off.
    std::vector<std::wstring>* log = nullptr;
};

// A sheet that logs the pages' change reports.
class LoggingSheet : public ui::PropertySheet {
public:
    LoggingSheet(int start, Navigator navigator) : ui::PropertySheet("Sheet", nullptr, start, navigator) {}
    void OnPageModified(int index, bool changed) override
    {
        log.push_back(std::wstring(changed ? L"changed " : L"unchanged ") + std::to_wstring(index));
    }
    std::vector<std::wstring> log;
};

// A sheet with three counting pages. The pages are created on the sheet's book control, so the
// sheet has to be constructed before them.
struct ThreePages {
    explicit ThreePages(int start) : sheet("Options", nullptr, start)
    {
        for (int i = 0; i < 3; ++i) {
            page[i] = new CountingPage(sheet.GetBookCtrl(), wxString::Format("Page %d", i));
            sheet.AddPage(page[i]);
        }
    }
    // The static_cast holds for a sheet built with the default navigator, as here; Navigator::List
    // gives a wxListbook instead.
    wxNotebook* Book() const { return static_cast<wxNotebook*>(sheet.GetBookCtrl()); }
    wxWindow* Apply() const { return ui::FindControl(&sheet, ui::PropertySheet::kApplyId); }

    ui::PropertySheet sheet;
    CountingPage* page[3];
};

// Runs the sheet modally, with the user's actions in between; the code it ended with.
template <class Act>
int RunSheet(ui::PropertySheet& sheet, Act act)
{
    // The callback stands in for the user while DoModal runs. Showing the dialog and draining its
    // events first lets the start page finish its set-up before act() looks at it. The result is
    // the dialog's return code, so act() has to press a button that ends the sheet.
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        d.Show();
        ui::RunPendingEvents();
        act();
        return d.GetReturnCode();
    });
    return sheet.DoModal();
}

TEST(PropertySheet, OpensOnItsStartPageSettingUpOnlyThePagesShownAndHandsBackTheLastPage)
{
    for (int start : {0, 2, 3, -1}) {
        SCOPED_TRACE(start);
        ThreePages s(start);
        // Of the four starts, 2 names a page and opens it; 3 and -1 lie outside 0 to 2 and fall
        // back to page 0, which is also where 0 leads.
        const int expected = start == 2 ? 2 : 0;
        RunSheet(s.sheet, [&] {
            EXPECT_EQ(int(s.Book()->GetSelection()), expected);
            EXPECT_EQ(s.sheet.GetActiveIndex(), expected);
            // Set-up is put off until a page is first shown, so just the start page has run
            // OnInitDialog by now.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(s.page[i]->inits, i == expected ? 1 : 0) << i;
            EXPECT_EQ(s.Book()->GetPageText(1), "Page 1");
            // A click on a tab.
            s.Book()->SetSelection(1);
            ui::RunPendingEvents();
            EXPECT_EQ(s.page[1]->inits, 1);
            ui::drive::Click(ui::FindControl(&s.sheet, ui::IDCANCEL));
        });
        // Read after the sheet has closed: the index stays at the tab last chosen and does not go
        // back to the start page.
        EXPECT_EQ(s.sheet.GetActiveIndex(), 1);
    }
}

TEST(PropertySheet, ApplyIsEnabledByAModifiedPageAndAppliesEveryPageSetUp)
{
    ThreePages s(0);
    const int result = RunSheet(s.sheet, [&] {
        EXPECT_FALSE(s.Apply()->IsEnabled());
        ui::drive::TypeOver(s.page[0]->Edit(), "one");
        // The test page has no handler that marks it when its text changes, so the test marks it
        // by hand; that mark is what enables Apply.
        s.page[0]->SetModified();
        EXPECT_TRUE(s.Apply()->IsEnabled());

        ui::drive::Click(s.Apply());
        EXPECT_EQ(s.page[0]->applied, 1);
        EXPECT_EQ(s.page[0]->appliedText, L"one") << "the page in front gives its values first";
        EXPECT_EQ(s.page[1]->applied, 0) << "a page never shown has nothing to apply";
        EXPECT_FALSE(s.page[0]->IsModified());
        EXPECT_FALSE(s.Apply()->IsEnabled());
        EXPECT_TRUE(s.sheet.IsShown());

        s.sheet.SetActivePage(2);
        ui::drive::Click(ui::FindControl(&s.sheet, ui::IDOK));
    });
    EXPECT_EQ(result, ui::IDOK);
    // One apply came from the Apply button and one from OK. OK applies page 0 again although it is
    // no longer modified, because being set up is what counts. Page 2 was shown after Apply, so it
    // gets just the one from OK, and page 1 was not shown at all.
    EXPECT_EQ(s.page[0]->applied, 2);
    EXPECT_EQ(s.page[1]->applied, 0);
    EXPECT_EQ(s.page[2]->applied, 1);
    EXPECT_EQ(s.sheet.GetActiveIndex(), 2);
}

TEST(PropertySheet, CancelAppliesNothing)
{
    ThreePages s(1);
    const int result = RunSheet(s.sheet, [&] {
        ui::drive::TypeOver(s.page[1]->Edit(), "changed");
        s.page[1]->SetModified();
        ui::drive::Click(ui::FindControl(&s.sheet, ui::IDCANCEL));
    });
    EXPECT_EQ(result, ui::IDCANCEL);
    EXPECT_EQ(s.page[1]->applied, 0);
    EXPECT_EQ(s.page[1]->cancelled, 1);
    // The sheet started on page 1, so page 0 was not set up and is not told of the cancel either.
    EXPECT_EQ(s.page[0]->cancelled, 0);
}

TEST(PropertySheet, ARefusedValueKeepsItsPageInFrontAndTheSheetOpen)
{
    ThreePages s(0);
    const int result = RunSheet(s.sheet, [&] {
        ui::drive::TypeOver(s.page[0]->Edit(), "bad");
        // Leaving page 0 first saves its edit; the save fails on "bad", so the switch is refused
        // and page 1 is not set up.
        EXPECT_FALSE(s.sheet.SetActivePage(1));
        // A click on the tab.
        s.Book()->SetSelection(1);
        ui::RunPendingEvents();
        // The same refusal has to hold when the book itself starts the change: its selection must
        // end on page 0 again, in step with the sheet's active index.
        EXPECT_EQ(int(s.Book()->GetSelection()), 0);
        EXPECT_EQ(s.sheet.GetActiveIndex(), 0);
        EXPECT_EQ(s.page[1]->inits, 0);
        ui::drive::Click(ui::FindControl(&s.sheet, ui::IDOK));
        EXPECT_TRUE(s.sheet.IsShown());
        // OK runs into the same failed save, so no OnApply is reached and the sheet stays open for
        // the correction below.
        EXPECT_EQ(s.page[0]->applied, 0);

        ui::drive::TypeOver(s.page[0]->Edit(), "good");
        EXPECT_TRUE(s.sheet.SetActivePage(1));
        ui::drive::Click(ui::FindControl(&s.sheet, ui::IDOK));
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(s.page[0]->appliedText, L"good");
}

} // namespace

namespace {

TEST(PropertySheet, AListNavigatorReportsChangesAroundEachApplyInPageOrder)
{
    LoggingSheet sheet(0, ui::PropertySheet::Navigator::List);
    CountingPage* page[3];
    for (int i = 0; i < 3; ++i) {
        page[i] = new CountingPage(sheet.GetBookCtrl(), wxString::Format("P%d", i));
        page[i]->unmarkOnApply = true;
        page[i]->log = &sheet.log;
        sheet.AddPage(page[i]);
    }
    auto* book = dynamic_cast<wxListbook*>(sheet.GetBookCtrl());
    // Stops the test here if the navigator is of another kind, since the actions below use the
    // pointer.
    ASSERT_TRUE(book);
    const int result = RunSheet(sheet, [&] {
        // Chosen from the list, as a click on an entry.
        book->SetSelection(2);
        ui::RunPendingEvents();
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        EXPECT_EQ(page[0]->kills, 1) << "leaving a page asks it";
        page[2]->SetModified(true);
        // Marked in the order 2, then 0, so that the order of applying can be told apart from the
        // order of marking.
        page[0]->SetModified(true);
        // Drops the "changed" entries of the two marks, so that the log starts with what OK
        // causes.
        sheet.log.clear();
        ui::drive::Click(ui::FindControl(&sheet, ui::IDOK));
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(page[2]->kills, 1) << "OK lets the page in front refuse first";
    // Guards the begin() + 4 below. Entries after the fourth are left unchecked.
    ASSERT_GE(sheet.log.size(), 4u);
    EXPECT_EQ(std::vector<std::wstring>(sheet.log.begin(), sheet.log.begin() + 4),
              (std::vector<std::wstring>{L"apply P0", L"unchanged 0", L"apply P2", L"unchanged 2"}));
}

TEST(PropertySheet, APageRemovedWhileOpenLivesOnAndCanComeBack)
{
    ThreePages s(1);
    RunSheet(s.sheet, [&] {
        // The page in front is removed: page 0 takes over and is set up, and page 2 moves from
        // index 1 + 1 to 1. The removed page is hidden but not destroyed, so the pointer stays
        // good.
        s.sheet.RemovePage(s.page[1]);
        EXPECT_EQ(s.sheet.GetPageCount(), 2);
        EXPECT_EQ(s.sheet.GetActiveIndex(), 0);
        EXPECT_EQ(s.page[0]->inits, 1);
        EXPECT_FALSE(s.page[1]->IsShown());
        EXPECT_EQ(s.sheet.IndexOf(s.page[2]), 1);
        // A returning page goes to the end, here index 2, and not to its former place.
        s.sheet.AddPage(s.page[1]);
        EXPECT_EQ(s.sheet.IndexOf(s.page[1]), 2);
        EXPECT_TRUE(s.sheet.SetActivePage(2));
        EXPECT_EQ(s.page[1]->inits, 1) << "set up once";
        ui::drive::Click(ui::FindControl(&s.sheet, ui::IDOK));
    });
    EXPECT_EQ(s.page[1]->applied, 1);
}

} // namespace
