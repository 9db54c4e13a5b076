/*
 * Exercises the library's windows by building real wxWidgets controls, driving them with simulated
 * clicks, typing and wheel turns, and reading back what they show. Tests of language, numeric
 * edit, list and flags share a fixture that registers an application object and loads a small
 * language file; the file dialog, progress and news tests stand without it. The usual order is to
 * build a window, show it, run the pending events and only then check, because queued work has no
 * effect before that. Messages go to a recorder, so a test can demand that none or exactly one was
 * shown.
 */
#include "kzvlib/AppObject.h"
#include "kzvlib/ui/KZVDialog.h"
#include "kzvlib/ui/KZVListCtrl.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "kzvlib/ui/KZVProgressDlg.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/LanguageSel.h"
#include "kzvlib/ui/RSSDialog.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/GuiTestSupport.h"
#include "tests/support/TempFolder.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <tuple>
#include <vector>
#include <fstream>
#include "tests/support/SourcePaths.h"

using namespace KZVLib;

namespace {

// Two small language files in the given folder.
std::wstring LanguageFolder(const test_support::TempFolder& dir)
{
    // Each line is a number, a tab and a text. A placeholder finds its text at its own number plus
    // 40000, so ID_101 shows entry 40101. The files end in .lng although the language is chosen by
    // a .dll name.
    dir.Write("eng64.lng", "40101\tSpeed\n40102\tDistance\n33060\t&Input\n");
    dir.Write("ger64.lng", "40101\tGeschwindigkeit\n40102\tWeg\n33060\t&Eingabe\n");
    return dir.Wide() + L"/";
}

// Gives each test an application object with English loaded. The object is registered by plain
// pointer, so it has to be unregistered before the members go.
class Windows : public ::testing::Test {
protected:
    Windows()
    {
        // The folder has to be known before the language is chosen, since ChangeLanguage reads its
        // file from there.
        app.GetResourceHandler().SetLangDir(LanguageFolder(languages));
        app.ChangeLanguage(L"eng64.dll", 1);
        SetKZVApp(&app);
    }
    ~Windows() override
    {
        // Runs before any member is destroyed: the pointer to app is withdrawn first, then events
        // left by the test are worked off while app, the folder and the message recorder still
        // exist.
        SetKZVApp(nullptr);
        ui::RunPendingEvents();
    }

    // Members are destroyed in reverse order, so the language folder outlives the application that
    // reads from it.
    test_support::TempFolder languages;
    CKZVWinApp app;
    fw::ScopedRecordingMessages messages;
};

// A dialog with placeholder texts.
class PlaceholderDialog : public CKZVDialog {
public:
    explicit PlaceholderDialog(wxWindow* parent) : CKZVDialog(3001, parent)
    {
        // Two placeholders and one ordinary text: the first two must be replaced from the language
        // file, while "plain" has to come through unchanged.
        SetTitle("ID_101");
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(this, 1001, "ID_102"));
        column->Add(new wxStaticText(this, 1002, "plain"));
        column->Add(MakeOkCancel());
        SetSizerAndFit(column);
    }
};

// Opens the same dialog under both languages, changing the language before the dialog is built.
// The first round asks for English, which the fixture has already loaded, and must still get 1.
TEST_F(Windows, ADialogShowsTheTextsOfTheLanguageFile)
{
    for (const auto& [file, title, label] :
         {std::tuple{L"eng64.dll", "Speed", "Distance"}, std::tuple{L"ger64.dll", "Geschwindigkeit", "Weg"}}) {
        ASSERT_EQ(app.ChangeLanguage(file, 0), 1);
        // Allocated with new because Destroy deletes the window itself; a dialog on the stack
        // would be deleted twice.
        auto* d = new PlaceholderDialog(nullptr);
        d->Show();
        ui::RunPendingEvents();
        EXPECT_EQ(d->GetTitle(), title);
        EXPECT_EQ(ui::FindControl(d, 1001)->GetLabel(), label);
        EXPECT_EQ(ui::FindControl(d, 1002)->GetLabel(), "plain");
        d->Destroy();
    }
    EXPECT_TRUE(messages.service.shown.empty());

    // A bare dialog reports template 2000 and has the controls 1 and 2 from construction on,
    // without being shown.
    auto* plain = new CKZVDialog(nullptr);
    EXPECT_NE(ui::FindControl(plain, 1), nullptr);
    EXPECT_NE(ui::FindControl(plain, 2), nullptr);
    EXPECT_EQ(plain->GetTemplateId(), 2000);
    plain->Destroy();
}

