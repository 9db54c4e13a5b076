#pragma once
// Menu entries that carry a command number of the whole 16-bit range as
// their window id.
#include <wx/bmpbndl.h>
#include <wx/defs.h>
#include <wx/string.h>

class wxMenu;
class wxMenuItem;

namespace ui {

// The toolkit checks menu ids against the signed 16-bit range of another
// platform; numbers above it (57600, ...) work here and are given to the
// entry after that check. A picture goes with plain entries only (the
// toolkit draws a tick box in its place on the others).
wxMenuItem* AppendMenuCommand(wxMenu& menu, int id, const wxString& text, const wxString& help = wxString(),
                              wxItemKind kind = wxITEM_NORMAL, const wxBitmapBundle& picture = wxBitmapBundle());
wxMenuItem* InsertMenuCommand(wxMenu& menu, size_t position, int id, const wxString& text,
                              const wxString& help = wxString(), wxItemKind kind = wxITEM_NORMAL);
// A plain or ticked entry of another menu appended as it stands: text, help, tick and enabling.
wxMenuItem* CopyMenuCommand(wxMenu& menu, const wxMenuItem& item);

} // namespace ui
