#pragma once
// The notification and scroll codes the dialogs' logic compares. They carry
// no window, so code without windows may test them too.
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
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
};

} // namespace ui