// Follows one choice through the radio button dialog and then the combo box, which must agree on
// file names. German is loaded first because the dialog presets its button from the language in
// use.
TEST_F(Windows, LanguageSelectionFollowsTheLanguageInUse)
{
    ASSERT_EQ(app.ChangeLanguage(L"ger64.dll", 0), 1);
    {
        CLanguageSelDlg dlg(nullptr);
        dlg.Show();
        ui::RunPendingEvents();
        EXPECT_TRUE(ui::FindControlAs<wxRadioButton>(&dlg, 1626)->GetValue()) << "German is in use";
        ui::drive::Click(ui::FindControl(&dlg, 1627));
        // The click changes only the radio button. This call carries the choice into the dialog's
        // data, from which GetSelLanguage derives the file name.
        dlg.TransferDataFromWindow();
        EXPECT_EQ(dlg.GetSelLanguage(), L"eng64.dll");
        // Sets the index directly to reach both ends: 23 still names a language, while 99 lies
        // outside the list and falls back to English.
        dlg.m_nLanguage = 23;
        EXPECT_EQ(dlg.GetSelLanguage(), L"geo64.dll");
        dlg.m_nLanguage = 99;
        EXPECT_EQ(dlg.GetSelLanguage(), L"eng64.dll");
    }

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Options");
    auto* combo = new CLanguageSelCombo(frame, 1500);
    combo->AddLanguages();
    // The folder holds two language files, yet the list has 24 entries, so it does not depend on
    // which files are present.
    EXPECT_EQ(combo->GetCount(), 24u);
    combo->ChangeAppLanguage();
    EXPECT_EQ(app.GetLangFile(), L"ger64.dll") << "nothing selected: nothing happens";
    // File names are matched without regard to case. An unknown name leaves English showing, and
    // lang64.dll stands for German as well as ger64.dll does.
    combo->SelectLanguage(L"ENG64.DLL");
    EXPECT_EQ(combo->GetStringSelection(), "English");
    combo->SelectLanguage(L"xyz64.dll");
    EXPECT_EQ(combo->GetStringSelection(), "English");
    combo->SelectLanguage(L"lang64.dll");
    EXPECT_EQ(combo->GetStringSelection(), "German");

    combo->ChangeAppLanguage();
    EXPECT_EQ(app.GetLangFile(), L"ger64.dll");
    EXPECT_TRUE(messages.service.shown.empty()) << "the language in use: nothing shown";

    combo->SelectLanguage(L"eng64.dll");
    combo->ChangeAppLanguage();
    EXPECT_EQ(app.GetLangFile(), L"eng64.dll");
    auto* d = new PlaceholderDialog(nullptr);
    d->Show();
    ui::RunPendingEvents();
    EXPECT_EQ(d->GetTitle(), "Speed") << "a dialog opened afterwards shows the other file's texts";
    d->Destroy();

    // There is no French file in the folder, so the change fails: English stays in use and exactly
    // one message appears. The earlier check that the list was empty makes this count belong to
    // this step.
    combo->SelectLanguage(L"fre64.dll");
    combo->ChangeAppLanguage();
    EXPECT_EQ(app.GetLangFile(), L"eng64.dll");
    ASSERT_EQ(messages.service.shown.size(), 1u);
    frame->Destroy();
}

