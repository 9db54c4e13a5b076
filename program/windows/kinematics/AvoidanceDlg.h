#pragma once
// The closed-form avoidance figures of a vehicle's own driving programme,
// with the permitted speed they are measured against.
#include "kzvlib/ui/KZVDialog.h"

class CFzCombo;
class wxTextCtrl;

namespace GUI {

class CAvoidanceDlg : public KZVLib::CKZVDialog {
public:
    enum : int {
        IDD = 200,
        IDC_SPEED = 1189,
        IDC_VEHICLE = 1141,
        IDC_REPORT = 1144,
        IDC_COPY = 1140,
        IDC_UNIT = 101,
    };

    explicit CAvoidanceDlg(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    // Stores the typed speed in the vehicle shown and shows the chosen one.
    void OnVehicleChanged();
    void OnSpeedLeft();
    void OnCopyVehicle();

    int Vehicle() const { return m_nCar; }

private:
    void BuildReport();

    // The vehicle shown the next time the dialog opens.
    static inline int s_nLastCar = 0;
    int m_nCar = 0;
    double m_dSpeed = 0; // m/s
    CFzCombo* m_pCombo = nullptr;
    wxTextCtrl* m_pReport = nullptr;
};

} // namespace GUI

// The sequence editor's avoidance command: modal over the main frame.
int RunAvoidanceDlg(wxWindow* parent);
