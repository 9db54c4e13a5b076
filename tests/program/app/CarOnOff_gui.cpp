/*
 * Drives the dialog that switches listed cars on and off and sets the run options, using simulated
 * user input, and checks what OK, Cancel and reopening leave behind. The fixture builds a list of
 * three cars and sets the run globals; Run then opens the dialog modally and hands it to a
 * callback that ticks, selects, types and clicks. Results are read back from the globals, the
 * cars' status and the profile once the dialog has ended. The last test opens no dialog and checks
 * the mapping between time steps and entries directly.
 */
#include "program/windows/app/CarOnOff.h"

#include "AppTestSupport.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "program/windows/app/TTCheckListBox.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"

#include <wx/combobox.h>

#include <cmath>
#include <functional>

namespace {

class CarOnOffDialog : public AppTest {
protected:
    CarOnOffDialog()
    {
        const wchar_t* names[] = {L"Car A", L"Truck", L"Bike"};
        for (const wchar_t* name : names) {
            CCar* car = list.AddCar(false);
            car->m_strName = name;
            car->Activate();
        }
        // Only the second car starts switched off (ListedCar counts from 0), so one run of the
        // dialog can tick one car and untick another.
        ListedCar(1)->SetSimStatus(CCar::SwitchedOff);
        g_bSimStopCriterion = 0;
        g_dMaxSimTime = 5.0;
        g_bSaveEveryStep = 0;
        g_nSimModel = 0;
    }
    ~CarOnOffDialog() override
    {
        // The constructor does not set the time step, and the cancel test expects 0.005 without
        // setting it, so a step of 0.01 left by an earlier test in the same process must not
        // remain.
        SetSimTimeStep(0.005);
        g_bSimStopCriterion = 0;
    }

    // Opens the dialog and lets the user act on it; the result of the command.
    int Run(const std::function<void(CCarOnOff&)>& user)
    {
        // Answers the modal dialog that the DoCarOnOffDialog call below opens, so it has to be in
        // place before that call.
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            d.Show();
            wxYield();
            auto* dialog = dynamic_cast<CCarOnOff*>(&d);
            EXPECT_NE(dialog, nullptr);
            // ASSERT_NE cannot be used here because it returns void while this lambda returns int;
            // hence the EXPECT followed by an explicit return.
            if (!dialog) return wxID_CANCEL;
            user(*dialog);
            // A dialog that the callback left open counts as cancelled. This has to be read before
            // Hide, after which an open and a closed dialog look alike.
            const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
            d.Hide();
            return code;
        });
        return DoCarOnOffDialog(nullptr);
    }

    static wxComboBox* Combo(CCarOnOff& d, int id) { return ui::FindControlAs<wxComboBox>(&d, id); }

    CarList list;
};