// Covers the ways a number can be changed: typed characters, the wheel and the spin button, first
// with input on and then with it off.
TEST_F(Windows, NumericEditFiltersStepsAndWheels)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Numbers");
    auto* edit = new CKZVNumEdit(frame, 1001);
    frame->Show();
    ui::RunPendingEvents();

    // A typed comma is stored as a point, so the point typed after the 5 counts as the second
    // separator.
    ui::drive::Type(edit, "3,");
    EXPECT_EQ(edit->GetValue(), "3.");
    ui::drive::Type(edit, "5.");
    EXPECT_EQ(edit->GetValue(), "3.5") << "a second separator is refused";
    ui::drive::Type(edit, "x");
    EXPECT_EQ(edit->GetValue(), "3.5");
    // Puts the caret before the existing sign with nothing selected. Acceptance depends on the
    // position only, so a second minus goes in.
    edit->ChangeValue("-5");
    edit->SetInsertionPoint(0);
    edit->SetSelection(0, 0);
    ui::drive::Type(edit, "-");
    EXPECT_EQ(edit->GetValue(), "--5") << "at the start a sign is accepted";

    struct Case {
        const char* start;
        bool ctrl, shift;
        int distance;
        const char* result;
    };
    // The keys pick the step: 0.1 without keys, 0.01 with Shift, 1 with Ctrl and 0.001 with both.
    // Only the direction of the distance counts, as 30 gives a full step just like 120. So 1 with
    // Shift and -120 becomes 0.99, and a whole result keeps its point, as in "2.". Text that is no
    // number counts as 0, so "abc" becomes -0.1.
    for (const Case& c :
         {Case{"1", true, true, 120, "1.001"}, Case{"1", true, false, 120, "2."}, Case{"1", false, true, -120, "0.99"},
          Case{"", false, false, 30, "0.1"}, Case{"abc", false, false, -120, "-0.1"}}) {
        edit->ChangeValue(c.start);
        ui::drive::Wheel(edit, c.distance, c.ctrl, c.shift);
        EXPECT_EQ(edit->GetValue(), c.result) << c.start << " " << c.distance;
    }

    // Creates the spin button with a step of 0.1; GetSpinCtrl is used only after this.
    edit->InitSpinButton(0.1);
    edit->ChangeValue("");
    ui::Notification n;
    n.window = edit->GetSpinCtrl();
    n.delta = 1;
    EXPECT_EQ(edit->OnDeltaPosSpin(n), 1);
    EXPECT_EQ(edit->GetValue(), "0.1");
    // A notification from another window is not the edit's own and is answered with 0.
    n.window = frame;
    EXPECT_EQ(edit->OnDeltaPosSpin(n), 0);

    // The flags are plain fields, and the test calls UpdateState after setting them so that they
    // take effect. With input off, both the wheel and the spin button must leave the value alone.
    edit->m_bInputOff = 1;
    edit->UpdateState();
    EXPECT_FALSE(edit->IsEditable());
    ui::drive::Wheel(edit, 120);
    n.window = edit->GetSpinCtrl();
    edit->OnDeltaPosSpin(n);
    EXPECT_EQ(edit->GetValue(), "0.1");

    edit->m_bInputOff = 0;
    edit->m_bBackWhenInputOn = 1;
    edit->UpdateState();
    EXPECT_EQ(edit->GetBackgroundColour(), wxColour(0, 192, 192));
    // The spin button is a window of its own, so hiding the edit has to hide it too.
    edit->Hide();
    EXPECT_FALSE(edit->GetSpinCtrl()->IsShown());
    frame->Destroy();
}

