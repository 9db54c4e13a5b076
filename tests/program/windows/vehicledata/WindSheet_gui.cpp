/*
 * Runs the modal wind sheet against the global wind settings and two cars. Run answers the sheet's
 * modal call with the test's callback, which works on the wind page or the car page and then
 * presses OK or Cancel. The wind page turns direction and speed into the vector g_vWindVel. The
 * car page shows some factors in percent and stores its edits into the car being left when the
 * vehicle changes. Values nobody edited must come out exactly as they went in, which is why many
 * checks compare doubles for equality.
 */
#include "program/windows/vehicledata/WindSheet.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/core/AppHelpers.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>

namespace {

class WindSheetTest : public AppTest {
protected:
    WindSheetTest() : frame(new wxFrame(nullptr, wxID_ANY, "plan view"))
    {
        g_Mps2Vel = 3.6;
        g_Vel2Mps = 1 / 3.6;
        // The cars are named straight in the global table, so the count has to be set to match.
        g_nCars = 2;
        g_Cars[0].SetBoxName(L"Car A");
        g_Cars[1].SetBoxName(L"Car B");
        g_vWindVel = Tensa::Vector3d(0, 0, 0);
        g_bAirDrag = 1;
        g_dWindTStart = g_dWindTEnd = 0;
    }
    ~WindSheetTest() override
    {
        // These globals outlive the fixture and go back to neutral values; a factor of 1.0 shows
        // speeds in m/s, as they are stored.
        g_Mps2Vel = g_Vel2Mps = 1.0;
        g_vWindVel = Tensa::Vector3d(0, 0, 0);
        g_bAirDrag = 0;
        frame->Destroy();
        wxYield();
    }
    // Runs the sheet; user drives it and leaves it by a button.
    int Run(const std::function<void(CWindSheet&)>& user)
    {
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* sheet = dynamic_cast<CWindSheet*>(&d);
            EXPECT_NE(sheet, nullptr);
            if (!sheet) return wxID_CANCEL;
            d.Show();
            ui::RunPendingEvents();
            user(*sheet);
            // A sheet still shown means that OK was refused or no button was pressed, and the
            // modal call then returns Cancel.
            const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
            d.Hide();
            return code;
        });
        return RunWindSheet(frame);
    }
    static wxTextCtrl* Edit(wxWindow* page, int id) { return ui::FindControlAs<wxTextCtrl>(page, id); }
    static void Type(wxWindow* page, int id, const char* text)
    {
        ui::drive::TypeOver(Edit(page, id), text);
        ui::drive::Leave(Edit(page, id));
    }
    static void Ok(CWindSheet& sheet) { ui::drive::Click(ui::FindControl(&sheet, ui::IDOK)); }

    wxFrame* frame;
};

TEST_F(WindSheetTest, CrossWindIsStoredAsVectorAndShownBackAsDirectionAndSpeed)
{
    Run([&](CWindSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        wxWindow* page = sheet.m_pWindPage;
        // A zero wind vector shows direction 0 and speed 0.
        EXPECT_EQ(Edit(page, IDC_WIND_DIRECTION)->GetValue(), "0");
        EXPECT_EQ(Edit(page, IDC_WIND_SPEED)->GetValue(), "0");
        EXPECT_EQ(ui::FindControl(page, IDC_WIND_SPEED_UNIT)->GetLabel(), "[km/h]");
        Type(page, IDC_WIND_DIRECTION, "90");
        Type(page, IDC_WIND_SPEED, "20");
        Type(page, IDC_WIND_TSTART, "1.5");
        Type(page, IDC_WIND_TEND, "7");
        Ok(sheet);
    });
    // 20 km/h / 3.6 = 5.5556 m/s, and at 90 degrees all of it lies along y. The tolerance on x is
    // needed because the cosine of 90 degrees, taken in radians, comes out near 6e-17 and not 0.
    EXPECT_NEAR(g_vWindVel.x, 0.0, 1e-12);
    EXPECT_NEAR(g_vWindVel.y, 5.5555555555555555, 1e-12);
    EXPECT_EQ(g_vWindVel.z, 0.0);
    EXPECT_EQ(g_dWindTStart, 1.5);
    EXPECT_EQ(g_dWindTEnd, 7.0);

    // Cleared check: the edits are disabled, their values still applied.
    Run([&](CWindSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        wxWindow* page = sheet.m_pWindPage;
        EXPECT_EQ(Edit(page, IDC_WIND_DIRECTION)->GetValue(), "90");
        EXPECT_EQ(Edit(page, IDC_WIND_SPEED)->GetValue(), "20");
        // Typed before the check is cleared, because the edit is disabled afterwards.
        Type(page, IDC_WIND_DIRECTION, "180");
        ui::drive::Click(ui::FindControl(page, IDC_WIND_AIRDRAG));
        for (int id : {IDC_WIND_DIRECTION, IDC_WIND_SPEED, IDC_WIND_TSTART, IDC_WIND_TEND})
            EXPECT_FALSE(Edit(page, id)->IsEnabled()) << id;
        Ok(sheet);
    });
    EXPECT_EQ(g_bAirDrag, 0);
    // 180 degrees point along negative x, so 5.5556 m/s give x = -5.5556. The new direction was
    // therefore read from a disabled field.
    EXPECT_NEAR(g_vWindVel.x, -5.5555555555555555, 1e-12);
}

