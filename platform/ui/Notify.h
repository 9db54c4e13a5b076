#pragma once
// The notification codes the dialogs' logic was written against. The window
// layer translates the toolkit's events into them, so that bindings and
// dialogs compare the same numbers as before.
#include <cstdint>

class wxWindow;

namespace ui {

enum : int {
    BN_CLICKED = 0,
    CBN_SELCHANGE = 1,
    LBN_SELCHANGE = 1,
    SB_ENDSCROLL = 8,
    EN_SETFOCUS = 0x100,
    EN_KILLFOCUS = 0x200,
    EN_CHANGE = 0x300,
    EN_UPDATE = 0x400,
    UDN_DELTAPOS = -722,
};

// Scroll requests of a scroll bar; a thumb request carries the position in
// the high word of the request.
enum : int {
    SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5,
};

// The button ids of the dialogs (OK 1, Cancel 2) are the toolkit's standard
// ids in the windows, so that its default and escape handling applies.
enum : int { IDOK = 1, IDCANCEL = 2 };

int ToWindowId(int id);
int FromWindowId(int windowId);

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
