#pragma once
// The tape measure's window: DX, DY, D and phi of the measurement, live. A
// modeless window of the plan view that lives and dies with the tool.
#include "platform/ui/Dialog.h"
#include "program/windows/planview/MassbandAction.h"

#include <wx/weakref.h>

#include <functional>
#include <string>

enum : int {
    IDD_MASSBAND = 190,
    IDC_MASSBAND_DX = 1111,
    IDC_MASSBAND_DY = 1112,
    IDC_MASSBAND_D = 1113,
    IDC_MASSBAND_PHI = 1114,
};

class CMassbandDlg : public ui::Dialog {
public:
    // onCancel ends the tool, which then destroys the window.
    CMassbandDlg(wxWindow* parent, std::function<void()> onCancel);

    // Shown normally and updated at once; false when it cannot be shown.
    bool CreateModeless();
    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    // Esc or the close box: the tool ends.
    void OnCancel() override;
    void SetValues(double dx, double dy);

    std::wstring m_strDX, m_strDY, m_strD, m_strPhi;

private:
    std::function<void()> m_onCancel;
};

// The window as the tool sees it; its end destroys the dialog.
class WxMassbandWindow : public MassbandWindow {
public:
    explicit WxMassbandWindow(CMassbandDlg* dialog) : m_pDialog(dialog) {}
    ~WxMassbandWindow() override;
    void SetValues(double dx, double dy) override
    {
        if (m_pDialog) m_pDialog->SetValues(dx, dy);
    }
    CMassbandDlg* Dialog() const { return m_pDialog.get(); }

private:
    // The view's window may take the dialog with it before the tool ends.
    wxWeakRef<CMassbandDlg> m_pDialog;
};

// The factory the plan view's hooks take.
std::unique_ptr<MassbandWindow> MakeMassbandWindow(wxWindow* parent, std::function<void()> onCancel);
