#pragma once
// The small window of a speed-limit phase: its minimum and maximum speed in
// the user's velocity unit. The sequence editor opens it for the phase it
// edits; closing only hides it. It reads the phase anew for every action and
// does nothing while there is none.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/windows/app/WxToolWindow.h"

class wxCloseEvent;

class CVMinMaxDlg : public KZVLib::CKZVDialog {
public:
    enum : int { IDC_VMIN = 141, IDC_VMAX = 142, IDC_VMIN_UNIT = 1016, IDC_VMAX_UNIT = 1017 };

    explicit CVMinMaxDlg(wxWindow* parent);
    ~CVMinMaxDlg() override;

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // The refresh the sequence editor asks for; with 1 the window stays where it is.
    void OnRefresh(int arg);
    // The phase's values into both fields.
    void FillVMinMax();

    // The argument of the first set-up.
    int m_nInitArg = 0;
    // The sequence editor the window is placed beside; null for none.
    wxWindow* m_pEditor = nullptr;

private:
    void Place();
    void OnClose(wxCloseEvent& event);

    WxValueDialog m_items{this};
    WxToolWindow m_toolWindow{ToolSlot::SpeedLimitsDlg, *this};
};

// The window while it exists; it is hidden, never destroyed, when closed.
extern CVMinMaxDlg* g_hwndVMinMaxDlg;

// The sequence editor's opening of a speed-limit phase: the phase becomes the
// one edited, and the window is made (parent: the plan view's window, else
// parent) and placed beside the editor, or, when it exists, shown and
// refreshed where it is.
CVMinMaxDlg* ShowVMinMaxDlg(wxWindow* parent, wxWindow* editor, int car, CNewSeq50* phase);
// The sequence editor reaches the window through its opener.
void InstallSpeedLimitsDlg(wxWindow* frame);
