#pragma once
// One layer as the bar's layer combo shows it: the off, lock and print
// icons, a colour sample and the name.
#include "platform/gdi/Gdi.h"

class CDC;

namespace Zeichna {

class Layer;

// Image i of the six 14 x 14 layer icons (on, off, unlocked, locked,
// printed, not printed) with its top left at (x, y).
void DrawLayerIcon(CDC& dc, int image, int x, int y);

// An entry of the list in `rect` (already shrunk by the caller), text in
// `textColor` on a transparent background.
void DrawLayerEntry(CDC& dc, const RECT& rect, const Layer& layer, gdi::COLORREF textColor);

} // namespace Zeichna
