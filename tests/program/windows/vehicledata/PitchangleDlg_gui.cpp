/*
 * Checks the pitch angle dialog against a PitchPairs list and the vehicle globals. The fixture
 * gives two vehicles the same axle, mass and centre of gravity data, and the dialog works directly
 * on the fixture's pairs. The test types a deceleration, leaves the edit, changes vehicle and
 * comes back, so it sees both what the dialog stores on a change of vehicle and what it writes on
 * OK.
 */
#include "program/windows/vehicledata/PitchangleDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/windows/app/FzCombo.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

class PitchangleDlgTest : public AppTest {
protected:
    PitchangleDlgTest() : frame(new wxFrame(nullptr, wxID_ANY, "side view"))
    {
        g_nCars = 2;
        for (int c = 0; c < 2; ++c) {
            CCar& car = g_Cars[c];
            car.m_nType = 0;
            car.m_AxleData.axles = 2;
            car.m_AxleData.axleDist[0] = 2.5;
            car.m_AxleData.cogHeight = 0.5;
            car.m_AxleData.loadedCogPos = 50.0;
            car.m_dCogHeight = 0.5;
            car.m_dMass = 1000.0;
            car.m_nWheels = 4;
            car.SetBoxName(c == 0 ? L"Car A" : L"Car B");
        }
        pairs.count = 2;
    }
    ~PitchangleDlgTest() override
    {
        frame->Destroy();
        wxYield();
    }
    static wxTextCtrl* Edit(wxWindow* dlg, int id) { return ui::FindControlAs<wxTextCtrl>(dlg, id); }
    static void Select(CPitchangleDlg& dlg, int index)
    {
        auto* combo = ui::FindControlAs<CFzCombo>(&dlg, IDC_PITCH_COMBO);
        combo->SetSelection(index);
        // SetSelection() sends no event in wxWidgets, so the combo box event is built here and
        // handed to the control; without it the dialog would not learn of the new vehicle.
        wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
        event.SetInt(index);
        event.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame;
    PitchPairs pairs;
};

TEST_F(PitchangleDlgTest, EachVehicleKeepsItsDecelerationAndThePitchIsShownOnly)
{
    CPitchangleDlg dlg(frame, pairs);
    dlg.InitDialog();
    EXPECT_FALSE(Edit(&dlg, IDC_PITCH_ANGLE)->IsEditable());
    ui::drive::TypeOver(Edit(&dlg, IDC_PITCH_DECEL), "6");
    ui::drive::Leave(Edit(&dlg, IDC_PITCH_DECEL));
    const double pitch = g_Cars[0].GetInitialPitchAngle(6.0);
    EXPECT_NE(Edit(&dlg, IDC_PITCH_ANGLE)->GetValue(), "0.00");

    Select(dlg, 1);
    EXPECT_EQ(Edit(&dlg, IDC_PITCH_DECEL)->GetValue(), "0.00");
    ui::drive::TypeOver(Edit(&dlg, IDC_PITCH_DECEL), "3");
    ui::drive::Leave(Edit(&dlg, IDC_PITCH_DECEL));
    Select(dlg, 0);
    EXPECT_EQ(Edit(&dlg, IDC_PITCH_DECEL)->GetValue(), "6.00");
    // Vehicle 1's entry is in the pairs before OK; the change of vehicle alone stored it.
    EXPECT_EQ(pairs.pair[1].decel, 3.0);
    dlg.OnOK();
    EXPECT_EQ(pairs.pair[0].decel, 6.0);
    EXPECT_EQ(pairs.pair[0].pitch, pitch);
}

} // namespace
