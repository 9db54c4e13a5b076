#pragma once
// The recorder window's two small dialogs, both on top of the other windows
// and owned by the plan view: the start time at which the recorded data are
// laid onto the simulation, and the corrections of the recorded signals.
// Both act on the vehicle selected in the recorder window.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/windows/app/WxToolWindow.h"

class wxCloseEvent;

class CUdsStartTimeDlg : public KZVLib::CKZVDialog {
public:
    enum : int { IDC_START_TIME = 1710 };

    explicit CUdsStartTimeDlg(wxWindow* owner);
    ~CUdsStartTimeDlg() override;

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // Stores the start time; the dialog stays open.
    void OnOK() override;
    // Closes the dialog and clears the recorder window's flags for it.
    void OnCancel() override;

private:
    void OnClose(wxCloseEvent& event);

    double m_dValue = 0; // the last accepted start time [s]
    WxValueDialog m_items{this};
    WxToolWindow m_toolWindow{ToolSlot::RecorderStartTimeDlg, *this};
};

class CUdsOffsetDlg : public KZVLib::CKZVDialog {
public:
    enum : int { IDC_AL = 3100, IDC_AQ = 3101, IDC_V = 3104 };

    explicit CUdsOffsetDlg(wxWindow* owner);
    ~CUdsOffsetDlg() override;

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // Update: the recorder window is redrawn.
    void OnOK() override;
    void OnCancel() override;

private:
    void OnClose(wxCloseEvent& event);

    double m_dValues[3] = {}; // al, aq and the velocity factor as last accepted
    WxValueDialog m_items{this};
    WxToolWindow m_toolWindow{ToolSlot::RecorderOffsetDlg, *this};
};

// The open dialogs; null while closed.
extern CUdsStartTimeDlg* g_hwndUdsStartTimeDlg;
extern CUdsOffsetDlg* g_hwndUdsOffsetDlg;

// The selected vehicle's start time into the dialog's field, two decimals;
// nothing without a selected vehicle.
void ShowUdsCursorTime(wxWindow* dlg);
// The selected vehicle's three corrections into the dialog's fields.
void ShowUdsOffsets(wxWindow* dlg);

// Creates and shows a dialog over the owner (the plan view's window), or
// brings the open one to the front.
CUdsStartTimeDlg* OpenUdsStartTimeDlg(wxWindow* owner);
CUdsOffsetDlg* OpenUdsOffsetDlg(wxWindow* owner);
