/*
 * Exercises the dry friction, wet friction, geometry change and driver model dialogs against real
 * windows. The first three are opened through ThePhaseDialogOpeners with a vehicle index and a
 * phase; typed text or scroll events then flow into the phase, and for dry friction also into the
 * vehicle's working values. The driver model dialog works on a set of values or, when run by
 * EditDriverModel, on the vehicle slots. Refused entries are counted through the message list, so
 * each expected size includes the messages from earlier in the same test. Phases are often local
 * variables, and the helper's pointers to them are cleared before the next test.
 */
#include "program/windows/manoeuvres/DriverModDlg.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/windows/manoeuvres/FrictionDlgs.h"
#include "program/windows/manoeuvres/GeomChangeDlg.h"
#include "program/windows/manoeuvres/ManoeuvreWindows.h"

#include "tests/program/app/AppTestSupport.h"
#include "platform/tensa/Units.h"
#include "platform/ui/UiApp.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/app/ValueEntry.h"
#include "program/core/ProgramState.h"
#include "program/model/manoeuvres/DriverModelEdit.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/model/vehicle/ForwardRun.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cmath>
#include <numbers>

namespace {

using Tensa::kRadToDeg;

// Provides two four-wheeled vehicles, metric factors and an editor frame that is the parent of the
// dialogs. Tests that switch to feet rely on the destructor to restore the factors.
class PhaseDialogs : public AppTest {
protected:
    PhaseDialogs() : editor(new wxFrame(nullptr, wxID_ANY, "sequence editor"))
    {
        g_Mps2Vel = 3.6;
        g_Vel2Mps = 1 / 3.6;
        g_m2Ft = g_Ft2m = 1.0;
        // The friction dialog puts this value back into the working friction of the wheels when it
        // closes, which the dry friction test checks as 0.8.
        g_dDefMue = 0.8;
        g_bDataModified = 0;
        g_SeqHelper = SeqHelper();
        g_nCars = 2;
        for (int i = 0; i < 2; ++i) {
            CCar& car = g_Cars[i];
            car.m_nWheels = 4;
            for (int w = 0; w < 4; ++w) car.m_dStaticLoad[w] = 4000;
        }
        InstallManoeuvreWindows(editor);
    }
    ~PhaseDialogs() override
    {
        // The windows are removed while their parent still exists. Destroy on a frame is deferred,
        // so the yield lets outstanding events run here and not in the next test.
        RemoveManoeuvreWindows();
        g_SeqHelper = SeqHelper();
        editor->Destroy(); // the dialogs go with their parent
        wxYield();
        g_m2Ft = g_Ft2m = 1.0;
    }