// Checks place, size and picture of each flag, and that no two languages share one.
TEST_F(Windows, EachLanguageButtonHasItsFlagToTheLeft)
{
    // Radio button and flag bitmap of every language with a button.
    constexpr std::array<std::pair<int, int>, 23> kFlags{{
        {1626, 354}, {1627, 360}, {1628, 356}, {1629, 375}, {1630, 369}, {1631, 363}, {1632, 370},  {1633, 371},
        {1634, 362}, {1635, 0},   {1636, 357}, {1637, 373}, {1638, 376}, {1639, 358}, {1640, 365},  {1641, 367},
        {1643, 364}, {1644, 361}, {1642, 368}, {1645, 355}, {1646, 359}, {1647, 372}, {1648, 2009},
    }};
    CLanguageSelDlg dlg(nullptr);
    dlg.Show();
    ui::RunPendingEvents();
    // The frame is given in dialog units, which depend on the font, so its pixel size is computed
    // here and not written as a constant. The bitmap inside stays 25 by 15 pixels.
    const wxSize frame = dlg.ConvertDialogToPixels(wxSize(17, 9));
    std::vector<std::string> seen;
    for (const auto& [id, number] : kFlags) {
        const wxRect radio = ui::FindControl(&dlg, id)->GetRect();
        wxStaticBitmap* flag = dlg.GetFlagControl(id);
        // A 0 in the table marks a button that must have no flag control at all.
        if (number == 0) {
            EXPECT_EQ(flag, nullptr) << id << " has no flag";
            continue;
        }
        ASSERT_NE(flag, nullptr) << id;
        const wxRect box = flag->GetRect();
        EXPECT_EQ(box.GetSize(), frame) << id;
        // Left means no overlap in x. The two checks after it ask only that the vertical ranges
        // meet, so flag and button may differ in height.
        EXPECT_LT(box.GetRight(), radio.GetLeft()) << id << ": to the left";
        EXPECT_LE(box.GetTop(), radio.GetBottom()) << id;
        EXPECT_GE(box.GetBottom(), radio.GetTop()) << id << ": on the button's row";

        const wxImage shown = flag->GetBitmap().ConvertToImage();
        const wxImage expected = LoadLibraryImage(number);
        // Has to stop the test on a mismatch, because the strings below read exactly 25 * 15 * 3 =
        // 1125 bytes from each image.
        ASSERT_EQ(shown.GetSize(), wxSize(25, 15)) << id;
        const std::string pixels(reinterpret_cast<const char*>(shown.GetData()), 25 * 15 * 3);
        EXPECT_EQ(pixels, std::string(reinterpret_cast<const char*>(expected.GetData()), 25 * 15 * 3))
            << id << " shows flag " << number;
        seen.push_back(pixels);
    }
    // Sorting brings equal pictures together, and unique returns the end only if it found no
    // neighbours alike.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "every language its own flag";
    // The German flag: black at the top, gold at the bottom.
    const wxImage german = dlg.GetFlagControl(1626)->GetBitmap().ConvertToImage();
    // Column 12 is the middle of the 25 columns, and rows 0 and 14 are the first and last. The
    // gold is checked by bounds, not by an exact colour.
    EXPECT_EQ(wxColour(german.GetRed(12, 0), german.GetGreen(12, 0), german.GetBlue(12, 0)), *wxBLACK);
    EXPECT_GT(german.GetRed(12, 14), 200);
    EXPECT_GT(german.GetGreen(12, 14), 150);
    EXPECT_LT(german.GetBlue(12, 14), 50);
}

// Loads the edit's menu under two languages and both input states, then sends the menu's command.
TEST_F(Windows, TheInputMenuComesFromTheLanguageFile)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Numbers");
    auto* edit = new CKZVNumEdit(frame, 1001);
    edit->m_bContextMenu = 1;
    frame->Show();
    ui::RunPendingEvents();
    // The fixture's language files hold three texts and no menu.
    EXPECT_EQ(edit->LoadInputMenu(), nullptr) << "a language file without menu 313 shows none";

    // From here on the real language files are read. The fixture's English is still in use, so
    // asking for English at once would keep the small file's contents.
    app.GetResourceHandler().SetLangDir((test_support::SourceDir() / "resources/lang/").wstring());
    // German first: the language in use is not loaded again.
    for (const auto& [file, label] : {std::pair{L"ger64.dll", "&Eingabe"}, std::pair{L"eng64.dll", "&Input"}}) {
        ASSERT_EQ(app.ChangeLanguage(file, 0), 1);
        for (const int off : {0, 1}) {
            edit->m_bInputOff = off;
            // Each call builds a new menu owned by the caller, so the check mark reflects the flag
            // at the moment of loading.
            const std::unique_ptr<wxMenu> menu = edit->LoadInputMenu();
            ASSERT_NE(menu, nullptr);
            ASSERT_EQ(menu->GetMenuItemCount(), 1u);
            const wxMenuItem* input = menu->FindItemByPosition(0);
            // The menu number 7085 is turned into a window id by ToWindowId; the command sent
            // below has to use the same conversion to reach the handler.
            EXPECT_EQ(input->GetId(), ui::ToWindowId(7085));
            EXPECT_EQ(input->GetItemLabel(), label);
            EXPECT_TRUE(input->IsCheckable());
            EXPECT_EQ(input->IsChecked(), off == 0) << "checked while input is on";
        }
    }
    edit->m_bInputOff = 0;
    wxCommandEvent choose(wxEVT_MENU, ui::ToWindowId(7085));
    // Delivers the command straight to the edit without popping up the menu. UpdateState is not
    // called here, so the handler itself must make the edit read-only.
    edit->ProcessWindowEvent(choose);
    EXPECT_EQ(edit->m_bInputOff, 1) << "the chosen entry switches input off";
    EXPECT_FALSE(edit->IsEditable());
    EXPECT_TRUE(messages.service.shown.empty());
    frame->Destroy();
}

