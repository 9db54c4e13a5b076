/*
 * Tests the steering dialog that edits the wheel angles of one phase of a manoeuvre. Turning
 * circle, scroll bar, steering wheel angle and single wheel fields are different ways to the same
 * numbers, stored in degrees in phase.values[30] to [40]. The dialog reaches its data through
 * globals: g_nSeqEditCar picks the vehicle and g_pSeqEditPhase the phase, so both must be set
 * before Open(). It also writes its fields back while closing, and therefore the phase pointer
 * decides whether anything is stored then.
 */
#include "program/windows/vehicledata/LenkungDlg.h"
#include "program/model/vehicle/CarDynamics.h"

#include "platform/fw/DeviceMetrics.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/windows/manoeuvres/SteeringDialogLink.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>

#include <cmath>
#include <numbers>

namespace {

using Tensa::kDegToRad;

class LenkungDlgTest : public AppTest {
protected:
    // Members are built in the order of their declaration, so the screen metrics are in force
    // before the frame is created.
    LenkungDlgTest()
        : screen(fw::DeviceCaps::FromPixels(1280, 1024)), braking(new wxFrame(nullptr, wxID_ANY, "braking"))
    {
        braking->SetSize(0, 0, 300, 200);
        g_m2Ft = g_Ft2m = 1.0;
        g_bDataModified = 0;
        // Two-axle car: wheels at x = 1.25 and -1.25 m, track 1.5 m, ratio 16.
        g_nCars = 2;
        MakeCar(g_Cars[0], 2, L"Car A");
        MakeCar(g_Cars[1], 4, L"Truck");
        g_nSeqEditCar = 0;
        g_pSeqEditPhase = &phase;
        InstallSteeringDialog();
    }
    ~LenkungDlgTest() override
    {
        // Cleared before the dialog is removed: a dialog that is still open writes into the phase
        // as it closes, and without a phase it writes nothing.
        g_pSeqEditPhase = nullptr;
        RemoveSteeringDialog();
        braking->Destroy();
        wxYield();
    }

    // Wheels are numbered in pairs per axle, the left one even at y = 0.75 and the right one odd
    // at y = -0.75. The fourth axle thus has wheels 6 and 7.
    static void MakeCar(CCar& car, int axles, const wchar_t* name)
    {
        const double x[4] = {1.25, -1.25, -2.6, -3.9};
        car.m_nType = 0;
        car.m_AxleData.axles = axles;
        car.m_nWheels = static_cast<uint8_t>(2 * axles);
        for (int a = 0; a < axles; ++a) {
            car.m_dWheelX[2 * a] = car.m_dWheelX[2 * a + 1] = x[a];
            car.m_dWheelY[2 * a] = 0.75;
            car.m_dWheelY[2 * a + 1] = -0.75;
        }
        car.m_dSteeringRatio = 16.0;
        car.SetBoxName(name);
    }

    CLenkungDlg* Open()
    {
        TheSteeringDialog()->Create(braking);
        wxYield();
        return g_pSteeringDlg;
    }
    static wxTextCtrl* Edit(wxWindow* dlg, int id) { return ui::FindControlAs<wxTextCtrl>(dlg, id); }
    static std::wstring Text(wxWindow* dlg, int id) { return Edit(dlg, id)->GetValue().ToStdWstring(); }
    static void Enter(wxWindow* dlg, int id, const wxString& text)
    {
        ui::drive::TypeOver(Edit(dlg, id), text);
        ui::drive::Leave(Edit(dlg, id));
    }
    // The thumb position counts from 0, so the minimum is added to get a signed value. It runs
    // against the angle: 300 in View().scroll shows as -300 here.
    static int Bar(wxWindow* dlg, int axle)
    {
        return ui::FindControlAs<wxScrollBar>(dlg, kSteerBars[axle])->GetThumbPosition() + kSteerScrollMin;
    }

    fw::ScopedDeviceMetrics screen;
    wxFrame* braking;
    CNewSeq50 phase;
};

TEST_F(LenkungDlgTest, TurningCircleSteersAndShowsTheFrontAxle)
{
    CLenkungDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetTitle(), "Steering (Car A)");
    // Two axles: rows 3 to 5 are hidden, the window sits under the braking dialog.
    EXPECT_TRUE(ui::FindControl(dlg, kSteerAngleEdits[3])->IsShown());
    EXPECT_FALSE(ui::FindControl(dlg, kSteerAngleEdits[4])->IsShown());
    // GetBottom() is the last row inside the rectangle. A frame 200 high at y = 0 ends at 199, so
    // the dialog starts at 200.
    EXPECT_EQ(dlg->GetPosition(), wxPoint(braking->GetRect().GetLeft(), braking->GetRect().GetBottom() + 1));

