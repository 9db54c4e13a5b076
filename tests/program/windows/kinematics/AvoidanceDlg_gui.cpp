/*
 * Runs the avoidance dialog without a user and checks what it leaves in the global vehicles. A
 * test hands its steps to Run, which answers the modal call by calling them on the dialog. Speeds
 * are held in m/s and shown in km/h, so the fixture sets the factor g_Mps2Vel to 3.6 and restores
 * the old one afterwards.
 */
#include "program/windows/kinematics/AvoidanceDlg.h"

#include "tests/program/app/AppTestSupport.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/core/AppHelpers.h"

#include <wx/textctrl.h>

#include <functional>
#include <vector>

namespace {

// Registers itself for its lifetime and records the commands sent to it instead of carrying them
// out.
class Host : public OptimizerHost {
public:
    Host() { SetOptimizerHost(this); }
    ~Host() override { SetOptimizerHost(nullptr); }
    void SendCommand(int id) override { commands.push_back(id); }
    bool HasMainFrame() const override { return true; }
    std::vector<int> commands;
};

class AvoidanceDlg : public AppTest {
protected:
    AvoidanceDlg()
    {
        m_vel = g_Mps2Vel;
        g_Mps2Vel = 3.6;
        g_nCars = 2;
        g_Cars[0].m_strName = L"Car";
        g_Cars[0].m_dPermissibleSpeed = 50 / 3.6;
        g_Cars[1].m_strName = L"Truck";
        g_Cars[1].m_dPermissibleSpeed = 30 / 3.6;
    }
    ~AvoidanceDlg() override
    {
        g_nCars = 0;
        g_Mps2Vel = m_vel;
    }

    // The answer object must exist before RunAvoidanceDlg, as it stands in for the modal loop. The
    // dialog is initialised by hand, so its fields are filled before the steps run.
    int Run(const std::function<void(GUI::CAvoidanceDlg&)>& steps)
    {
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            auto& dialog = dynamic_cast<GUI::CAvoidanceDlg&>(d);
            dialog.InitDialog();
            steps(dialog);
            return dialog.GetReturnCode();
        });
        return RunAvoidanceDlg(nullptr);
    }
    static wxTextCtrl* Edit(GUI::CAvoidanceDlg& d, int id)
    {
        return dynamic_cast<wxTextCtrl*>(d.FindWindow(ui::ToWindowId(id)));
    }
    double m_vel = 0;
};

TEST_F(AvoidanceDlg, SpeedStoredOnSwitchAndNoProgrammeReport)
{
    Run([&](GUI::CAvoidanceDlg& d) {
        EXPECT_EQ(d.Vehicle(), 0);
        EXPECT_EQ(Edit(d, GUI::CAvoidanceDlg::IDC_SPEED)->GetValue(), "50");
        // a vehicle without reaction and braking phases
        EXPECT_EQ(Edit(d, GUI::CAvoidanceDlg::IDC_REPORT)->GetValue().ToStdWstring(), Str(620));
        ui::drive::TypeOver(Edit(d, GUI::CAvoidanceDlg::IDC_SPEED), "70");
        dynamic_cast<CFzCombo*>(d.FindWindow(ui::ToWindowId(GUI::CAvoidanceDlg::IDC_VEHICLE)))->SelectCar(1);
        // Called by the test itself after the selection; this is the step that stores 70 for
        // vehicle 0 and loads 30 for vehicle 1.
        d.OnVehicleChanged();
        EXPECT_EQ(d.Vehicle(), 1);
        EXPECT_EQ(Edit(d, GUI::CAvoidanceDlg::IDC_SPEED)->GetValue(), "30");
        d.OnCancel();
    });
    // The 70 km/h stay, as 19.44 m/s, although the dialog was cancelled: the switch has already
    // stored them.
    EXPECT_DOUBLE_EQ(g_Cars[0].m_dPermissibleSpeed, 70 / 3.6);
    EXPECT_DOUBLE_EQ(g_Cars[1].m_dPermissibleSpeed, 30 / 3.6);
}

TEST_F(AvoidanceDlg, SpeedOutOfRangeIsRefused)
{
    Run([&](GUI::CAvoidanceDlg& d) {
        ui::drive::TypeOver(Edit(d, GUI::CAvoidanceDlg::IDC_SPEED), "301");
        d.OnSpeedLeft();
        d.OnCancel();
    });
    // The refused 301 leaves the old speed in place and brings up a message.
    EXPECT_DOUBLE_EQ(g_Cars[0].m_dPermissibleSpeed, 50 / 3.6);
    EXPECT_FALSE(messages.service.shown.empty());
}

TEST_F(AvoidanceDlg, CopyVehicleShowsTheFirstStepThenDuplicates)
{
    Host host;
    Run([&](GUI::CAvoidanceDlg& d) {
        dynamic_cast<CFzCombo*>(d.FindWindow(ui::ToWindowId(GUI::CAvoidanceDlg::IDC_VEHICLE)))->SelectCar(0);
        d.OnVehicleChanged();
        d.OnCopyVehicle();
        d.OnCancel();
    });
    // One command goes out, and the copy is appended as the third vehicle under the name "V Car".
    EXPECT_EQ(host.commands, (std::vector<int>{32793}));
    ASSERT_EQ(g_nCars, 3);
    EXPECT_EQ(g_Cars[2].m_strName, L"V Car");
}

} // namespace
