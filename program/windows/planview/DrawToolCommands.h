#pragma once
// The line colour controls of the drawing bars: the colour button shows the
// tools' current colour, and a colour chosen in the selector becomes the
// current line and fill colour. The rows of the drawing commands are in
// ViewCommands.h.
#include "program/windows/planview/ViewCommands.h"

#include <cstdint>
#include <functional>

namespace Zeichna {
class DrawHandler;
}

enum : int32_t {
    kCmdLineColour = 7308,
    kCmdColourSelector = 4004,
    // The selector's notification that a colour was chosen.
    kColourSelectorChosen = 100,
};

// The colour the button shows: the current one, the current layer's for
// "by layer" and black for "by block".
uint32_t LineColourButtonColour(const Zeichna::DrawHandler& handler);
// The selector's notification; true when it was handled.
bool OnColourSelectorNotify(Zeichna::DrawHandler& handler, int32_t code, uint32_t colour);
// Opens the colour selector of the button; the window layer installs it.
std::function<void()>& TheLineColourChooser();
