#pragma once
// The lane-change dialog: direction, lateral offset, maximum lateral
// acceleration, steering speed and steering-manoeuvre share of the braking
// dialog's phase in steering mode 28, with three overtaking presets. Made
// once, then only hidden and shown again.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/windows/app/WxToolWindow.h"

struct CNewSeq50;

enum : int {
    IDD_SEITENV = 2622,

    IDC_LANE_OFFSET = 1083,
    IDC_LANE_ACCEL = 1084,
    IDC_LANE_RATE = 1085,
    IDC_LANE_SHARE = 1200,
    IDC_LANE_LEFT = 1080,
    IDC_LANE_RIGHT = 1081,
    IDC_LANE_PRESET = 1015,
    IDC_LANE_ACCEL_UNIT = 101,
    IDC_LANE_LENGTH_UNIT = 102,
};

class LaneChangeDlgProc : public KZVLib::CKZVDialog {
public:
    explicit LaneChangeDlgProc(wxWindow* parent);
    ~LaneChangeDlgProc() override;

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // User message 1025: texts, fields from the phase, placement, focus.
    void OnRefresh();
    // User message 1024 with the close command: hides the dialog when every
    // field holds a valid value; false when it stays open.
    bool OnCloseRequest();

    // The braking dialog's phase; null when gone.
    static CNewSeq50* GetPhase();

private:
    void OnClose(wxCloseEvent& event);
    void FillFields(const CNewSeq50& phase);
    void ShowPreset(const CNewSeq50& phase);
    void PlaceAtBrakingDialog();
    static double AccelFactor();

    WxValueDialog m_items{this};
    double m_dValue[4] = {}; // offset, acceleration, rate, share in display units
    WxToolWindow m_toolWindow{ToolSlot::ManoeuvreDlg1, *this};
};

extern LaneChangeDlgProc* g_hwndLaneChangeDlg;

// Makes the dialog when it is missing (hidden until shown).
LaneChangeDlgProc* CreateLaneChangeDlg(wxWindow* parent);
