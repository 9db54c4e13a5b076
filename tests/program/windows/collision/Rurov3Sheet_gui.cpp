/*
 * Runs the three-page RUROV3 sheet against a small SQLite database and checks how crash test,
 * damage profile and energy results move between the pages and the vehicles. Each test opens the
 * sheet through the plan view's command 7068, and a callback takes the place of the modal loop and
 * drives the controls. The expected numbers come from one barrier test at 56 km/h, whose crush
 * profile must lead back to the same speed. Pages edit working copies, so the tests look at the
 * vehicle both while the sheet is open and after it has closed.
 */
#include "program/windows/collision/Rurov3Sheet.h"

#include "kzvlib/KZVHelp.h"
#include "kzvlib/ui/KZVListCtrl.h"
#include "platform/fw/Process.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/model/collision/Rurov3DamageDrawing.h"
#include "program/windows/collision/Rurov3PageDBase.h"
#include "program/windows/collision/Rurov3PageDamage.h"
#include "program/windows/collision/Rurov3PageEBS.h"
#include "program/core/AppHelpers.h"
#include "program/windows/planview/SimCommands.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/support/TempFolder.h"

#include <sqlite3.h>
#include <wx/choice.h>
#include <wx/cshelp.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>

namespace {

// Rows 12 and 13 share test number 7, which makes them partners, while row 14 is alone in test 8.
// FORD and FORDSON are both present so that a lookup by make that only compared the beginning
// would be noticed. Lengths are in millimetres and appear on the page in metres: 1500 becomes
// 1.500.
const char* const kTable =
    "CREATE TABLE NHTSA_veh (No INTEGER, TSTNO INTEGER, MAKED TEXT, MODELD TEXT, BODYD TEXT, VEHCOM TEXT,"
    " YEAR INTEGER, VEHTWT REAL, WHLBAS REAL, VEHWID REAL, VEHLEN REAL, VEHCG REAL, VEHSPD REAL, PDOF REAL,"
    " DPD1 REAL, DPD2 REAL, DPD3 REAL, DPD4 REAL, DPD5 REAL, DPD6 REAL, LENCNT REAL, DAMDST REAL);"
    // Test 7: a FORD at 56 km/h against the barrier, crushed 0.5 m over 1.5 m.
    "INSERT INTO NHTSA_veh VALUES (12, 7, 'FORD', 'Escort', 'Sedan', '', 1990, 1500, 2500, 1700, 4000, 1000,"
    " 56, 0, 500, 500, 500, 500, 500, 500, 1500, 0);"
    "INSERT INTO NHTSA_veh VALUES (13, 7, 'FORDSON', 'Major', 'Tractor', '', 1950, 2500, 2500, 1900, 3500, 900,"
    " 56, 0, 200, 200, 200, 200, 200, 200, 1500, 0);"
    "INSERT INTO NHTSA_veh VALUES (14, 8, 'FORD', 'Ka', 'Sedan', '', 1999, 900, 2400, 1600, 3600, 900,"
    " 48, 0, 300, 300, 0, 0, 0, 0, 1200, 0);";

class Rurov3SheetTest : public AppTest, public ColvexViewFixture {
protected:
    Rurov3SheetTest() : frame(new wxFrame(nullptr, wxID_ANY, "plan view")), savedModule(g_strModulePath)
    {
        g_Mps2Vel = 3.6;
        g_Vel2Mps = 1 / 3.6;
        g_nCars = 2;
        g_Cars[0].SetBoxName(L"Car A");
        g_Cars[1].SetBoxName(L"Car B");
        for (int i = 0; i < 2; ++i) {
            g_Cars[i].m_dWidth = 2.0;
            g_Cars[i].m_dMass = 1500;
        }
        // The sheet finds rurov3.db through the module path, so the path is redirected to the
        // temporary folder and the file is written there before the sheet is installed. The
        // destructor restores the saved path.
        g_strModulePath = folder.Wide() + L"/";
        sqlite3* db = nullptr;
        sqlite3_open((folder / "rurov3.db").c_str(), &db);
        sqlite3_exec(db, kTable, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        Create();
        InstallRurov3Sheet(frame);
    }
    ~Rurov3SheetTest() override
    {
        // Undoes the installation before the frame it was given is destroyed.
        RemoveRurov3Sheet();
        g_strModulePath = savedModule;
        g_Mps2Vel = g_Vel2Mps = 1.0;
        frame->Destroy();
        wxYield();
    }
    // The view's profile is the one in force.
    fw::Profile& Settings() { return *ColvexViewFixture::profile; }
    // Runs the sheet through the plan view's command; user drives it.
    void Run(const std::function<void(CRurov3Sheet&)>& user, int button = wxID_CANCEL)
    {
        // The callback is called in place of the modal loop. It shows the sheet, lets its events
        // run, hands it to user and returns the button as the dialog's result. A dialog of another
        // type is reported and cancelled.
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* sheet = dynamic_cast<CRurov3Sheet*>(&d);
            EXPECT_NE(sheet, nullptr);
            if (!sheet) return wxID_CANCEL;
            d.Show();
            ui::RunPendingEvents();
            user(*sheet);
            // Returning wxID_OK alone would not touch the pages; the real OK button is clicked so
            // that the sheet applies its working copies.
            if (button == wxID_OK) ui::drive::Click(ui::FindControl(sheet, ui::IDOK));
            d.Hide();
            return button;
        });
        ASSERT_TRUE(view->OnCommand(7068));
        // Makes sure the callback really ran. Otherwise the checks inside user would be skipped
        // and the test would still pass.
        EXPECT_EQ(answer.Count(), 1);
    }
    static wxString Text(wxWindow* page, int id)
    {
        auto* edit = ui::FindControlAs<wxTextCtrl>(page, id);
        // A missing field gives a text that matches no expected value, so the check fails with a
        // readable message instead of dereferencing null.
        return edit ? edit->GetValue() : wxString("(none)");
    }
    static void Type(wxWindow* page, int id, const char* text)
    {
        ui::drive::TypeOver(ui::FindControl(page, id), text);
        // The field is left after typing, since the pages react to a finished entry; a direction
        // of 60, for example, is replaced by 45 by then.
        ui::drive::Leave(ui::FindControl(page, id));
    }
    // The crash test of the RUROV3 identity in vehicle i, with a flat profile.
    static void GiveTest(int i)
    {
        // The vehicle gets the same damage as its crash test: two points, both crushed 0.5 m, 1.5
        // m apart. With equal mass, the energy must therefore give back the test speed of 56 km/h.
        CRurov3Data& d = g_Cars[i].m_Rurov3;
        d.test.vt = 56;
        d.test.Lt = 1.5;
        d.test.mt = 1500;
        d.test.pointChoice = 2;
        for (double& c : d.test.C) c = 0.5;
        // The stiffness values are derived from speed, width, mass and crush, so those have to be
        // filled in first.
        CalcRurov3Stiffness(d.test);
        d.count = 2;
        d.C[0] = d.C[1] = 0.5;
        d.L[1] = 1.5;
    }

