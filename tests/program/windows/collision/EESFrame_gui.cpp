/*
 * Drives the EES catalogue window through its controls, with a real database and photo files in a
 * temporary folder. The fixture writes the files, points the EESCAT settings at them and installs
 * the window; Open then creates it by the plan view's command. The sheet has the pages selection
 * (0), picture (1) and settings (2), and holds the current entry in m_strPict and m_dEES: choosing
 * filters on the first page changes that entry, and the photos follow from it. Dialogs get
 * prepared answers and started programs are only recorded, so nothing waits for a user.
 */
#include "program/windows/collision/EESFrame.h"

#include "kzvlib/ui/KZVListCtrl.h"
#include "platform/fw/Process.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/EESCatalogue.h"
#include "program/windows/collision/EESPhotoList.h"
#include "program/windows/collision/PEESPages.h"
#include "program/windows/frame/ui/PictureViewCtrl.h"
#include "program/windows/planview/ui/ZoomDlg.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/PictureDib.h"

#include <sqlite3.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

// Four AZT entries and one of a source the default settings leave out.
const char* const kCatalogue =
    "CREATE TABLE EES (DEF REAL, EES REAL, WEIGHT REAL, MANUFACTURER TEXT, MODEL TEXT, OFFSET REAL, PDOF INTEGER,"
    " PICT TEXT, SOURCE TEXT);"
    "INSERT INTO EES VALUES (250, 36, 1200, 'Opel', 'Astra', 0, 1, 'op1', 'AZT');"
    "INSERT INTO EES VALUES (150, 17, 1000, 'Opel', 'Corsa', 0, 2, 'op2', 'AZT');"
    "INSERT INTO EES VALUES (300, 100, 1300, 'VW', 'Golf', 0, 1, 'vw1', 'AZT');"
    "INSERT INTO EES VALUES (200, 20, 900, 'VW', 'Polo', 0, 3, 'vw2', 'AZT');"
    "INSERT INTO EES VALUES (200, 30, 1400, 'Audi', 'A4', 0, 1, 'au1', 'Varnok 2002');";

// Sets up the plan view, the catalogue's files and the settings, but not the window itself. A test
// can therefore still change a setting before its first call of Open.
class EESFrameTest : public AppTest, public ColvexViewFixture {
protected:
    EESFrameTest() : owner(new wxFrame(nullptr, wxID_ANY, "main"))
    {
        // The two factors belong together, one the inverse of the other: 3.6 for km/h from m/s and
        // 1 / 3.6 for the way back.
        g_Mps2Vel = 3.6;
        g_Vel2Mps = 1 / 3.6;
        database = MakeDatabase("ees.db", kCatalogue);
        const auto pixel = [](uint32_t, uint32_t) { return 0xFF406080u; };
        // Photos are named by the entry's PICT, a letter and, for the small picture, a "k". The
        // widths 40, 16, 24 and 20 all differ, so a test can tell from the width which file was
        // loaded.
        folder.Write("pics/op1a.jpg", test_support::Jpeg(40, 30, pixel));
        folder.Write("pics/op1ak.jpg", test_support::Jpeg(16, 12, pixel));
        folder.Write("pics/op1bk.jpg", test_support::Jpeg(24, 12, pixel));
        // Letter c has a document and no "k" picture.
        folder.Write("pics/op1c.jpg", test_support::Jpeg(20, 20, pixel));
        // An empty file will do: the document only has to exist, as its opening is recorded and
        // not carried out.
        folder.Write("pics/op1c.pdf", "");
        Settings().WriteString(L"EESCAT", L"DBASE", database);
        Settings().WriteString(L"EESCAT", L"PICTUREDIR", folder.Wide("pics") + L"/");
        Create();
        InstallEESCatalogueWindow(owner);
    }
    // The catalogue and any zoom windows go before the owner. Destroy only marks a frame for
    // deletion, and the yield lets wx carry that out before the next test starts.
    ~EESFrameTest() override
    {
        RemoveEESCatalogueWindow();
        CZoomDlg::CloseAll();
        g_Mps2Vel = g_Vel2Mps = 1.0;
        owner->Destroy();
        wxYield();
    }
    // Needs a name not yet used in this test, because the file is not removed first and CREATE
    // TABLE would fail on an existing table.
    std::wstring MakeDatabase(const char* name, const char* sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open((folder / name).c_str(), &db);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        return folder.Wide(name);
    }
    // The view's profile is the one in force.
    fw::Profile& Settings() { return *ColvexViewFixture::profile; }
    // The catalogue through the plan view's command.
    CEESSheet& Open()
    {
        // The command toggles: sent with the window already there, it would hide it. So it is sent
        // only when there is none.
        if (!g_pEESFrame) {
            EXPECT_TRUE(view->OnCommand(7046));
        }
        // Lets anything the window has posted run before the test looks at the pages.
        ui::RunPendingEvents();
        static CEESSheet* none = nullptr;
        return g_pEESFrame ? *g_pEESFrame->GetSheet() : *none;
    }
    // Reads the rows in the order shown, so it also tells how the list is sorted.
    static std::vector<std::wstring> Column(KZVLib::CKZVListCtrl* list, int column)
    {
        std::vector<std::wstring> texts;
        for (int r = 0; r < list->GetRowCount(); ++r) texts.push_back(list->GetCellText(r, column));
        return texts;
    }
    // A control that is not found gives an empty list, so the comparison fails instead of the test
    // crashing.
    static std::vector<std::wstring> Choices(wxWindow* page, int id)
    {
        std::vector<std::wstring> texts;
        auto* choice = ui::FindControlAs<wxChoice>(page, id);
        for (unsigned i = 0; choice && i < choice->GetCount(); ++i)
            texts.push_back(choice->GetString(i).ToStdWstring());
        return texts;
    }
    // SetSelection alone sends no event in wx, so the one a user's click would cause is sent by
    // hand, with the item as its number.
    static void SelectPhoto(CEESPhotoList* list, int item)
    {
        list->SetSelection(item);
        wxCommandEvent e(wxEVT_LISTBOX, list->GetId());
        e.SetEventObject(list);
        e.SetInt(item);
        list->GetEventHandler()->ProcessEvent(e);
    }

