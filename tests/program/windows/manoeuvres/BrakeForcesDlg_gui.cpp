/*
 * Opens the braking dialog on a phase of vehicle 0, operates its controls as a user would and
 * compares the phase's value array, the global request figures and the message list with expected
 * numbers. The dialog reaches its phase through g_SeqHelper, and the lane change and shift dialogs
 * edit that same phase, so a click in one window shows up as data or visibility in another.
 * Commands are partly posted, which is why the tests run Settle between a click and the checks
 * that depend on it. Unit factors and sequence pointers are globals, so the fixture sets them up
 * before each test and puts them back in order afterwards.
 */
#include "program/windows/manoeuvres/BrakeForcesDlg.h"
#include "program/model/vehicle/CarDynamics.h"

#include "platform/fw/DeviceMetrics.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/core/ProgramState.h"
#include "program/model/manoeuvres/BrakeForcesLevels.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/manoeuvres/AccRealDlg.h"
#include "program/windows/manoeuvres/LaneChangeDlg.h"
#include "program/windows/manoeuvres/ManoeuvreWindows.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>

#include <string>

namespace {

// Owns the editor frame and a 1280 by 1024 screen for one test. The fixed screen size matters
// because the position checks calculate with 1024 as the bottom edge.
class BrakeForcesDlgTest : public AppTest {
protected:
    BrakeForcesDlgTest()
        : screen(fw::DeviceCaps::FromPixels(1280, 1024)), editor(new wxFrame(nullptr, wxID_ANY, "editor"))
    {
        editor->SetSize(0, 0, 300, 400);
        Metric();
        g_dDefMue = 0.8;
        g_bDataModified = 0;
        // A fresh helper drops phase pointers that an earlier test may have left, which would
        // otherwise point at phases InitSequences replaces below.
        g_SeqHelper = SeqHelper();
        // Two two-axle vehicles with the default manoeuvre, 4000 N on every wheel.
        g_nCars = 2;
        for (int c = 0; c < 2; ++c) {
            CCar& car = g_Cars[c];
            car.m_nType = 0;
            car.m_AxleData.axles = 2;
            car.m_AxleData.axleDist[0] = 2.6;
            car.m_nWheels = 4;
            for (int i = 0; i < 4; ++i) car.m_dStaticLoad[i] = 4000.0;
            car.SetBoxName(c == 0 ? L"Car A" : L"Car B");
            car.InitSequences(1);
        }
        InstallBrakeForcesDialogs(editor);
    }
    ~BrakeForcesDlgTest() override
    {
        // The pointers go first: with no phase to reach, windows that are closed or removed
        // afterwards cannot write into one.
        for (CNewSeq50*& p : g_SeqHelper.phase) p = nullptr;
        RemoveManoeuvreWindows();
        editor->Destroy(); // the dialogs go with their parent
        wxYield();
        Metric();
    }

    static void Metric() { g_m2Ft = g_Ft2m = 1.0; }
    // Stored lengths stay in metres, and only the factors change. Tests switch back with Metric as
    // soon as the imperial step is done, because later entries are converted with whatever factors
    // are set then.
    static void Imperial()
    {
        g_m2Ft = 1.0 / 0.3048;
        g_Ft2m = 0.3048;
    }

    // Opens the dialog on phase i of vehicle 0 as the sequence editor does.
    BrakeForcesDlgProc* Open(int i)
    {
        CNewSeq50* phase = g_Cars[0].GetSeqPointer(i);
        g_SeqDlgCar[11] = 0;
        g_SeqHelper.phase[kSeqDlgBrakingForces] = phase;
        ThePhaseDialogOpeners().brakingForces(editor, 0, phase);
        Settle();
        return g_hwndBrakeForcesDlg;
    }
    // Refers to the live phase inside the vehicle, the same object the dialog writes, so checks
    // need no reloading.
    CNewSeq50& Phase(int i) { return *g_Cars[0].GetSeqPointer(i); }
    // The commands the dialogs post to themselves, and those these post.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) wxYield();
    }