TEST(FileDialog, AddsTheDefaultExtensionToANameWithoutOne)
{
    const test_support::TempFolder dir;
    // The folder name contains a point, to show that only the last part of a path is searched for
    // an extension.
    std::filesystem::create_directories(dir / "sub.d");
    std::ofstream(dir / "plain") << "x";
    std::ofstream(dir / "both") << "x";
    std::ofstream(dir / "both.pro") << "x";
    const std::wstring d = dir.Wide() + L"/";

    // A save dialog adds its extension even when the bare name exists, so "plain" becomes
    // "plain.pro". An open dialog looks at the disk: "plain" stays because only that file exists,
    // "both" becomes "both.pro" because the name with extension wins, and "missing" gets the
    // extension since neither is there.
    CKZVFileDialog save(0, L"pro", L"", OFN_OVERWRITEPROMPT, L"Projects (*.pro)|*.pro||", nullptr);
    CKZVFileDialog open(1, L".pro", L"", OFN_FILEMUSTEXIST, L"", nullptr);
    CKZVFileDialog none(0, L"", L"", 0, L"", nullptr);
    EXPECT_EQ(open.GetDefaultExt(), L"pro") << "given with its point";
    struct Case {
        CKZVFileDialog* dialog;
        std::wstring path, result;
    };
    for (const Case& c : {
             Case{&save, d + L"crash", d + L"crash.pro"},
             Case{&save, d + L"crash.txt", d + L"crash.txt"},
             Case{&save, d + L"sub.d/crash", d + L"sub.d/crash.pro"},
             Case{&save, d + L"plain", d + L"plain.pro"},
             Case{&save, L"", L""},
             Case{&open, d + L"missing", d + L"missing.pro"},
             Case{&open, d + L"plain", d + L"plain"},
             Case{&open, d + L"both", d + L"both.pro"},
             Case{&none, d + L"crash", d + L"crash"},
         })
        EXPECT_EQ(c.dialog->WithDefaultExt(c.path), c.result) << c.path;
    // The dialog adds this flag itself; the caller passed only OFN_OVERWRITEPROMPT.
    EXPECT_TRUE(save.GetFlags() & OFN_ENABLESIZING);
}

// A saved picture's own path is the preset of its save dialog: the toolkit
// asserts on a file name that holds a folder.
TEST(FileDialog, TakesAPresetPathAsItsFolderAndName)
{
    const test_support::TempFolder dir;
    std::filesystem::create_directories(dir / "pictures");
    const std::wstring path = dir.Wide() + L"/pictures/site.bmp";
    CKZVFileDialog save(0, L"bmp", path, OFN_OVERWRITEPROMPT, L"", nullptr);
    // The folder part is split off for the toolkit, yet GetInitialPath must give the whole path
    // back. A bare name has nothing to split and stays as it is.
    EXPECT_EQ(save.GetDirectory().ToStdWstring(), dir.Wide() + L"/pictures");
    EXPECT_EQ(save.GetInitialPath(), path);
    CKZVFileDialog bare(0, L"bmp", L"site.bmp", OFN_OVERWRITEPROMPT, L"", nullptr);
    EXPECT_EQ(bare.GetInitialPath(), L"site.bmp");
}

