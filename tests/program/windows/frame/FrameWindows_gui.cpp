/*
 * Drives the frame's bars, controls and dialogs with clicks, keys and toolkit events and checks
 * what they show, store or pass on. Tests that depend on folder settings install a profile and
 * fill it before they build the window that reads it. The profile is declared ahead of the
 * windows, so it is still installed while they are destroyed. Dialogs are mostly shown without a
 * modal loop, which lets the test go on and operate them.
 */
#include "kzvlib/FileVersionInfo.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/KZVDialog.h"
#include "kzvlib/ui/KZVPropertyGrid.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Process.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/windows/frame/ui/AboutDlg.h"
#include "program/windows/frame/ui/ExplorerBar.h"
#include "program/windows/frame/ui/ModelFileDlg.h"
#include "program/windows/frame/ui/OwnerDrawButton.h"
#include "program/windows/frame/ui/PictureViewCtrl.h"
#include "program/windows/frame/ui/ProjectTemplatesDlg.h"
#include "program/windows/frame/ui/PropertiesBar.h"
#include "program/windows/planview/ui/BmpPreview.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/ui/TexEditDlg.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choicebk.h>
#include <wx/dcmemory.h>
#include <wx/filectrl.h>
#include <wx/frame.h>
#include <wx/generic/filectrlg.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using test_support::TempFolder;

// The profile of one test, in memory.
struct ScopedProfile {
    // The member is constructed before this body runs and destroyed after the destructor's body,
    // so the application holds the pointer only while the profile exists.
    ScopedProfile() { fw::SetAppProfile(&profile); }
    ~ScopedProfile() { fw::SetAppProfile(nullptr); }
    fw::Profile profile;
};

// A frame that the bars live in, destroyed with the test.
struct TestFrame {
    TestFrame() : frame(new wxFrame(nullptr, wxID_ANY, "Frame", wxDefaultPosition, wxSize(600, 700))) {}
    ~TestFrame()
    {
        // Destroy only queues a top-level window for deletion. The yield lets the toolkit carry it
        // out before the next test starts.
        frame->Destroy();
        wxYield();
    }
    wxFrame* frame;
};

void WriteJpeg(const std::filesystem::path& file)
{
    // The picture's content does not matter, only that it can be loaded. A failed assertion leaves
    // this helper but not the test that called it.
    wxImage image(8, 6);
    image.SetRGB(wxRect(0, 0, 8, 6), 200, 30, 30);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_JPEG));
}

// Collects the direct children of the root in the order shown, without going into subfolders. The
// cookie carries the position from one call to the next, so both calls must share it.
std::vector<std::wstring> TopLevel(const CMyXTShellTreeCtrl& tree)
{
    std::vector<std::wstring> names;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(tree.GetRootItem(), cookie); c.IsOk();
         c = tree.GetNextChild(tree.GetRootItem(), cookie))
        names.push_back(tree.GetItemText(c).ToStdWstring());
    return names;
}

TEST(ExplorerBar, PagesListTheirFoldersFilteredAndSortedAndF5ReadsTheSettingAgain)
{
    ScopedProfile profile;
    TempFolder models, other;
    for (const char* name : {"c.X", "a.x", "b.xml", "d"}) models.Write(name, "");
    models.Write("Sub/inner.x", "");
    other.Write("new.fce", "");
    // Both settings name the same folder, so pages 0 and 2 can differ only by their filters:
    // "b.xml" shows on the first and not on the second.
    profile.profile.WriteString(L"DIRECTORIES", L"3DCARPATH", models.Wide());
    profile.profile.WriteString(L"DIRECTORIES", L"CARDATAPATH", models.Wide());

    TestFrame f;
    COutlookBar bar(f.frame, 1008);
    ASSERT_EQ(ui::FindControl(f.frame, COutlookBar::IDC_OUTBAR), static_cast<wxWindow*>(bar.GetOutBar()));
    // The tree ids do not rise with the page number: page 3 has tree 108 and page 4 has 104.
    const int ids[] = {101, 102, 103, 108, 104, 107, 105, 106};
    for (int page = 0; page < COutlookBar::kPageCount; ++page) EXPECT_EQ(bar.GetTree(page)->GetId(), ids[page]);
    EXPECT_EQ(bar.GetSelectedPage(), 0);
    EXPECT_EQ(TopLevel(*bar.GetTree(0)), (std::vector<std::wstring>{L"a.x", L"b.xml", L"c.X", L"Sub"}));

    // Trees are filled when first shown.
    CMyXTShellTreeCtrl* tree = bar.GetTree(2);
    EXPECT_EQ(tree->GetCount(), 0u);
    bar.SelectPage(2);
    EXPECT_EQ(TopLevel(*tree), (std::vector<std::wstring>{L"a.x", L"c.X", L"Sub"}));
    // A folder's level is read when it is opened.
    const wxTreeItemId sub = tree->FindPath(models.Wide("Sub"));
    ASSERT_TRUE(sub.IsOk());
    // The folder offers to open before its content has been read.
    EXPECT_TRUE(tree->ItemHasChildren(sub));
    tree->Expand(sub);
    EXPECT_TRUE(tree->FindPath(models.Wide("Sub/inner.x")).IsOk());

    // Changing the setting leaves the filled tree alone, so the three old entries stay until F5
    // makes the page look up its folder again.
    profile.profile.WriteString(L"DIRECTORIES", L"3DCARPATH", other.Wide());
    EXPECT_EQ(TopLevel(*tree).size(), 3u);
    ui::drive::PressKey(tree, WXK_F5);
    EXPECT_EQ(TopLevel(*tree), (std::vector<std::wstring>{L"new.fce"}));
}

