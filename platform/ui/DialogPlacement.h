#pragma once
// Dialog placements kept in the profile store, one section per dialog name
// ("CTexEditDlg", "CRSSDialog", ...): restored when the dialog is made,
// kept each time it is hidden (OK, Cancel, closing).
#include <wx/string.h>

class wxTopLevelWindow;

namespace ui {

// restore false keeps the window where it was made and only keeps its
// placement from now on.
void KeepPlacement(wxTopLevelWindow* window, const wxString& name, bool restore = true);

} // namespace ui
