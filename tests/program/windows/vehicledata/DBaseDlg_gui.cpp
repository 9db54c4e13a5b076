/*
 * Runs the vehicle database dialog against a small SQLite file in a temporary folder and checks
 * which entries of g_Cars it fills. The fixture fixes the clock, pretends that two vehicles exist
 * and points g_strVehicleDBDir at the file; Run() then opens the dialog and hands it to a lambda
 * that acts as the user. One mode appends vehicle after vehicle and stays open, the other fills a
 * given slot once and closes. The last test uses the same folder for the import of specification
 * texts into a DBF file.
 */
#include "program/windows/vehicledata/DBaseDlg.h"

#include "kzvlib/ui/KZVListCtrl.h"
#include "platform/fw/Clock.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicledata/DbfReader.h"
#include "program/model/vehicledata/VehicleSpecsImport.h"
#include "program/windows/vehicledata/SpecsImportWindow.h"
#include "tests/program/model/vehicledata/DbfTestFiles.h"
#include "tests/program/model/vehicledata/VehicleDbTestFiles.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

class DBaseDlgWindow : public vehicledb_test::VehicleDbTest {
protected:
    DBaseDlgWindow()
    {
        m_clock.clock.now.year = 2014;
        m_savedCars = g_nCars;
        g_nCars = 2;
        // Four slots are prepared: the two vehicles that exist already and the two that the test
        // with repeated loading appends.
        for (int i = 0; i < 4; ++i) InitWertByIndex(L"", i, 0, 1);
        std::filesystem::create_directories(m_folder / "db");
        vehicledb_test::MakeDatabase(
            m_folder / "db" / "kzv 2013.db",
            "CREATE TABLE PKW (Kennummer INTEGER, Hersteller TEXT, VerkBez TEXT, FahrzeugArt_ID INTEGER,"
            " GefertigtVon TEXT, GefertigtBis TEXT, LGewicht REAL, L_S_VA REAL, Radstand TEXT);"
            "INSERT INTO PKW VALUES (1, 'VW', '', 2, '1900-01-01', '2100-01-01', 0, 0, '');"
            "INSERT INTO PKW VALUES (2, 'VW', 'Golf', 10, '2003-01-01', '2008-12-31', 1250, 1.1, '2.6');");
        g_strVehicleDBDir = m_folder.Wide("db/kzv 2013.db");
    }
    ~DBaseDlgWindow() override
    {
        // The import test leaves its DBF file open, so the reader is closed here, before the base
        // class destructor runs.
        DbfClose();
        g_nCars = m_savedCars;
    }

    // Runs the dialog with act while it is shown; the dialog's return code.
    bool Run(int vehicleNumber, bool fixedSlot, const std::function<void(wxDialog&)>& act)
    {
        // Takes the place of the modal loop. Pending events are run before act, so that the dialog
        // is filled, and after it, so that a close it caused has taken effect when IsShown() is
        // read. A failed ASSERT inside act returns from act alone; the steps after it still run.
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            d.Show();
            ui::RunPendingEvents();
            act(d);
            ui::RunPendingEvents();
            m_bShownAfter = d.IsShown();
            return d.GetReturnCode();
        });
        return RunDBaseDlg(nullptr, vehicleNumber, fixedSlot);
    }

    fw::ScopedManualClock m_clock;
    // The vehicle count is global, so the value from before the test is put back by the
    // destructor.
    int16_t m_savedCars = 0;
    bool m_bShownAfter = false;
};

