#pragma once
// The shift dialog of a drive-train acceleration phase: shift-up and
// shift-down engine speeds and the shift time, on the braking dialog's phase.
// Made once, then only hidden and shown again.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/windows/app/WxToolWindow.h"

struct CNewSeq50;

enum : int {
    IDD_ACCREALDLG = 2623,

    IDC_ACCREAL_UP = 3406,
    IDC_ACCREAL_DOWN = 3407,
    IDC_ACCREAL_TIME = 1063,
};

class AccRealDlgProc : public KZVLib::CKZVDialog {
public:
    explicit AccRealDlgProc(wxWindow* parent);
    ~AccRealDlgProc() override;

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // The refresh (user message 0): the fields again while the braking dialog
    // is visible, otherwise the dialog closes itself.
    void OnRefresh();
    void FillAccRealFields();

    static CNewSeq50* GetPhase();

private:
    void OnClose(wxCloseEvent& event);
    void PlaceAtBrakingDialog();

    WxValueDialog m_items{this};
    int m_nUp = 0;
    int m_nDown = 0;
    double m_dTime = 0;
    WxToolWindow m_toolWindow{ToolSlot::ManoeuvreDlg2, *this};
};

extern AccRealDlgProc* g_hwndAccRealDlg;

// Makes the dialog when it is missing, shows it and fills it.
AccRealDlgProc* ShowAccRealDlg(wxWindow* parent);
