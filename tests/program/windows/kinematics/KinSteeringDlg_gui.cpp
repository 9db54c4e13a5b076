/*
 * Drives the steering dialog without a user and checks what reaches the vehicle records. Run takes
 * over the modal call, initialises the dialog, hands it to the test's steps and passes on its
 * return code. A test therefore fills g_Cars first, types and switches inside the steps, ends them
 * with OnOK or OnCancel, and reads g_Cars afterwards. The fixture sets g_nCars back to 0, so one
 * test's vehicles are not counted in the next.
 */
#include "program/windows/kinematics/KinSteeringDlg.h"

#include "tests/program/app/AppTestSupport.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/planview/SimCommands.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

class KinSteering : public AppTest {
protected:
    ~KinSteering() override { g_nCars = 0; }

    // Runs the dialog, driving it with the steps once it is set up.
    int Run(const std::function<void(CKinSteeringDlg&)>& steps)
    {
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            auto& dialog = dynamic_cast<CKinSteeringDlg&>(d);
            dialog.InitDialog();
            // A dialog that ends itself inside InitDialog is not shown and has a non-zero return
            // code; the steps are then left out and the code goes straight to the caller.
            if (dialog.IsShown() || dialog.GetReturnCode() == 0) steps(dialog);
            return dialog.GetReturnCode();
        });
        return RunKinSteeringDlg(nullptr);
    }
    static wxWindow* Item(CKinSteeringDlg& d, int id) { return d.FindWindow(ui::ToWindowId(id)); }
    static void Type(CKinSteeringDlg& d, int id, const wxString& text)
    {
        ui::drive::TypeOver(Item(d, id), text);
        ui::RunPendingEvents();
    }
    static void Switch(CKinSteeringDlg& d, bool on)
    {
        auto* box = dynamic_cast<wxCheckBox*>(Item(d, CKinSteeringDlg::IDC_SWITCH));
        // SetValue sends no check box event in wxWidgets, so the handler is called by hand.
        box->SetValue(on);
        d.OnSwitch();
    }
    static void Choose(CKinSteeringDlg& d, int vehicle)
    {
        dynamic_cast<CFzCombo*>(Item(d, CKinSteeringDlg::IDC_VEHICLE))->SelectCar(vehicle);
        d.OnVehicleChanged();
    }
    void Cars(int n)
    {
        g_nCars = n;
        for (int i = 0; i < n; ++i) {
            // Four wheels make two axles: rows 0 and 1 are shown, row 2 is hidden.
            g_Cars[i].m_nWheels = 4;
            g_Cars[i].m_strName = i ? L"Second" : L"First";
        }
    }
};

TEST_F(KinSteering, NoVehicleEndsAtOnce)
{
    bool driven = false;
    EXPECT_EQ(Run([&](CKinSteeringDlg&) { driven = true; }), CKinSteeringDlg::kEndNoVehicle);
    EXPECT_FALSE(driven);
}

TEST_F(KinSteering, RowsOfATwoAxleCar)
{
    Cars(1);
    Run([](CKinSteeringDlg& d) {
        Switch(d, true);
        for (int c = 0; c < 6; ++c) {
            EXPECT_TRUE(Item(d, CKinSteeringDlg::RowId(0, c))->IsShown());
            EXPECT_FALSE(Item(d, CKinSteeringDlg::RowId(0, c))->IsEnabled());
            EXPECT_TRUE(Item(d, CKinSteeringDlg::RowId(1, c))->IsShown());
            EXPECT_TRUE(Item(d, CKinSteeringDlg::RowId(1, c))->IsEnabled());
            EXPECT_FALSE(Item(d, CKinSteeringDlg::RowId(2, c))->IsShown());
        }
        Switch(d, false);
        EXPECT_FALSE(Item(d, CKinSteeringDlg::RowId(1, 1))->IsEnabled());
        d.OnCancel();
    });
}

TEST_F(KinSteering, KneeInDegreesStoredOnOk)
{
    Cars(1);
    // Entry 9 lies beyond the car's two axles; OK must leave it as it is.
    g_Cars[0].m_dSteerKnee[9] = 0.25;
    EXPECT_EQ(Run([](CKinSteeringDlg& d) {
                  Switch(d, true);
                  Type(d, CKinSteeringDlg::RowId(1, 1), "10");
                  Type(d, CKinSteeringDlg::RowId(1, 2), "0.5");
                  d.OnOK();
              }),
              ui::IDOK);
    // 10 degrees become about 0.1745 rad; the exact comparison holds only while the dialog
    // converts with this same factor.
    EXPECT_EQ(g_Cars[0].m_dSteerKnee[1], 10 / 57.29577951308232);
    EXPECT_EQ(g_Cars[0].m_dSteerCurveA[2], 0.5);
    EXPECT_EQ(g_Cars[0].m_bSteeredAxles, 1);
    EXPECT_EQ(g_Cars[0].m_dSteerKnee[9], 0.25);
}

TEST_F(KinSteering, CancelAfterSwitchingKeepsTheVehicleLeft)
{
    Cars(2);
    Run([](CKinSteeringDlg& d) {
        Type(d, CKinSteeringDlg::RowId(1, 3), "0.7");
        Choose(d, 1);
        EXPECT_EQ(d.Vehicle(), 1);
        Type(d, CKinSteeringDlg::RowId(1, 3), "0.9");
        d.OnCancel();
    });
    // Choosing the second vehicle has already stored 0.7 in the first, so Cancel drops just the
    // 0.9 typed later.
    EXPECT_EQ(g_Cars[0].m_dSteerCurveA[3], 0.7);
    EXPECT_EQ(g_Cars[1].m_dSteerCurveA[3], 0);
}

} // namespace