    wxFrame* frame;
    test_support::TempFolder folder;
    std::wstring savedModule;
};

TEST_F(Rurov3SheetTest, CommandOpensThreePagesAndTheEnergyPageCalculatesTheTestBack)
{
    GiveTest(0);
    Run([&](CRurov3Sheet& sheet) {
        ASSERT_EQ(sheet.GetPageCount(), 3);
        EXPECT_EQ(sheet.GetPage(0), sheet.m_pPageDBase);
        EXPECT_EQ(sheet.GetPage(1), sheet.m_pPageDamage);
        EXPECT_EQ(sheet.GetPage(2), sheet.m_pPageEBS);
        EXPECT_EQ(sheet.GetTitle(), Str(kStrRurov3Sheet));
        ASSERT_TRUE(sheet.SetActivePage(2));
        wxWindow* page = sheet.m_pPageEBS;
        // ½ · 1500 · (56 / 3.6)² = 181481.48 J, EBS 56 km/h; v = 4 km/h gives k = 1/14.
        EXPECT_EQ(Text(page, IDC_R3_ED), "181481");
        EXPECT_EQ(Text(page, IDC_R3_EBS), "56.0");
        EXPECT_EQ(Text(page, IDC_R3_K), "0.07");
        // Agrees with sqrt(56² - 4²) = 55.86 km/h, the barrier speed less the share of v.
        EXPECT_EQ(Text(page, IDC_R3_EES), "55.9");
        EXPECT_FALSE(ui::FindControlAs<wxTextCtrl>(page, IDC_R3_K)->IsEditable());

        // Mode 0 keeps the k that mode 1 derived and takes it as given.
        ui::drive::Click(ui::FindControl(page, IDC_R3_MODE_K));
        EXPECT_TRUE(ui::FindControlAs<wxTextCtrl>(page, IDC_R3_K)->IsEditable());
        EXPECT_FALSE(ui::FindControlAs<wxTextCtrl>(page, IDC_R3_V)->IsEditable());
        EXPECT_EQ(Text(page, IDC_R3_K), "0.07");
        EXPECT_EQ(Text(page, IDC_R3_V), "3.92"); // 56 · 0.07
        // F1 on a control asks for its context pop-up.
        std::vector<std::pair<uint32_t, uint32_t>> asked;
        // The handler refers to the local list, so it is taken out again before that list goes out
        // of scope.
        KZVLib::SetAppHelpHandler([&](uint32_t data, uint32_t command) { asked.push_back({data, command}); });
        wxWindow* k = ui::FindControl(page, IDC_R3_K);
        wxHelpEvent help(wxEVT_HELP, k->GetId(), wxDefaultPosition, wxHelpEvent::Origin_Keyboard);
        help.SetEventObject(k);
        k->GetEventHandler()->ProcessEvent(help);
        KZVLib::SetAppHelpHandler(nullptr);
        EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{IDC_R3_K, KZVLib::HELP_CONTEXTPOPUP}}));
        // Direction 45° doubles the energy.
        Type(page, IDC_R3_DIRECTION, "60");
        EXPECT_EQ(Text(page, IDC_R3_DIRECTION), "45");
        EXPECT_EQ(Text(page, IDC_R3_ED), "362963");
    });
    // Cancelled: what the page worked out stays in the vehicle.
    const CRurov3Data& d = g_Cars[0].m_Rurov3;
    EXPECT_EQ(d.splitMode, 0);
    EXPECT_EQ(d.direction, 45.0);
    EXPECT_NEAR(d.Ed, 362963.0, 0.5);
    // Exactly 0.07 and not 1/14 = 0.0714, because mode 0 took k over as the rounded text showed
    // it.
    EXPECT_DOUBLE_EQ(d.k, 0.07);
    // The sheet's placement is kept under its name and restored from it.
    EXPECT_TRUE(Settings().HasKey(L"CRurov3Sheet", L"w"));
    // The stored position is changed between two runs, so the second sheet can only open at (37,
    // 29) if it reads the profile.
    Settings().WriteInt(L"CRurov3Sheet", L"x", 37);
    Settings().WriteInt(L"CRurov3Sheet", L"y", 29);
    Run([&](CRurov3Sheet& sheet) { EXPECT_EQ(sheet.GetPosition(), wxPoint(37, 29)); });
}

