#pragma once
// The monochrome 32 x 32 bitmaps of the fill patterns, from which pattern
// brushes are made: pattern pixels are 0 bits (drawn in the text colour),
// the rest 1 bits.
#include "platform/gdi/Gdi.h"
#include "zeichna/render/DrawStyles.h"

namespace Zeichna {

// The index is clamped to 0 to 57. The bitmap is made on first use and kept
// for the life of the process; the same object is returned on every call.
gdi::HBITMAP GetHatchBitmap(int index);

} // namespace Zeichna
