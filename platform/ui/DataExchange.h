#pragma once
// The data exchange of a dialog: one pass that moves every bound value from
// the variables to the controls or back, records the control it is at, and
// fails with the user exception once the error has been shown.
#include <string>

class wxWindow;

namespace ui {

// The failure of an exchange whose cause the user has been told already.
struct UserException {};

class DataExchange {
public:
    DataExchange(wxWindow* dialog, bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // The control with that id, recorded as the one the exchange is at; null
    // when the dialog has none.
    wxWindow* PrepareCtrl(int id);
    wxWindow* PrepareEditCtrl(int id);
    // Focuses the recorded control (an edit with its text selected) and
    // throws UserException.
    [[noreturn]] void Fail();

    const bool m_bSaveAndValidate;
    wxWindow* const m_pDlgWnd;
    int m_idLastControl = 0;
    bool m_bEditLastControl = false;
};

// The window whose notifications are ignored while its data are exchanged
// (the changes the exchange itself causes); per thread.
wxWindow* GetLockoutNotifyWindow();
void SetLockoutNotifyWindow(wxWindow* window);

// Makes a window the lockout-notify window for the life of a scope.
class LockoutNotify {
public:
    explicit LockoutNotify(wxWindow* window) : m_previous(GetLockoutNotifyWindow()) { SetLockoutNotifyWindow(window); }
    ~LockoutNotify() { SetLockoutNotifyWindow(m_previous); }
    LockoutNotify(const LockoutNotify&) = delete;
    LockoutNotify& operator=(const LockoutNotify&) = delete;

private:
    wxWindow* m_previous;
};

void DDX_Check(DataExchange* pDX, int id, int& value);
// The index of the checked button in the group that starts at id; -1 none.
void DDX_Radio(DataExchange* pDX, int id, int& value);
void DDX_CBIndex(DataExchange* pDX, int id, int& index);
void DDX_LBIndex(DataExchange* pDX, int id, int& index);
void DDX_Text(DataExchange* pDX, int id, std::wstring& value);

} // namespace ui
