#pragma once
// New bitmaps made from old ones as a whole: copies, half-size copies, empty
// bitmaps and the expansion of run-length data.
#include "rastex/Dib.h"

extern "C" {

HDIB CopyDIB(HDIB dib);
// Half the width and height, every second pixel of every second row.
HDIB SmallSizeDIB(HDIB dib);
// The model's format and colour table, every pixel byte 0xFF.
HDIB CreateEmptyDIB(HDIB model, unsigned width, unsigned height);
// A white 24-bit bitmap.
HDIB CreateEmptyDIB_RGB(unsigned width, unsigned height);
// An uncompressed bitmap of the same depth from run-length data.
HDIB RLEtoDIB(HDIB dib);

} // extern "C"
