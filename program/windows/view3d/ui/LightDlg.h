#pragma once
// The eight lights of the 3D view in one modal dialog. The dialog edits its
// own copies; the working fields always belong to the light the combo box
// shows and reach the copies on a change of light and on OK.
#include "kzvlib/ui/KZVDialog.h"
#include "program/scene/LightSourceParams.h"

class wxChoice;

class CLightDlg : public KZVLib::CKZVDialog {
public:
    enum : int {
        IDD = 282,
        IDC_POS_X = 108,
        IDC_POS_Y = 109,
        IDC_POS_Z = 110,
        IDC_DIR_X = 111,
        IDC_DIR_Y = 112,
        IDC_DIR_Z = 113,
        IDC_QUADRATIC = 1067,
        IDC_CONE = 1068,
        IDC_INTENSITY = 1069,
        IDC_SPIN_POS_X = 1420,
        IDC_SPIN_POS_Y = 1421,
        IDC_SPIN_POS_Z = 1422,
        IDC_ON = 1423,
        IDC_SPIN_DIR_X = 1424,
        IDC_SPIN_DIR_Y = 1425,
        IDC_SPIN_DIR_Z = 1426,
        IDC_LIGHT = 1427,
        IDC_LINEAR = 1428,
        IDC_LOCATION_LABEL = 1429,
        IDC_RANGE = 1430,
        IDC_CAMERA = 1649,
    };

    explicit CLightDlg(wxWindow* parent = nullptr);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnNotify(ui::Notification& notification) override;
    void OnOK() override;

    void LoadLight(int index);
    void EnableControls();
    void OnSwitch();
    void OnLightChanged();

    LightSourceParams m_Lights[8];
    int m_nLight = 0;

    // The working fields of the light shown.
    int m_bOn = 0;
    double m_dCone = 0;
    double m_dDir[3] = {0, 0, 0};
    double m_dLinear = 0;
    double m_dPos[3] = {0, 0, 0}; // [m]
    double m_dQuadratic = 0;
    double m_dIntensity = 1.0; // 1.0 = 100 %
    double m_dRange = 0;       // [m]
    int m_bCamera = 0;

private:
    void StoreLight(int index);
    void SetSpinPositions();

    wxChoice* m_pLight = nullptr;
};

// Runs the dialog over the lights; true on OK, when they hold the edits.
bool RunLightDialog(wxWindow* parent, LightSourceParams (&lights)[8]);
// The 3D window's light command opens the dialog through this.
void InstallLightDialog();
