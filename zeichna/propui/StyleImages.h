#pragma once
// The small pictures of the style items, drawn by the library itself: the
// line-start and line-end styles, the point styles and the fill samples.
#include "platform/gdi/Gdi.h"

class CDC;

namespace Zeichna {

enum class StyleImageSet { LineStart, LineEnd, Point };

// Image size of a set: 25 x 14 for the line ends, 15 x 15 for points.
gdi::SIZE StyleImageSize(StyleImageSet set);
// The number of images a set holds.
int StyleImageCount(StyleImageSet set);
// Image `index` of the set with its top left at (x, y), in black.
void DrawStyleImage(CDC& dc, StyleImageSet set, int index, int x, int y);

// A fill style inside `inner`: 0 the background, 1 black, the others the
// hatch pattern of style - 2 in the text colour on the background colour.
// The device has no brush origin: patterns line up with its own origin.
void DrawFillSample(CDC& dc, const RECT& inner, int style, gdi::COLORREF text, gdi::COLORREF background);

} // namespace Zeichna
