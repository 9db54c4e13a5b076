#pragma once
// The v-s-t page: a view on the selected vehicle's table of motion phases,
// solved backwards from the rest position when the user calculates, with
// what the solved table says about avoiding the collision and the same
// figures for the vehicle's copies.
#include "kzvlib/ui/KZVDialog.h"
#include "platform/ui/Dialog.h"
#include "program/model/kinematics/VstAvoidance.h"
#include "program/model/kinematics/VstTable.h"
#include "program/windows/kinematics/KinPageSupport.h"

#include <vector>

class CFzCombo;
class wxTextCtrl;
namespace KZVLib {
class CKZVNumEdit;
}

class CPKinVst : public ui::PropertyPage {
public:
    enum : int {
        IDD = 7326,
        IDC_CAR = 1391,
        IDC_CALCULATE = 1219,
        IDC_CLEAR = 1063,
        IDC_COMMENT = 1072,
        IDC_FIRST_INSERT = 1785,
        IDC_FIRST_DELETE = 1791,
        IDC_COPY_VEHICLE = 1140,
        IDC_DIAGRAMS = 1310,
        IDC_PERMITTED_SPEED = 1189,
        IDC_AVOID_DECEL = 1377,
        IDC_REACTION_TIME = 1296,
        IDC_THRESHOLD_TIME = 1068,
        IDC_ESCAPE_TIME = 1386,
        IDC_DISTANCE = 1379,
        IDC_TIME = 1380,
        IDC_STOP_DISTANCE = 1381,
        IDC_COLLISION_SPEED = 1382,
        IDC_DECEL_PERMITTED = 1383,
        IDC_DECEL_V0 = 1384,
        IDC_HIGHEST_STOP_SPEED = 1385,
        IDC_TIME_AVOID_SPEED = 1387,
        IDC_TIME_AVOID_COLLISION_SPEED = 1388,
        IDC_COMPARISON = 1561,
    };
    enum Row : int { kDs, kA, kDt, kVPrime, kDv, kV, kSiE, kTiE, kRows };

    explicit CPKinVst(wxWindow* parent);
    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    void SelectVehicle(int car);
    // Solves and stores the table, then evaluates it; nothing happens when a
    // value of the page is refused.
    void Calculate();
    void Clear();
    void InsertPhase(int k);
    void DeletePhase(int k);
    // Copies the selected vehicle for the comparison.
    void CopyVehicle();
    // The table as the vehicle's driving programme, simulated for the diagrams.
    void ShowDiagrams();
    // A toggle cell becomes an input or a result cell: by double click when
    // KINVST/USEDBLCLICK is 1, else from its context menu.
    bool TogglesByDoubleClick() const { return m_bDblClick; }
    void ToggleCell(int row, int index);

    static int CellId(int row, int index);
    // The radio buttons of boundary i (0..8) of the time origin and the reaction.
    static int TimeOriginId(int i) { return i < 8 ? 1553 + i : 1562; }
    static int ReactionId(int i) { return 1563 + i; }
    wxTextCtrl* Cell(int row, int index) const;
    const VstTable& Table() const { return m_table; }
    const VstAvoidance& Avoidance() const { return m_avoidance; }
    int SelectedVehicle() const { return m_nCar; }
    // The comparison text's tab stops in pixels.
    const std::vector<int>& ComparisonTabStops() const { return m_tabStops; }
    // The windows the simulation refreshes; the application's by default.
    void SetResultWindows(KinResultWindows* windows) { m_pWindows = windows; }

private:
    bool ReadControls();
    void FillControls();
    void Evaluate();
    void StoreComment();
    KZVLib::CKZVNumEdit* ToggleEdit(int row, int index) const;

    VstTable m_table;
    VstAvoidance m_avoidance;
    int m_nCar = -1;
    CFzCombo* m_pCar = nullptr;
    wxTextCtrl* m_pComment = nullptr;
    wxTextCtrl* m_pComparison = nullptr;
    KZVLib::CKZVBmpButton m_insert[6];
    KZVLib::CKZVBmpButton m_delete[8];
    std::vector<int> m_tabStops;
    AppKinResultWindows m_appWindows;
    KinResultWindows* m_pWindows = &m_appWindows;
    bool m_bDblClick = false;
};
