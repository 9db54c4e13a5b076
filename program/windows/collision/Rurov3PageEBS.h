#pragma once
// The energy page: the deformation energy of a vehicle from its stiffness
// and crush profile, corrected for the direction of impact, and the speeds
// that follow for a given restitution or separation speed.
#include "platform/ui/Dialog.h"
#include "program/windows/collision/Rurov3PageSupport.h"

#include <cstdint>

class CFzCombo;

enum : int {
    IDC_R3_EBS = 1241,
    IDC_R3_DIRECTION = 1163,
    IDC_R3_ED = 1181,
    IDC_R3_EES = 3406,
    IDC_R3_MODE_K = 1715,
    IDC_R3_MODE_V = 1043,
    IDC_R3_K = 1031,
    IDC_R3_V = 830,
    IDC_R3_EBS_UNIT = 2001,
    IDC_R3_EES_UNIT = 2002,
    IDC_R3_V_UNIT = 1714,
    IDC_R3_ED_UNIT = 1542,
};

class CRurov3PageEBS : public ui::PropertyPage {
public:
    explicit CRurov3PageEBS(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnSetActive() override;
    bool OnKillActive() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    void Calculate();
    void LoadFromCar(int car);
    void StoreToCar(int car) const;
    void UpdateReadOnly();

    int m_nCar = 0;
    double m_dEd = 0;        // [J]
    double m_dEBS = 0;       // [m/s]
    double m_dDirection = 0; // [deg]
    int m_nSplitMode = 0;    // 0: k given, 1: v given
    double m_dEES = 0;       // [m/s]
    double m_dK = 0;
    double m_dV = 0; // [m/s]

private:
    // Reads, calculates and shows; false when a field holds no number.
    bool Recalculate();

    CFzCombo* m_pCombo = nullptr;
};
