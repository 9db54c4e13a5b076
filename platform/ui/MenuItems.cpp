/*
 * Builds entries in one helper and adds them to a menu, which then owns them. Command numbers are
 * turned into window ids on the way in and back again when an entry is copied, so callers deal in
 * command numbers only.
 */
#include "platform/ui/MenuItems.h"

#include "platform/ui/Notify.h"

#include <wx/menu.h>

#include <climits>

namespace ui {

namespace {

wxMenuItem* MakeMenuCommand(int id, const wxString& text, const wxString& help, wxItemKind kind,
                            const wxBitmapBundle& picture)
{
    const int windowId = ToWindowId(id);
    // A window id of 57600 is constructed as 1 and corrected on the next line, before the entry
    // joins a menu.
    auto* item = new wxMenuItem(nullptr, windowId < SHRT_MAX ? windowId : 1, text, help, kind);
    if (windowId >= SHRT_MAX) item->SetId(windowId);
    // The toolkit makes the entry's widget when it is added: the picture must be there before.
    if (picture.IsOk() && kind == wxITEM_NORMAL) item->SetBitmap(picture);
    return item;
}

} // namespace

wxMenuItem* AppendMenuCommand(wxMenu& menu, int id, const wxString& text, const wxString& help, wxItemKind kind,
                              const wxBitmapBundle& picture)
{
    return menu.Append(MakeMenuCommand(id, text, help, kind, picture));
}

wxMenuItem* InsertMenuCommand(wxMenu& menu, size_t position, int id, const wxString& text, const wxString& help,
                              wxItemKind kind)
{
    return menu.Insert(position, MakeMenuCommand(id, text, help, kind, wxBitmapBundle()));
}

wxMenuItem* CopyMenuCommand(wxMenu& menu, const wxMenuItem& item)
{
    wxMenuItem* copy =
        AppendMenuCommand(menu, FromWindowId(item.GetId()), item.GetItemLabel(), item.GetHelp(), item.GetKind());
    // Asking an entry without a tick for its state trips a toolkit assertion.
    if (item.IsCheckable()) copy->Check(item.IsChecked());
    copy->Enable(item.IsEnabled());
    return copy;
}

} // namespace ui
