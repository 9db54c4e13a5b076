#pragma once
// Shared helpers of the library's functions: warning boxes, header reading
// that never passes the block, sizes in 64 bits, and new blocks.
#include "rastex/Dib.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rastex {

// The library's warning box: no owner, "Info", warning icon, task-modal.
void Warn(const std::wstring& text);

// The header of a block; fields the block is too short for read as 0.
// False for a null handle or a block that cannot be locked.
bool ReadHeader(HDIB dib, BITMAPINFOHEADER& header);

inline uint64_t Stride(uint64_t width, unsigned bits)
{
    return (width * bits + 31) / 32 * 4;
}

inline uint64_t Magnitude(int32_t v)
{
    return v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v);
}

inline bool IsCompressed(const BITMAPINFOHEADER& h)
{
    return h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS;
}

// The colour index of pixel x in a row of 1 or 4 bits, first pixel in the high bits.
inline unsigned GetIndex(const uint8_t* row, uint64_t x, unsigned bits)
{
    if (bits == 1) return row[x >> 3] >> (7 - (x & 7)) & 1u;
    return (x & 1 ? row[x >> 1] : row[x >> 1] >> 4) & 15u;
}

inline void SetIndex(uint8_t* row, uint64_t x, unsigned bits, unsigned v)
{
    if (bits == 1) {
        const unsigned shift = 7 - unsigned(x & 7);
        row[x >> 3] = uint8_t((row[x >> 3] & ~(1u << shift)) | (v & 1u) << shift);
    } else {
        const unsigned shift = x & 1 ? 0 : 4;
        row[x >> 1] = uint8_t((row[x >> 1] & ~(15u << shift)) | (v & 15u) << shift);
    }
}

// Where the pixels of a bitmap lie and how many bytes they take.
struct Layout {
    uint64_t width = 0, rows = 0, stride = 0, colors = 0, pixelOffset = 0, pixelBytes = 0;
    bool negativeWidth = false;
};
Layout LayoutOf(const BITMAPINFOHEADER& h);
// The pixel data must fit the 32-bit image size field, and the block hold
// every row: otherwise the function refuses the picture.
bool FitsImageSize(uint64_t pixelBytes);
bool BlockHolds(HDIB dib, const Layout& l);

struct DibFree {
    void operator()(fw::GlobalBlock* dib) const { fw::GlobalFree(dib); }
};
using OwnedDib = std::unique_ptr<fw::GlobalBlock, DibFree>;

// The bitmap to write from: the given one, or its run-length pixels
// expanded into expanded, with h read anew. Null, after the warning given,
// when the runs cannot be expanded.
HDIB ExpandRunLengths(HDIB dib, BITMAPINFOHEADER& h, OwnedDib& expanded, const wchar_t* failure);

// A zero-filled block of a header, colors table entries and stride x rows
// bytes; null when the sizes do not fit the header's fields or no memory.
HDIB NewDib(const BITMAPINFOHEADER& header, uint64_t colors);

constexpr int32_t kDefaultPelsPerMeter = 2953;

} // namespace rastex
