#pragma once
// The simple pedestrian accident page: the collision worked through in closed
// form from the positions at the site, kept in the program-wide pedestrian
// record for the value report, and simulated for the diagrams on request.
#include "platform/ui/Dialog.h"
#include "program/model/kinematics/KinematicsSettings.h"
#include "program/windows/kinematics/KinPageSupport.h"

#include <vector>

class CFzCombo;
class wxTextCtrl;

class CPKinPedestrian : public ui::PropertyPage {
public:
    enum : int {
        IDD = 1008,
        IDC_AF = 1531,
        IDC_AM = 1528,
        IDC_AVERM = 1377,
        IDC_SBE = 1529,
        IDC_SF1 = 1532,
        IDC_SF2 = 1371,
        IDC_SKE = 1530,
        IDC_TR = 1296,
        IDC_TS = 1068,
        IDC_VE = 1527,
        IDC_VF = 1375,
        IDC_VZUL = 1189,
        IDC_VEHICLE = 1534,
        IDC_PEDESTRIAN = 1394,
        IDC_TEXT = 1533,
        IDC_DIAGRAMS = 1310,
    };

    CPKinPedestrian(wxWindow* parent, const wxString& caption);
    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    // Reads the page, calculates and, when the case could be solved, keeps
    // it in the record; the page is refilled either way. False when a value
    // of the page was refused.
    bool Calculate();
    // The case as driving programmes of the two vehicles, run for the diagrams.
    void Simulate();
    const KinPedData& Data() const { return m_data; }
    // The report's tab stops in pixels.
    const std::vector<int>& TextTabStops() const { return m_tabStops; }
    // The windows the simulation refreshes; the application's by default.
    void SetResultWindows(KinResultWindows* windows) { m_pWindows = windows; }

private:
    void FillCombos();

    KinPedData m_data;
    CFzCombo* m_pVehicle = nullptr;
    CFzCombo* m_pPedestrian = nullptr;
    wxTextCtrl* m_pText = nullptr;
    AppKinResultWindows m_appWindows;
    KinResultWindows* m_pWindows = &m_appWindows;
    std::vector<int> m_tabStops;
    bool m_bBusy = false;
};