    // Lets the display server map the new windows: a late map would show a hidden one again.
    static void Settle()
    {
        // Twenty rounds of 10 ms wait at least 200 ms, since a single yield handles only what has
        // already arrived.
        for (int i = 0; i < 20; ++i) {
            wxMilliSleep(10);
            wxYield();
        }
    }
    static wxTextCtrl* Edit(wxWindow* dlg, int id) { return ui::FindControlAs<wxTextCtrl>(dlg, id); }
    static std::wstring Text(wxWindow* dlg, int id) { return Edit(dlg, id)->GetValue().ToStdWstring(); }
    static void Enter(wxWindow* dlg, int id, const char* text)
    {
        ui::drive::TypeOver(Edit(dlg, id), text);
        ui::drive::Leave(Edit(dlg, id));
    }
    // The position defaults to 0 and matters only for thumb events. For a line step or a jump to
    // the end the dialog has to work out the new value itself, as the friction test shows.
    static void Scroll(wxWindow* dlg, int id, wxEventType type, int pos = 0)
    {
        auto* bar = ui::FindControlAs<wxScrollBar>(dlg, id);
        ASSERT_NE(bar, nullptr);
        wxScrollEvent event(type, bar->GetId(), pos, wxHORIZONTAL);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* editor;
};

TEST_F(PhaseDialogs, DryFrictionEditsTheWheelsAndThePhase)
{
    CCar& car = g_Cars[0];
    // Lighter rear wheels make the mean deceleration depend on load: 2 · 4000 · 1.0 plus 2 · 3000
    // · 0.5 is 11000 N of friction on 14000 N of weight. An unweighted mean of 0.75 would show
    // 7.36.
    car.m_dStaticLoad[2] = car.m_dStaticLoad[3] = 3000;
    CNewSeq50 phase;
    phase.type = SeqType::WheelFriction;
    const double mu[4] = {1.0, 1.0, 0.5, 0.5};
    for (int w = 0; w < 4; ++w) phase.values[w] = mu[w];
    ThePhaseDialogOpeners().wheelFriction(editor, 0, &phase);
    FrictionCoefDlgProc* dlg = g_hwndFrictionDlg;
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_EQ(g_SeqDlgCar[10], 0);
    EXPECT_EQ(g_SeqHelper.phase[kSeqDlgFriction], &phase);

    // Two axles: two rows; the bars run from 0.01 to 2.00.
    for (int w = 0; w < 10; ++w) {
        SCOPED_TRACE(w);
        EXPECT_EQ(ui::FindControl(dlg, kFrictionWheelControls[w].edit)->IsShown(), w < 4);
    }
    EXPECT_EQ(Text(dlg, 701), L"1.00");
    EXPECT_EQ(Text(dlg, 703), L"0.50");
    // Bar positions are hundredths of the friction value, so 0.5 sits at 50.
    EXPECT_EQ(ui::FindControlAs<wxScrollBar>(dlg, 710)->GetThumbPosition(), 50);
    EXPECT_EQ(Text(dlg, IDC_FRICTION_MEANDECEL), L"7.71"); // 9.81 · 11000 / 14000
    // The dialog shrinks to its last visible row plus a margin of 5 pixels, with one pixel of
    // tolerance.
    const wxRect last = ui::FindControl(dlg, 703)->GetRect();
    EXPECT_NEAR(dlg->GetClientSize().GetHeight(), last.GetBottom() + 1 + 5, 1);

    // One line step lowers the second wheel alone from 1.00 to 0.99. The text is compared exactly,
    // including its two trailing blanks.
    Scroll(dlg, 709, wxEVT_SCROLL_LINEUP);
    EXPECT_DOUBLE_EQ(car.m_Sim.mu[1], 0.99);
    EXPECT_DOUBLE_EQ(phase.values[1], 0.99);
    EXPECT_DOUBLE_EQ(car.m_Sim.mu[0], 1.0);
    EXPECT_EQ(Text(dlg, 702), L"0.99  ");
    Scroll(dlg, 709, wxEVT_SCROLL_BOTTOM);
    EXPECT_DOUBLE_EQ(phase.values[1], 2.0);
    // Steps write the value at once but do not mark the data as modified. Only the event that ends
    // the scrolling does, so one drag counts as one change.
    EXPECT_EQ(g_bDataModified, 0);
    Scroll(dlg, 709, wxEVT_SCROLL_CHANGED);
    EXPECT_EQ(g_bDataModified, 1);

    // The front-left bar sets every wheel, the rear ones included.
    Scroll(dlg, 708, wxEVT_SCROLL_THUMBTRACK, 150);
    for (int w = 0; w < 40; ++w) EXPECT_DOUBLE_EQ(car.m_Sim.mu[w], 1.5) << w;
    for (int w = 0; w < 10; ++w) EXPECT_DOUBLE_EQ(phase.values[w], 1.5) << w;
    EXPECT_EQ(Text(dlg, 705), L"1.50");
    EXPECT_EQ(Text(dlg, IDC_FRICTION_MEANDECEL), L"14.71"); // 14.715 held just below

    // A deceleration of 9.81 m/s² means friction 1 on every wheel.
    Enter(dlg, IDC_FRICTION_MEANDECEL, "9.81");
    for (int w = 0; w < 40; ++w) EXPECT_DOUBLE_EQ(car.m_Sim.mu[w], 1.0) << w;
    EXPECT_EQ(Text(dlg, 701), L"1.00");
    EXPECT_EQ(Text(dlg, IDC_FRICTION_MEANDECEL), L"9.81");

    g_bDataModified = 0;
    // Unlike a scroll step, a typed value changes this one wheel and marks the data as modified
    // straight away.
    Enter(dlg, 703, "0.7");
    EXPECT_DOUBLE_EQ(car.m_Sim.mu[2], 0.7);
    EXPECT_DOUBLE_EQ(phase.values[2], 0.7);
    EXPECT_EQ(g_bDataModified, 1);
    EXPECT_TRUE(messages.service.shown.empty());

    // A value put in without a notification is checked on closing: the dialog stays.
    Edit(dlg, 701)->ChangeValue("600");
    dlg->Close();
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(car.m_Sim.mu[2], 0.7);

    // Closing resets the working values and leaves the phase as edited.
    Edit(dlg, 701)->ChangeValue("1");
    dlg->Close();
    EXPECT_FALSE(dlg->IsShown());
    for (int w = 0; w < 40; ++w) EXPECT_EQ(car.m_Sim.mu[w], 0.8) << w;
    EXPECT_DOUBLE_EQ(phase.values[2], 0.7);

    // Opened again: the same window, reloaded from the phase.
    phase.values[0] = 0.3;
    ThePhaseDialogOpeners().wheelFriction(editor, 0, &phase);
    EXPECT_EQ(g_hwndFrictionDlg, dlg);
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_EQ(Text(dlg, 701), L"0.30");
    EXPECT_DOUBLE_EQ(car.m_Sim.mu[0], 0.3);

    // Without a phase the fields edit the working values only.
    g_SeqHelper.phase[kSeqDlgFriction] = nullptr;
    Enter(dlg, 705, "0.4");
    EXPECT_DOUBLE_EQ(car.m_Sim.mu[3], 0.4);
    // Still the 1.0 that the 9.81 entry gave every wheel; the 0.4 reached only the vehicle.
    EXPECT_DOUBLE_EQ(phase.values[3], 1.0);
}

TEST_F(PhaseDialogs, WetFrictionShowsAndStoresTheLaw)
{
    CNewSeq50 phase;
    phase.type = SeqType::WetFriction;
    ThePhaseDialogOpeners().wetFriction(editor, 1, &phase);
    WetFrictionDlgProc* dlg = g_hwndWetFrictionDlg;
    ASSERT_NE(dlg, nullptr);
    Settle();
    EXPECT_EQ(g_SeqDlgCar[9], 1);
    // The phase holds zeros at this point, so these decelerations are defaults and not stored
    // data.
    EXPECT_EQ(Text(dlg, IDC_WETFRICTION_DECEL20), L"7.04");
    EXPECT_EQ(Text(dlg, IDC_WETFRICTION_DECEL80), L"5.05");

    // Escape hides it and stores nothing.
    ui::drive::PressKey(Edit(dlg, IDC_WETFRICTION_DECEL20), WXK_ESCAPE);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(phase.values[1], 0.0);

    // Closing stores the law through the fields' two decimals.
    ThePhaseDialogOpeners().wetFriction(editor, 1, &phase);
    dlg->Close();
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(phase.values[0], -1.0);
    // The expected numbers fit d = 2 + ln(7.04 / 5.05) / ln 4 = 2.2396, where 4 is the ratio of 80
    // to 20, and c = 7.04 · d / 2 · 5.5556^(d - 2) = 11.890, where 5.5556 is 20 km/h in m/s. Equal
    // decelerations make the logarithm zero, which gives the d of 2 tested below.
    EXPECT_NEAR(phase.values[2], 2.2396, 5e-5);
    EXPECT_NEAR(phase.values[1], 11.890, 5e-4);

    // Equal decelerations: d = 2, c = a20. Outside 0.1 to 15 is refused.
    ThePhaseDialogOpeners().wetFriction(editor, 1, &phase);
    Enter(dlg, IDC_WETFRICTION_DECEL20, "6");
    Enter(dlg, IDC_WETFRICTION_DECEL80, "6");
    EXPECT_DOUBLE_EQ(phase.values[2], 2.0);
    EXPECT_DOUBLE_EQ(phase.values[1], 6.0);
    EXPECT_EQ(g_bDataModified, 1);
    // The refused 16 leaves the law from the two sixes in place.
    Enter(dlg, IDC_WETFRICTION_DECEL80, "16");
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_DOUBLE_EQ(phase.values[2], 2.0);
}

TEST_F(PhaseDialogs, GeometryChangeWritesTheRowsTheVehicleHas)
{
    g_m2Ft = 1 / 0.3048;
    g_Ft2m = 0.3048;
    CNewSeq50 first, second;
    first.type = second.type = SeqType::WheelGeometry;
    // Every value gets the same nonzero number, so a row that is wrongly written shows up below.
    // 0.09144 / 0.3048 is 0.30.
    for (double& v : first.values) v = 0.09144; // 0.30 ft
    using GUI::Sequences::CGeomChangeDlg;
    ThePhaseDialogOpeners().geometryChange(editor, 0, &first);
    CGeomChangeDlg* dlg = g_pGeomChangeDlg;
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(g_SeqHelper.geometryPhase, &first);
    EXPECT_EQ(ui::FindControl(dlg, GUI::Sequences::IDC_GEOM_HEADER1)->GetLabel(), "x [ft]");
    for (int a = 0; a < 5; ++a)
        for (const auto& f : GUI::Sequences::kGeomChangeFields[a])
            EXPECT_EQ(ui::FindControl(dlg, f.id)->IsShown(), a < 2) << f.id;
    EXPECT_EQ(Text(dlg, 1513), L"0.30");

    // Imperial: 1 ft is 0.3048 m. A second phase opened takes the edits into the first.
    ui::drive::TypeOver(Edit(dlg, 1513), "1");
    ui::drive::TypeOver(Edit(dlg, 1539), "-2.5");
    // There is one window for all phases, so it has to store its pending fields in the first phase
    // before loading the second.
    ThePhaseDialogOpeners().geometryChange(editor, 0, &second);
    EXPECT_EQ(g_pGeomChangeDlg, dlg);
    EXPECT_DOUBLE_EQ(first.values[0], 0.3048);
    EXPECT_DOUBLE_EQ(first.values[26], -2.5 * 0.3048);
    // This field was not edited but still passed through its text and back, hence the tolerance.
    // The hidden rows are compared exactly because they never make that trip.
    EXPECT_NEAR(first.values[4], 0.09144, 1e-12);
    // Rows of missing axles are neither read nor written.
    for (int i : {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24, 27, 28, 29})
        EXPECT_EQ(first.values[i], 0.09144) << i;
    EXPECT_EQ(Text(dlg, 1513), L"0.00");

    // A value out of range stops the exchange there; the dialog closes all the same.
    ui::drive::TypeOver(Edit(dlg, 1513), "5");
    // The limit applies to the number as typed: 1001 ft is only about 305 m but is refused. The 5
    // before it has already been stored, and the values after it keep their 0.
    ui::drive::TypeOver(Edit(dlg, 1514), "1001");
    ui::drive::TypeOver(Edit(dlg, 1519), "7");
    dlg->Close();
    wxYield();
    EXPECT_EQ(g_pGeomChangeDlg, nullptr);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Please enter number between -1000 and 1000.");
    EXPECT_DOUBLE_EQ(second.values[0], 5 * 0.3048);
    EXPECT_EQ(second.values[1], 0.0);
    EXPECT_EQ(second.values[2], 0.0);
}

TEST_F(PhaseDialogs, GeometryChangeWritesNothingIntoAFreedPhase)
{
    CCar& car = g_Cars[0];
    car.InitSequences(1);
    CNewSeq50 geometry;
    geometry.type = SeqType::WheelGeometry;
    car.AddSequence(0, geometry);
    // The phase has to be the vehicle's own, not the local one, because only then does the reset
    // below free it.
    CNewSeq50* phase = car.GetSeqPointer(0);
    ASSERT_EQ(phase->type, SeqType::WheelGeometry);
    ThePhaseDialogOpeners().geometryChange(editor, 0, phase);
    ui::drive::TypeOver(Edit(g_pGeomChangeDlg, 1513), "3");
    // The editor's reset frees every phase.
    car.InitSequences(1);
    EXPECT_EQ(g_SeqHelper.geometryPhase, nullptr);
    g_pGeomChangeDlg->Close();
    wxYield();
    EXPECT_EQ(g_pGeomChangeDlg, nullptr);
    EXPECT_TRUE(messages.service.shown.empty());
}

class DriverModel : public PhaseDialogs {
protected:
    // The open modal dialog, driven from inside its loop.
    static CDriverModDlg* Open()
    {
        // Modal dialogs are not children handed to the test, so the list of top-level windows is
        // searched by type. Hidden ones are skipped, since a closed dialog may still be listed.
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<CDriverModDlg*>(w); dlg && dlg->IsShown()) return dlg;
        return nullptr;
    }
};

TEST_F(DriverModel, TheSteeringWheelFollowsTheRatio)
{
    CDriverModDlg dlg(editor);
    DriverModelValues values;
    values.steeringRatio = 16;
    // Angles are held in radians and shown in degrees. The third decimal is there on purpose: the
    // steering wheel field shows 25.00 · 16 = 400.00, whereas the unrounded angle would give
    // 400.06.
    values.maxSteerAngle = 25.004 / kRadToDeg;
    values.maxSteerRate = 10 / kRadToDeg;
    values.lookAhead = 0.5;
    values.p = 2;
    values.modelChoice = 1;
    dlg.SetValues(values);
    dlg.InitDialog();
    dlg.Show();
    EXPECT_EQ(Text(&dlg, IDC_DRIVER_MAXANGLE), L"25.00");
    EXPECT_EQ(Text(&dlg, IDC_DRIVER_MAXWHEELANGLE), L"400.00");
    EXPECT_EQ(Text(&dlg, IDC_DRIVER_MAXWHEELRATE), L"160.00");
    EXPECT_EQ(Text(&dlg, IDC_DRIVER_LOOKAHEAD), L"0.5");
    EXPECT_TRUE(ui::FindControl(&dlg, IDC_DRIVER_P)->IsEnabled());

    // The two fields follow each other in both directions: 480 / 16 is 30 at the road wheels, and
    // a rate of 20 gives 20 · 16 = 320 at the steering wheel.
    Enter(&dlg, IDC_DRIVER_MAXWHEELANGLE, "480");
    EXPECT_EQ(Text(&dlg, IDC_DRIVER_MAXANGLE), L"30.00");
    Enter(&dlg, IDC_DRIVER_MAXRATE, "20");
    EXPECT_EQ(Text(&dlg, IDC_DRIVER_MAXWHEELRATE), L"320.00");

    // 181° is refused: OK keeps the dialog open.
    ui::drive::TypeOver(Edit(&dlg, IDC_DRIVER_MAXANGLE), "181");
    dlg.OnOK();
    EXPECT_TRUE(dlg.IsShown());
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Please enter number between 0 and 180.");

    // The fuzzy model has no gains.
    ui::drive::TypeOver(Edit(&dlg, IDC_DRIVER_MAXANGLE), "30");
    ui::drive::Click(ui::FindControl(&dlg, IDC_DRIVER_FUZZY));
    EXPECT_FALSE(ui::FindControl(&dlg, IDC_DRIVER_P)->IsEnabled());
    EXPECT_FALSE(ui::FindControl(&dlg, IDC_DRIVER_D)->IsEnabled());
    ui::drive::Click(ui::FindControl(&dlg, IDC_DRIVER_PID));
    EXPECT_TRUE(ui::FindControl(&dlg, IDC_DRIVER_I)->IsEnabled());

    // A ratio of 0 shows 0 at the steering wheel.
    CDriverModDlg zero(editor);
    values.steeringRatio = 0;
    zero.SetValues(values);
    zero.InitDialog();
    EXPECT_EQ(Text(&zero, IDC_DRIVER_MAXWHEELANGLE), L"0.00");
}

TEST_F(DriverModel, OkGivesEverySlotTheChoiceAndCancelNothing)
{
    g_Cars[0].m_nDriverModel = 2;
    g_Cars[0].m_dMaxSteerAngle = 25.004 / kRadToDeg;
    g_Cars[0].m_dSteeringRatio = 16;
    g_Cars[7].m_nDriverModel = 2;
    // Queued before the call because EditDriverModel does not return until its dialog is closed;
    // the lambda runs inside that modal loop.
    wxTheApp->CallAfter([] {
        CDriverModDlg* dlg = Open();
        ASSERT_NE(dlg, nullptr);
        ui::drive::Click(ui::FindControl(dlg, IDC_DRIVER_FUZZY));
        ui::drive::Click(ui::FindControl(dlg, ui::IDCANCEL));
    });
    EXPECT_FALSE(EditDriverModel());
    EXPECT_EQ(g_Cars[7].m_nDriverModel, 2);
    // Compared exactly: cancelling must not even replace the angle by its rounded field text.
    EXPECT_EQ(g_Cars[0].m_dMaxSteerAngle, 25.004 / kRadToDeg);

    wxTheApp->CallAfter([] {
        CDriverModDlg* dlg = Open();
        ASSERT_NE(dlg, nullptr);
        ui::drive::Click(ui::FindControl(dlg, IDC_DRIVER_FUZZY));
        ui::drive::Click(ui::FindControl(dlg, ui::IDOK));
    });
    EXPECT_TRUE(EditDriverModel());
    // All 32 slots take the choice although only two vehicles are in use, so a vehicle added later
    // starts with the same model.
    for (int slot = 0; slot < 32; ++slot) EXPECT_EQ(g_Cars[slot].m_nDriverModel, 0) << slot;
    // OK reads the angle from its field, so 25.004 comes back as 25.00 and reaches slots that
    // never held it.
    EXPECT_DOUBLE_EQ(g_Cars[9].m_dMaxSteerAngle, 25.0 / kRadToDeg);
    EXPECT_EQ(profile.GetInt(L"DRIVERMODEL", L"DRIVERMODEL", -1), 0);
}

} // namespace