    wxFrame* owner;
    test_support::TempFolder folder;
    std::wstring database;
};

TEST_F(EESFrameTest, CommandCreatesTogglesAndMakesANewWindowAfterClosing)
{
    ASSERT_TRUE(view->OnCommand(7046));
    ASSERT_NE(g_pEESFrame, nullptr);
    CEESFrame* first = g_pEESFrame;
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(ToolWindows().Get(ToolSlot::EesCatalogueFrame) != nullptr, true);
    // The size at creation is also the smallest one allowed.
    EXPECT_EQ(first->GetMinSize(), first->GetSize());
    EXPECT_EQ(first->GetSheet()->GetPageCount(), 3);
    ASSERT_TRUE(view->OnCommand(7046));
    EXPECT_FALSE(first->IsShown());
    ASSERT_TRUE(view->OnCommand(7046));
    EXPECT_TRUE(first->IsShown());
    // Closing destroys it; the next command makes a new one.
    first->Close();
    // The frame is deleted in here, after which first points to nothing and must not be used.
    wxYield();
    EXPECT_EQ(g_pEESFrame, nullptr);
    EXPECT_EQ(ToolWindows().Get(ToolSlot::EesCatalogueFrame), nullptr);
    ASSERT_TRUE(view->OnCommand(7046));
    ASSERT_NE(g_pEESFrame, nullptr);
    EXPECT_TRUE(g_pEESFrame->IsShown());
    // Closing all tool windows destroys the catalogue too, instead of just hiding it as the
    // command does.
    CloseToolWindows();
    wxYield();
    EXPECT_EQ(g_pEESFrame, nullptr);
}