// Walks one list through colour priority, moving rows, editing in place, hit testing and dropped
// files. The steps build on each other, so row numbers depend on the inserts and deletes before
// them.
TEST_F(Windows, ListColoursMoveWithTheirRows)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "List", wxDefaultPosition, wxSize(600, 400));
    auto* list = new CKZVListCtrl(frame, 1200, wxDefaultPosition, wxSize(580, 380));
    list->InsertColumn(0, L"ID_101", wxLIST_FORMAT_LEFT, 100);
    list->InsertColumn(1, L"B", wxLIST_FORMAT_LEFT, 100);
    // Deliberately 4 pixels wide, for the check below that such a column cannot be edited.
    list->InsertColumn(2, L"C", wxLIST_FORMAT_LEFT, 4);
    for (int i = 0; i < 4; ++i) list->AddString(L"row" + std::to_wstring(i), L"x");
    frame->Show();
    ui::RunPendingEvents();

    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(0, heading);
    EXPECT_EQ(heading.GetText(), "Speed");

    const ColorRef blue = 0xFFECCC, white = 0xFFFFFF;
    EXPECT_EQ(list->CellBackground(0, 0), blue);
    EXPECT_EQ(list->CellBackground(1, 0), white);
    EXPECT_EQ(list->CellBackground(2, 0), blue);

    // The colour comes first and the position last. Cell (2, 1) now has both a row and a column
    // colour, and gets a cell colour next.
    list->SetRowColor(0x0000FF, 2);
    list->SetColColor(0x00FF00, 1);
    EXPECT_EQ(list->CellBackground(2, 1), 0x0000FFu) << "row before column";
    list->SetCellColor(0xFF0000, 2, 1);
    EXPECT_EQ(list->CellBackground(2, 1), 0xFF0000u) << "cell before row";
    list->ClrCellColor(2, 1);

    list->SetRowColor(0x123456, 1);
    // Inserts at row 1, so the colours of rows 1 and 2 move to rows 2 and 3. Deleting row 2 then
    // brings 0x0000FF back up to row 2.
    list->AddItem(1, 0, L"new", -1);
    EXPECT_EQ(list->CellBackground(2, 0), 0x123456u) << "the colour moves down with its row";
    EXPECT_EQ(list->CellBackground(3, 0), 0x0000FFu);
    list->DeleteRow(2);
    EXPECT_EQ(list->CellBackground(2, 0), 0x0000FFu);
    list->SetRowColor(0x111111, 2);
    EXPECT_EQ(list->CellBackground(2, 0), 0x111111u);
    // Without its own colour the row returns to the alternating pattern, which goes by position:
    // row 2 is even and so blue.
    list->ClrRowColor(2);
    EXPECT_EQ(list->CellBackground(2, 0), blue);

    list->ResetColors();
    list->SetAltRowColors(true, white, white);
    list->SetTextMask(true);
    EXPECT_EQ(list->CellText(0, 0), 0x232323u) << "(35, 35, 35) on white";

    // The size counts the terminator, so "row0" is cut to three characters.
    wchar_t small[4];
    list->GetText(0, small, 4);
    EXPECT_STREQ(small, L"row");

    EXPECT_EQ(list->EditSubLabel(0, 2), nullptr) << "a column narrower than 5 pixels";
    CInPlaceEdit* edit = list->EditSubLabel(0, 1);
    ASSERT_NE(edit, nullptr);
    edit->ChangeValue("typed");
    // Escape drops the typed text and Return stores it. The editor is requested anew for the
    // second try, as the first pointer must not be used once the edit has ended.
    edit->HandleKey(WXK_ESCAPE);
    ui::RunPendingEvents();
    EXPECT_EQ(list->GetCellText(0, 1), L"x");
    edit = list->EditSubLabel(0, 1);
    ASSERT_NE(edit, nullptr);
    edit->ChangeValue("typed");
    edit->HandleKey(WXK_RETURN);
    ui::RunPendingEvents();
    EXPECT_EQ(list->GetCellText(0, 1), L"typed");

    wxRect row;
    ASSERT_TRUE(list->GetItemRect(0, row));
    int column = -1;
    // Columns 0 and 1 are 100 pixels wide each, so 200 is the boundary between columns 1 and 2.
    // The row is returned and the column comes through the pointer.
    EXPECT_EQ(list->HitTestEx(wxPoint(row.x + 200, row.y + 1), &column), 0);
    EXPECT_EQ(column, 1) << "a point on the boundary belongs to the left-hand column";

    // The path has 5 + 300 + 9 = 314 characters, more than the 260 of a classic Windows path
    // buffer.
    const wxString longPath = "/tmp/" + wxString('d', 300) + "/file.txt";
    const int before = list->GetRowCount();
    list->DropFiles(wxArrayString{2, std::array<wxString, 2>{longPath, "/tmp/b"}.data()});
    ASSERT_EQ(list->GetRowCount(), before + 2);
    EXPECT_EQ(list->GetCellText(before, 0), longPath.ToStdWstring()) << "paths are not cut";
    EXPECT_EQ(list->GetCellText(before + 1, 1), L"-");

    list->ResetContent();
    EXPECT_EQ(list->GetRowCount(), 0);
    frame->Destroy();
}