TEST_F(WindSheetTest, NoNumberOnTheWindPageKeepsTheSheetOpenAndTheWindUnchanged)
{
    // With one component NaN neither an angle nor a length can be computed, so the page has no
    // valid number for direction or speed.
    g_vWindVel = Tensa::Vector3d(std::nan(""), 1, 0);
    Run([&](CWindSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        // A damaged stored wind is shown but never written back.
        Ok(sheet);
        EXPECT_TRUE(sheet.IsShown());
        EXPECT_FALSE(messages.service.shown.empty());
    });
    EXPECT_TRUE(std::isnan(g_vWindVel.x));
    EXPECT_EQ(g_vWindVel.y, 1.0);
}

TEST_F(WindSheetTest, CarPageStoresChangedValuesInPercentAndSwitchesVehicles)
{
    // A force table entry goes in first, so that storing the edited factors can be seen to leave
    // the table alone.
    g_Cars[0].AddWindForceDef(CWindForceEntry{});
    Run([&](CWindSheet& sheet) {
        wxWindow* page = sheet.m_pCarPage;
        // 1082 is a percentage, so a stored 0.5 shows as 50; 1081 shows its 0.5 unscaled.
        EXPECT_EQ(Edit(page, 1082)->GetValue(), "50");
        EXPECT_EQ(Edit(page, 1081)->GetValue(), "0.5");
        Type(page, 1082, "25");
        Type(page, 1067, "1.25");
        // Switching stores into the vehicle left; its force table stays.
        ui::drive::Select(ui::FindControl(page, IDC_WIND_CAR_COMBO), 1);
        EXPECT_EQ(sheet.m_pCarPage->GetShownCar(), 1);
        // 25 percent is stored as 0.25, while the 1.25 typed into 1067 goes into cs as it is.
        EXPECT_EQ(g_Cars[0].GetWindParams().kfy, 0.25);
        EXPECT_EQ(g_Cars[0].GetWindParams().cs, 1.25);
        EXPECT_EQ(g_Cars[0].GetWindParams().entries.size(), 1u);
        EXPECT_EQ(Edit(page, 1082)->GetValue(), "50");
        // A text that is no number keeps car B unchanged and still switches.
        ui::drive::TypeOver(Edit(page, 1081), "abc");
        ui::drive::Select(ui::FindControl(page, IDC_WIND_CAR_COMBO), 0);
        EXPECT_EQ(sheet.m_pCarPage->GetShownCar(), 0);
        EXPECT_EQ(g_Cars[1].GetWindParams().cf, 0.5);
        EXPECT_EQ(Edit(page, 1082)->GetValue(), "25");
        Type(page, 1083, "70");
        ui::drive::Click(ui::FindControl(&sheet, ui::IDCANCEL));
    });
    // Cancel keeps what the switch stored and drops the rest.
    EXPECT_EQ(g_Cars[0].GetWindParams().kfy, 0.25);
    // Had the 70 percent been stored, this would be 0.7.
    EXPECT_EQ(g_Cars[0].GetWindParams().kfz, 0.5);
}

TEST_F(WindSheetTest, OkWithoutEditsKeepsTheForceTableAndEveryValue)
{
    // A table and values as automation sets them; 0.123 shown as 12.3 does
    // not come back as 0.123.
    CWindForceEntry entry;
    entry.t = 1;
    entry.fy = 200;
    g_Cars[0].AddWindForceDef(entry);
    // The copy is taken after the entry was added, so it carries the table along when
    // SetWindParams writes it back.
    CarWindParams params = g_Cars[0].GetWindParams();
    params.kry = 0.123;
    // In doubles this sum is 0.30000000000000004, so a value rewritten from a rounded text such as
    // 0.3 would fail the exact comparison below.
    params.cf = 0.1 + 0.2;
    g_Cars[0].SetWindParams(params);
    g_Cars[1].AddWindForceDef(entry);
    Run([&](CWindSheet& sheet) {
        // Car B is only looked at.
        ui::drive::Select(ui::FindControl(sheet.m_pCarPage, IDC_WIND_CAR_COMBO), 1);
        // Going back makes the page leave car B as well, so both cars pass through the store step
        // without an edit.
        ui::drive::Select(ui::FindControl(sheet.m_pCarPage, IDC_WIND_CAR_COMBO), 0);
        Ok(sheet);
    });
    for (int car : {0, 1}) {
        SCOPED_TRACE(car);
        ASSERT_EQ(g_Cars[car].GetWindParams().entries.size(), 1u);
        EXPECT_EQ(g_Cars[car].GetWindParams().entries[0].fy, 200.0);
    }
    EXPECT_EQ(g_Cars[0].GetWindParams().kry, 0.123);
    EXPECT_EQ(g_Cars[0].GetWindParams().cf, 0.1 + 0.2);

    // An edit writes that value only; the table stays.
    Run([&](CWindSheet& sheet) {
        Type(sheet.m_pCarPage, 1082, "40");
        Ok(sheet);
    });
    // 40 percent become 0.4. kry and cf sit on the same page and must keep their exact values, so
    // storing has to go field by field and not through the whole page.
    EXPECT_EQ(g_Cars[0].GetWindParams().kfy, 0.4);
    EXPECT_EQ(g_Cars[0].GetWindParams().kry, 0.123);
    EXPECT_EQ(g_Cars[0].GetWindParams().cf, 0.1 + 0.2);
    EXPECT_EQ(g_Cars[0].GetWindParams().entries.size(), 1u);
}

} // namespace
