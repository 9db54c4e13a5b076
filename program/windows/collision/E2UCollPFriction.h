#pragma once
// The wizard's friction page: the program-wide friction as a coefficient,
// as the deceleration it gives, or from a surface preset. The default
// friction takes a new value only from the coefficient's edit or a preset.
#include "program/windows/collision/WizardPage.h"

class CE2UCollPFriction : public WizardPage {
public:
    static constexpr int kDialogId = 238;
    enum : int {
        IDC_FRICTION_MU = 1198,
        IDC_FRICTION_DECEL = 1067,
        IDC_FRICTION_DECEL_UNIT = 1307,
        IDC_FRICTION_PRESET = 1512,
    };

    CE2UCollPFriction(wxWindow* parent, WizardSheet& sheet);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnSetActive() override;

    double m_dDecel = 0; // achievable deceleration [m/s²]
    double m_dMu = 0;    // friction coefficient
    int m_nPreset = -1;  // surface preset, 0 dry asphalt ... 4 ice

private:
    bool m_bReading = false;
};