// A long table's rows go in at once, and the column widths measured on
// them match measuring every cell: the widest text may sit anywhere, be
// narrow in characters, differ only in its digits or be missing in a row.
TEST_F(Windows, AppendedRowsAndTheWidthsOfALongList)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "List", wxDefaultPosition, wxSize(600, 400));
    auto* list = new CKZVListCtrl(frame, 1200, wxDefaultPosition, wxSize(580, 380));
    for (int c = 0; c < 3; ++c) list->InsertColumn(c, L"", wxLIST_FORMAT_LEFT, 10);
    std::vector<std::vector<std::wstring>> rows;
    for (int r = 0; r < 3000; ++r) {
        // The numbers have equal length and differ in the first digit, as 0111.1 and 6111.1 do,
        // except for one longer value in row 1700.
        const std::wstring number = r == 1700 ? L"-9999.8" : std::to_wstring(r % 7) + L"111.1";
        // Every fifth row has only two cells, so the third column is missing there.
        if (r % 5 == 0)
            rows.push_back({L"ID_101", number});
        else
            rows.push_back({r == 2500 ? L"WWWW" : L"iiiiiil", number, r == 2999 ? L"Mm" : L"ill"});
    }
    list->AppendRows(rows);
    frame->Show();
    ui::RunPendingEvents();
    ASSERT_EQ(list->GetRowCount(), 3000);
    EXPECT_EQ(list->GetCellText(0, 0), L"ID_101") << "table texts are not translated";
    EXPECT_EQ(list->GetCellText(0, 2), L"");
    EXPECT_EQ(list->GetCellText(2999, 2), L"Mm");

    wxClientDC dc(list);
    dc.SetFont(list->GetFont());
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        int widest = 0;
        // Measures each cell with the list's own font as the reference, skipping rows too short to
        // have this column.
        for (const auto& row : rows)
            if (size_t(c) < row.size()) widest = std::max(widest, dc.GetTextExtent(row[size_t(c)]).x);
        list->SetOptWidth(c, 0);
        // A third is added to the widest text in whole pixels, so 50 gives 66.
        EXPECT_EQ(list->GetColumnWidth(c), widest * 4 / 3);
    }
    list->AppendRows({});
    EXPECT_EQ(list->GetRowCount(), 3000);
    frame->Destroy();
}

} // namespace

