/*
 * Reads and writes the text of a dialog's controls by id, choosing at run time between a text
 * entry's value and any other control's label.
 */
#include "program/windows/app/WxDialogItemTexts.h"

#include "platform/ui/ControlLookup.h"

#include <wx/textentry.h>

std::wstring WxDialogItemTexts::GetItemText(int id) const
{
    wxWindow* control = ui::FindControl(m_dialog, id);
    if (!control) return std::wstring();
    // wxTextEntry does not derive from wxWindow, so only a dynamic cast can find it.
    if (auto* entry = dynamic_cast<wxTextEntry*>(control)) return entry->GetValue().ToStdWstring();
    return control->GetLabel().ToStdWstring();
}

void WxDialogItemTexts::SetItemText(int id, const std::wstring& text)
{
    wxWindow* control = ui::FindControl(m_dialog, id);
    if (!control) return;
    if (auto* entry = dynamic_cast<wxTextEntry*>(control))
        entry->ChangeValue(text);
    else
        control->SetLabel(text);
}
