/*
 * Drives the sun position dialog through its controls and compares the labels and public fields
 * that result. Places writes the database longlat.db into the test folder, and Open then creates a
 * dialog that fills its lists from that file, so Places has to run first wherever a test needs
 * countries. Without a usable database the lists stay empty, but typed coordinates still give
 * results. Dialogs opened in the same test share the parent frame and the profile, which is how a
 * second one can find the country chosen in the first.
 */
#include "program/windows/view3d/ui/SunPositionDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "tests/program/model/vehicledata/VehicleDbTestFiles.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <fstream>
#include <memory>

namespace {

using Dlg = GUI::CSunPositionDlg;
using vehicledb_test::MakeDatabase;

class SunPositionDialog : public vehicledb_test::VehicleDbTest {
protected:
    SunPositionDialog() : parent(new wxFrame(nullptr, wxID_ANY, "owner")) {}
    ~SunPositionDialog() override
    {
        // Destroy merely queues a top-level window for deletion in wxWidgets, so the pending
        // events are run to finish it before the next test.
        parent->Destroy();
        ui::RunPendingEvents();
    }
    // Writes two countries and four places, three of them in Italy. A doubled quote in the SQL
    // text stands for a single one, so the stored names are L'Aquila, x' OR '1'='1 and St. John's.
    // The offset -99 fits no time zone, and the first test expects the plain GMT entry for it.
    void Places()
    {
        MakeDatabase(m_folder / "longlat.db",
                     "CREATE TABLE Laender (ID INTEGER, LAND TEXT);"
                     "INSERT INTO Laender VALUES (3, 'Italy'); INSERT INTO Laender VALUES (4, 'Canada');"
                     "CREATE TABLE Koordinaten (ID INTEGER, LATITUDE REAL, LONGITUDE REAL, ORT TEXT, UTCOffset REAL,"
                     " Laender_ID INTEGER);"
                     "INSERT INTO Koordinaten VALUES (1, 42.35, 13.4, 'L''Aquila', 1, 3);"
                     "INSERT INTO Koordinaten VALUES (2, 45.0, 7.0, 'x'' OR ''1''=''1', -99, 3);"
                     "INSERT INTO Koordinaten VALUES (3, 47.56, -52.71, 'St. John''s', -3.5, 4);"
                     "INSERT INTO Koordinaten VALUES (4, 41.9, 12.5, 'Roma', 1, 3);");
    }
    // The returned pointer owns the dialog and lets go of it inside the test body, before the
    // fixture destroys the parent frame, which deletes any children it still has.
    std::unique_ptr<Dlg> Open()
    {
        auto d = std::make_unique<Dlg>(parent);
        d->InitDialog();
        return d;
    }
    static wxString Label(Dlg& d, int id) { return ui::FindControlAs<wxStaticText>(&d, id)->GetLabel(); }
    static wxChoice* Zones(Dlg& d) { return ui::FindControlAs<wxChoice>(&d, Dlg::IDC_TIMEZONE); }
    static wxComboBox* Locations(Dlg& d) { return ui::FindControlAs<wxComboBox>(&d, Dlg::IDC_LOCATION); }
    // The second argument makes the search case sensitive, so just the exact name is found.
    static int IndexOf(wxComboBox* c, const wxString& text) { return c->FindString(text, true); }

