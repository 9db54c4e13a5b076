#pragma once
// Reduction of 24-bit bitmaps to 8 bits: grey levels, or a palette chosen
// for the picture by popularity or median cut in a histogram of 32 x 32 x 32
// cells, with or without error diffusion.
#include "rastex/Dib.h"

#include <cstdint>

enum ReduceColorsFlags : int {
    kReduceDiffuse = 1,   // error diffusion, on a copy of the bitmap
    kReduceMedianCut = 2, // otherwise popularity
    kReduceNoProgress = 4,
};

extern "C" {

// A new 8-bit bitmap whose first 2^nBPP entries are chosen for the picture.
HDIB ReduceColors(HDIB dib, unsigned nBPP, int flags);
// Grey not 0: 256 grey levels; 0: ReduceColors (bitmap, 8, 0).
HDIB DIB24To8(HDIB dib, int grey);

} // extern "C"

// Splits the box of histogram cells and appends the entries of its parts to
// the colour table at g_nPaletteEntries.
void MedianCut(uint32_t* histogram, RGBQUAD* table, int r0, int r1, int g0, int g1, int b0, int b1, uint32_t colours,
               uint64_t pixels);

// Entries filled so far, calls so far and calls expected, for one reduction.
extern uint32_t g_nPaletteEntries;
extern uint32_t g_nMedianCutCalls;
extern uint32_t g_nMedianCutTotal;