TEST_F(Rurov3SheetTest, EnergyPageSwitchesVehiclesAndFallsBackToTheWorkingCopies)
{
    GiveTest(0);
    g_Cars[1].m_dMass = 0; // no mass: no speeds
    // 4 km/h is 1.11 m/s, far above the 0.1 m/s used as the lowest divisor, so the quotient of
    // about 11.1 runs into the limit of 1.
    g_Cars[1].m_Rurov3.v = 4 / 3.6;
    Run([&](CRurov3Sheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        wxWindow* page = sheet.m_pPageEBS;
        Type(page, IDC_R3_DIRECTION, "10");
        ui::drive::Select(ui::FindControl(page, IDC_R3_CAR), 1);
        // The previous vehicle got the shown results first.
        EXPECT_EQ(g_Cars[0].m_Rurov3.direction, 10.0);
        // EBS below 0.1 m/s: k = v / 0.1 limited to 1, so EES = 0.
        EXPECT_EQ(Text(page, IDC_R3_EBS), "0.0");
        EXPECT_EQ(Text(page, IDC_R3_K), "1.00");
        EXPECT_EQ(Text(page, IDC_R3_EES), "0.0");
    });
    EXPECT_EQ(g_Cars[1].m_Rurov3.k, 1.0);

    // Without vehicles the database page's mass and the damage page's profile count.
    g_nCars = 0;
    Run([&](CRurov3Sheet& sheet) {
        CRurov3PageDBase* base = sheet.m_pPageDBase;
        Type(base, IDC_R3_VT, "56");
        Type(base, IDC_R3_LT, "1.5");
        Type(base, IDC_R3_MT, "1500");
        for (int i = 0; i < 6; ++i) Type(base, IDC_R3_TC1 + i, "0.5");
        // b0 is 12 km/h = 3.333 m/s and the slope is (56 - 12) / 3.6 / 0.5 = 24.444 1/s, so A =
        // 1500 · 3.333 · 24.444 / 1.5 = 81481.5.
        EXPECT_EQ(Text(base, IDC_R3_A), "81481.5");
        ASSERT_TRUE(sheet.SetActivePage(1));
        wxWindow* damage = sheet.m_pPageDamage;
        for (int k : {0, 1}) Type(damage, kRurov3CrushEdits[k], "0.5");
        Type(damage, kRurov3PositionEdits[1], "1.5");
        ASSERT_TRUE(sheet.SetActivePage(2));
        // With A, B and G as shown (81481.5, 597530.9, 5555.6):
        // (597530.9 · 0.25 / 2 + 81481.5 · 0.5 + 5555.6) · 1.5 = 181481.57 J.
        EXPECT_EQ(Text(sheet.m_pPageEBS, IDC_R3_ED), "181482");
    });
    EXPECT_EQ(g_Cars[0].m_Rurov3.direction, 10.0);
}

