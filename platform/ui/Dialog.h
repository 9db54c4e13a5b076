#pragma once
// The dialog base of the window layer: the dialogs' own life cycle (set-up,
// data exchange, OK and Cancel) over a wx dialog, with the toolkit's events
// translated into the notifications the dialogs' logic handles.
#include "platform/ui/DataExchange.h"
#include "platform/ui/Notify.h"

#include <wx/dialog.h>
#include <wx/panel.h>

#include <set>

namespace ui {

// Who receives the translated notifications of a window's controls.
class NotificationTarget {
public:
    // A command notification (EN_CHANGE, BN_CLICKED, ...); true when handled.
    virtual bool OnCommand(int code, int id, wxWindow* control) { return false; }
    // A notification with a result (UDN_DELTAPOS); true when handled.
    virtual bool OnNotify(Notification& notification) { return false; }
    // Enter in a control; true eats the key.
    virtual bool OnReturn(wxWindow* control) { return false; }
    // A spin button was released after moving.
    virtual void OnEndScroll(wxWindow* control) {}

protected:
    ~NotificationTarget() = default;
};

// Binds the events of a window and its controls and hands them on.
class NotificationTranslator {
public:
    NotificationTranslator(wxWindow* window, NotificationTarget* target);
    // Binds the per-control events (focus, key release) of controls made
    // since; the window calls it when it is set up.
    void AttachControls();
    void AttachControl(wxWindow* control);

private:
    wxWindow* m_window;
    NotificationTarget* m_target;
    std::set<wxWindow*> m_attached;
};

class Dialog : public wxDialog, public NotificationTarget {
public:
    Dialog(wxWindow* parent, const wxString& title, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~Dialog() override;

    // Set-up when the dialog is shown; the default loads the controls.
    virtual int OnInitDialog();
    virtual void DoDataExchange(DataExchange* pDX) {}
    // False when a binding refused its value (the user has been told).
    bool UpdateData(bool save = true);
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    // Modal; IDOK or IDCANCEL.
    int DoModal();

    wxWindow* GetDlgItem(int id) const;
    bool IsInitialized() const { return m_initialized; }

    // The OK (1) and Cancel (2) buttons in a row, for dialogs built in code.
    wxSizer* MakeOkCancel();

protected:
    NotificationTranslator m_translator;

private:
    void HandleInit(wxInitDialogEvent& event);
    bool m_initialized = false;
};

// A page of a property sheet, with the same life cycle.
class PropertyPage : public wxPanel, public NotificationTarget {
public:
    explicit PropertyPage(wxWindow* parent, const wxString& caption = wxString());

    virtual int OnInitDialog();
    virtual void DoDataExchange(DataExchange* pDX) {}
    bool UpdateData(bool save = true);
    virtual void OnOK() {}
    virtual void OnCancel() {}
    // The sheet's OK or Apply: the page's values take effect; false keeps
    // the sheet open. By default the page's OnOK.
    virtual bool OnApply();
    // The page came to the front (also the first time, after its set-up).
    virtual void OnSetActive() {}
    // The page is being left: by default it gives its values; false keeps it
    // in front.
    virtual bool OnKillActive() { return UpdateData(true); }
    // Marks the page as holding changes not yet applied; the sheet enables
    // Apply while any page does.
    void SetModified(bool changed = true);
    bool IsModified() const { return m_modified; }
    bool IsInitialized() const { return m_initialized; }

protected:
    NotificationTranslator m_translator;

private:
    bool m_initialized = false;
    bool m_modified = false;
};

} // namespace ui
