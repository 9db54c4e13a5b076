/*
 * Drives the stiffness dialog without a user, over a database with three crash tests of two makes,
 * and checks what reaches the curves. The fixture puts the database in a temporary folder, points
 * the global module path there and installs the impact windows, which supply the plan view's hook.
 * A scoped modal answer receives the opened dialog, calls its handlers directly and returns the
 * button that ends it. The early tests edit local curves; the last goes through the plan view's
 * command and edits the global cars.
 */
#include "program/windows/collision/StiffnessDlg.h"

#include "platform/fw/CodePage.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/collision/ImpactWindows.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/SimCommands.h"
#include "tests/program/model/collision/CollisionTestSupport.h"
#include "tests/support/TempFolder.h"

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <sqlite3.h>

#include <cstring>
#include <filesystem>

namespace {

class StiffnessWindow : public collision_test::ImpactTest {
protected:
    // The old module path is saved in the initializer list, before the body overwrites the global.
    StiffnessWindow() : frame(new wxFrame(nullptr, wxID_ANY, "frame")), savedModulePath(g_strModulePath)
    {
        PlaceCar(0, 0, 0, 0, 0);
        PlaceCar(1, 5, 0, 0, 0);
        g_strModulePath = fw::FromUtf8(folder.Path().string()) + L"/";
        sqlite3* db = nullptr;
        sqlite3_open((folder / "kraftweg.db").c_str(), &db);
        std::string sql =
            "CREATE TABLE Vehicle (TSTNO INTEGER, MAKED TEXT, MODELD TEXT, YEAR TEXT, BODYD TEXT, VEHTWT REAL,"
            " VEHLEN REAL, VEHWID REAL, VEHSPD REAL, PDOF REAL);"
            "CREATE TABLE KraftWeg (TestNo INTEGER, Zeit REAL, Weg REAL, Kraft REAL);"
            "INSERT INTO Vehicle VALUES (11, 'Alpha', 'A', '1999', 'Saloon', 1000, 4000, 1700, 56, 0);"
            "INSERT INTO Vehicle VALUES (12, 'Alpha', 'B', '2001', 'Estate', 1200, 4200, 1750, 64, 30);"
            "INSERT INTO Vehicle VALUES (21, 'L''Auto', 'Un', '2005', 'Van', 2000, 5000, 1900, 48, 90);";
        // Only test 11 gets samples: 19 of them, from 0 to 1.8 in steps of 0.1, with the force
        // rising by 1000 each time to 18000.
        for (int i = 0; i < 19; ++i)
            sql += "INSERT INTO KraftWeg VALUES (11, " + std::to_string(i) + ", " + std::to_string(0.1 * i) + ", " +
                   std::to_string(1000 * i) + ");";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        InstallImpactWindows(frame);
    }
    // The windows are removed while the frame they were given still exists. Destroy on a top-level
    // window is deferred, so the pending events must run to delete it.
    ~StiffnessWindow() override
    {
        RemoveImpactWindows();
        frame->Destroy();
        ui::RunPendingEvents();
        g_strModulePath = savedModulePath;
    }

    // Runs the plan view's hook; inspect sees the open dialog.
    bool Run(std::vector<CarStiffnessCurve>& curves, std::function<int(CStiffnessDlg&)> inspect)
    {
        // The answer holds for this one call. The cast to a reference throws if some other dialog
        // opens.
        ui::ScopedModalAnswer answer([&](wxDialog& d) { return inspect(dynamic_cast<CStiffnessDlg&>(d)); });
        return TheSimCommandDialogs().stiffness(curves);
    }

