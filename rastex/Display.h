#pragma once
// Putting packed bitmaps on a device, their logical palettes, and device
// bitmaps (32 bits per pixel, as on a true-colour display) made from them and
// back. There are no palette displays here: palettes are accepted and
// selecting or realising them changes nothing.
#include "platform/gdi/Gdi.h"
#include "rastex/Dib.h"
#include "rastex/Palette.h"

extern "C" {

// The colour table as a palette; a fixed 8 x 8 x 4 palette for 24 bits
// without one; null, silently, for 16 bits.
HPALETTE CreateDIBPalette(HDIB dib);
// 1 when drawn, 0 for a null bitmap.
int DrawDIB(gdi::HDC dc, HDIB dib, HPALETTE palette, int x, int y, int realize);
int StretchDIB(gdi::HDC dc, HDIB dib, HPALETTE palette, int x, int y, int width, int height, int realize);
int DrawDDB(gdi::HDC dc, gdi::HBITMAP bitmap, HPALETTE palette, int x, int y, int realize);
int StretchDDB(gdi::HDC dc, gdi::HBITMAP bitmap, HPALETTE palette, int x, int y, int width, int height, int realize);
// A device bitmap of the picture, owned by the caller; null when none can be made.
gdi::HBITMAP DIBtoDDB(HDIB dib, HPALETTE palette);
// bitsPerPixel 0 takes the bitmap's own (32, or 1 for a monochrome one).
// Pixels are delivered at 1, 16 (5-5-5), 24 and 32 bits.
HDIB DDBtoDIB(gdi::HBITMAP bitmap, HPALETTE palette, int bitsPerPixel, uint32_t compression);
// The device's stretch of a bitmap, in one call below 1 MiB of pixel data and
// in one-row bands from there (the platform's calls once took no more). 0 when
// drawn in one call, else the number of destination rows handled. The
// colour table follows the header.
int NewStretchDIBits(gdi::HDC dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, const void* bits,
                     const BITMAPINFOHEADER* header, unsigned usage, uint32_t rop);

} // extern "C"
