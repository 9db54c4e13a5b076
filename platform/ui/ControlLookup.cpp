/*
 * Translates between dialog ids and toolkit ids, and finds controls by the former. IDOK and
 * IDCANCEL are swapped for wxID_OK and wxID_CANCEL on the way in and back on the way out; other
 * ids pass unchanged.
 */
#include "platform/ui/ControlLookup.h"

#include <wx/event.h>

namespace ui {

int ToWindowId(int id)
{
    if (id == IDOK) return wxID_OK;
    if (id == IDCANCEL) return wxID_CANCEL;
    return id;
}

int FromWindowId(int windowId)
{
    if (windowId == wxID_OK) return IDOK;
    if (windowId == wxID_CANCEL) return IDCANCEL;
    return windowId;
}

int ScrollRequestOf(int eventType)
{
    if (eventType == wxEVT_SCROLL_LINEUP) return SB_LINEUP;
    if (eventType == wxEVT_SCROLL_LINEDOWN) return SB_LINEDOWN;
    if (eventType == wxEVT_SCROLL_PAGEUP) return SB_PAGEUP;
    if (eventType == wxEVT_SCROLL_PAGEDOWN) return SB_PAGEDOWN;
    if (eventType == wxEVT_SCROLL_THUMBTRACK) return SB_THUMBTRACK;
    if (eventType == wxEVT_SCROLL_THUMBRELEASE) return SB_THUMBPOSITION;
    // Whatever is not matched above is reported as the end of scrolling.
    return SB_ENDSCROLL;
}

wxWindow* FindControl(const wxWindow* parent, int id)
{
    if (!parent) return nullptr;
    const int wanted = ToWindowId(id);
    for (wxWindow* child : parent->GetChildren()) {
        if (child->GetId() == wanted) return child;
        // Top-level children (other dialogs) are not controls of this one.
        if (child->IsTopLevel()) continue;
        // Passes on the caller's id, not the translated one, as each level translates it for
        // itself.
        if (wxWindow* found = FindControl(child, id)) return found;
    }
    return nullptr;
}

int ControlId(const wxWindow* window)
{
    return window ? FromWindowId(window->GetId()) : 0;
}

} // namespace ui