    Enter(dlg, IDC_STEER_CIRCLE, "10");
    // A circle of 10 m has a radius of 5 m, and with the wheelbase of 2.5 m asin(2.5 / 5) is 30
    // degrees. The bar counts tenths of a degree, hence 300, and the ratio of 16 makes 480 at the
    // steering wheel.
    EXPECT_EQ(dlg->View().scroll[0], 300);
    EXPECT_EQ(Bar(dlg, 0), -300);
    EXPECT_EQ(Text(dlg, IDC_STEER_WHEEL), L"480.0");
    EXPECT_NEAR(phase.values[34], 30.0, 1e-9);
    // The left wheel holds its Ackermann partner, written by the exchange that shows it.
    EXPECT_NEAR(phase.values[30], std::atan(2.5 / (2.5 / std::tan(30 * kDegToRad) - 1.5)) / kDegToRad, 1e-9);
    EXPECT_EQ(g_bDataModified, 1);

    // With the rear axle steered a circle changes nothing.
    Enter(dlg, kSteerAngleEdits[2], "2");
    const CNewSeq50 before = phase;
    Enter(dlg, IDC_STEER_CIRCLE, "20");
    for (int i = 30; i <= 40; ++i) EXPECT_NEAR(phase.values[i], before.values[i], 1e-12) << i;
}

TEST_F(LenkungDlgTest, BarAndSteeringWheelSteerTheFrontWheels)
{
    CLenkungDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // One step to the right is -0.1 degrees. Now the left wheel is the outer one and takes exactly
    // that, while the right one turns slightly more.
    dlg->Scroll(0, ScrollRequest::LineRight);
    EXPECT_EQ(dlg->View().scroll[0], -1);
    EXPECT_EQ(Bar(dlg, 0), 1);
    EXPECT_NEAR(phase.values[30], -0.1, 1e-12);
    EXPECT_NEAR(phase.values[34], -std::atan(2.5 / (2.5 / std::tan(0.1 * kDegToRad) - 1.5)) / kDegToRad, 1e-9);
    EXPECT_EQ(Text(dlg, IDC_STEER_WHEEL), L"-1.6");

    // A ratio of 0 cannot be divided by, yet the entry has to lead to a finite angle.
    g_Cars[0].m_dSteeringRatio = 0.0;
    Enter(dlg, IDC_STEER_WHEEL, "0.5");
    EXPECT_NEAR(phase.values[34], 50.0, 1e-9);

    // Out of range: refused, the phase keeps its angle.
    Enter(dlg, kSteerAngleEdits[0], "95");
    EXPECT_LE(phase.values[30], 90.0);
}

TEST_F(LenkungDlgTest, AxleFourRightChangesOnlyItsWheel)
{
    g_nSeqEditCar = 1;
    CLenkungDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(ui::FindControl(dlg, kSteerAngleEdits[7])->IsShown());
    EXPECT_FALSE(ui::FindControl(dlg, kSteerAngleEdits[8])->IsShown());
    const CNewSeq50 before = phase;
    // Field 668 belongs to the right wheel of axle four. It is stored in values[39] in degrees and
    // in steer[7] of the simulation in radians.
    Enter(dlg, 668, "3");
    for (int i = 0; i < kSeqValues; ++i) {
        if (i != 39) {
            EXPECT_EQ(phase.values[i], before.values[i]) << i;
        }
    }
    EXPECT_NEAR(phase.values[39], 3.0, 1e-12);
    EXPECT_NEAR(g_Cars[1].m_Sim.steer[7], 3.0 * kDegToRad, 1e-12);
}

TEST_F(LenkungDlgTest, ClosingWithoutPhaseWritesNothing)
{
    CLenkungDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // ChangeValue() sends no event, so the entry stays in the field alone and only closing can
    // carry it into the phase.
    Edit(dlg, kSteerAngleEdits[0])->ChangeValue("12");
    const CNewSeq50 before = phase;
    g_pSeqEditPhase = nullptr;
    dlg->Close();
    wxYield();
    EXPECT_EQ(g_pSteeringDlg, nullptr);
    EXPECT_EQ(phase.values[30], before.values[30]);

    // With a phase the entries go into it on the way out.
    g_pSeqEditPhase = &phase;
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    Edit(dlg, kSteerAngleEdits[0])->ChangeValue("-12");
    TheSteeringDialog()->Destroy();
    wxYield();
    EXPECT_EQ(g_pSteeringDlg, nullptr);
    EXPECT_NEAR(phase.values[30], -12.0, 1e-12);
}

TEST_F(LenkungDlgTest, DamagedPhaseValuesOpenAndAreRefused)
{
    for (int i = 30; i <= 40; ++i) phase.values[i] = std::nan("");
    g_Cars[0].m_dSteeringRatio = std::nan("");
    CLenkungDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_NE(Text(dlg, IDC_STEER_CIRCLE).find(L"nan"), std::wstring::npos);
    dlg->OnOK();
    EXPECT_TRUE(g_pSteeringDlg);
    // Nothing but the damaged values themselves went back.
    for (int i = 30; i <= 40; ++i) EXPECT_TRUE(std::isnan(phase.values[i])) << i;
}

} // namespace