    static wxTextCtrl* Edit(wxWindow* dlg, int id) { return ui::FindControlAs<wxTextCtrl>(dlg, id); }
    static std::wstring Text(wxWindow* dlg, int id) { return Edit(dlg, id)->GetValue().ToStdWstring(); }
    static bool Checked(wxWindow* dlg, int id)
    {
        wxWindow* control = ui::FindControl(dlg, id);
        if (auto* box = dynamic_cast<wxCheckBox*>(control)) return box->GetValue();
        return ui::FindControlAs<wxRadioButton>(dlg, id)->GetValue();
    }
    // Typing and leaving are separate steps. Tests that want a value still pending when a dialog
    // closes use TypeOver or ChangeValue alone instead of this helper.
    static void Enter(wxWindow* dlg, int id, const wxString& text)
    {
        ui::drive::TypeOver(Edit(dlg, id), text);
        ui::drive::Leave(Edit(dlg, id));
    }
    // The position travels in the event, and the bar itself is not moved first. A failed ASSERT
    // leaves only this helper, not the calling test.
    static void Scroll(wxWindow* dlg, int id, wxEventType type, int pos)
    {
        auto* bar = ui::FindControlAs<wxScrollBar>(dlg, id);
        ASSERT_NE(bar, nullptr);
        wxScrollEvent event(type, bar->GetId(), pos, wxHORIZONTAL);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
    }

    fw::ScopedDeviceMetrics screen;
    wxFrame* editor;
};

TEST_F(BrakeForcesDlgTest, LengthUnitsWheelRangeAndTheDriveTrainMode)
{
    BrakeForcesDlgProc* dlg = Open(1);
    ASSERT_NE(dlg, nullptr);
    // With default sequences phase 1 is a braking phase 10 m long, while phase 3 is 100 m long.
    // The second test uses that difference to tell which phase is loaded.
    CNewSeq50& phase = Phase(1);
    EXPECT_TRUE(Checked(dlg, IDC_BRK_BRAKING));
    EXPECT_TRUE(Checked(dlg, IDC_BRK_METRES));
    EXPECT_EQ(Text(dlg, IDC_BRK_LENGTH), L"10.00");
    EXPECT_EQ(dlg->GetTitle(), "Braking/acceleration (Car A)");
    // Two axles: the rows of axles 3 to 5 are hidden.
    EXPECT_TRUE(ui::FindControl(dlg, kBrakeWheelEdits[3])->IsShown());
    EXPECT_FALSE(ui::FindControl(dlg, kBrakeWheelEdits[4])->IsShown());
    // Beside the editor, at its top.
    EXPECT_EQ(dlg->GetPosition(), wxPoint(editor->GetRect().GetRight() + 1, editor->GetRect().GetTop()));

    // Seconds: the time is stored negated.
    ui::drive::Click(ui::FindControl(dlg, IDC_BRK_SECONDS));
    Enter(dlg, IDC_BRK_LENGTH, "2");
    EXPECT_EQ(phase.values[28], -2.0);
    // Metres in imperial units: feet.
    Imperial();
    ui::drive::Click(ui::FindControl(dlg, IDC_BRK_METRES));
    Enter(dlg, IDC_BRK_LENGTH, "100");
    // 100 ft times 0.3048 is 30.48 m. The positive sign marks a length again, where the -2.0
    // before it marked a time.
    EXPECT_DOUBLE_EQ(phase.values[28], 30.48);
    Metric();

    // A wheel value put in without a change notification is caught on closing.
    Edit(dlg, kBrakeWheelEdits[0])->ChangeValue("600");
    dlg->Close();
    ASSERT_EQ(g_hwndBrakeForcesDlg, dlg);
    EXPECT_TRUE(dlg->IsShown());
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Please enter a value between 0.00 and 500.00.");
    Enter(dlg, kBrakeWheelEdits[0], "50");
    EXPECT_EQ(phase.values[0], 50.0);
    // The phase keeps the level in percent and the simulation keeps it as a fraction: 50 becomes
    // 0.5.
    EXPECT_EQ(g_Cars[0].m_Sim.level[0], 0.5);

    // Acceleration from the drive train.
    ui::drive::Click(ui::FindControl(dlg, IDC_BRK_ACCEL));
    Settle();
    EXPECT_EQ(phase.type, SeqType::Acceleration);
    EXPECT_TRUE(ui::FindControl(dlg, IDC_BRK_REAL)->IsEnabled());
    // Set to a nonzero value so that the 0.0 expected below proves that switching to the drive
    // train clears it.
    phase.values[26] = 0.5;
    ui::drive::Click(ui::FindControl(dlg, IDC_BRK_REAL));
    Settle();
    EXPECT_EQ(phase.type, SeqType::DriveTrain);
    // Default shift time, upshift speed and downshift speed. They occupy the places that held
    // wheel levels, which is why the wheel fields are hidden in this mode.
    EXPECT_EQ(phase.values[1], 1.0);
    EXPECT_EQ(phase.values[2], 4000.0);
    EXPECT_EQ(phase.values[3], 1500.0);
    EXPECT_EQ(phase.values[26], 0.0);
    EXPECT_FALSE(ui::FindControl(dlg, IDC_BRK_RAMP)->IsEnabled());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(ui::FindControl(dlg, kBrakeWheelEdits[i])->IsShown()) << i;
    ASSERT_NE(g_hwndAccRealDlg, nullptr);
    EXPECT_TRUE(g_hwndAccRealDlg->IsShown());

    // The accelerator bar: 7000 is 70 %.
    Scroll(dlg, IDC_BRK_REQUEST_BAR, wxEVT_SCROLL_THUMBTRACK, 7000);
    // The bar has 10000 steps for full throttle. Position 7000 gives a request of 7.0, a stored
    // fraction of 0.7 and the text 70.00.
    EXPECT_EQ(g_BrakeDlgRequest, 7.0);
    EXPECT_DOUBLE_EQ(phase.values[0], 0.7);
    EXPECT_EQ(Text(dlg, IDC_BRK_REQUEST), L"70.00");

    // Back to braking: the drive-train controls are disabled, the shift dialog goes.
    ui::drive::Click(ui::FindControl(dlg, IDC_BRK_BRAKING));
    Settle();
    EXPECT_EQ(phase.type, SeqType::Braking);
    EXPECT_FALSE(ui::FindControl(dlg, IDC_BRK_FORWARD)->IsEnabled());
    EXPECT_FALSE(g_hwndAccRealDlg->IsShown());

    // Closing destroys the dialog.
    dlg->Close();
    // Checked without Settle, so the pointer has to be cleared during Close itself and not by a
    // later event.
    EXPECT_EQ(g_hwndBrakeForcesDlg, nullptr);
}

