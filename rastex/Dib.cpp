#include "rastex/Dib.h"

#include <cstdint>
#include <cstring>

unsigned GetColorsInPalette(const BITMAPINFOHEADER* header)
{
    if (header->biClrUsed != 0) return header->biClrUsed;
    const unsigned bits = header->biBitCount;
    if (bits == 16 || bits == 24) return 0;
    return 1u << (bits % 32);
}


namespace {

bool ReadHeader(HDIB dib, BITMAPINFOHEADER& h)
{
    if (!dib || fw::GlobalSize(dib) < sizeof h) return false;
    fw::GlobalLockScope lock(dib);
    if (!lock.get()) return false;
    std::memcpy(&h, lock.get(), sizeof h);
    return h.biSize >= sizeof h;
}

uint64_t Stride(int64_t width, unsigned bits) { return (static_cast<uint64_t>(width) * bits + 31) / 32 * 4; }

HDIB NewDib24(int32_t width, int32_t height, uint8_t*& pixels)
{
    if (width <= 0 || height <= 0) return nullptr;
    const uint64_t stride = Stride(width, 24);
    const uint64_t bytes = sizeof(BITMAPINFOHEADER) + stride * static_cast<uint64_t>(height);
    if (bytes > UINT32_MAX) return nullptr;
    HDIB dib = fw::GlobalAlloc(fw::GHND, static_cast<size_t>(bytes));
    if (!dib) return nullptr;
    uint8_t* data = static_cast<uint8_t*>(fw::GlobalLock(dib));
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<uint32_t>(stride * static_cast<uint64_t>(height));
    std::memcpy(data, &h, sizeof h);
    pixels = data + sizeof h;
    return dib;
}

} // namespace

unsigned GetDIBBitPerPixel(HDIB dib)
{
    BITMAPINFOHEADER h;
    return ReadHeader(dib, h) ? h.biBitCount : 0;
}

HDIB DIB8To24(HDIB dib, int)
{
    BITMAPINFOHEADER h;
    if (!ReadHeader(dib, h) || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0) return nullptr;
    const unsigned bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return nullptr;
    const uint64_t colors = bits <= 8 ? GetColorsInPalette(&h) : 0;
    if (bits <= 8 && colors == 0) return nullptr;
    const int64_t rows = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    if (rows > INT32_MAX) return nullptr;
    const uint64_t stride = Stride(h.biWidth, bits);
    const uint64_t offset = h.biSize + colors * sizeof(RGBQUAD);
    const uint64_t total = fw::GlobalSize(dib);
    if (offset > total || stride * static_cast<uint64_t>(rows) > total - offset) return nullptr;

    uint8_t* out = nullptr;
    HDIB result = NewDib24(h.biWidth, static_cast<int32_t>(rows), out);
    if (!result) return nullptr;
    fw::GlobalLockScope lock(dib);
    const uint8_t* src = lock.bytes();
    const auto* palette = reinterpret_cast<const RGBQUAD*>(src + h.biSize);
    const uint64_t outStride = Stride(h.biWidth, 24);
    for (int64_t y = 0; y < rows; ++y) {
        // The result's rows run from the bottom, as the source's do unless its height is negative.
        const int64_t srcRow = h.biHeight < 0 ? rows - 1 - y : y;
        const uint8_t* row = src + offset + stride * static_cast<uint64_t>(srcRow);
        uint8_t* dst = out + outStride * static_cast<uint64_t>(y);
        for (int32_t x = 0; x < h.biWidth; ++x, dst += 3) {
            if (bits >= 24) {
                std::memcpy(dst, row + static_cast<uint64_t>(x) * (bits / 8), 3);
                continue;
            }
            const uint64_t bit = static_cast<uint64_t>(x) * bits;
            const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
            const unsigned index = (row[bit / 8] >> shift) & ((1u << bits) - 1);
            const RGBQUAD c = index < colors ? palette[index] : RGBQUAD{0, 0, 0, 0};
            dst[0] = c.rgbBlue;
            dst[1] = c.rgbGreen;
            dst[2] = c.rgbRed;
        }
    }
    fw::GlobalUnlock(result);
    return result;
}

HDIB CreateDib24(int32_t width, int32_t height, const uint8_t* rgbTopDown)
{
    if (!rgbTopDown) return nullptr;
    uint8_t* out = nullptr;
    HDIB dib = NewDib24(width, height, out);
    if (!dib) return nullptr;
    const uint64_t stride = Stride(width, 24);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = rgbTopDown + static_cast<uint64_t>(height - 1 - y) * width * 3;
        uint8_t* dst = out + stride * static_cast<uint64_t>(y);
        for (int32_t x = 0; x < width; ++x, src += 3, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    fw::GlobalUnlock(dib);
    return dib;
}