TEST(ExplorerBar, PreviewFollowsTheSelectionAndEmptiesOnAPageWithout)
{
    ScopedProfile profile;
    TempFolder pictures;
    WriteJpeg(pictures / "car.jpg");
    profile.profile.WriteString(L"DIRECTORIES", L"CARBMPPATH", pictures.Wide());
    profile.profile.WriteString(L"DIRECTORIES", L"SIDEVIEWBMP", pictures.Wide());

    TestFrame f;
    COutlookBar bar(f.frame, 1008);
    bar.SelectPage(5);
    CMyXTShellTreeCtrl* tree = bar.GetTree(5);
    tree->SelectItem(tree->FindPath(pictures.Wide("car.jpg")));
    EXPECT_EQ(bar.GetPreview()->GetPath(), pictures.Wide("car.jpg"));
    EXPECT_TRUE(bar.GetPreview()->HasPicture());
    // This page has no selection, so the picture of the page before must not stay in the preview.
    bar.SelectPage(4);
    EXPECT_EQ(bar.GetTree(4)->GetSelectedFolderPath(), L"");
    EXPECT_TRUE(bar.GetPreview()->GetPath().empty());
    EXPECT_FALSE(bar.GetPreview()->HasPicture());
    // Back to the page that has a selection.
    bar.SelectPage(5);
    // Each tree keeps its own selection, so the picture returns without another click.
    EXPECT_EQ(bar.GetPreview()->GetPath(), pictures.Wide("car.jpg"));
}

TEST(ExplorerBar, ExplorerPageOpensDownToTheLastPathAndKeepsIt)
{
    ScopedProfile profile;
    TempFolder folder;
    folder.Write("deep/er/file.bin", "");
    profile.profile.WriteString(L"DIRECTORIES", L"EXPLORERPATH", folder.Wide("deep"));
    {
        // The bar and its frame end with this block, so the stored path is read after they have
        // gone.
        TestFrame f;
        COutlookBar bar(f.frame, 1008);
        bar.SelectPage(7);
        CMyXTShellTreeCtrl* tree = bar.GetTree(7);
        EXPECT_TRUE(tree->IsExplorer());
        EXPECT_EQ(TopLevel(*tree).front(), L"/");
        EXPECT_EQ(tree->GetSelectedFolderPath(), folder.Wide("deep"));
        const wxTreeItemId er = tree->FindPath(folder.Wide("deep/er"));
        ASSERT_TRUE(er.IsOk());
        // Expanding reads the level that holds the file, which must be there before the file can
        // be selected.
        tree->Expand(er);
        tree->SelectItem(tree->FindPath(folder.Wide("deep/er/file.bin")));
    }
    // The path of the selected file itself is stored, not that of its folder.
    EXPECT_EQ(profile.profile.GetString(L"DIRECTORIES", L"EXPLORERPATH", L""), folder.Wide("deep/er/file.bin"));
}

