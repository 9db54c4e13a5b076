#pragma once
// Packed device-independent bitmaps: one movable global block holding the
// information header, the colour table and the pixel rows.
#include "platform/fw/BitmapInfo.h"
#include "platform/fw/GlobalMemory.h"

#include <cstdint>

using HDIB = fw::HGLOBAL;

// The number of colour-table entries: biClrUsed when set; otherwise 0 for 16
// and 24 bits per pixel and 2 to the power of the bit count (modulo 32) for
// the rest, so 32 bits carry one entry. Reads the header only.
extern "C" unsigned GetColorsInPalette(const BITMAPINFOHEADER* header);

// Bits per pixel of a packed bitmap; 0 for none or a block too short for its header.
extern "C" unsigned GetDIBBitPerPixel(HDIB dib);

// A new 24-bit packed bitmap of the same pixels, for 1, 4 and 8 bits with
// their colour table and for 24 and 32 bits (uncompressed); null for any
// other form or a block too short for its rows. The caller frees it.
HDIB DIB8To24(HDIB dib, int unused = 0);

// A new 24-bit packed bitmap from rows of red, green and blue bytes, the top
// row first; null for an empty size or no memory. The caller frees it.
HDIB CreateDib24(int32_t width, int32_t height, const uint8_t* rgbTopDown);
