#pragma once
// Storage sizes of the pixel formats, and the pixel conversions of the
// processor-side image helpers: each convertible format unpacks to and packs
// from 16 bits per channel (A, R, G, B), which holds every channel of them
// without loss.
#include "platform/d3d/D3D9Types.h"

#include <cstddef>
#include <cstdint>

namespace d3d {

struct FormatLayout {
    // Bytes per pixel, or per 4 x 4 block for the block-compressed formats; 0 unknown.
    uint32_t bytes = 0;
    bool blocks = false;
};

FormatLayout LayoutOf(D3DFORMAT format);

// Bytes of one row of the surface (one row of blocks for block formats) and
// the number of such rows; 0 when the format is unknown.
uint64_t RowBytes(D3DFORMAT format, uint32_t width);
uint32_t RowCount(D3DFORMAT format, uint32_t height);

// Levels of a full mip chain, down to 1 x 1 x 1.
uint32_t FullMipChain(uint32_t w, uint32_t h, uint32_t d = 1);

// Whether the conversions below handle the format.
bool IsConvertible(D3DFORMAT format);
bool HasAlpha(D3DFORMAT format);

struct Pixel16 {
    uint16_t a, r, g, b;
};

// Unpacks count pixels of a convertible format; formats without alpha give a = 0xFFFF.
void UnpackRow(D3DFORMAT format, const uint8_t* source, Pixel16* out, size_t count);
void PackRow(D3DFORMAT format, const Pixel16* pixels, uint8_t* dest, size_t count);

// Converts one row directly, with fast paths for the common pairs.
void ConvertRow(D3DFORMAT sourceFormat, const uint8_t* source, D3DFORMAT destFormat, uint8_t* dest, size_t count,
                Pixel16* scratch);

} // namespace d3d