// Records the transfers between item and grid as text instead of touching a model. The overrides
// only supply the word for the kind: filling the grid for node 2 logs "node 2", and reading it
// back logs "node 2 = 1.000000".
class RecordingTransfer : public FEGridTransfer {
public:
    std::vector<std::string> calls;
    // Gives the grid one property with the value 1.0. Its item id 1 is what Take uses to find it
    // again, so the two must agree.
    void Fill(const std::string& what, int index, KZVLib::CKZVPropertyGrid& grid)
    {
        calls.push_back(what + " " + std::to_string(index));
        auto* item = grid.Append(new wxFloatProperty("Value", "value", 1.0));
        KZVLib::SetItemID(item, 1);
    }
    void Take(const std::string& what, int index, KZVLib::CKZVPropertyGrid& grid)
    {
        // Starts at a value that Fill does not use, so a read that left it untouched would show up
        // in the log as 0.000000.
        double value = 0;
        grid.GetItemDouble(1, value);
        calls.push_back(what + " " + std::to_string(index) + " = " + std::to_string(value));
    }
    void FENodeToGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Fill("node", i, g); }
    void FEElementToGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Fill("element", i, g); }
    void FEMaterialToGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Fill("material", i, g); }
    void FETrackerToGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Fill("tracker", i, g); }
    void FEConstraintToGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Fill("constraint", i, g); }
    void FELoadToGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Fill("load", i, g); }
    void FEPartToGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Fill("part", i, g); }
    // The control set has no index, so -1 is logged in its place.
    void FEControlsetToGrid(KZVLib::CKZVPropertyGrid& g) override { Fill("controls", -1, g); }
    void FENodeFromGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Take("node", i, g); }
    void FEElementFromGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Take("element", i, g); }
    void FEMaterialFromGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Take("material", i, g); }
    void FETrackerFromGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Take("tracker", i, g); }
    void FEConstraintFromGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Take("constraint", i, g); }
    void FELoadFromGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Take("load", i, g); }
    void FEPartFromGrid(int i, KZVLib::CKZVPropertyGrid& g) override { Take("part", i, g); }
    void FEControlsetFromGrid(KZVLib::CKZVPropertyGrid& g) override { Take("controls", -1, g); }
};

TEST(PropertiesBar, ItemKeysChooseTheTransfersAndOnlyApplyWrites)
{
    TestFrame f;
    CPropertiesBar bar(f.frame, 1006);
    RecordingTransfer transfer;
    bar.SetTransfer(&transfer);
    auto* grid = ui::FindControlAs<KZVLib::CKZVPropertyGrid>(f.frame, CPropertiesBar::IDC_GRID);
    ASSERT_EQ(grid, bar.GetGrid());
    wxWindow* apply = ui::FindControl(f.frame, CPropertiesBar::IDC_APPLY);
    ASSERT_NE(apply, nullptr);

    // This key is below the first item range: the grid stays empty and Apply has nothing to
    // transfer.
    bar.SetItem(0x0FFFFFFF);
    EXPECT_EQ(grid->GetRoot()->GetChildCount(), 0u);
    ui::drive::Click(apply);
    EXPECT_TRUE(transfer.calls.empty());

    bar.SetItem(0x70000000);
    ui::drive::Click(apply);
    // Choosing the part and then the material only fills the grid. Neither adds an entry with a
    // value, because Apply is not clicked again.
    bar.SetItem(static_cast<uint64_t>(int64_t{-0x80000000LL} + 3));
    bar.SetItem(0x30000007);
    // One property after three fills shows that the grid is emptied before each new item.
    EXPECT_EQ(grid->GetRoot()->GetChildCount(), 1u);
    EXPECT_EQ(transfer.calls,
              (std::vector<std::string>{"controls -1", "controls -1 = 1.000000", "part 3", "material 7"}));

    // An edit without Apply is lost when another item is chosen.
    transfer.calls.clear();
    grid->SetPropertyValue("value", 5.0);
    // The new item fills the grid with 1.0 again, so the Apply that follows reads 1.0 and not the
    // 5.0 typed before.
    bar.SetItem(0x10000002);
    ui::drive::Click(apply);
    EXPECT_EQ(transfer.calls, (std::vector<std::string>{"node 2", "node 2 = 1.000000"}));
    grid->SetPropertyValue("value", 5.0);
    ui::drive::Click(apply);
    EXPECT_EQ(transfer.calls.back(), "node 2 = 5.000000");
}

