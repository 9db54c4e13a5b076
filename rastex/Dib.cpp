#include "rastex/Dib.h"

unsigned GetColorsInPalette(const BITMAPINFOHEADER* header)
{
    if (header->biClrUsed != 0) return header->biClrUsed;
    const unsigned bits = header->biBitCount;
    if (bits == 16 || bits == 24) return 0;
    return 1u << (bits % 32);
}
