#pragma once
// Controls are found by the numeric ids the dialogs were designed with.
#include "platform/ui/Notify.h"

#include <wx/window.h>

namespace ui {

// The descendant of parent with that id (1 and 2 stand for OK and Cancel);
// null when there is none.
wxWindow* FindControl(const wxWindow* parent, int id);

template <class T>
T* FindControlAs(const wxWindow* parent, int id)
{
    return dynamic_cast<T*>(FindControl(parent, id));
}

// The id a dialog's logic knows the window by.
int ControlId(const wxWindow* window);

} // namespace ui