TEST_F(Rurov3SheetTest, DatabasePageTakesATestAndShowsItsPartner)
{
    // Records process starts instead of carrying them out, so that clicking the link opens no
    // browser.
    fw::ScopedRecordingProcesses processes;
    Run(
        [&](CRurov3Sheet& sheet) {
            CRurov3PageDBase* page = sheet.m_pPageDBase;
            auto* make = ui::FindControlAs<wxChoice>(page, IDC_R3_MAKE);
            // Three rows but two makes: FORD occurs twice in the table and once in the choice.
            ASSERT_EQ(make->GetCount(), 2u);
            EXPECT_EQ(make->GetString(0), "FORD");
            ui::drive::Select(make, 0);
            KZVLib::CKZVListCtrl* list = page->GetList();
            // Rows 12 and 14. The FORDSON of row 13 must not slip in under FORD.
            ASSERT_EQ(list->GetRowCount(), 2);
            EXPECT_EQ(list->GetCellText(0, 0), L"0012");
            // Row 0 was selected and taken: six points, lengths in m, b0 kept.
            EXPECT_EQ(Text(page, IDC_R3_VT), "56.0");
            EXPECT_EQ(Text(page, IDC_R3_LT), "1.500");
            EXPECT_EQ(Text(page, IDC_R3_TC1 + 5), "0.500");
            EXPECT_TRUE(ui::FindControlAs<wxRadioButton>(page, IDC_R3_N6)->GetValue());
            EXPECT_EQ(Text(page, IDC_R3_B0), "12.0");
            // The slope is shown in km/h per cm of crush: (56 - 12) / 50 = 0.88.
            EXPECT_EQ(Text(page, IDC_R3_B1), "0.88");
            EXPECT_EQ(Text(page, IDC_R3_B), "597530.9");
            EXPECT_EQ(Text(page, IDC_R3_G), "5555.6");
            // Only the applied working copy reaches the vehicle.
            EXPECT_EQ(g_Cars[0].m_Rurov3.test.testNo, 0);

            // The other vehicle of test 7 is the FORDSON.
            wxWindow* partner = ui::FindControl(page, IDC_R3_PARTNER);
            ASSERT_TRUE(partner->IsEnabled());
            ui::drive::Click(partner);
            // Going to the partner changes the make as well, and the list is refilled with that
            // make's single row, which is selected and taken.
            EXPECT_EQ(make->GetSelection(), 1);
            ASSERT_EQ(list->GetRowCount(), 1);
            EXPECT_EQ(list->GetCurSel(), 0);
            EXPECT_EQ(Text(page, IDC_R3_TC1), "0.200");

            // The link opens through the desktop, as an argument, never a shell.
            wxWindow* link = ui::FindControl(page, IDC_R3_LINK1);
            ASSERT_NE(link, nullptr);
            // The event is built by hand and sent to the control's handler, so the test does not
            // depend on where the link's text lies on the screen.
            wxHyperlinkEvent click(link, link->GetId(), kRurov3DataSource);
            link->GetEventHandler()->ProcessEvent(click);
            ASSERT_EQ(processes.launcher.started.size(), 1u);
            EXPECT_EQ(processes.launcher.started[0].program, "xdg-open");
            EXPECT_EQ(processes.launcher.started[0].arguments, std::vector<std::wstring>{kRurov3DataSource});
        },
        wxID_OK);
    const CRurov3Test& t = g_Cars[0].m_Rurov3.test;
    EXPECT_EQ(t.testNo, 7);
    EXPECT_EQ(t.C[0], 0.2);
    // Choice 2 stands for six points, the number of crush values the database row supplies.
    EXPECT_EQ(t.pointChoice, 2);
}

