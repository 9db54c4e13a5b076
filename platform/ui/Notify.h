#pragma once
// The notification codes the dialogs' logic was written against. The window
// layer translates the toolkit's events into them, so that bindings and
// dialogs compare the same numbers as before.
#include "platform/fw/NotifyCodes.h"

#include <cstdint>

class wxWindow;

namespace ui {

// The button ids of the dialogs (OK 1, Cancel 2) are the toolkit's standard
// ids in the windows, so that its default and escape handling applies.
enum : int { IDOK = 1, IDCANCEL = 2 };

int ToWindowId(int id);
int FromWindowId(int windowId);

// The scroll request of a toolkit scroll event: the line and page steps, the
// thumb dragged or let go; any other event ends the scroll.
int ScrollRequestOf(int eventType);

// One translated notification. For UDN_DELTAPOS, delta is the step and
// refuse, set by a handler, keeps the spin button where it was.
struct Notification {
    int code = 0;
    int id = 0;
    wxWindow* window = nullptr;
    int delta = 0;
    bool refuse = false;
};

} // namespace ui