    test_support::TempFolder folder;
    wxFrame* frame;
    std::wstring savedModulePath;
};

TEST_F(StiffnessWindow, FirstShowSelectsTheFirstMakeAndTest)
{
    std::vector<CarStiffnessCurve> curves(2);
    ASSERT_TRUE(TheSimCommandDialogs().stiffness);
    // The fit uses test 11, the first of Alpha. The make is changed afterwards, so the curve
    // returned has the forces of that fit but the make and number of test 21.
    const bool ok = Run(curves, [](CStiffnessDlg& dlg) {
        dlg.InitDialog();
        auto* makes = ui::FindControlAs<wxChoice>(&dlg, CStiffnessDlg::kMake);
        EXPECT_EQ(makes->GetCount(), 2u);
        EXPECT_EQ(makes->GetStringSelection(), L"Alpha");
        EXPECT_EQ(dlg.TestDeflections().size(), 19u);
        // The fit from the dialog, on the loaded test.
        dlg.OnFitCurve();
        // A make with an apostrophe lists its test.
        makes->SetSelection(1);
        // SetSelection sends no event, so the list is refilled by hand.
        dlg.FillTests();
        EXPECT_EQ(ui::FindControlAs<wxListCtrl>(&dlg, CStiffnessDlg::kTests)->GetItemCount(), 1);
        return wxID_OK;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(curves[0].valid, 1u);
    EXPECT_EQ(curves[0].make, L"L'Auto");
    EXPECT_EQ(curves[0].testNo, 21);
    // Less than the 18000 of the last sample, so the fit does not simply copy the end of the ramp.
    EXPECT_FLOAT_EQ(curves[0].force[9], 16500.0f);
    // The second vehicle was never selected, so its curve stays unset.
    EXPECT_EQ(curves[1].valid, 0u);

    // Shown again, the stored make and test are selected again.
    curves[0].make = L"Alpha";
    // Test 12 is the second row of its make, index 1, so falling back to the first row would be
    // noticed.
    curves[0].testNo = 12;
    Run(curves, [](CStiffnessDlg& dlg) {
        dlg.InitDialog();
        EXPECT_EQ(ui::FindControlAs<wxChoice>(&dlg, CStiffnessDlg::kMake)->GetStringSelection(), L"Alpha");
        auto* tests = ui::FindControlAs<wxListCtrl>(&dlg, CStiffnessDlg::kTests);
        EXPECT_EQ(tests->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
        return wxID_CANCEL;
    });
    EXPECT_EQ(curves[0].testNo, 12);
}

TEST_F(StiffnessWindow, CancelReturnsFalseAndDraggingKeepsTheOrder)
{
    std::vector<CarStiffnessCurve> curves(2);
    const bool ok = Run(curves, [](CStiffnessDlg& dlg) {
        dlg.InitDialog();
        // Pixel positions depend on the size of the graph, so the layout must be settled before
        // ToPixel is used.
        dlg.SetSize(800, 600);
        dlg.Layout();
        CarStiffnessCurve& c = *dlg.Current();
        const float d2 = c.deflection[2];
        const float d0 = c.deflection[0];
        dlg.OnGraphDown(dlg.ToPixel(c.deflection[3], c.force[3]));
        EXPECT_EQ(dlg.DragState(), 1);
        // Left of the graph's edge. The state goes from 1, pressed, to 2, moving, and point 3 must
        // stop at the deflection of point 2 so that the deflections stay in order.
        dlg.OnGraphMove(wxPoint(-50, 10));
        EXPECT_EQ(dlg.DragState(), 2);
        dlg.OnGraphUp();
        EXPECT_EQ(c.deflection[3], d2);
        // The feedback of a move to the same place again erases and redraws
        // itself: the buffer is as the first move left it.
        gdi::WindowSurface& surface = dlg.Graph()->Surface();
        surface.ReleaseDC(surface.AcquireDC());
        // Copies the rows out, so that a snapshot can be compared after the buffer has changed.
        // Flush comes first so that pending drawing is included.
        const auto pixels = [&dlg] {
            const gdi::Bitmap* b = dlg.Graph()->Buffer().GetPixels();
            b->Flush();
            std::vector<uint32_t> out;
            for (int32_t y = 0; y < b->Height(); ++y) out.insert(out.end(), b->Row(y), b->Row(y) + b->Width());
            return out;
        };
        const auto before = pixels();
        dlg.OnGraphDown(dlg.ToPixel(c.deflection[5], c.force[5]));
        dlg.OnGraphMove(wxPoint(200, 60));
        const auto moved = pixels();
        // Without this the next comparison would also pass if the move drew nothing.
        EXPECT_NE(moved, before);
        dlg.OnGraphMove(wxPoint(200, 60));
        EXPECT_EQ(pixels(), moved);
        dlg.OnGraphUp();
        EXPECT_EQ(dlg.DragState(), 0);

        // The first point moves in force only: its deflection stays, however far the mouse goes
        // sideways.
        dlg.OnGraphDown(dlg.ToPixel(c.deflection[0], c.force[0]));
        dlg.OnGraphMove(wxPoint(100, 20));
        dlg.OnGraphUp();
        EXPECT_EQ(c.deflection[0], d0);
        EXPECT_GT(c.force[0], 0.0f);
        return wxID_CANCEL;
    });
    EXPECT_FALSE(ok);
}

// The picture shows the vehicle's type from above and the test's direction of force.
TEST_F(StiffnessWindow, PictureShowsTheVehicleType)
{
    std::vector<CarStiffnessCurve> curves(2);
    g_Cars[0].m_nType = 0;
    CStiffnessDlg dlg(frame, curves);
    // Made directly rather than through the hook, because it has to be shown and painted without a
    // modal answer. The first test, 11, is selected, and its PDOF of 0 gives the arrow's
    // direction.
    dlg.InitDialog();
    dlg.Show();
    ui::RunPendingEvents();
    // Forces the paint now, so that the buffer holds the picture before it is read.
    dlg.Picture()->Update();
    const gdi::Bitmap* pixels = dlg.Picture()->Buffer().GetPixels();
    ASSERT_NE(pixels, nullptr);
    pixels->Flush();
    // The car's body left of the arrow, which comes down from the top (direction 0).
    EXPECT_EQ(pixels->GetColor(50, 30), gdi::RGB(60, 100, 170));
    EXPECT_EQ(pixels->GetColor(60, 5), gdi::RGB(0, 0, 255));
    dlg.Hide();
}

// The arrays are compared byte for byte, which is stricter than comparing floats: 0 and -0 count
// as different.
bool Same(const CarStiffnessCurve& a, const CarStiffnessCurve& b)
{
    return std::memcmp(a.force, b.force, sizeof a.force) == 0 &&
           std::memcmp(a.deflection, b.deflection, sizeof a.deflection) == 0 && a.hysteresis == b.hysteresis &&
           a.testNo == b.testNo && a.make == b.make && a.valid == b.valid;
}

TEST_F(StiffnessWindow, ThePlanViewsCommandKeepsTheEditsOnlyOnOk)
{
    // Set to a value other than the 80 entered later, so that a lost or leaked edit shows.
    g_Cars[1].m_StiffnessCurve.hysteresis = 30;
    const CarStiffnessCurve first = g_Cars[0].m_StiffnessCurve, second = g_Cars[1].m_StiffnessCurve;
    int answer = wxID_CANCEL;
    // Captures answer by reference, so the same edits run twice, first ended with Cancel and then
    // with OK.
    ui::ScopedModalAnswer edits([&answer](wxDialog& d) {
        auto& dlg = dynamic_cast<CStiffnessDlg&>(d);
        dlg.InitDialog();
        dlg.SetSize(800, 600);
        dlg.Layout();
        // Every way the dialog edits a vehicle: the fit, a drag, the hysteresis.
        dlg.OnFitCurve();
        CarStiffnessCurve& c = *dlg.Current();
        dlg.OnGraphDown(dlg.ToPixel(c.deflection[9], c.force[9]));
        dlg.OnGraphMove(wxPoint(300, 30));
        dlg.OnGraphUp();
        ui::FindControlAs<CFzCombo>(&dlg, CStiffnessDlg::kCar)->SetSelection(1);
        // From here Current is the second vehicle's curve, so it is fetched again instead of using
        // c.
        dlg.OnCarChanged();
        dlg.Current()->hysteresis = 80;
        return answer;
    });
    CColvexView view;
    ASSERT_TRUE(view.OnCommand(7083));
    EXPECT_TRUE(Same(g_Cars[0].m_StiffnessCurve, first));
    EXPECT_TRUE(Same(g_Cars[1].m_StiffnessCurve, second));

    answer = wxID_OK;
    ASSERT_TRUE(view.OnCommand(7083));
    EXPECT_FALSE(Same(g_Cars[0].m_StiffnessCurve, first));
    EXPECT_EQ(g_Cars[0].m_StiffnessCurve.testNo, 11);
    // The drag moved point 9 only, so point 8 keeps its fitted place: steps of 0.2 over 0 to 1.8
    // give 8 * 0.2 = 1.6.
    EXPECT_FLOAT_EQ(g_Cars[0].m_StiffnessCurve.deflection[8], 1.6f);
    EXPECT_EQ(g_Cars[1].m_StiffnessCurve.hysteresis, 80);
    EXPECT_EQ(g_Cars[1].m_StiffnessCurve.valid, 1u);
}

} // namespace
