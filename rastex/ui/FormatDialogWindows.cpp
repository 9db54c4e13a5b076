/*
 * Finds the view registered for a model's dialog id, has it build a dialog and runs that modally,
 * turning the toolkit's result into the framework's.
 */
#include "rastex/ui/FormatDialogWindows.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/Modal.h"

#include <wx/dialog.h>

namespace rastex {

int WxFormatDialogs::Show(FormatDialogModel& model)
{
    const auto it = m_views.find(model.DialogId());
    if (it == m_views.end()) return fw::IDCANCEL;
    wxWindow* focus = wxWindow::FindFocus();
    // Without a focus window the dialog gets no owner.
    const std::unique_ptr<wxDialog> dialog = it->second(model, focus ? wxGetTopLevelParent(focus) : nullptr);
    if (!dialog) return fw::IDCANCEL;
    return ui::RunModal(*dialog) == wxID_OK ? fw::IDOK : fw::IDCANCEL;
}

WxFormatDialogs& FormatDialogWindows()
{
    static WxFormatDialogs windows;
    return windows;
}

} // namespace rastex
