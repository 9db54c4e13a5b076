#pragma once
// Dialog placements kept in the profile store, one section per dialog name
// ("CTexEditDlg", "CRSSDialog", ...): restored when the dialog is made,
// kept each time it is hidden (OK, Cancel, closing).
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxTopLevelWindow;
class wxWindow;

namespace ui {

// restore false keeps the window where it was made and only keeps its
// placement from now on. True when a kept placement was restored.
bool KeepPlacement(wxTopLevelWindow* window, const wxString& name, bool restore = true);

// The work area (the screen less the desktop's panels) of the display the
// window is on, or of the first display.
wxRect WorkAreaOf(const wxWindow* window);

// Moves the window inside its work area to where it covers least of
// keepClear (screen coordinates), beside it when there is room.
void PlaceClearOf(wxTopLevelWindow* window, const wxRect& keepClear);

} // namespace ui
