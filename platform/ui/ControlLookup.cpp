#include "platform/ui/ControlLookup.h"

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

wxWindow* FindControl(const wxWindow* parent, int id)
{
    if (!parent) return nullptr;
    const int wanted = ToWindowId(id);
    for (wxWindow* child : parent->GetChildren()) {
        if (child->GetId() == wanted) return child;
        // Top-level children (other dialogs) are not controls of this one.
        if (child->IsTopLevel()) continue;
        if (wxWindow* found = FindControl(child, id)) return found;
    }
    return nullptr;
}

int ControlId(const wxWindow* window)
{
    return window ? FromWindowId(window->GetId()) : 0;
}

} // namespace ui
