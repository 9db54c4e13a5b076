#include "platform/ui/MenuItems.h"

#include "platform/ui/Notify.h"

#include <wx/menu.h>

#include <climits>

namespace ui {

wxMenuItem* AppendMenuCommand(wxMenu& menu, int id, const wxString& text, const wxString& help, wxItemKind kind)
{
    const int windowId = ToWindowId(id);
    if (windowId < SHRT_MAX) return menu.Append(windowId, text, help, kind);
    auto* item = new wxMenuItem(nullptr, 1, text, help, kind);
    item->SetId(windowId);
    return menu.Append(item);
}

} // namespace ui
