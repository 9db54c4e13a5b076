/*
 * Moves single values between a dialog's variables and its controls. Each DDX function first has
 * the DataExchange record its control, then copies in the direction m_bSaveAndValidate gives; a
 * missing control leaves the variable as it was. Fail relies on that record to find the control to
 * focus, so a check on a value must run before the next control is prepared.
 */
#include "platform/ui/DataExchange.h"

#include "platform/ui/ControlLookup.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace ui {

namespace {
thread_local wxWindow* t_lockout = nullptr;
}

wxWindow* GetLockoutNotifyWindow()
{
    return t_lockout;
}

void SetLockoutNotifyWindow(wxWindow* window)
{
    t_lockout = window;
}

wxWindow* DataExchange::PrepareCtrl(int id)
{
    m_idLastControl = id;
    m_bEditLastControl = false;
    return FindControl(m_pDlgWnd, id);
}

wxWindow* DataExchange::PrepareEditCtrl(int id)
{
    wxWindow* w = PrepareCtrl(id);
    m_bEditLastControl = true;
    return w;
}

// The exception leaves the whole exchange at once: values moved before it stay moved, and later
// bindings do not run.
void DataExchange::Fail()
{
    if (wxWindow* w = FindControl(m_pDlgWnd, m_idLastControl)) {
        if (m_bEditLastControl)
            if (auto* edit = dynamic_cast<wxTextEntry*>(w)) edit->SelectAll();
        if (wxWindow::FindFocus() != w) w->SetFocus();
    }
    throw UserException{};
}

void DDX_Check(DataExchange* pDX, int id, int& value)
{
    auto* box = dynamic_cast<wxCheckBox*>(pDX->PrepareCtrl(id));
    if (!box) return;
    if (pDX->m_bSaveAndValidate) {
        value = box->Is3State() ? static_cast<int>(box->Get3StateValue()) : (box->GetValue() ? 1 : 0);
    } else if (box->Is3State()) {
        // 2 stands for undetermined in both directions; a nonzero value other than 2 loads as
        // checked.
        box->Set3StateValue(value == 2 ? wxCHK_UNDETERMINED : value ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    } else {
        box->SetValue(value != 0);
    }
}

// Counts only radio buttons, from the first up to the next one that carries wxRB_GROUP, in the
// order of the parent's child list. With A, B, C and B checked, saving gives 1; loading 1 checks B
// and clears the others, and -1 matches no button.
void DDX_Radio(DataExchange* pDX, int id, int& value)
{
    wxWindow* first = pDX->PrepareCtrl(id);
    if (!first || !first->GetParent()) return;
    if (pDX->m_bSaveAndValidate) value = -1;
    const wxWindowList& siblings = first->GetParent()->GetChildren();
    int index = 0;
    bool inGroup = false;
    for (wxWindow* w : siblings) {
        if (w == first) inGroup = true;
        if (!inGroup) continue;
        auto* radio = dynamic_cast<wxRadioButton*>(w);
        if (!radio) continue;
        if (w != first && radio->HasFlag(wxRB_GROUP)) break;
        if (pDX->m_bSaveAndValidate) {
            if (radio->GetValue()) value = index;
        } else {
            radio->SetValue(index == value);
        }
        ++index;
    }
}

void DDX_CBIndex(DataExchange* pDX, int id, int& index)
{
    auto* box = dynamic_cast<wxItemContainer*>(pDX->PrepareCtrl(id));
    if (!box) return;
    if (pDX->m_bSaveAndValidate)
        index = box->GetSelection();
    else if (index >= 0 && index < static_cast<int>(box->GetCount()))
        box->SetSelection(index);
    else
        box->SetSelection(wxNOT_FOUND);
}

void DDX_LBIndex(DataExchange* pDX, int id, int& index)
{
    DDX_CBIndex(pDX, id, index);
}

void DDX_Text(DataExchange* pDX, int id, std::wstring& value)
{
    auto* edit = dynamic_cast<wxTextEntry*>(pDX->PrepareEditCtrl(id));
    if (!edit) return;
    // ChangeValue, unlike SetValue, sends no text event.
    if (pDX->m_bSaveAndValidate)
        value = edit->GetValue().ToStdWstring();
    else
        edit->ChangeValue(value);
}

} // namespace ui
