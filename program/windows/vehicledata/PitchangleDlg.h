#pragma once
// The pitch-angle dialog: per vehicle the mean deceleration before the start
// and the start pitch that follows from it.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/model/vehicledata/PitchAngle.h"

class CFzCombo;

enum : int {
    IDD_PITCHANGLE = 255,
    IDC_PITCH_COMBO = 1392,
    IDC_PITCH_DECEL = 1347,
    IDC_PITCH_UNIT = 1348,
    IDC_PITCH_ANGLE = 1067,
};

class CPitchangleDlg : public KZVLib::CKZVDialog {
public:
    CPitchangleDlg(wxWindow* parent, PitchPairs& pairs);

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnOK() override;

private:
    void ShowPair();
    bool ReadDecel();
    static double AccelFactor();

    int m_nCar = 0;
    PitchPairs& m_pairs;
    CFzCombo* m_pCombo = nullptr;
    WxValueDialog m_items{this};
    PitchPair m_shown;
};

// The side view's command: computes the pairs, runs the dialog and applies
// them on OK; true on OK.
bool EditPitchAngles(wxWindow* parent);
