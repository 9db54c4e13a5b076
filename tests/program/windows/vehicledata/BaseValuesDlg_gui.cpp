#include "program/windows/vehicledata/BaseValuesDlg.h"

#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/planview/VehicleDrag.h"
#include "program/model/vehicle/CarList.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <cmath>
#include <utility>
#include <numbers>

namespace {

using Tensa::kDegToRad;

// A multibody system of one body that records what it is given.
class OneBodySystem : public MultibodyDragLink {
public:
    // With a body present, the dialog's vehicle list gets one more entry behind the vehicles.
    int BodyCount() override { return 1; }
    bool IsActive() override { return true; }
    Tensa::Vector3d GetRefPhi(bool) override { return phi; }
    void SetInitOrientation(const Tensa::Vector3d& p, bool, bool) override { phi = p; }
    // Roll and pitch start away from zero, so a yaw entry that overwrote them would be noticed.
    Tensa::Vector3d phi{0.1, 0.2, 0.0};
};

class BaseValuesDlgTest : public AppTest {
protected:
    // A centre of gravity height of 0.5 makes each vehicle a spatial one; a height of 0 makes it
    // flat and hides the 3D fields. The dialog has to be installed before Open can toggle it.
    BaseValuesDlgTest() : frame(new wxFrame(nullptr, wxID_ANY, "plan view"))
    {
        g_m2Ft = g_Ft2m = 1.0;
        g_nCars = 3;
        const wchar_t* names[3] = {L"Car A", L"Car B", L"Car C"};
        for (int c = 0; c < 3; ++c) {
            CCar& car = g_Cars[c];
            car.m_nType = 0;
            car.m_AxleData.axles = 2;
            car.m_AxleData.cogHeight = 0.5;
            car.m_nWheels = 4;
            car.SetBoxName(names[c]);
        }
        InstallBaseValuesDlg();
    }
    // A dialog a test left open is destroyed before its installation is removed and its parent
    // frame goes. The final yield lets the deferred deletions happen.
    ~BaseValuesDlgTest() override
    {
        if (g_pBaseValuesDlg) g_pBaseValuesDlg->Destroy();
        RemoveBaseValuesDlg();
        frame->Destroy();
        wxYield();
    }

    // Expects the dialog to be closed: the call toggles, so on an open dialog it would close it
    // and return null.
    CBaseValuesDlg* Open()
    {
        ToggleBaseValuesDlg(frame);
        wxYield();
        return g_pBaseValuesDlg;
    }
    static wxTextCtrl* Edit(wxWindow* dlg, int id) { return ui::FindControlAs<wxTextCtrl>(dlg, id); }
    static std::wstring Text(wxWindow* dlg, int id) { return Edit(dlg, id)->GetValue().ToStdWstring(); }
    static void Enter(wxWindow* dlg, int id, const wxString& text)
    {
        ui::drive::TypeOver(Edit(dlg, id), text);
        ui::drive::Leave(Edit(dlg, id));
    }
    // SetSelection in wxWidgets sends no event, so the one a user's choice would cause is built
    // and processed by hand.
    static void Select(wxWindow* dlg, int index)
    {
        auto* combo = ui::FindControlAs<wxComboBox>(dlg, IDC_BASE_COMBO);
        combo->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
        event.SetInt(index);
        event.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame;
};

TEST_F(BaseValuesDlgTest, YawIsWrappedAndSpeedRefused)
{
    CBaseValuesDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->SelectedCar(), &g_Cars[0]);
    Enter(dlg, IDC_BASE_YAW, "190");
    // Yaw is brought into the range around zero: 190 - 360 = -170. The record holds the same angle
    // in radians.
    EXPECT_EQ(Text(dlg, IDC_BASE_YAW), L"-170.00");
    EXPECT_NEAR(g_Cars[0].m_AxleData.startPhi.z, -170 * kDegToRad, 1e-9);

    Enter(dlg, IDC_BASE_V, "600");
    // The 600 is refused, so the start velocity keeps its 0 in both directions.
    EXPECT_EQ(g_Cars[0].m_AxleData.startVel.x, 0.0);
    EXPECT_EQ(g_Cars[0].m_AxleData.startVel.y, 0.0);