// 24-bit rows, bottom-up, of one grey.
std::vector<uint8_t> GreyRows(int32_t width, int32_t height)
{
    // Rows of a device-independent bitmap are padded to a multiple of four bytes. A width of 2000
    // gives 6000 bytes and needs no padding; a width of 3 gives 9 bytes, rounded up to 12.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    return std::vector<uint8_t>(stride * height, 0x80);
}

TEST(PictureViewCtrl, FitsZoomsAndScrollsAtMostTenPixelsAPage)
{
    TestFrame f;
    auto* view = new CPictureViewCtrl(f.frame, 1281, wxDefaultPosition, wxSize(400, 400));
    f.frame->Show();
    // The zoom and offset below are worked out from a client area of exactly 400 by 400, so the
    // test stops if that size is not reached.
    ASSERT_TRUE(ui::drive::ResizeClient(view, wxSize(400, 400)));

    const std::vector<uint8_t> rows = GreyRows(2000, 1000);
    const BITMAPINFOHEADER header{40, 2000, 1000, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    ASSERT_TRUE(view->SetDib(header, nullptr, 0, rows.data(), rows.size()));
    // The tighter side decides: 400 / 2000 is 0.2, while 400 / 1000 would be 0.4. At 0.2 the
    // picture is 200 high, which leaves 200 pixels, half of them above it.
    EXPECT_DOUBLE_EQ(view->GetZoom(), 0.2);
    EXPECT_EQ(view->GetGeometry().OffsetY(), 100);

    // An empty width is refused and the picture stays.
    BITMAPINFOHEADER empty = header;
    empty.biWidth = 0;
    EXPECT_FALSE(view->SetDib(empty, nullptr, 0, rows.data(), rows.size()));
    EXPECT_TRUE(view->HasPicture());
    EXPECT_EQ(view->GetGeometry().PictureWidth(), 2000);

    // The zoom is held between 0.1 and 10, so 20 becomes 10 and 0.05 becomes 0.1.
    view->SetZoom(20);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 10);
    view->SetZoom(0.05);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 0.1);
    view->SetZoom(1);
    // The toolkit's range counts positions: 0 .. 1999.
    EXPECT_EQ(view->GetScrollRange(wxHORIZONTAL), 2000);
    // The position after zooming need not be 0, so the test measures the distance moved.
    const int before = view->GetScrollPos(wxHORIZONTAL);
    wxScrollWinEvent page(wxEVT_SCROLLWIN_PAGEDOWN, 0, wxHORIZONTAL);
    page.SetEventObject(view);
    view->ProcessWindowEvent(page);
    // One page moves ten pixels, although the view is about 400 wide, and the visible part of the
    // picture moves with the scroll bar.
    EXPECT_EQ(view->GetScrollPos(wxHORIZONTAL) - before, 10);
    EXPECT_EQ(view->GetGeometry().GetView().left, before + 10);
}