TEST_F(CarOnOffDialog, OpensFromTheRunSettingsAndOkTakesTicksAndTheTenMsStep)
{
    ASSERT_TRUE(SetSimTimeStep(0.002)); // no entry of its own: shown as 5 ms
    int result = Run([&](CCarOnOff& d) {
        CTTCheckListBox* cars = d.GetCarList();
        ASSERT_EQ(cars->GetCount(), 3u);
        EXPECT_EQ(cars->GetString(0), " 1  Car A");
        EXPECT_EQ(cars->GetString(2), " 3  Bike");
        EXPECT_TRUE(cars->IsChecked(0));
        EXPECT_FALSE(cars->IsChecked(1));
        EXPECT_EQ(Combo(d, IDC_CARONOFF_STEP)->GetCount(), 7u);
        EXPECT_EQ(Combo(d, IDC_CARONOFF_STEP)->GetStringSelection(), "5 ms");
        EXPECT_EQ(Combo(d, IDC_CARONOFF_MODEL)->GetSelection(), 0);
        EXPECT_EQ(Combo(d, IDC_CARONOFF_MODEL)->GetString(1), Str(5100));
        EXPECT_FALSE(d.GetMaxTimeEdit()->IsEnabled());

        ui::drive::Click(ui::FindControl(&d, IDC_CARONOFF_STOP_TIME));
        EXPECT_TRUE(d.GetMaxTimeEdit()->IsEnabled());
        ui::drive::TypeOver(d.GetMaxTimeEdit(), "12.5");
        // Tick toggles: car 0 goes from active to switched off and car 1 the other way. Car 2 is
        // left alone to show that OK keeps an untouched entry.
        ui::drive::Tick(cars, 0);
        ui::drive::Tick(cars, 1);
        ui::drive::Select(Combo(d, IDC_CARONOFF_STEP), 6);
        ui::drive::Select(Combo(d, IDC_CARONOFF_MODEL), 1);
        ui::drive::Click(ui::FindControl(&d, IDC_CARONOFF_SAVE_EVERY));
        ui::drive::Click(ui::FindControl(&d, ui::IDOK));
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(g_dTimeStep, 0.01);
    EXPECT_EQ(g_dCurTimeStep, 0.01);
    EXPECT_EQ(g_nSimModel, 1);
    EXPECT_EQ(g_bSimStopCriterion, 1);
    EXPECT_EQ(g_dMaxSimTime, 12.5);
    EXPECT_EQ(g_bSaveEveryStep, 1);
    EXPECT_EQ(ListedCar(0)->GetSimStatus(), CCar::SwitchedOff);
    EXPECT_EQ(ListedCar(1)->GetSimStatus(), CCar::Active);
    EXPECT_EQ(ListedCar(2)->GetSimStatus(), CCar::Active);
    // The time is stored as text with six decimals, so 12.5 becomes 12.500000.
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"MAXSIMTIME", L""), L"12.500000");
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"SIMSTOPKRIT", -1), 1);
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"SAVEINTEGRSTEP", -1), 1);

    // Opened again, the 10 ms step shows as its own entry and OK keeps it.
    result = Run([&](CCarOnOff& d) {
        EXPECT_EQ(Combo(d, IDC_CARONOFF_STEP)->GetStringSelection(), "10 ms");
        EXPECT_TRUE(d.GetMaxTimeEdit()->IsEnabled());
        ui::drive::Click(ui::FindControl(&d, ui::IDOK));
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(g_dTimeStep, 0.01);
}

TEST_F(CarOnOffDialog, MultibodySystemWithBodiesIsOneMoreEntry)
{
    CMBSystem system;
    CMBSystem* const saved = g_pMBSystem;
    // The dialog finds the system through this global, so the former pointer is put back at the
    // end, before the local system goes out of scope.
    g_pMBSystem = &system;
    system.AddBody();
    const int result = Run([&](CCarOnOff& d) {
        CTTCheckListBox* list = d.GetCarList();
        // The three cars take indices 0 to 2, which puts the multibody entry at 3. A failing
        // ASSERT leaves only the lambda; Run then reports a cancel.
        ASSERT_EQ(list->GetCount(), 4u);
        EXPECT_EQ(list->GetString(3), L" " + Str(550));
        EXPECT_TRUE(list->IsChecked(3));
        ui::drive::Tick(list, 3);
        ui::drive::Click(ui::FindControl(&d, ui::IDOK));
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_FALSE(system.IsActive());
    EXPECT_EQ(ListedCar(2)->GetSimStatus(), CCar::Active);
    g_pMBSystem = saved;
}

TEST_F(CarOnOffDialog, CancelAndARefusedTimeChangeNothing)
{
    const int result = Run([&](CCarOnOff& d) {
        ui::drive::Tick(d.GetCarList(), 0);
        ui::drive::Select(Combo(d, IDC_CARONOFF_STEP), 0);
        ui::drive::Click(ui::FindControl(&d, IDC_CARONOFF_STOP_TIME));
        // 200 is over the limit of 100 s, so OK must leave the dialog open without having applied
        // the tick, the step or the stop option chosen above.
        ui::drive::TypeOver(d.GetMaxTimeEdit(), "200");
        ui::drive::Click(ui::FindControl(&d, ui::IDOK));
        EXPECT_TRUE(d.IsShown()) << "a time over 100 s closed the dialog";
        ui::drive::Click(ui::FindControl(&d, ui::IDCANCEL));
    });
    EXPECT_EQ(result, ui::IDCANCEL);
    EXPECT_EQ(g_dTimeStep, 0.005);
    EXPECT_EQ(g_bSimStopCriterion, 0);
    EXPECT_EQ(g_dMaxSimTime, 5.0);
    EXPECT_EQ(ListedCar(0)->GetSimStatus(), CCar::Active);
    EXPECT_EQ(ListedCar(1)->GetSimStatus(), CCar::SwitchedOff);
    EXPECT_FALSE(profile.HasKey(L"PARAMETERS", L"MAXSIMTIME"));
}

TEST_F(CarOnOffDialog, KeepsItsSizeBetweenOpenings)
{
    wxSize grown;
    Run([&](CCarOnOff& d) {
        const wxSize list = d.GetCarList()->GetSize();
        grown = d.GetClientSize() + wxSize(80, 120);
        ASSERT_TRUE(ui::drive::ResizeClient(&d, grown));
        // The list takes the growth in both directions.
        EXPECT_EQ(d.GetCarList()->GetSize(), list + wxSize(80, 120));
        ui::drive::Click(ui::FindControl(&d, ui::IDCANCEL));
    });
    // The size is kept even though the dialog ended with Cancel.
    EXPECT_GT(profile.GetInt(L"CCarOnOff", L"Width", 0), 0);
    Run([&](CCarOnOff& d) {
        EXPECT_EQ(d.GetClientSize(), grown);
        ui::drive::Click(ui::FindControl(&d, ui::IDCANCEL));
    });
}

TEST(CarOnOffSteps, EntriesAndWidthsMatch)
{
    // The first seven rows are the entries themselves. The last three match no entry and fall back
    // to index 5 (5 ms), not to the nearest entry: 2e-3 is closer to 1e-3, yet gives 5.
    const struct {
        double dt;
        int index;
    } cases[] = {{1e-5, 0}, {5e-5, 1}, {1e-4, 2}, {5e-4, 3}, {1e-3, 4},
                 {5e-3, 5}, {1e-2, 6}, {2e-3, 5}, {0.1, 5},  {NAN, 5}};
    for (const auto& c : cases) EXPECT_EQ(CCarOnOff::IndexOfTimeStep(c.dt), c.index) << c.dt;
    for (int i = 0; i <= 6; ++i) EXPECT_EQ(CCarOnOff::IndexOfTimeStep(CCarOnOff::TimeStepOfIndex(i)), i);
    // An index of -1, which wxWidgets reports for a combo box without a selection, gives the
    // default step.
    EXPECT_EQ(CCarOnOff::TimeStepOfIndex(-1), 0.005);
    EXPECT_EQ(CCarOnOff::TimeStepOfIndex(6), 0.01);
}

} // namespace