TEST_F(EESFrameTest, SelectionPageFiltersAndPreselectsForAVehicle)
{
    CEESSheet& sheet = Open();
    CPEESSelection* page = sheet.m_pSelection;
    KZVLib::CKZVListCtrl* list = page->GetList();
    // The default sources show the AZT entries only.
    EXPECT_EQ(Choices(page, IDC_EES_MANUFACTURER), (std::vector<std::wstring>{L"*", L"Opel", L"VW"}));
    EXPECT_EQ(Column(list, 1), (std::vector<std::wstring>{L"Astra", L"Corsa", L"Golf", L"Polo"}));
    // The first row, the Astra, is selected without a click, and the sheet takes its picture name
    // and EES from it.
    EXPECT_EQ(sheet.m_strPict, L"op1");
    EXPECT_EQ(sheet.m_dEES, 36.0);

    // Through the forward impact window's link: "VW" at 17 km/h is "10 - 20".
    ASSERT_TRUE(EESCatalogue().FrameExists());
    // The name is found regardless of case. The speed only picks a range: of the two VWs, at 100
    // and 20, just the Polo lies in "10 - 20", although neither has 17.
    EESCatalogue().SelectManufacturerEES(L"vw", 17.0);
    EXPECT_EQ(ui::FindControlAs<wxChoice>(page, IDC_EES_MANUFACTURER)->GetStringSelection(), "VW");
    EXPECT_EQ(ui::FindControlAs<wxChoice>(page, IDC_EES_RANGE)->GetStringSelection(), "10 - 20");
    EXPECT_EQ(Column(list, 1), std::vector<std::wstring>{L"Polo"});
    EXPECT_EQ(sheet.m_strPict, L"vw2");
    EXPECT_EQ(page->GetItemDescription(0), L"VW Polo - EES [km/h] 20.0 - (AZT)");

    // Nothing under the filter: an empty list and no entry.
    page->SelectManufacturerEES(L"Ope", 0.0);
    // The lowest EES in the catalogue is 17, so this range leaves no row, whatever the
    // manufacturer.
    EXPECT_EQ(ui::FindControlAs<wxChoice>(page, IDC_EES_RANGE)->GetStringSelection(), " 0 - 15");
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_EQ(sheet.m_strPict, L"");
    EXPECT_TRUE(page->GetPhotoList()->Entries().empty());

    // The EES column sorts as text.
    ui::drive::Select(ui::FindControl(page, IDC_EES_MANUFACTURER), 0);
    ui::drive::Select(ui::FindControl(page, IDC_EES_RANGE), 0);
    list->SortByColumn(2);
    // Texts compare character by character, so "100.0" comes before "17.0": the second character
    // decides.
    EXPECT_EQ(Column(list, 2), (std::vector<std::wstring>{L"100.0", L"17.0", L"20.0", L"36.0"}));
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(EESFrameTest, CatalogueThatCannotBeOpenedLeavesEverythingEmptyWithoutAMessage)
{
    Settings().WriteString(L"EESCAT", L"DBASE", folder.Wide("missing.mdb"));
    CEESSheet& sheet = Open();
    EXPECT_EQ(Choices(sheet.m_pSelection, IDC_EES_MANUFACTURER), std::vector<std::wstring>{L"*"});
    EXPECT_EQ(sheet.m_pSelection->GetList()->GetRowCount(), 0);
    EXPECT_EQ(sheet.m_strPict, L"");
    EXPECT_TRUE(messages.service.shown.empty());

    // A stored ".mdb" opens the ".db" of the same name.
    MakeDatabase("moved.db", kCatalogue);
    Settings().WriteString(L"EESCAT", L"DBASE", folder.Wide("moved.mdb"));
    // The window must be gone before Open, which would otherwise return the old one with its empty
    // list. Four rows follow, as the Varnok entry stays left out.
    g_pEESFrame->Destroy();
    wxYield();
    EXPECT_EQ(Open().m_pSelection->GetList()->GetRowCount(), 4);
}

TEST_F(EESFrameTest, SettingsPageChangesSourcesDatabaseAndFolders)
{
    fw::ScopedRecordingProcesses processes;
    CEESSheet& sheet = Open();
    ASSERT_TRUE(sheet.SetActivePage(2));
    CPEESSettings* settings = sheet.m_pSettings;
    EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(settings, IDC_EES_DBASE)->GetValue(), database);
    // No source left: no entry of an AZT catalogue shows.
    ui::drive::Click(ui::FindControl(settings, IDC_EES_USEAZT));
    ASSERT_TRUE(sheet.SetActivePage(0));
    // The default here is 1, so a 0 proves that the click was stored.
    EXPECT_EQ(Settings().GetInt(L"EESCAT", L"USEAZT", 1), 0);
    EXPECT_EQ(sheet.m_pSelection->GetList()->GetRowCount(), 0);
    // Turned on again in the profile directly, since the Fiat entry below is of the AZT source as
    // well.
    Settings().WriteInt(L"EESCAT", L"USEAZT", 1);

    // Another database shows its entries with the window open.
    const std::wstring other = MakeDatabase(
        "other.db", "CREATE TABLE EES (DEF REAL, EES REAL, WEIGHT REAL, MANUFACTURER TEXT, MODEL TEXT, OFFSET REAL,"
                    " PDOF INTEGER, PICT TEXT, SOURCE TEXT);"
                    "INSERT INTO EES VALUES (1, 50, 1, 'Fiat', 'Uno', 0, 1, 'f1', 'AZT');");
    ASSERT_TRUE(sheet.SetActivePage(2));
    {
        // The click below returns only when its dialog has ended, so the answer and the chosen
        // path must be in place before it.
        ui::ScopedModalAnswer answer([](wxDialog&) { return wxID_OK; });
        answer.Choose(other);
        ui::drive::Click(ui::FindControl(settings, IDC_EES_CHOOSE_DBASE));
    }
    EXPECT_EQ(Settings().GetString(L"EESCAT", L"DBASE", L""), other);
    // The settings page is still the active one: the list behind it is refilled at once, without a
    // change of page.
    EXPECT_EQ(Column(sheet.m_pSelection->GetList(), 0), std::vector<std::wstring>{L"Fiat"});

    // A folder added to an empty list is the list.
    ui::drive::TypeOver(ui::FindControl(settings, IDC_EES_PICTUREDIR), "");
    {
        ui::ScopedModalAnswer answer([](wxDialog&) { return wxID_OK; });
        answer.Choose(folder.Wide("pics"));
        ui::drive::Click(ui::FindControl(settings, IDC_EES_ADD_DIR));
    }
    // The folder is stored with a slash at its end and with no separator before it.
    EXPECT_EQ(Settings().GetString(L"EESCAT", L"PICTUREDIR", L""), folder.Wide("pics") + L"/");
    // Cancelled, nothing changes.
    {
        ui::ScopedModalAnswer answer([](wxDialog&) { return wxID_CANCEL; });
        ui::drive::Click(ui::FindControl(settings, IDC_EES_CHOOSE_DIR));
    }
    EXPECT_EQ(Settings().GetString(L"EESCAT", L"PICTUREDIR", L""), folder.Wide("pics") + L"/");
}

