#pragma once
// The dialog of every vehicle's diagram offsets: the shift and mirror of its
// way-over-time and speed-over-way curves. Each change goes into the vehicle
// at once, and only while the dialog has an owner.
#include "kzvlib/ui/KZVDialog.h"
#include "program/project/diagrams/DiaDialogValues.h"

class CFzCombo;

class CDiaOffsetDlg : public KZVLib::CKZVDialog {
public:
    static constexpr int IDD = 217;
    enum : int {
        IDC_VEHICLE = 1220,
        IDC_WAY_LABEL = 1001,
        IDC_SPEED_LABEL = 1002,
        IDC_SPEED_WAY = 5100,
        IDC_WAY_WAY = 5102,
        IDC_WAY_TIME = 5103,
        IDC_SPEED_MIRROR = 5104,
        IDC_WAY_MIRROR = 5106,
        IDC_TIME_MIRROR = 5107,
    };

    explicit CDiaOffsetDlg(wxWindow* parent = nullptr);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    void OnSelChangeVehicle();
    // A check box clicked or an edit left: the values go into the vehicle.
    void OnValueChanged();

    int m_nVehicle = 0;
    DiaOffsetValues m_Values;

private:
    void BuildControls();
    void LoadVehicle();

    CFzCombo* m_pVehicleCombo = nullptr;
};

// The offsets command of a diagram window: modal, owned by the main window.
void RunDiaOffsetDlg(wxWindow* owner);