TEST(OwnerDrawButton, PressedDrawsTheBitmapOnePixelLowerRightInASunkenFrame)
{
    TestFrame f;
    auto* button = new COwnerDrawButton(f.frame, 1500, wxDefaultPosition, wxSize(40, 30));
    button->SetBitmap(2003);
    ASSERT_TRUE(button->HasBitmap());
    // The same image is loaded separately to learn which pixel to look for in the drawn button.
    const wxImage picture = KZVLib::LoadLibraryImage(2003);
    // A pixel of the picture's own navy.
    wxPoint navy(-1, -1);
    // The break leaves only the inner loop; the test on navy.x then ends the outer one. If no navy
    // pixel exists, navy stays at -1 and the assertion below stops the test.
    for (int y = 0; y < picture.GetHeight() && navy.x < 0; ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            if (picture.GetRed(x, y) == 0 && picture.GetGreen(x, y) == 0 && picture.GetBlue(x, y) == 128) {
                navy = wxPoint(x, y);
                break;
            }
        }
    }
    ASSERT_GE(navy.x, 0);
    // The picture is expected in the middle of the 40 by 30 button.
    const wxPoint origin((40 - picture.GetWidth()) / 2, (30 - picture.GetHeight()) / 2);

    // Draws the button into a bitmap of its own, so the pixels do not depend on what is on the
    // screen. The bitmap has to be released from the device context before it is converted.
    const auto draw = [&](bool pressed) {
        wxBitmap target(40, 30, 24);
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        button->DrawItem(dc, wxRect(0, 0, 40, 30), pressed);
        dc.SelectObject(wxNullBitmap);
        return target.ConvertToImage();
    };
    const auto colour = [](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    // The edge colours come from the system settings, because they change with the desktop theme.
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW);

    const wxImage raised = draw(false);
    EXPECT_EQ(colour(raised, origin.x + navy.x, origin.y + navy.y), wxColour(0, 0, 128));
    // The frame is two pixels wide. Raised, it is bright at the top and dark at the right and
    // bottom; the samples at 10 keep clear of the corners, where the edges meet.
    EXPECT_EQ(colour(raised, 10, 0), highlight);
    EXPECT_EQ(colour(raised, 10, 1), light);
    EXPECT_EQ(colour(raised, 38, 10), shadow);
    EXPECT_EQ(colour(raised, 39, 10), dark);
    EXPECT_EQ(colour(raised, 10, 29), dark);
    EXPECT_EQ(button->IsPressed(), 0);

    const wxImage sunken = draw(true);
    EXPECT_EQ(colour(sunken, origin.x + navy.x + 1, origin.y + navy.y + 1), wxColour(0, 0, 128));
    // Pressed, the edges change places: the dark colour is now outermost at the top and left, the
    // highlight at the right.
    EXPECT_EQ(colour(sunken, 10, 0), dark);
    EXPECT_EQ(colour(sunken, 0, 10), dark);
    EXPECT_EQ(colour(sunken, 10, 1), shadow);
    EXPECT_EQ(colour(sunken, 10, 28), light);
    EXPECT_EQ(colour(sunken, 39, 10), highlight);
    // DrawItem also records the state it was asked to draw, without a mouse press.
    EXPECT_EQ(button->IsPressed(), 1);

    // The mouse presses it; the release inside clicks.
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&clicks](wxCommandEvent&) { ++clicks; });
    f.frame->Show();
    ui::drive::MousePress(button, wxPoint(5, 5));
    EXPECT_EQ(button->IsPressed(), 1);
    ui::drive::MouseRelease(button, wxPoint(5, 5));
    EXPECT_EQ(button->IsPressed(), 0);
    EXPECT_EQ(clicks, 1);
}

TEST(AboutDlg, ShowsVersionMemoryAndFreeSpaceAndOpensLinksWithTheDesktop)
{
    // Catches the programs that the dialog starts, so no browser opens during the test.
    fw::ScopedRecordingProcesses processes;
    GUI::CAboutDlg dialog;
    dialog.Show();
    wxYield();
    const auto text = [&dialog](int id) {
        auto* label = ui::FindControlAs<wxStaticText>(&dialog, id);
        // A missing label gives a text that can be compared, instead of a null pointer being used.
        return label ? label->GetLabel().ToStdWstring() : std::wstring(L"(none)");
    };
    const std::wstring version = text(GUI::CAboutDlg::IDC_VERSION);
    // rfind with position 0 can match only at the start, so this tests for a prefix. The ending
    // checked next is 17 characters long.
    EXPECT_EQ(version.rfind(KZVLib::KZVGetVersionInfo() + L"a - ", 0), 0u);
    EXPECT_EQ(version.substr(version.size() - 17), L" - 64 Bit R Intel");
    EXPECT_EQ(text(GUI::CAboutDlg::IDC_MEMORY).substr(text(GUI::CAboutDlg::IDC_MEMORY).size() - 3), L" KB");
    EXPECT_NE(text(GUI::CAboutDlg::IDC_DISK).find(L" KB "), std::wstring::npos);

    for (int id : {1439, 1438, 1440, 1441, 1442}) {
        auto* link = ui::FindControlAs<wxHyperlinkCtrl>(&dialog, id);
        ASSERT_NE(link, nullptr) << id;
        wxHyperlinkEvent click(link, id, link->GetURL());
        link->ProcessWindowEvent(click);
        // back() needs at least one entry, so the test stops here if the click started nothing.
        ASSERT_FALSE(processes.launcher.started.empty());
        EXPECT_EQ(processes.launcher.started.back().program, "xdg-open");
        EXPECT_EQ(processes.launcher.started.back().arguments,
                  (std::vector<std::wstring>{link->GetURL().ToStdWstring()}));
    }
    EXPECT_EQ(processes.launcher.started.size(), 5u);
}

