#pragma once
// The driver model's settings (dialog 307): steering limits of the road
// wheels and, coupled through the steering ratio, of the steering wheel, the
// look-ahead time and the model with the gains of its offset controller.
#include "kzvlib/ui/KZVDialog.h"
#include "program/model/manoeuvres/DriverModelEdit.h"

enum : int {
    IDD_DRIVERMOD = 307,
    IDC_DRIVER_MAXANGLE = 1547,
    IDC_DRIVER_MAXWHEELANGLE = 1548,
    IDC_DRIVER_MAXRATE = 1067,
    IDC_DRIVER_MAXWHEELRATE = 1072,
    IDC_DRIVER_LOOKAHEAD = 1068,
    IDC_DRIVER_FUZZY = 1545,
    IDC_DRIVER_PID = 1546,
    IDC_DRIVER_P = 1069,
    IDC_DRIVER_I = 1070,
    IDC_DRIVER_D = 1071,
};

class CDriverModDlg : public KZVLib::CKZVDialog {
public:
    explicit CDriverModDlg(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    // From and to the caller's record.
    void SetValues(const DriverModelValues& values);
    void GetValues(DriverModelValues& values) const;

    double m_dD = 0, m_dI = 0, m_dP = 0;
    double m_dLookAhead = 0;     // [s]
    double m_dMaxAngle = 0;      // road wheels [rad]
    double m_dMaxWheelAngle = 0; // steering wheel [rad]
    double m_dMaxRate = 0;       // road wheels [rad/s]
    double m_dMaxWheelRate = 0;  // steering wheel [rad/s]
    double m_dRatio = 0;
    int m_nModel = -1; // 0 fuzzy, 1 PID tangent steering

private:
    void EnableGains();
};

// Installs the dialog as the one EditDriverModel runs, owned by parent.
void InstallDriverModelDialog(wxWindow* parent);
