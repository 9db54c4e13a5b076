#pragma once
// Small edits of bitmaps and palettes: grey levels, inversion, a false-colour
// scale, one pixel, and a palette copy with new entry flags.
#include "rastex/Dib.h"
#include "rastex/Palette.h"

extern "C" {

HDIB GrayDIB(HDIB dib);
HDIB InvertDIB(HDIB dib);
// Green through yellow to red by the pixels' blue byte; always 24 bits.
HDIB ModColors(HDIB dib);
// Changes the pixel of an uncompressed 24-bit bitmap in place (row 0 is the
// bottom row); nothing for any other bitmap or a place outside it.
void SetPixelVal(HDIB dib, int x, int y, uint8_t red, uint8_t green, uint8_t blue);
// A copy of the palette; unless the low byte of flags is 0xFF every entry's
// flags become that byte. Null for a palette without entries.
HPALETTE CopyPaletteWithChangingFlags(HPALETTE palette, int flags);

} // extern "C"