namespace {

// Checks how a fraction becomes a bar position, then how Cancel and other windows behave while an
// operation polls the dialog.
TEST(Progress, TheBarCancelAndThePumpedOperation)
{
    fw::ScopedRecordingMessages messages;
    CKZVProgressDlg progress(nullptr);
    // The position is cut off, not rounded, so 100 appears only at 1.0. NaN and negative values
    // give 0.
    progress.SetProgress(0.999f);
    EXPECT_EQ(progress.GetBarPosition(), 99);
    progress.SetProgress(1.0f);
    EXPECT_EQ(progress.GetBarPosition(), 100);
    progress.SetProgress(std::nanf(""));
    EXPECT_EQ(progress.GetBarPosition(), 0);
    progress.SetProgress(-5.0f);
    EXPECT_EQ(progress.GetBarPosition(), 0);

    auto* other = new wxFrame(nullptr, wxID_ANY, "Document");
    other->Show();
    bool closed = false;
    // Skip lets the default handling destroy the frame after the flag is set, so the frame is not
    // touched again afterwards.
    other->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        closed = true;
        e.Skip();
    });
    // The user closes another window and presses Cancel while the operation runs.
    ui::Post([other] { other->Close(); });
    ui::Post([&progress] { ui::drive::Click(progress.GetWindow()->FindWindow(wxID_CANCEL)); });
    // This call runs the waiting events, which is how the posted click gets through during an
    // operation. The close posted before it is held back.
    EXPECT_EQ(progress.GetCancelState(), 1);
    EXPECT_FALSE(closed) << "closes wait for the operation";
    ui::drive::Click(progress.GetWindow()->FindWindow(wxID_CANCEL));
    EXPECT_EQ(progress.GetCancelState(), 1);
    EXPECT_TRUE(progress.GetWindow()->IsShown()) << "Cancel does not close the dialog";
    // Ending the progress dialog releases the held close, which the next run of events delivers.
    progress.DestroyWindow();
    ui::RunPendingEvents();
    EXPECT_TRUE(closed);
}

// Steps of 30 stop at the upper limit: the fourth would reach 120 and shows 100, and the fifth
// stays there.
TEST(Progress, StepsOfTheToolkitDialog)
{
    CKZVIProgressDlg progress(nullptr, L"Video", L"Writing frames");
    progress.SetRange32(0, 100);
    progress.SetStep(30);
    std::vector<uint32_t> shown;
    for (int i = 0; i < 5; ++i) {
        progress.StepIt();
        shown.push_back(progress.GetShownPosition());
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{30, 60, 90, 100, 100}));
    progress.SetPos(10);
    EXPECT_EQ(progress.GetShownPosition(), 10u);
    EXPECT_EQ(progress.m_nPos, 100u) << "SetPos does not move the stored position";
}

} // namespace

namespace {

TEST(News, TheFeedIsShownAsOurOwnPage)
{
    const test_support::TempFolder dir;
    // The stream is a temporary, so the file is written and closed at the end of the statement,
    // before the dialog reads it. The escaped tags turn into literal angle brackets once the XML
    // is parsed.
    std::ofstream(dir / "news.xml")
        << "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Colvex news</title>"
           "<item><title>Release &lt;b&gt;2&lt;/b&gt;</title><link>https://example.org/a</link>"
           "<description>&lt;script&gt;alert(1)&lt;/script&gt;New tyre models</description></item>"
           "<item><title>Local</title><link>javascript:alert(2)</link></item></channel></rss>";
    std::ofstream(dir / "broken.xml") << "<rss><channel>";

    auto* news = new CRSSDialog(nullptr);
    news->SetFeedAddress((dir / "news.xml").wstring());
    news->Show();
    ui::RunPendingEvents();
    const wxString text = news->GetShownText();
    EXPECT_NE(text.Find("Colvex news"), wxNOT_FOUND);
    EXPECT_NE(text.Find("Release <b>2</b>"), wxNOT_FOUND) << "markup in the feed is shown as text";
    EXPECT_NE(text.Find("<script>"), wxNOT_FOUND);
    news->Destroy();

    std::wstring html;
    EXPECT_TRUE(CRSSDialog::FeedToHtml(
        "<rss><channel><item><title>x</title><link>javascript:x</link></item></channel></rss>", html));
    EXPECT_EQ(html.find(L"javascript"), std::wstring::npos) << "only web links become links";

    // A feed that breaks off and a file that does not exist must end in the same notice.
    for (const auto& name : {"broken.xml", "missing.xml"}) {
        auto* d = new CRSSDialog(nullptr);
        d->SetFeedAddress((dir / name).wstring());
        d->Show();
        ui::RunPendingEvents();
        EXPECT_NE(d->GetShownText().Find("The news cannot be shown"), wxNOT_FOUND) << name;
        d->Destroy();
    }
}

} // namespace