TEST(TemplatesDlg, AFolderWithoutTemplatesEndsAtOnceAsCancelled)
{
    ScopedProfile profile;
    TempFolder folder;
    folder.Write("notes.txt", "");
    profile.profile.WriteString(L"DIRECTORIES", L"TEMPLATES", folder.Wide());
    CTemplatesDlg dialog(nullptr);
    // The call has to return by itself, as nobody is there to close the dialog.
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
}

TEST(TemplatesDlg, ListsTemplatesByNameAndReturnsTheOneChosen)
{
    ScopedProfile profile;
    TempFolder folder;
    // The mixed names show three rules: the extension matches in either case, only the last
    // extension is cut off ("a.b.pct" becomes "a.b"), and other files are left out.
    for (const char* name : {"b.PCT", "a.b.pct", "c.txt"}) folder.Write(name, "");
    profile.profile.WriteString(L"DIRECTORIES", L"TEMPLATES", folder.Wide());
    CTemplatesDlg dialog(nullptr);
    dialog.Show();
    wxYield();
    auto* list = ui::FindControlAs<wxListBox>(&dialog, CTemplatesDlg::IDC_TEMPLATES);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(0), "a.b");
    EXPECT_EQ(list->GetString(1), "b");
    EXPECT_EQ(list->GetSelection(), 0);
    ui::drive::Select(list, 1);
    // Control 1 accepts the dialog, as the return code below confirms.
    ui::drive::Click(ui::FindControl(&dialog, 1));
    EXPECT_EQ(dialog.m_strTemplate, L"b");
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
}

TEST(ModelFileDialog, PreviewFollowsEveryFolderChange)
{
    TempFolder a, b;
    WriteJpeg(a / "qvl.JPG");
    a.Write("car.x", "");
    CW61FileDialog dialog(1, L"x", a.Wide("car.x"), 0, L"3D models (*.x)|*.x||", nullptr);
    dialog.Show();
    wxYield();
    // The preview shows the folder's picture, although the dialog was opened on "car.x" and its
    // filter lists only models.
    EXPECT_EQ(dialog.GetPreview()->GetPath(), a.Wide("qvl.JPG"));
    EXPECT_TRUE(dialog.GetPreview()->HasPicture());

    const auto goTo = [&dialog](const std::wstring& folder) {
        wxGenericFileCtrl* files = dialog.GetFileCtrl();
        files->SetDirectory(folder);
        // What the control reports when the user opens a folder.
        wxFileCtrlEvent changed(wxEVT_FILECTRL_FOLDERCHANGED, files, files->GetId());
        // The dialog learns of the new folder from this event, so the test sends it after moving
        // the control.
        changed.SetDirectory(folder);
        files->ProcessWindowEvent(changed);
    };
    goTo(b.Wide());
    // The second folder is empty, so the earlier picture has to disappear.
    EXPECT_TRUE(dialog.GetPreview()->GetPath().empty());
    EXPECT_FALSE(dialog.GetPreview()->HasPicture());
    goTo(a.Wide());
    EXPECT_EQ(dialog.GetPreview()->GetPath(), a.Wide("qvl.JPG"));
}

TEST(DialogPlacement, TexEditDialogReopensWhereItWasClosed)
{
    ScopedProfile profile;
    {
        Zeichna::CTexEditDlg dialog;
        dialog.Show();
        wxYield();
        dialog.SetSize(140, 110, 520, 430);
        wxYield();
        // Control 2 closes the dialog, and its size and position are stored under the dialog's
        // name.
        ui::drive::Click(ui::FindControl(&dialog, 2));
        EXPECT_FALSE(dialog.IsShown());
    }
    EXPECT_EQ(profile.profile.GetInt(L"CTexEditDlg", L"w", 0), 520);
    EXPECT_EQ(profile.profile.GetInt(L"CTexEditDlg", L"h", 0), 430);
    // A new object knows nothing of the first dialog, so its size and place can come only from the
    // profile.
    Zeichna::CTexEditDlg again;
    again.Show();
    wxYield();
    EXPECT_EQ(again.GetSize(), wxSize(520, 430));
    EXPECT_EQ(again.GetPosition(), wxPoint(profile.profile.GetInt(L"CTexEditDlg", L"x", -1),
                                           profile.profile.GetInt(L"CTexEditDlg", L"y", -1)));
    // Guards the comparison above: if no position had been stored, both reads would give the
    // default -1.
    EXPECT_EQ(profile.profile.GetInt(L"CTexEditDlg", L"x", -1), 140);
}

} // namespace
