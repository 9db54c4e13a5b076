/*
 * Creates, frees and counts palettes held as plain heap objects, so each handle that CreatePalette
 * returns must go to DeletePalette once.
 */
#include "rastex/Palette.h"

HPALETTE CreatePalette(const PALETTEENTRY* entries, unsigned count)
{
    if (!entries || count == 0) return nullptr;
    auto* palette = new LogicalPalette;
    palette->entries.assign(entries, entries + count);
    return palette;
}

void DeletePalette(HPALETTE palette)
{
    delete palette;
}

unsigned GetPaletteEntryCount(HPALETTE palette)
{
    return palette ? unsigned(palette->entries.size()) : 0;
}
