#pragma once
// The two friction phase editors opened from the sequence editor: per-wheel
// dry friction ("REIBUNGSKOEF", phase type 20) and wet friction
// ("NASSREIBUNG", type 25). One window each, hidden and shown again.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/windows/app/WxToolWindow.h"

class wxScrollEvent;
class wxCloseEvent;
struct CNewSeq50;
class CCar;

enum : int {
    IDD_REIBUNGSKOEF = 2620,
    IDD_NASSREIBUNG = 2621,

    IDC_FRICTION_MEANDECEL = 1251,
    IDC_FRICTION_MEANDECEL_LABEL = 1253,
    IDC_WETFRICTION_DECEL20 = 859,
    IDC_WETFRICTION_DECEL80 = 858,
    IDC_WETFRICTION_UNIT20 = 100,
    IDC_WETFRICTION_UNIT80 = 101,
};

// The edit and scroll bar of each wheel, left then right of axles 1 to 5.
struct FrictionWheelControls {
    int edit;
    int bar;
};
extern const FrictionWheelControls kFrictionWheelControls[10];

class FrictionCoefDlgProc : public KZVLib::CKZVDialog {
public:
    explicit FrictionCoefDlgProc(wxWindow* parent);
    ~FrictionCoefDlgProc() override;

    int OnInitDialog() override;
    // Set-up and the refresh message: with 1 the window stays where it is.
    void OnRefresh(int arg);
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnCancel() override;

    // The editor that placement and caption follow.
    wxWindow* m_pEditor = nullptr;
    int m_nInitArg = 0;

private:
    CCar* Car() const;
    CNewSeq50* Phase() const;
    int Axles() const;
    void FillFrictionCoefFields();
    void ShowMeanFrictionDecel();
    // Working value and phase of one wheel, or of all 40.
    void SetWheel(int wheel, double mu);
    void SetAllWheels(double mu);
    void OnScroll(wxScrollEvent& event);
    void OnClose(wxCloseEvent& event);
    void FitToAxles();

    WxValueDialog m_items{this};
    WxToolWindow m_toolWindow{ToolSlot::WheelFrictionDlg, *this};
    double m_dWheel[10] = {};
    int m_nPos[10] = {};
    double m_dMeanDecel = 0;
};

class WetFrictionDlgProc : public KZVLib::CKZVDialog {
public:
    explicit WetFrictionDlgProc(wxWindow* parent);
    ~WetFrictionDlgProc() override;

    int OnInitDialog() override;
    void OnRefresh(int arg);
    bool OnCommand(int code, int id, wxWindow* control) override;

    wxWindow* m_pEditor = nullptr;
    int m_nInitArg = 0;

private:
    void ShowWetFrictionDecels();
    void Store();
    void OnClose(wxCloseEvent& event);

    WxValueDialog m_items{this};
    WxToolWindow m_toolWindow{ToolSlot::WetFrictionDlg, *this};
    double m_d20 = 0; // display unit
    double m_d80 = 0;
};

extern FrictionCoefDlgProc* g_hwndFrictionDlg;
extern WetFrictionDlgProc* g_hwndWetFrictionDlg;

// The editor's double click: the vehicle and phase into the dialog's globals,
// then the window shown (created as a child of parent the first time) and
// reloaded from the phase.
FrictionCoefDlgProc* ShowFrictionDlg(wxWindow* parent, wxWindow* editor, int car, CNewSeq50* phase);
WetFrictionDlgProc* ShowWetFrictionDlg(wxWindow* parent, wxWindow* editor, int car, CNewSeq50* phase);