    // The toggle closes the open window.
    ToggleBaseValuesDlg(frame);
    wxYield();
    EXPECT_EQ(g_pBaseValuesDlg, nullptr);
}

TEST_F(BaseValuesDlgTest, FlatVehicleHidesThe3DValuesAndNarrows)
{
    CBaseValuesDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    const int wide = dlg->GetClientSize().GetWidth();
    const wxRect box = ui::FindControl(dlg, IDC_BASE_GROUP3D)->GetRect();
    g_Cars[0].m_AxleData.cogHeight = 0;
    dlg->UpdateState();
    EXPECT_FALSE(ui::FindControl(dlg, IDC_BASE_Z)->IsShown());
    EXPECT_FALSE(ui::FindControl(dlg, IDC_BASE_ROLL)->IsShown());
    EXPECT_TRUE(ui::FindControl(dlg, IDC_BASE_YAW)->IsShown());
    // The narrow window ends 4 pixels into the 3D group's left edge, so the column of the group is
    // cut off.
    EXPECT_EQ(dlg->GetClientSize().GetWidth(), box.GetLeft() + 4);
    g_Cars[0].m_AxleData.cogHeight = 0.5;
    dlg->UpdateState();
    EXPECT_TRUE(ui::FindControl(dlg, IDC_BASE_Z)->IsShown());
    // GetRight names the last pixel inside the box, so 1 is added to get past it, and then a
    // margin of 8.
    EXPECT_EQ(dlg->GetClientSize().GetWidth(), box.GetRight() + 1 + 8);
    EXPECT_GE(dlg->GetClientSize().GetWidth(), wide - 8);

    // Idle on an unchanged vehicle writes no control.
    const int writes = dlg->StateWrites();
    for (int i = 0; i < 1000; ++i) dlg->UpdateState();
    EXPECT_EQ(dlg->StateWrites(), writes);
}

TEST_F(BaseValuesDlgTest, RemovalBeforeTheSelectedVehicleKeepsIt)
{
    CBaseValuesDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    Select(dlg, 2);
    ASSERT_EQ(dlg->SelectedCar(), &g_Cars[2]);
    // The list moves the records behind the first down, then tells its listeners.
    g_Cars[0].SetBoxName(L"Car B");
    g_Cars[1].SetBoxName(L"Car C");
    g_Cars[1].m_AxleData.startPhi.z = 0.0;
    g_nCars = 2;
    // The selected vehicle was at index 2; with the one at 0 gone it is at 1, and the selection
    // has to follow it there.
    dlg->CarRemoved(0);
    EXPECT_EQ(dlg->SelectedCar(), &g_Cars[1]);
    // An edit after the move shows that input reaches the shifted record and not its neighbour.
    Enter(dlg, IDC_BASE_YAW, "20");
    EXPECT_NEAR(g_Cars[1].m_AxleData.startPhi.z, 20 * kDegToRad, 1e-9);
    EXPECT_EQ(g_Cars[0].m_AxleData.startPhi.z, 0.0);

    // An exchange moves the selection with the vehicle and renames the entries.
    std::swap(g_Cars[0].m_AxleData.startPhi, g_Cars[1].m_AxleData.startPhi);
    g_Cars[0].SetBoxName(L"Car C");
    g_Cars[1].SetBoxName(L"Car B");
    // The records have already changed places when the dialog is told. Car C goes from index 1 to
    // 0, and its entry reads "1  Car C" because the number is the position plus one.
    dlg->CarsSwapped(0, 1);
    EXPECT_EQ(dlg->SelectedCar(), &g_Cars[0]);
    EXPECT_EQ(ui::FindControlAs<wxComboBox>(dlg, IDC_BASE_COMBO)->GetString(0), "1  Car C");
}

TEST_F(BaseValuesDlgTest, MultibodyEntryTurnsTheSystem)
{
    OneBodySystem mbs;
    // The link lasts for this test's scope and is set before the dialog opens, so the list is
    // filled with the system in it.
    ScopedPlanViewLink<MultibodyDragLink> link(&mbs);
    CBaseValuesDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    auto* combo = ui::FindControlAs<wxComboBox>(dlg, IDC_BASE_COMBO);
    ASSERT_EQ(combo->GetCount(), 4u);
    EXPECT_EQ(combo->GetString(3), "Multibody system");
    EXPECT_EQ(combo->GetString(0), "1  Car A");
    Select(dlg, 3);
    EXPECT_EQ(dlg->SelectedCar(), nullptr);
    // Roll shows 0.00 although the body stands at 0.1 rad, and the yaw entry below leaves that 0.1
    // untouched.
    EXPECT_EQ(Text(dlg, IDC_BASE_ROLL), L"0.00");
    Enter(dlg, IDC_BASE_YAW, "20");
    EXPECT_NEAR(mbs.phi.z, 20 * kDegToRad, 1e-9);
    EXPECT_NEAR(mbs.phi.x, 0.1, 1e-12);
}

// Laid out anew at the narrow width, a group still shown would be squeezed to
// nothing, which the toolkit refuses with a warning.
TEST_F(BaseValuesDlgTest, AVehicleFlatAtOpeningHidesThe3DGroupUntilItIsNeeded)
{
    CBaseValuesDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    // The group's size in the ordinary wide layout, kept to compare with the group that is hidden
    // at first and shown later.
    const wxSize wide = ui::FindControl(dlg, IDC_BASE_GROUP3D)->GetSize();
    ToggleBaseValuesDlg(frame);
    wxYield();

    // The vehicle becomes flat while the dialog is closed, so the next one must hide the group
    // while opening and not through a later update.
    g_Cars[0].m_AxleData.cogHeight = 0;
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    wxWindow* group = ui::FindControl(dlg, IDC_BASE_GROUP3D);
    EXPECT_FALSE(group->IsShown());
    EXPECT_FALSE(ui::FindControl(dlg, IDC_BASE_Z + 1)->IsShown());
    g_Cars[0].m_AxleData.cogHeight = 0.5;
    dlg->UpdateState();
    wxYield();
    EXPECT_TRUE(group->IsShown());
    EXPECT_TRUE(ui::FindControl(dlg, IDC_BASE_Z + 1)->IsShown());
    // Shown again, the group must have its full size and not one left over from the narrow layout.
    EXPECT_EQ(group->GetSize(), wide);
}

} // namespace
