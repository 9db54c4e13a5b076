#pragma once
// The backward path kinematics dialog: one vehicle's run-out rows from the
// rest back to the start, the tools that place its rest and intermediate
// positions, and the calculation. Modeless over the plan view, at most one.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/model/collision/KinPathBackwardsParams.h"

#include <array>
#include <vector>

class CFzCombo;
class COwnerDrawButton;
class CKinPathBackwardsDlg;

class KinPathBackwardsToolWindow : public WxToolWindow {
public:
    explicit KinPathBackwardsToolWindow(CKinPathBackwardsDlg& owner);
    bool IsOpen() const override;
    void Destroy() override;

private:
    CKinPathBackwardsDlg& m_owner;
};

class CKinPathBackwardsDlg : public KZVLib::CKZVDialog {
public:
    static constexpr int kTemplate = 329;
    enum : int {
        kCar = 1391,
        kCalculate = 1219,
        kTakeCarPos = 1649,
        kPickRest = 1662,
        kPickStart = 1457,
        kRemoveRest = 1463,
        kPickInter1 = 1452,   // positions 1 to 5: 1452 to 1456
        kRemoveInter1 = 1462, // positions 1 to 5: 1462 down to 1458
        kMueFirst = 1672,
        kBrakeFirst = 1678,
    };
    // Per row (0 rest .. 6 start); 0 where the row has no such field.
    static constexpr int kX[7] = {1651, 1344, 1083, 1652, 1653, 1654, 1655};
    static constexpr int kY[7] = {1658, 1345, 1084, 1068, 1659, 1660, 1661};
    static constexpr int kPsi[7] = {1665, 1666, 1667, 1668, 1669, 1670, 1671};
    static constexpr int kNy[7] = {1696, 1697, 1698, 1699, 1700, 1701, 1702};
    static constexpr int kV[7] = {2703, 1011, 1013, 2704, 2705, 2706, 2707};
    static constexpr int kT[7] = {2708, 1012, 1014, 2709, 2710, 2711, 2712};
    static constexpr int kS[7] = {0, 1684, 3001, 3002, 3003, 3004, 3005};
    // Per interval 0..5.
    static constexpr int kA[6] = {1690, 1691, 1656, 1693, 1694, 1695};

    explicit CKinPathBackwardsDlg(wxWindow* parent);
    ~CKinPathBackwardsDlg() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnCancel() override;
    void OnOK() override {}
    bool OnCommand(int code, int id, wxWindow* control) override;

    // Reads the dialog and runs the backward calculation on the selected vehicle.
    void Calculate();
    void OnSelChangeCar();
    void OnTakeCarPos();
    void OnPickRestPos();
    void OnPickInterPos(int n);
    void OnPickStartPos();
    void OnRemoveRestPos();
    void OnRemoveInterPos(int n);
    void UpdatePickButtons();
    void UpdateControls();

    const CKinPathBackwardsParams& WorkingRecord() const { return m_Params; }
    COwnerDrawButton* Button(int id) const;
    bool IsClosing() const { return m_bClosing; }

private:
    void BuildControls();
    void ReplaceUnitLabels();
    void ShowValues();
    bool ReadValues();
    int SelectedCar() const;
    void SendPickCommand(int command);
    void ShowPressed(COwnerDrawButton* button, bool pressed);
    void RedrawPlanView();

    COwnerDrawButton* m_pRestPick = nullptr;
    COwnerDrawButton* m_pStartPick = nullptr;
    COwnerDrawButton* m_pRestRemove = nullptr;
    std::array<COwnerDrawButton*, 5> m_pInterPick{};   // positions 1 to 5
    std::array<COwnerDrawButton*, 5> m_pInterRemove{}; // positions 1 to 5
    CFzCombo* m_pCarCombo = nullptr;
    CKinPathBackwardsParams m_Params;
    int m_nCarIndex = 0;
    int m_nShownCar = -1; // the vehicle whose record the fields hold
    int m_nBusy = 0;
    bool m_bClosing = false;
    KinPathBackwardsToolWindow m_toolWindow{*this};
};

// The open dialog; null while none is open.
extern CKinPathBackwardsDlg* g_pKinPathBackwardsDlg;
