/*
 * Scales an uncompressed 24-bit bitmap held in a global memory block into a newly allocated one.
 * ResizeDIB checks the header and the block's size first, then copies for each target pixel the
 * source pixel at the proportional position, without blending.
 */
#include "program/project/standin/DibResize.h"

#include "platform/fw/BitmapInfo.h"

#include <cstdlib>
#include <cstring>

namespace {

// Hands out a copy of the header. A negative height passes, since it marks rows stored top-down.
bool Header(fw::HGLOBAL dib, BITMAPINFOHEADER& header)
{
    if (!dib || fw::GlobalSize(dib) < sizeof header) return false;
    fw::GlobalLockScope lock(dib);
    std::memcpy(&header, lock.get(), sizeof header);
    return header.biSize >= sizeof header && header.biWidth > 0 && header.biHeight != 0;
}

// Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16.
uint64_t Stride(int64_t width) { return (uint64_t(width) * 3 + 3) / 4 * 4; }

} // namespace

fw::HGLOBAL ResizeDIB(fw::HGLOBAL dib, int32_t width, int32_t height, int /*flags*/)
{
    BITMAPINFOHEADER src;
    if (!Header(dib, src) || src.biBitCount != 24 || src.biCompression != BI_RGB || width < 1 || height < 1)
        return nullptr;
    const int64_t srcRows = std::llabs(src.biHeight);
    const uint64_t srcStride = Stride(src.biWidth);
    const uint64_t offset = uint64_t(src.biSize) + 4 * uint64_t(src.biClrUsed);
    // The offset test comes first because the unsigned subtraction would wrap; dividing by the
    // stride avoids a product that could overflow.
    if (fw::GlobalSize(dib) < offset || (fw::GlobalSize(dib) - offset) / srcStride < uint64_t(srcRows)) return nullptr;
    const uint64_t stride = Stride(width);
    fw::HGLOBAL out = fw::GlobalAlloc(fw::GHND, sizeof(BITMAPINFOHEADER) + stride * uint64_t(height));
    if (!out) return nullptr;
    fw::GlobalLockScope in(dib);
    fw::GlobalLockScope to(out);
    BITMAPINFOHEADER header = src;
    header.biSize = sizeof header;
    header.biWidth = width;
    // Keeping the sign keeps the row order, so the loop copies rows without flipping.
    header.biHeight = src.biHeight < 0 ? -height : height;
    header.biSizeImage = static_cast<uint32_t>(stride * uint64_t(height));
    header.biClrUsed = header.biClrImportant = 0;
    std::memcpy(to.bytes(), &header, sizeof header);
    const unsigned char* from = in.bytes() + offset;
    unsigned char* pixels = to.bytes() + sizeof header;
    for (int64_t y = 0; y < height; ++y) {
        // Rounds down: from 2 rows to 4 the source rows are 0, 0, 1, 1, and sy stays below
        // srcRows.
        const int64_t sy = y * srcRows / height;
        for (int64_t x = 0; x < width; ++x) {
            const int64_t sx = x * src.biWidth / width;
            std::memcpy(pixels + uint64_t(y) * stride + uint64_t(x) * 3, from + uint64_t(sy) * srcStride + uint64_t(sx) * 3,
                        3);
        }
    }
    return out;
}