    wxFrame* parent;
};

// A name that would break or change a spliced statement finds exactly its row.
TEST_F(SunPositionDialog, ALocationNameIsBoundNotSpliced)
{
    Places();
    auto d = Open();
    ASSERT_EQ(ui::FindControlAs<wxChoice>(d.get(), Dlg::IDC_COUNTRY)->GetCount(), 2u);
    // Canada was inserted after Italy but comes first, so the index in the list does not follow
    // the order of the rows.
    EXPECT_EQ(ui::FindControlAs<wxChoice>(d.get(), Dlg::IDC_COUNTRY)->GetString(0), "Canada");
    ui::drive::Select(ui::FindControl(d.get(), Dlg::IDC_COUNTRY), 1); // Italy
    ASSERT_EQ(Locations(*d)->GetCount(), 3u);
    struct Case {
        const char* place;
        double latitude, longitude;
        const char* zone;
    };
    for (const Case& c : {Case{"L'Aquila", 42.35, 13.4, "(GMT +01:00) Amsterdam"},
                          Case{"x' OR '1'='1", 45.0, 7.0, "(GMT) Casblanca"}}) {
        SCOPED_TRACE(c.place);
        ui::drive::Select(Locations(*d), IndexOf(Locations(*d), wxString::FromUTF8(c.place)));
        EXPECT_EQ(d->m_Latitude, c.latitude);
        EXPECT_EQ(d->m_Longitude, c.longitude);
        EXPECT_TRUE(Zones(*d)->GetStringSelection().StartsWith(c.zone)) << Zones(*d)->GetStringSelection();
        // If the second name were pasted into the statement, its OR '1'='1' part would be true for
        // each row and more than one record would come back.
        EXPECT_EQ(d->m_Locations.GetRecordCount(), 1);
    }
    // Both links carry the place selected last, with six decimals: 45 and 7 from the second case.
    EXPECT_TRUE(d->LinkAddress(0).EndsWith("q=45.000000,7.000000"));
    EXPECT_TRUE(d->LinkAddress(1).EndsWith("Rtp=pos.45.000000_7.000000&style=a"));
}

TEST_F(SunPositionDialog, TheTimeZoneOffsetAndTheSummerHourOnce)
{
    Places();
    auto d = Open();
    // Choosing the country is enough: its first place is taken at once, and with it the offset of
    // -3.5 hours, which selects the half-hour zone.
    ui::drive::Select(ui::FindControl(d.get(), Dlg::IDC_COUNTRY), 0); // Canada: St. John's
    EXPECT_TRUE(Zones(*d)->GetStringSelection().StartsWith("(GMT -03:30) Newfoundland"));
    EXPECT_DOUBLE_EQ(d->m_UTCOffset, -3.5);
    ui::FindControlAs<wxDatePickerCtrl>(d.get(), Dlg::IDC_DATE)->SetValue(wxDateTime(21, wxDateTime::Mar, 2023));
    ui::FindControlAs<wxTimePickerCtrl>(d.get(), Dlg::IDC_TIME)->SetTime(12, 0, 0);
    ui::drive::Click(ui::FindControl(d.get(), Dlg::IDC_CALCULATE));
    const wxString winter = Label(*d, Dlg::IDC_SUNRISE);
    // The tick alone recalculates, as the label is read next without a click on Calculate.
    ui::drive::Click(ui::FindControl(d.get(), Dlg::IDC_DST));
    const wxString summer = Label(*d, Dlg::IDC_SUNRISE);
    // Repeated calculations do not add the hour again.
    ui::drive::Click(ui::FindControl(d.get(), Dlg::IDC_CALCULATE));
    ui::drive::Click(ui::FindControl(d.get(), Dlg::IDC_CALCULATE));
    EXPECT_EQ(Label(*d, Dlg::IDC_SUNRISE), summer);
    // The summer hour goes into the results and not into the stored offset; otherwise each further
    // calculation would shift the times by another hour.
    EXPECT_DOUBLE_EQ(d->m_UTCOffset, -3.5);
    int hw = 0, mw = 0, hs = 0, ms = 0;
    ASSERT_EQ(sscanf(winter.utf8_str(), "%d:%d", &hw, &mw), 2);
    ASSERT_EQ(sscanf(summer.utf8_str(), "%d:%d", &hs, &ms), 2);
    // Compared in minutes of the day, so the difference is right across the full hour: 06:10 and
    // 07:10 would give 430 - 370 = 60.
    EXPECT_EQ(hs * 60 + ms - (hw * 60 + mw), 60);
}

TEST_F(SunPositionDialog, PolarDayShowsMidnightAndNoTwilight)
{
    auto d = Open(); // no database: empty lists, the values typed
    EXPECT_EQ(ui::FindControlAs<wxChoice>(d.get(), Dlg::IDC_COUNTRY)->GetCount(), 0u);
    EXPECT_EQ(Locations(*d)->GetCount(), 0u);
    ui::FindControlAs<wxDatePickerCtrl>(d.get(), Dlg::IDC_DATE)->SetValue(wxDateTime(21, wxDateTime::Jun, 2023));
    ui::drive::TypeOver(ui::FindControl(d.get(), Dlg::IDC_LATITUDE), "78");
    ui::drive::TypeOver(ui::FindControl(d.get(), Dlg::IDC_LONGITUDE), "15");
    ui::drive::Select(Zones(*d), 26);
    // Calculate is not clicked in this test, so typing and selecting must bring the labels up to
    // date by themselves.
    EXPECT_EQ(Label(*d, Dlg::IDC_SUNRISE), "00:00");
    EXPECT_EQ(Label(*d, Dlg::IDC_SUNSET), "00:00");
    for (const int id : {Dlg::IDC_CIVIL_DAWN, Dlg::IDC_CIVIL_DUSK, Dlg::IDC_NAUTICAL_DAWN, Dlg::IDC_ASTRO_DUSK})
        EXPECT_EQ(Label(*d, id), "") << id;
    EXPECT_FALSE(Label(*d, Dlg::IDC_COMPASS).empty());
    // The test sets no time, and needs none: at 78 degrees north the sun stays above the horizon
    // all day on 21 June.
    EXPECT_NE(Label(*d, Dlg::IDC_ILLUMINANCE), "0");
}

// The country chosen comes back with the next opening; both charts paint.
TEST_F(SunPositionDialog, TheCountryIsKeptOnCloseAndTheChartsPaint)
{
    Places();
    {
        auto d = Open();
        ui::drive::Select(ui::FindControl(d.get(), Dlg::IDC_COUNTRY), 1);
        d->Show();
        for (const int id : {Dlg::IDC_DIAL, Dlg::IDC_SKY}) {
            // Refresh just marks the chart as outdated; Update makes it paint immediately, so both
            // paint handlers really run.
            ui::FindControl(d.get(), id)->Refresh();
            ui::FindControl(d.get(), id)->Update();
        }
        ui::RunPendingEvents();
        // Closing stores the selected index. The block then destroys this dialog, so the next one
        // can know the country from the profile alone.
        d->Close();
        ui::RunPendingEvents();
    }
    EXPECT_EQ(m_profile.GetInt(L"SUNPOSITION", L"COUNTRYSEL", -1), 1);
    auto d = Open();
    EXPECT_EQ(ui::FindControlAs<wxChoice>(d.get(), Dlg::IDC_COUNTRY)->GetSelection(), 1);
    // Restoring the country also selects its first place and loads that place's coordinates.
    EXPECT_EQ(Locations(*d)->GetValue(), "L'Aquila");
    EXPECT_EQ(d->m_Latitude, 42.35);
}

TEST_F(SunPositionDialog, ADamagedDatabaseLeavesTheListsEmpty)
{
    for (const char* bytes : {"this is not a database\n", ""}) {
        SCOPED_TRACE(bytes);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the dialog opens the file. Each round overwrites what the one before left.
        std::ofstream(m_folder / "longlat.db") << bytes;
        auto d = Open();
        EXPECT_EQ(ui::FindControlAs<wxChoice>(d.get(), Dlg::IDC_COUNTRY)->GetCount(), 0u);
        EXPECT_EQ(Locations(*d)->GetCount(), 0u);
        EXPECT_EQ(d->m_Latitude, 0.0);
    }
    // The third case is a proper database that lacks the expected tables. It is built under
    // another name and then moved over the file left by the loop.
    MakeDatabase(m_folder / "other.db", "CREATE TABLE t (a INTEGER);");
    std::filesystem::rename(m_folder / "other.db", m_folder / "longlat.db");
    auto d = Open();
    EXPECT_EQ(ui::FindControlAs<wxChoice>(d.get(), Dlg::IDC_COUNTRY)->GetCount(), 0u);
}

} // namespace
