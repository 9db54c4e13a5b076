#include "platform/ui/MenuItems.h"

#include "platform/ui/Notify.h"

#include <wx/menu.h>

#include <climits>

namespace ui {

wxMenuItem* AppendMenuCommand(wxMenu& menu, int id, const wxString& text, const wxString& help, wxItemKind kind,
                              const wxBitmapBundle& picture)
{
    const int windowId = ToWindowId(id);
    auto* item = new wxMenuItem(nullptr, windowId < SHRT_MAX ? windowId : 1, text, help, kind);
    if (windowId >= SHRT_MAX) item->SetId(windowId);
    // The toolkit makes the entry's widget when it is appended: the picture must be there before.
    if (picture.IsOk() && kind == wxITEM_NORMAL) item->SetBitmap(picture);
    return menu.Append(item);
}

} // namespace ui