TEST_F(Rurov3SheetTest, DatabasePageShowsTheVehiclesTestAndSwitchesVehicles)
{
    CRurov3Test& t = g_Cars[0].m_Rurov3.test;
    t.testNo = 7;
    t.makeIndex = 0;
    t.vt = 50;
    // Choice 0 means two points, which is why the third crush field is expected to be disabled
    // below.
    t.pointChoice = 0;
    for (double& c : t.C) c = 0.1;
    Run([&](CRurov3Sheet& sheet) {
        CRurov3PageDBase* page = sheet.m_pPageDBase;
        // Its test's row is selected; the vehicle's own values stay.
        KZVLib::CKZVListCtrl* list = page->GetList();
        ASSERT_GE(list->GetCurSel(), 0);
        EXPECT_EQ(list->GetCellText(list->GetCurSel(), 1), L"0007");
        EXPECT_EQ(Text(page, IDC_R3_VT), "50.0");
        EXPECT_EQ(Text(page, IDC_R3_TC1), "0.100");
        EXPECT_FALSE(ui::FindControl(page, IDC_R3_TC1 + 2)->IsEnabled());
        // Another vehicle: the working copy goes into the one before.
        Type(page, IDC_R3_VT, "60");
        ui::drive::Select(ui::FindControl(page, IDC_R3_CAR), 1);
        // The second vehicle has no crash test yet: its speed is zero, but b0 still shows the
        // default of 12.
        EXPECT_EQ(Text(page, IDC_R3_VT), "0.0");
        EXPECT_EQ(Text(page, IDC_R3_B0), "12.0");
    });
    // The sheet was cancelled, so the 60 can only have come from the change of vehicle, which
    // stores the working copy. The reference still points at the first vehicle.
    EXPECT_EQ(t.vt, 60.0);
    EXPECT_EQ(t.testNo, 7);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(Rurov3SheetTest, DamagePageDragsAPointWithinItsNeighbours)
{
    CRurov3Data& d = g_Cars[0].m_Rurov3;
    // The points lie at 0, 1.0 and 1.8 m with no crush, so the middle one has a neighbour on each
    // side to stop it.
    d.count = 3;
    d.L[1] = 1.0;
    d.L[2] = 1.8;
    Run([&](CRurov3Sheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        CRurov3PageDamage* page = sheet.m_pPageDamage;
        ui::DrawingSurface* drawing = page->GetDrawing();
        const Rurov3DamageView view = page->View();
        // The point's position is computed with the page's own view, so the press hits the point
        // whatever size the drawing has.
        const POINT p1 = Rurov3ProfilePoint(view, page->m_Profile, 1);
        ui::drive::MousePress(drawing, wxPoint(p1.x, p1.y));
        // The drag state goes from 1 on the press to 2 with the first movement and back to 0 on
        // release.
        EXPECT_EQ(page->m_nDragState, 1);
        // Far right and far down: held at the next point, crushed to the area's bottom.
        ui::drive::MouseMove(drawing, wxPoint(1000, 1000), ui::drive::LeftButton);
        EXPECT_EQ(page->m_nDragState, 2);
        EXPECT_DOUBLE_EQ(page->m_Profile.L[1], 1.8);
        EXPECT_GT(page->m_Profile.C[1], 0.0);
        EXPECT_EQ(Text(page, kRurov3PositionEdits[1]), "1.800");
        ui::drive::MouseRelease(drawing, wxPoint(1000, 1000));
        EXPECT_EQ(page->m_nDragState, 0);

        // More points: each position that does not rise moves 0.1 m past the one before.
        ui::drive::Select(ui::FindControl(page, IDC_R3_COUNT), 3);
        EXPECT_EQ(d.count, 5);
        EXPECT_DOUBLE_EQ(d.L[2], 1.9);
        EXPECT_DOUBLE_EQ(d.L[3], 2.0);
        EXPECT_DOUBLE_EQ(d.L[4], 2.1);
        EXPECT_TRUE(ui::FindControl(page, kRurov3CrushEdits[4])->IsEnabled());
        EXPECT_FALSE(ui::FindControl(page, kRurov3CrushEdits[5])->IsEnabled());
        ASSERT_TRUE(sheet.SetActivePage(2));
    });
    // The dragged point is kept in the vehicle even though the sheet was closed with Cancel.
    EXPECT_DOUBLE_EQ(d.L[1], 1.8);
    EXPECT_GT(d.C[1], 0.0);
}

} // namespace
