#pragma once
// Whether a vehicle would have missed the collision with a lower start speed
// or a harder braking, found by repeating the forward run of the scene.
#include "platform/ui/Dialog.h"
#include "program/model/kinematics/AvoidanceReport.h"

#include <memory>

class CFzCombo;
class CTTCheckListBox;
class wxStaticText;
class wxTextCtrl;

namespace GUI {

class CAvoidanceKineticDlg : public ui::Dialog {
public:
    enum : int {
        IDD = 325,
        IDC_VEHICLE = 1220,
        IDC_SPEED = 1635,
        IDC_REDUCE = 1643,
        IDC_BRAKE = 1644,
        IDC_LIST = 1354,
        IDC_CALCULATE = 1636,
        IDC_RESULT = 1645,
        IDC_UNIT = 15018,
    };

    explicit CAvoidanceKineticDlg(wxWindow* parent);
    ~CAvoidanceKineticDlg() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnVehicleChanged();
    void OnCalculate();

    int Mode() const { return m_nMode; }

private:
    void ShowSpeed(double speed);

    static inline int s_nLastCar = 0;
    int m_nCar = 0;
    double m_dSpeed = 0; // m/s
    int m_nMode = 0;
    CFzCombo* m_pCombo = nullptr;
    CTTCheckListBox* m_pList = nullptr;
    wxStaticText* m_pResult = nullptr;
    struct Slot;
    std::unique_ptr<Slot> m_slot;
};

} // namespace GUI

extern GUI::CAvoidanceKineticDlg* g_pAvoidanceKineticDlg;

// The plan view's command 7090 reaches the dialog through this link.
void InstallKineticAvoidanceLink();
void RemoveKineticAvoidanceLink();