TEST_F(DBaseDlgWindow, LoadsSeveralAndEnterDoesNotClose)
{
    const bool loaded = Run(0, false, [](wxDialog& d) {
        auto* database = ui::FindControlAs<wxChoice>(&d, IDC_DB_DATABASE);
        ASSERT_TRUE(database);
        EXPECT_EQ(database->GetStringSelection(), L"KZV 2013");
        auto* list = ui::FindControlAs<wxListCtrl>(&d, IDC_DB_LIST);
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(dynamic_cast<KZVLib::CKZVListCtrl*>(list)->GetCellText(0, 0), L"Golf");
        EXPECT_EQ(list->GetColumnWidth(0) > 0, true);

        auto* number = ui::FindControlAs<wxTextCtrl>(&d, IDC_DB_VEHICLE_NUMBER);
        // Two vehicles exist, so the next free number is 3. Typing 5 would leave a gap, and the
        // field returns to 3 when it loses the focus.
        EXPECT_EQ(number->GetValue(), L"3");
        EXPECT_TRUE(number->IsEnabled());
        ui::drive::TypeOver(number, "5");
        ui::drive::Leave(number);
        EXPECT_EQ(number->GetValue(), L"3");

        // Return in the query field must not act as a default button and close the dialog.
        ui::drive::PressKey(ui::FindControl(&d, IDC_DB_QUERY), WXK_RETURN);
        ui::RunPendingEvents();
        EXPECT_TRUE(d.IsShown());

        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        ui::RunPendingEvents();
        ui::drive::Click(ui::FindControl(&d, IDC_DB_LOAD));
        EXPECT_EQ(g_nCars, 3);
        EXPECT_EQ(number->GetValue(), L"4");
        // The row is still selected, so a second click loads the same entry again into the next
        // slot, number 4.
        ui::drive::Click(ui::FindControl(&d, IDC_DB_LOAD));
        EXPECT_EQ(g_nCars, 4);
        EXPECT_TRUE(d.IsShown());
    });
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(m_bShownAfter);
    // Vehicle numbers count from 1 and g_Cars from 0, so the first one loaded as number 3 lies at
    // index 2.
    EXPECT_EQ(g_Cars[2].m_strText[1], L"Golf");
}

TEST_F(DBaseDlgWindow, FixedSlotLoadsOnceAndCloses)
{
    g_nMessageLevel |= 0x40;
    // Number 1 with a fixed slot means g_Cars[0] is overwritten, so the vehicle count has to stay
    // at 2.
    const bool loaded = Run(1, true, [](wxDialog& d) {
        EXPECT_FALSE(ui::FindControl(&d, IDC_DB_VEHICLE_NUMBER)->IsEnabled());
        auto* list = ui::FindControlAs<wxListCtrl>(&d, IDC_DB_LIST);
        ASSERT_EQ(list->GetItemCount(), 1);
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        ui::RunPendingEvents();
        ui::drive::Click(ui::FindControl(&d, IDC_DB_LOAD));
    });
    g_nMessageLevel &= ~0x40;
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(m_bShownAfter);
    // The streamed text is evaluated only when the check fails, and then the list has an entry, so
    // at(0) cannot throw on an empty list.
    EXPECT_TRUE(m_messages.service.shown.empty())
        << fw::ToUtf8(m_messages.service.shown.at(0).text); // no question over vehicle 1
    EXPECT_EQ(g_Cars[0].m_strText[1], L"Golf");
    EXPECT_EQ(g_nCars, 2);
}

TEST_F(DBaseDlgWindow, FolderWithoutDatabases)
{
    g_strVehicleDBDir = m_folder.Wide("nothing/kzv 2013.db");
    Run(0, false, [](wxDialog& d) {
        EXPECT_EQ(ui::FindControlAs<wxChoice>(&d, IDC_DB_DATABASE)->GetCount(), 0u);
        EXPECT_EQ(ui::FindControlAs<wxChoice>(&d, IDC_DB_MANUFACTURER)->GetCount(), 0u);
        EXPECT_EQ(ui::FindControlAs<wxListCtrl>(&d, IDC_DB_LIST)->GetItemCount(), 0);
    });
}

TEST_F(DBaseDlgWindow, SpecsImportWithItsProgressWindow)
{
    std::vector<dbf_test::Field> fields;
    for (const char* name : kSpecsColumns) fields.push_back({name, 'C', 45});
    // The template has the columns but no records, so the one record counted at the end must come
    // from the text file.
    m_folder.Write("SPECS_TEMPLATE.DBF", dbf_test::DbfBytes(fields, {}));
    // The DA tag is left open on purpose of the check: the line must still yield its record.
    m_folder.Write("texts/SP2001.txt", "<V><MA>FORD</MA><MO>KA</MO><DA>x\n");
    g_strModulePath = m_folder.Wide() + L"/";
    EXPECT_EQ(ImportVehicleSpecsWithProgress(nullptr, m_folder.Wide("texts"), m_folder.Wide("texts")), 1);
    // The output lies beside the text, and SP2001.txt has become SPE2001.dbf.
    ASSERT_TRUE(DbfOpen(m_folder / "texts" / "SPE2001.dbf"));
    EXPECT_EQ(g_DbfReader.RecordCount(), 1);
}

} // namespace
