#pragma once
// The optimiser window: a mini frame over the plan view with the general
// page (method, options, run and progress), the settings page (per vehicle
// limits, EES target and weights) and the protocol page of the stored
// results. The settings live in the optimiser; the pages copy them in and out.
#include "platform/ui/Dialog.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/model/collision/OptimizerProgressView.h"

#include <wx/minifram.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include <string>

class CFzCombo;
class CTTCheckListBox;
class COptimizerSheet;
class wxBookCtrlBase;
class wxChoice;
class wxNotebook;
class wxStaticText;
class wxTextCtrl;

class COptimizerPageGeneral : public ui::PropertyPage {
public:
    COptimizerPageGeneral(wxWindow* parent, COptimizerSheet& sheet);
    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnCancel() override;
    void ShowProgress(double error, double bestError, int evaluations);
    void OnOptimize();
    bool IsRunning() const { return m_bRunning; }

    CTTCheckListBox* m_pOptions = nullptr;
    wxChoice* m_pMethod = nullptr;
    int m_bManualAbort = 0;

private:
    void EnableManualAbort();
    COptimizerSheet& m_sheet;
    bool m_bRunning = false;
};

class COptimizerPageSettings : public ui::PropertyPage {
public:
    COptimizerPageSettings(wxWindow* parent, COptimizerSheet& sheet);
    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnSelChangeCar();
    void OnSelChangeWeight();
    void OnDeletePosition();
    void ShowAngleControls();

    CFzCombo* m_pCar = nullptr;
    int m_nWeight = 0;
    double m_dDistWeight = 0, m_dAngleWeight = 0; // [%]
    double m_dVMax = 0, m_dVMin = 0, m_dEES = 0;  // [km/h]

private:
    COptimizerSheet& m_sheet;
};

class COptimizerPageProt : public ui::PropertyPage {
public:
    explicit COptimizerPageProt(wxWindow* parent);
    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnSetActive() override;
    void Rebuild();

    double m_dLimit = 0.1; // fraction
    std::wstring m_strProtocol;
};

class COptimizerSheet : public wxPanel {
public:
    explicit COptimizerSheet(wxWindow* parent);
    void UpdatePages();
    void ApplyPages();
    // The sheet and its tabs grow so that the general page's row of the run
    // and close buttons fits across.
    void WidenForButtons();
    // The sheet's size with one more tab height for each row of tabs beyond the first.
    wxSize FittedSize() const;
    // The frame was activated or deactivated: the control that had the focus
    // gets it back, else the first control of the page in front.
    void OnActivate(bool active);
    // A control of the sheet that has the focus is remembered; others are not.
    void RememberFocus(wxWindow* focus);
    // The control that gets the focus when the frame is activated; null for none.
    wxWindow* FocusOnActivation() const;
    int m_nActivations = 0; // activations the frame handed on
    wxBookCtrlBase* GetBookCtrl() const;

    COptimizerPageGeneral* m_pGeneral;
    COptimizerPageSettings* m_pSettings;
    COptimizerPageProt* m_pProt;
    int m_nCar = 0;

private:
    wxNotebook* m_book;
    wxWeakRef<wxWindow> m_pLastFocus;
};

class COptimizerFrame : public wxMiniFrame, public OptimizerProgressView {
public:
    explicit COptimizerFrame(wxWindow* parent);
    ~COptimizerFrame() override;
    bool Destroy() override;
    void ShowProgress(double error, double bestError, int evaluations) override;
    COptimizerSheet* GetSheet() const { return m_pSheet; }
    // Places the frame against the view's client rectangle in screen
    // coordinates from the stored position.
    void PlaceOver(const wxRect& view);
    void StorePosition();
    // The client area takes the sheet's size.
    void FitToSheet();

private:
    COptimizerSheet* m_pSheet = nullptr;
    OptimizerProgressView* m_pPrevious = nullptr;
    WxToolWindow m_toolWindow{ToolSlot::OptimizerFrame, *this};
    bool m_bGone = false;
};

// The open frame; null while there is none.
COptimizerFrame* OpenOptimizerFrame();
// The plan view's command 32833 reaches the frame through its link.
void InstallOptimizerWindow(wxWindow* frame);
void RemoveOptimizerWindow();
