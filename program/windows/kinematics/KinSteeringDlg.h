#pragma once
// How the further axles of a vehicle steer, edited one vehicle at a time: a
// knee angle and the slopes of the inner and the outer wheel per axle.
#include "kzvlib/ui/KZVDialog.h"
#include "program/model/kinematics/SteerKinEdit.h"

class CFzCombo;
class wxCheckBox;

class CKinSteeringDlg : public KZVLib::CKZVDialog {
public:
    enum : int { IDD = 208, IDC_SWITCH = 1212, IDC_VEHICLE = 1059 };
    // The end code when there is no vehicle to edit.
    static constexpr int kEndNoVehicle = 402;

    explicit CKinSteeringDlg(wxWindow* parent);

    int OnInitDialog() override;
    void OnOK() override;
    void OnVehicleChanged();
    void OnSwitch();

    // Control of a row (0..4): column 0 the label, 1 the knee in degrees,
    // 2 and 3 the inner slopes, 4 and 5 the outer slopes.
    static int RowId(int row, int column);
    int Vehicle() const { return m_session.Vehicle(); }

private:
    void ReadControls();
    void FillControls();
    void UpdateRows();

    SteerKinSession m_session;
    CFzCombo* m_pCombo = nullptr;
    wxCheckBox* m_pSwitch = nullptr;
};

// The plan view's steering command; the dialog's end code.
int RunKinSteeringDlg(wxWindow* parent);
