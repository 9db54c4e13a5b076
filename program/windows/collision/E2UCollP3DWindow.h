#pragma once
// The wizard's 3D page: shows the 3D window while it is in front, chooses
// the vehicle the camera rides with and starts a video of the animation.
#include "program/windows/collision/WizardPage.h"

class wxOwnerDrawnComboBox;

class CE2UCollP3DWindow : public WizardPage {
public:
    static constexpr int kDialogId = 1011;
    enum : int {
        IDC_WIZARD_CAMERA_VEHICLE = 1134,
        IDC_WIZARD_DRIVERS_VIEW = 1080,
        IDC_WIZARD_ANIMATION = 1198,
    };

    CE2UCollP3DWindow(wxWindow* parent, WizardSheet& sheet);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnSetActive() override;
    bool OnKillActive() override;

    int m_bDriversView = 0;
    int m_nCamVehicle = 0; // 0 none, n vehicle n - 1

private:
    void OnAnimation();

    wxOwnerDrawnComboBox* m_pVehicles;
};
