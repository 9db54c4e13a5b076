#pragma once
// Packed device-independent bitmaps: one movable global block holding the
// information header, the colour table and the pixel rows.
#include "platform/fw/BitmapInfo.h"
#include "platform/fw/GlobalMemory.h"

using HDIB = fw::HGLOBAL;

// The number of colour-table entries: biClrUsed when set; otherwise 0 for 16
// and 24 bits per pixel and 2 to the power of the bit count (modulo 32) for
// the rest, so 32 bits carry one entry. Reads the header only.
extern "C" unsigned GetColorsInPalette(const BITMAPINFOHEADER* header);
