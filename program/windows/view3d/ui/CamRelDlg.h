#pragma once
// Ties the 3D camera to a vehicle or the multibody system during the
// animation and aims it at a target vehicle; the camera record changes only
// on OK.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/frame/OGLOptionsLinks.h"

#include <cstdint>

class C3DCameraParams;

namespace GUI {

class CCamRelDlg : public KZVLib::CKZVDialog {
public:
    enum : int {
        IDD = 405,
        IDC_RELATIVE = 1015,
        IDC_TARGET = 1016,
        IDC_DRIVERS_VIEW = 1080,
        IDC_CONST_ROTATION = 1081,
        IDC_PITCH_ROLL = 1082,
    };

    explicit CCamRelDlg(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnOK() override;
    // The relative list in the chosen vehicle's colour.
    void CtlColor();

    // Combo indices: 0 none, 1 .. n the vehicles, n + 1 the multibody system.
    int32_t m_nRelative = 0;
    int32_t m_bConstRotation = 0;
    int32_t m_bPitchRoll = 0;
    int32_t m_bDriversView = 0;
    int32_t m_nTarget = 0;

private:
    C3DCameraParams& Camera() const;
};

// The options dialog's camera button; the chosen relative object goes back
// into the options shown.
class CamRelDialogLink : public CameraRelativeDialogLink {
public:
    explicit CamRelDialogLink(int32_t& cameraVehicle) : m_cameraVehicle(cameraVehicle) {}
    bool Run(void* parent) override;

private:
    int32_t& m_cameraVehicle;
};

} // namespace GUI