TEST_F(BrakeForcesDlgTest, SteeringAndLaneChangeExcludeEachOther)
{
    // Opened on another phase, the dialog closes and opens on the new one.
    Open(1);
    // The pointer from the first Open is not kept, since that dialog is replaced when another
    // phase is opened.
    BrakeForcesDlgProc* dlg = Open(3);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Text(dlg, IDC_BRK_LENGTH), L"100.00");
    CNewSeq50& phase = Phase(3);
    ui::drive::Click(ui::FindControl(dlg, IDC_BRK_LANECHANGE));
    Settle();
    EXPECT_EQ(phase.values[27], SteerMode::LaneChange);
    // Values 30 to 36 as the lane change defaults: the first is the direction, -1 for left, the
    // second the offset, the fourth the rate and the sixth the share.
    const double lane[7] = {-1, 3, 4, 5, 0, 2.5, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(phase.values[30 + i], lane[i]) << i;
    ASSERT_NE(g_hwndLaneChangeDlg, nullptr);
    EXPECT_TRUE(g_hwndLaneChangeDlg->IsShown());

    // Lane change goes off first; the steering values replace its values.
    ui::drive::Click(ui::FindControl(dlg, IDC_BRK_STEERING));
    Settle();
    EXPECT_FALSE(Checked(dlg, IDC_BRK_LANECHANGE));
    EXPECT_FALSE(g_hwndLaneChangeDlg->IsShown());
    EXPECT_EQ(phase.values[27], SteerMode::Angles);
    // Steering reuses the same seven places, and values[27] tells which reading applies. That is
    // why both modes cannot be on together and why switching must replace the whole block.
    const double steer[7] = {0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(phase.values[30 + i], steer[i]) << i;

    // Off again: no steering.
    ui::drive::Click(ui::FindControl(dlg, IDC_BRK_STEERING));
    EXPECT_EQ(phase.values[27], SteerMode::None);

    // Its phase forgotten, the dialog closes without writing.
    ui::drive::Click(ui::FindControl(dlg, IDC_BRK_LANECHANGE));
    Settle();
    // A full copy taken before the pointer is cleared, so that the loop below can detect a write
    // to any of the values and not just the ones the click concerns.
    const CNewSeq50 before = phase;
    g_SeqHelper.phase[kSeqDlgBrakingForces] = nullptr;
    ui::drive::Click(ui::FindControl(dlg, IDC_BRK_ACCEL));
    dlg->Close();
    Settle();
    EXPECT_EQ(g_hwndBrakeForcesDlg, nullptr);
    EXPECT_FALSE(g_hwndLaneChangeDlg->IsShown());
    for (int i = 0; i < kSeqValues; ++i) EXPECT_EQ(phase.values[i], before.values[i]) << i;
    EXPECT_EQ(phase.type, before.type);
}

TEST_F(BrakeForcesDlgTest, LevelsFollowTheDistributionOfAVehicleWithAHeight)
{
    CCar& car = g_Cars[0];
    car.m_dCogHeight = 0.5;
    car.m_BrakeDist.Init(1.2, 0.5, 2.6);
    for (int i = 0; i < 4; ++i) car.m_Sim.mu[i] = 1.0;
    CNewSeq50& phase = Phase(3);
    for (int i = 0; i < 4; ++i) phase.values[i] = i < 2 ? 40.0 : 30.0;
    BrakeForcesDlgProc* dlg = Open(3);
    // The plain average of 40 and 30 percent would give 0.35 times 9.81, or 3.43, so the request
    // shown does not come from averaging the levels. The bar counts thousandths and drops the
    // rest: 4.3213 becomes 4321.
    EXPECT_NEAR(g_BrakeDlgRequest, 4.3213, 5e-5);
    EXPECT_EQ(ui::FindControlAs<wxScrollBar>(dlg, IDC_BRK_REQUEST_BAR)->GetThumbPosition(), 4321);
    EXPECT_EQ(Text(dlg, kBrakeWheelEdits[2]), L"30.00");

    // A wanted deceleration: the levels follow the distribution until the mean meets it.
    for (int i = 0; i < 4; ++i) car.m_Sim.mu[i] = 1.0;
    Enter(dlg, IDC_BRK_REQUEST, "7");
    EXPECT_NEAR(g_BrakeDlgMeanAcc, 7.0, 0.001);
    EXPECT_EQ(Text(dlg, IDC_BRK_REQUEST), L"7.00");
    EXPECT_GT(phase.values[0], phase.values[2]);
    EXPECT_EQ(Text(dlg, kBrakeWheelEdits[2]), Edit(dlg, kBrakeWheelEdits[3])->GetValue().ToStdWstring());
    EXPECT_EQ(g_bDataModified, 1);

    // Bar 1621 takes the wanted value without iterating.
    Scroll(dlg, IDC_BRK_REQUEST_BAR, wxEVT_SCROLL_THUMBTRACK, 3000);
    EXPECT_EQ(g_BrakeDlgRequest, 3.0);
    // Expected rear level in percent for a request of 3.0: 69.423 times 3 / 9.81 is about 21.23.
    EXPECT_NEAR(phase.values[2], 100.0 * 2.0 * 0.347115384615 * 3.0 / 9.81, 1e-6);
}

TEST_F(BrakeForcesDlgTest, TheLaneChangeDialogEditsTheBrakingDialogsPhase)
{
    CNewSeq50& phase = Phase(3);
    // The mode is stored before opening, so the braking dialog has to bring up the lane change
    // dialog by itself, without a click.
    phase.values[27] = SteerMode::LaneChange;
    const double lane[7] = {0, 3, 4, 5, 0, 3, 0};
    for (int i = 0; i < 7; ++i) phase.values[30 + i] = lane[i];
    BrakeForcesDlgProc* dlg = Open(3);
    LaneChangeDlgProc* lc = g_hwndLaneChangeDlg;
    ASSERT_NE(lc, nullptr);
    EXPECT_TRUE(lc->IsShown());
    EXPECT_TRUE(Checked(dlg, IDC_BRK_LANECHANGE));
    EXPECT_EQ(lc->GetTitle(), "Lane change (Car A)");
    auto* presets = ui::FindControlAs<wxChoice>(lc, IDC_LANE_PRESET);
    EXPECT_EQ(presets->GetSelection(), 1);
    // A stored direction of 0 is displayed as left. The clicks below write -1 for left and 1 for
    // right.
    EXPECT_TRUE(Checked(lc, IDC_LANE_LEFT));
    // Under the braking dialog, left edges aligned.
    EXPECT_EQ(lc->GetPosition(), wxPoint(dlg->GetPosition().x, dlg->GetRect().GetBottom() + 1));

    ui::drive::Select(presets, 2);
    EXPECT_EQ(phase.values[35], 1.0);
    EXPECT_EQ(Text(lc, IDC_LANE_SHARE), L"1.00");
    ui::drive::Click(ui::FindControl(lc, IDC_LANE_LEFT));
    EXPECT_EQ(phase.values[30], -1.0);
    ui::drive::Click(ui::FindControl(lc, IDC_LANE_RIGHT));
    EXPECT_EQ(phase.values[30], 1.0);

    Imperial();
    Enter(lc, IDC_LANE_OFFSET, "10");
    EXPECT_NEAR(phase.values[31], 3.048, 1e-12);
    Metric();
    // 400 is refused with a message and the stored rate of 5.0 remains.
    Enter(lc, IDC_LANE_RATE, "400");
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(phase.values[33], 5.0);

    // Near the screen's bottom it goes above the braking dialog.
    dlg->Move(0, 1024 - dlg->GetSize().GetHeight() - 10);
    lc->OnRefresh();
    EXPECT_EQ(lc->GetRect().GetBottom() + 1, dlg->GetPosition().y);

    // The close message hides it only with valid fields.
    Edit(lc, IDC_LANE_SHARE)->ChangeValue("60");
    EXPECT_FALSE(lc->OnCloseRequest());
    EXPECT_TRUE(lc->IsShown());
    Edit(lc, IDC_LANE_SHARE)->ChangeValue("1");
    EXPECT_TRUE(lc->OnCloseRequest());
    EXPECT_FALSE(lc->IsShown());
    // The window is hidden and not destroyed, so the global pointer stays valid for the next
    // opening.
    EXPECT_EQ(g_hwndLaneChangeDlg, lc);
}

TEST_F(BrakeForcesDlgTest, TheShiftDialogChecksItsFieldsAndFollowsTheBrakingDialog)
{
    CNewSeq50& phase = Phase(3);
    phase.type = SeqType::DriveTrain;
    phase.values[0] = 0.5;
    phase.values[1] = 1.0;
    phase.values[2] = 4000.0;
    phase.values[3] = 1500.0;
    BrakeForcesDlgProc* dlg = Open(3);
    EXPECT_TRUE(Checked(dlg, IDC_BRK_REAL));
    AccRealDlgProc* shift = g_hwndAccRealDlg;
    ASSERT_NE(shift, nullptr);
    EXPECT_TRUE(shift->IsShown());
    EXPECT_EQ(shift->GetTitle(), "Shift parameters (Car A)");
    EXPECT_EQ(Text(shift, IDC_ACCREAL_UP), L"4000");
    EXPECT_EQ(Text(shift, IDC_ACCREAL_TIME), L"1.00");

    // The refused 900 leaves 4000 in the phase; 20000 is accepted and serves as the reference
    // value for the rest of the test.
    Enter(shift, IDC_ACCREAL_UP, "900");
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(phase.values[2], 4000.0);
    Enter(shift, IDC_ACCREAL_UP, "20000");
    EXPECT_EQ(phase.values[2], 20000.0);
    Enter(shift, IDC_ACCREAL_DOWN, "1000");
    EXPECT_EQ(phase.values[3], 1000.0);
    // 0 while typing, at least 0.1 on closing.
    Enter(shift, IDC_ACCREAL_TIME, "0");
    EXPECT_EQ(phase.values[1], 0.0);
    // Leaving the field accepted 0, but closing applies the stricter limit: 0.05 brings the second
    // message and keeps the window open, while 0.5 passes and is stored.
    ui::drive::TypeOver(Edit(shift, IDC_ACCREAL_TIME), "0.05");
    shift->Close();
    EXPECT_TRUE(shift->IsShown());
    EXPECT_EQ(messages.service.shown.size(), 2u);
    ui::drive::TypeOver(Edit(shift, IDC_ACCREAL_TIME), "0.5");
    shift->Close();
    EXPECT_FALSE(shift->IsShown());
    EXPECT_EQ(phase.values[1], 0.5);

    // Its refresh while the braking dialog is hidden closes it.
    shift->Show();
    dlg->Hide();
    shift->OnRefresh();
    Settle();
    EXPECT_FALSE(shift->IsShown());

    // Without the phase pointer nothing is written.
    shift->Show();
    // The 5000 typed next has nowhere to go, so the phase keeps 20000, yet the window must still
    // close.
    g_SeqHelper.phase[kSeqDlgBrakingForces] = nullptr;
    Enter(shift, IDC_ACCREAL_UP, "5000");
    shift->Close();
    EXPECT_EQ(phase.values[2], 20000.0);
    EXPECT_FALSE(shift->IsShown());
}

} // namespace
