#pragma once
// The forward impact window (dialog 315): the fields, buttons and bars over
// the forward impact controller. The controller calculates; the window gives
// it the fields it reads and shows, and lives exactly as long as it.
#include "kzvlib/ui/KZVDialog.h"
#include "program/model/collision/RurovForwards.h"

#include <memory>
#include <string>
#include <vector>

class RurovForwardsWnd;
class WxToolWindow;
class wxComboBox;

namespace KZVLib {
class CKZVNumEdit;
}

// The controller whose window is a RurovForwardsWnd.
class WindowedRurovForwards : public CRurovForwardsDlg {
public:
    explicit WindowedRurovForwards(RurovForwardsWnd& wnd) : m_wnd(wnd) {}

    void UpdateResults(int haveResults) override;
    void UpdatePreImpactSpeeds() override;
    void UpdateControls() override;
    bool ReadFields() override;
    void ShowFields() override;
    void SaveImpactUndoStep() override;
    void InvalidateMainFrame() override;
    void ShowToolStates() override;
    void SetItemText(int id, const std::wstring& text) override;
    VehicleChoiceList* GetCarList(int which) override;

private:
    RurovForwardsWnd& m_wnd;
};

class RurovForwardsWnd : public KZVLib::CKZVDialog {
public:
    enum : int {
        IDD = 315,
        IDC_CAR1 = 1270,
        IDC_CAR2 = 1271,
        IDC_COLOR1 = 1798,
        IDC_COLOR2 = 1340,
        IDC_SPEED1 = 891,
        IDC_SPEED2 = 901,
        IDC_SPEEDBAR1 = 896,
        IDC_SPEEDBAR2 = 897,
        IDC_DIR1 = 837,
        IDC_DIR2 = 842,
        IDC_YAWRATE1 = 834,
        IDC_YAWRATE2 = 845,
        IDC_POSTSPEED1 = 816,
        IDC_POSTSPEED2 = 835,
        IDC_POSTDIR1 = 818,
        IDC_POSTDIR2 = 841,
        IDC_POSTYAWRATE1 = 821,
        IDC_POSTYAWRATE2 = 843,
        IDC_DELTAV1 = 823,
        IDC_DELTAV2 = 844,
        IDC_ENERGY1 = 838,
        IDC_ENERGY2 = 839,
        IDC_DEFORM1 = 1110,
        IDC_DEFORM2 = 163,
        IDC_EESTEXT1 = 824,
        IDC_EESTEXT2 = 846,
        IDC_EESEDIT1 = 825,
        IDC_EESEDIT2 = 847,
        IDC_EESFIX1 = 826,
        IDC_EESFIX2 = 848,
        IDC_EESRESULT1 = 828,
        IDC_EESRESULT2 = 832,
        IDC_CATALOGUE1 = 1329,
        IDC_CATALOGUE2 = 1363,
        IDC_MODE_SEPSPEED = 1050,
        IDC_MODE_K = 1051,
        IDC_SEPSPEED = 830,
        IDC_K = 827,
        IDC_MU = 849,
        IDC_SEPSPEED_TEXT = 1052,
        IDC_POINT_TOOL = 829,
        IDC_PLANE_TOOL = 850,
        IDC_X = 1282,
        IDC_Y = 1284,
        IDC_Z = 1287,
        IDC_PHI = 1288,
        IDC_PSI = 1289,
        IDC_Z_LABEL = 445,
        IDC_PSI_LABEL = 455,
        IDC_Z_SPIN = 1617,
        IDC_PSI_SPIN = 1621,
        IDC_ENDSIM = 1041,
        IDC_CALCULATE = 1311,
        IDC_OPTIONS = 1049,
        IDC_RUROVNO = 1122,
        IDC_RUROVBAR = 1121,
        IDC_DEFORM_LABEL = 157,
        IDC_SPEED_LABEL = 159,
        IDC_EES_LABEL = 1697,
        IDC_POST_LABEL = 822,
        IDC_SPEEDUNIT_LABEL = 1696,
        IDC_POINT_LABEL = 1694,
        IDC_YAWRATE_LABEL = 820,
        IDC_POSTYAWRATE_LABEL = 833,
        ID_NEWRUROV = 1120,
    };

    explicit RurovForwardsWnd(wxWindow* parent);
    ~RurovForwardsWnd() override;

    WindowedRurovForwards& Controller() { return *m_ctrl; }

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // The one command of its own, bound by its id: the next collision of a run.
    static const std::vector<int>& HandledCommands();
    bool OnNotify(ui::Notification& notification) override;
    void OnOK() override {}
    void OnCancel() override;

    // Steps through the stored collisions (bar 1121) by a scroll code.
    void SelectRurov(int code);
    // A scroll request on a speed bar (the platform's codes; 8 ends a scroll).
    void OnSpeedScroll(int barId, int code, int thumb);
    void OnFixEES(int car);

    // The window's share of the controller's work.
    void UpdateResults(int haveResults);
    void UpdatePreImpactSpeeds();
    void UpdateControls();
    bool ReadFields();
    void ShowFields();
    void SetText(int id, const std::wstring& text);
    VehicleChoiceList* ChoiceList(int id);
    void ShowToolChecks(bool point, bool plane);

    // The start found fewer than two vehicles or no pair; the window goes.
    bool StartFailed() const { return m_bStartFailed; }

private:
    class CarList;

    void BuildControls();
    void ApplySpeed(int side);
    void FixedEESEntered(int car);
    void ImpactTool(bool point);
    void SelectCar(int side);
    void OpenCatalogue(int side);
    void OnScroll(wxScrollEvent& event);
    void OnSystemClose();
    void PaintColour(int id);
    KZVLib::CKZVNumEdit* Edit(int id) const;
    bool IsChecked(int id) const;
    void SetCheck(int id, bool checked);
    // True when the item's visibility changed.
    bool ShowItem(int id, bool show);
    void EnableItem(int id, bool enable);
    int SelectedCar(int side) const;

    std::unique_ptr<WindowedRurovForwards> m_ctrl;
    std::unique_ptr<WxToolWindow> m_tool;
    std::unique_ptr<CarList> m_lists[2];
    bool m_bStarted = false;
    bool m_bStartFailed = false;
    bool m_bClosing = false;
    int m_nSpeedBar[2] = {0, 0};
};

// Opens the window over parent unless one exists; the new window, or null
// when its start failed.
RurovForwardsWnd* CreateRurovForwardsWnd(wxWindow* parent);
// The open window; null when none is open.
RurovForwardsWnd* GetRurovForwardsWnd();

// The automation's "[CALCCRASH0]": opens the window (command 106) unless it is
// visible; else the separation speed (deltaV) or prescribed k, and the calculation.
void RurovForwardsCalcCrash0(bool deltaV, const std::wstring& value);
