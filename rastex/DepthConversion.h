#pragma once
// Conversion between bit depths: widening indices, looking colours up, and
// reduction to black and white or to a fixed 16-colour palette with error
// diffusion. Every converter returns a new bitmap and leaves its input alone.
#include "rastex/Dib.h"

extern "C" {

HDIB DIB1To4(HDIB dib);
HDIB DIB4To8(HDIB dib);
// Output row i is source row offset + i; rows past the source's last are black.
HDIB DIB8To24(HDIB dib, unsigned rowOffset);
HDIB DIB16To24(HDIB dib, unsigned rowOffset);
HDIB DIB32To24(HDIB dib, unsigned rowOffset);
HDIB DIB1To8(HDIB dib);
HDIB DIB1To24(HDIB dib);
HDIB DIB4To24(HDIB dib);
HDIB DIB24To1(HDIB dib);
HDIB DIB8To1(HDIB dib);
HDIB DIB4To1(HDIB dib);
HDIB DIB24To4(HDIB dib);
HDIB DIB8To4(HDIB dib);

} // extern "C"

namespace rastex {

// The squared distance of two colours, in 32-bit integers.
int32_t ColorDistance2(int32_t dr, int32_t dg, int32_t db);
// The nearest of entries 1 to count - 1 of the header's colour table that is
// nearer than 3 x 255 x 255, else 0: entry 0 is never measured, and callers
// rely on that. Ties go to the lower index; components are taken modulo 256.
int FindNearestPaletteIndex(int red, int green, int blue, int count, const BITMAPINFOHEADER* header);

// Reduce a 24-bit working copy, which they change, by error diffusion.
HDIB _DIB24To1(HDIB work);
HDIB _DIB24To4(HDIB work);

// The fixed palette of the 16-colour reduction, as red, green, blue.
struct Rgb {
    uint8_t red, green, blue;
};
extern const Rgb kFixedPalette16[16];

} // namespace rastex
