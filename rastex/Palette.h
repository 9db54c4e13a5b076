#pragma once
// Logical palettes: an object of the library's own holding palette entries,
// created and deleted through the library. The caller owns what it is given.
#include "platform/fw/BitmapInfo.h"

#include <cstdint>
#include <vector>

struct LogicalPalette {
    std::vector<PALETTEENTRY> entries;
};
using HPALETTE = LogicalPalette*;

constexpr uint16_t kPaletteVersion = 0x300;

// A new palette of the entries; null for none.
HPALETTE CreatePalette(const PALETTEENTRY* entries, unsigned count);
void DeletePalette(HPALETTE palette);
// The palette's entry count; 0 for a null palette.
unsigned GetPaletteEntryCount(HPALETTE palette);
