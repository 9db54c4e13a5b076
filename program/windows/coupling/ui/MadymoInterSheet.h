#pragma once
// The occupant solver's settings for one vehicle of a simulated collision:
// collision and pulse, seat, seat stiffness, occupant and restraints, each on
// its own page; the last page starts the solver. The pages hold the values
// while the sheet is open; the vehicle's record keeps them.
#include "platform/ui/PropertySheet.h"
#include "program/model/vehicle/CarMadymoParams.h"

#include <string>

class CFzCombo;
class CMadymoInterSheet;

enum : int {
    // pulse page
    IDC_MAD_COLLISION = 1219,
    IDC_MAD_CAR = 1356,
    IDC_MAD_PULSE = 1357,
    IDC_MAD_TSTART = 1505,
    // seat page
    IDC_MAD_PHI1 = 1225,
    IDC_MAD_L1 = 1067,
    IDC_MAD_PHI2 = 1070,
    IDC_MAD_L2 = 1071,
    IDC_MAD_H = 1072,
    IDC_MAD_V = 1073,
    // seat-stiffness page
    IDC_MAD_MEL = 1226,
    IDC_MAD_PHIEL = 1230,
    IDC_MAD_PHIPL1 = 1231,
    IDC_MAD_MPL1 = 1232,
    IDC_MAD_PHIPL2 = 1233,
    IDC_MAD_MPL2 = 1234,
    IDC_MAD_HYST = 1235,
    IDC_MAD_PRESET = 1229,
    // occupant page
    IDC_MAD_MASS = 1223,
    IDC_MAD_MASS_UNIT = 1228,
    IDC_MAD_SEATSIDE = 1224,
    IDC_MAD_X = 1360,
    IDC_MAD_Y = 1067,
    IDC_MAD_Z = 1068,
    IDC_MAD_LHD = 1514,
    // options page
    IDC_MAD_SOLVER = 1226,
    IDC_MAD_SOLVER_BROWSE = 1403,
    IDC_MAD_RESULTS = 1228,
    IDC_MAD_RESULTS_BROWSE = 1220,
    IDC_MAD_MAXTIME = 1227,
    IDC_MAD_TIMERANGE = 1231,
    IDC_MAD_AIRBAG = 1222,
    IDC_MAD_AIRBAG_TIME = 1224,
    IDC_MAD_SEATBELT = 1225,
    IDC_MAD_SHOULDER_ONLY = 1229,
    IDC_MAD_LAP_ONLY = 1230,
    IDC_MAD_SIDE_IMPACT = 1232,
    IDC_MAD_SIDE_CONTACT = 1233,
    IDC_MAD_PRETENSIONER = 1223,
    IDC_MAD_PRET_TIME = 1067,
    IDC_MAD_CALCULATE = 1219,
    IDC_MAD_CALCULATE_ALL = 1221,
};

class CMadymoInterPagePuls : public ui::PropertyPage {
public:
    CMadymoInterPagePuls(wxWindow* parent, CMadymoInterSheet* sheet);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnSetActive() override;
    bool OnKillActive() override;

    double GetPulseDuration() const;
    int GetSelCar() const;

    int m_nCollision = 0;
    double m_tStart = 0;
    int m_nPulse = 0;
    int m_nCar = 0; // the vehicle whose record the pages hold

private:
    void OnCollisionChanged();

    CMadymoInterSheet* m_pSheet;
    CFzCombo* m_pCombo;
};

class CMadymoInterPageSeat : public ui::PropertyPage {
public:
    CMadymoInterPageSeat(wxWindow* parent, CMadymoInterSheet* sheet);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnSetActive() override;
    bool OnKillActive() override;

    double m_phi1 = 22.0, m_l1 = 60.0, m_phi2 = 0, m_l2 = 20.0, m_h = 0, m_v = 5.0;

private:
    CMadymoInterSheet* m_pSheet;
};

class CMadymoInterPageSeatStiffness : public ui::PropertyPage {
public:
    CMadymoInterPageSeatStiffness(wxWindow* parent, CMadymoInterSheet* sheet);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnSetActive() override;
    bool OnKillActive() override;
    // The preset's values from the profile; factors never accumulate.
    void ApplyPreset();

    double m_mEl = 1091, m_mPl1 = 1818, m_mPl2 = 1846;
    double m_phiEl = 7, m_phiPl1 = 15, m_phiPl2 = 20;
    double m_hysteresis = 10000;
    int m_nPreset = -1;

private:
    CMadymoInterSheet* m_pSheet;
};

class CMadymoInterPageOccupant : public ui::PropertyPage {
public:
    CMadymoInterPageOccupant(wxWindow* parent, CMadymoInterSheet* sheet);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnSetActive() override;
    bool OnKillActive() override;

    double m_mass = 75;
    int m_nSeatSide = 1;
    double m_x = 0, m_y = 0.375, m_z = 0.5;
    int m_bLeftHandDrive = 1;

private:
    CMadymoInterSheet* m_pSheet;
};

class CMadymoInterPageOptions : public ui::PropertyPage {
public:
    CMadymoInterPageOptions(wxWindow* parent, CMadymoInterSheet* sheet);
    ~CMadymoInterPageOptions() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void UpdateControlStates();
    void UpdateTimeRange();

    std::wstring m_strSolver;
    std::wstring m_strResults;
    std::wstring m_strTimeRange;
    int m_nMaxSimTime = 4;
    double m_tAirbag = -0.025, m_tPretensioner = -0.035;
    int m_bAirbag = 0, m_bSeatBelt = 0, m_bPretensioner = 0;
    int m_bShoulderOnly = 0, m_bLapOnly = 0, m_bSideImpact = 0, m_bSideContact = 1;

private:
    void Calculate(bool allCases);
    void ChooseResultsFolder();

    CMadymoInterSheet* m_pSheet;
};

class CMadymoInterSheet : public ui::PropertySheet {
public:
    explicit CMadymoInterSheet(wxWindow* parent);

    // Between the pages and the record of vehicle car: store true copies the
    // pages into the record, false the record into the pages. -1: nothing.
    void ExchangeCarParams(int car, bool store);
    int GetSelCar() const;

    CMadymoInterPagePuls* m_pPuls;
    CMadymoInterPageSeat* m_pSeat;
    CMadymoInterPageSeatStiffness* m_pStiffness;
    CMadymoInterPageOccupant* m_pOccupant;
    CMadymoInterPageOptions* m_pOptions;
};

// Opens the sheet from the plan view's command.
void InstallOccupantCouplingSheet(wxWindow* parent);
void RemoveOccupantCouplingSheet();
