#pragma once
// Size changes, cut-outs and the rebuilding of a video half-frame's missing
// lines. Each returns a new bitmap that the caller owns; the source is left
// alone.
#include "rastex/Dib.h"

extern "C" {

// A 24-bit copy of the rectangle; x and y count from the bottom-left pixel.
// A rectangle that does not lie inside the picture gives null.
HDIB CropDIB(HDIB dib, unsigned x, unsigned y, unsigned width, unsigned height);
// 24 bits for sources of 8, 16 or 24 bits, 32 bits for 32-bit sources; 1-
// and 4-bit sources are refused. Nonzero showProgress shows the progress
// window.
HDIB ResizeDIB(HDIB dib, unsigned width, unsigned height, int showProgress);
// Of the source's depth: area-weighted at 24 and 32 bits, interpolated
// colour-table entries at 8 bits, nearest pixel below that and at 16 bits.
HDIB EnlargeDIB(HDIB dib, unsigned width, unsigned height, int showProgress);
HDIB SmallerDIB(HDIB dib, unsigned width, unsigned height, int showProgress);
// A 24-bit frame whose rows of the other parity are the mean of their
// neighbours; keepEvenRows 0 keeps the odd rows.
HDIB ReduceVideoLines(HDIB dib, int keepEvenRows);

} // extern "C"

namespace rastex {

// An 8-bit enlargement whose added pixels take the table entry nearest the
// mean of their neighbours.
HDIB EnlargePaletteDIB(HDIB dib, unsigned width, unsigned height);
// A stretch that takes one source pixel for each target pixel, as a
// colour-on-colour stretch on a device does; depth and table are kept.
HDIB StretchDIBToDIB(HDIB dib, unsigned width, unsigned height);

} // namespace rastex