TEST_F(EESFrameTest, PicturePageShowsPhotosZoomsAndOpensDocuments)
{
    fw::ScopedRecordingProcesses processes;
    CEESSheet& sheet = Open();
    CPEESSelection* selection = sheet.m_pSelection;
    selection->SelectManufacturerEES(L"Opel", 36.0);
    ASSERT_EQ(sheet.m_strPict, L"op1");
    // The entry's photos: a (with its k picture), b and c.
    ASSERT_EQ(selection->GetPhotoList()->Entries().size(), 3u);
    ASSERT_TRUE(sheet.SetActivePage(1));
    CPEESPicture* page = sheet.m_pPicture;
    EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(page, IDC_EES_VALUE)->GetValue(), "36.0");
    ASSERT_NE(page->GetPicture(), nullptr);
    // Photo a has two files; the width of 40 is that of op1a.jpg, not the 16 of its small picture.
    EXPECT_EQ(Zeichna::GetDibWidth(page->GetPicture()), 40);
    SelectPhoto(page->GetPhotoList(), 1);
    // Photo b exists only as op1bk.jpg, so the small picture is shown.
    EXPECT_EQ(Zeichna::GetDibWidth(page->GetPicture()), 24);
    // c has a document and no "k" picture: the picture stays.
    SelectPhoto(page->GetPhotoList(), 2);
    // Had op1c.jpg been loaded, the width would be 20.
    EXPECT_EQ(Zeichna::GetDibWidth(page->GetPicture()), 24);

    CPictureViewCtrl* view = page->GetView();
    view->SetZoom(1.0);
    ui::drive::Click(ui::FindControl(page, IDC_EES_ZOOM_IN));
    ui::drive::Click(ui::FindControl(page, IDC_EES_ZOOM_IN));
    // Each click multiplies by 1.2, and 1.2 · 1.2 = 1.44.
    EXPECT_NEAR(view->GetZoom(), 1.44, 1e-12);
    view->SetZoom(0.11);
    ui::drive::Click(ui::FindControl(page, IDC_EES_ZOOM_OUT));
    // A step down by 1.2 would give about 0.092, so the zoom stops at its lower limit of 0.1.
    EXPECT_NEAR(view->GetZoom(), 0.1, 1e-12);

    // On the selection page a photo with a document opens the document.
    ASSERT_TRUE(sheet.SetActivePage(0));
    CEESPhotoList* photos = selection->GetPhotoList();
    photos->SetSelection(2);
    // The event carries no item, so the list's selection decides which photo is opened. That is
    // why the same event serves again below for photo a.
    wxCommandEvent click(wxEVT_LISTBOX_DCLICK, photos->GetId());
    click.SetEventObject(photos);
    photos->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(processes.launcher.started.size(), 1u);
    EXPECT_EQ(processes.launcher.started[0].program, "xdg-open");
    EXPECT_EQ(processes.launcher.started[0].arguments, std::vector<std::wstring>{folder.Wide("pics/op1c.pdf")});
    // Without one, the photo opens in a zoom window titled by the row.
    photos->SetSelection(0);
    photos->GetEventHandler()->ProcessEvent(click);
    // The zoom window is left open here; the fixture's destructor closes it.
    ASSERT_NE(CZoomDlg::GetFirst(), nullptr);
    EXPECT_EQ(CZoomDlg::GetFirst()->GetTitle(), "Opel Astra - EES [km/h] 36.0 - (AZT)");
}

} // namespace
