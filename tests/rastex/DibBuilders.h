#pragma once
// Packed bitmaps and BMP files built from their byte layout, for the
// library's tests.
#include "platform/fw/CodePage.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "rastex/Dib.h"
#include "tests/support/Bytes.h"

#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace rastex_test {

using test_support::Bytes;
using test_support::Le16;
using test_support::Le32;

struct DibFree {
    void operator()(fw::GlobalBlock* dib) const { fw::GlobalFree(dib); }
};
using Dib = std::unique_ptr<fw::GlobalBlock, DibFree>;

inline std::string InfoHeader(int32_t w, int32_t h, uint16_t bits, uint32_t colors = 0, uint32_t compression = 0,
                              uint32_t sizeImage = 0, uint32_t important = 0)
{
    return Le32(40) + Le32(uint32_t(w)) + Le32(uint32_t(h)) + Le16(1) + Le16(bits) + Le32(compression) +
           Le32(sizeImage) + Le32(2953) + Le32(2953) + Le32(colors) + Le32(important);
}

inline std::string FileHeader(uint32_t size, uint32_t offBits)
{
    return "BM" + Le32(size) + Le16(0) + Le16(0) + Le32(offBits);
}

inline HDIB DibOf(const std::string& bytes)
{
    HDIB dib = fw::GlobalAlloc(fw::GHND, bytes.size());
    std::memcpy(fw::GlobalLock(dib), bytes.data(), bytes.size());
    fw::GlobalUnlock(dib);
    return dib;
}

inline std::string BytesOf(HDIB dib)
{
    if (!dib) return {};
    fw::GlobalLockScope lock(dib);
    return std::string(static_cast<const char*>(lock.get()), fw::GlobalSize(dib));
}

inline BITMAPINFOHEADER HeaderOf(HDIB dib)
{
    BITMAPINFOHEADER h{};
    std::memcpy(&h, BytesOf(dib).data(), sizeof h);
    return h;
}

// The pixel rows, behind the header and the colour table.
inline std::string PixelsOf(HDIB dib)
{
    const BITMAPINFOHEADER h = HeaderOf(dib);
    return BytesOf(dib).substr(40 + 4 * size_t(GetColorsInPalette(&h)));
}

// Blue, green, red of a 24-bit pixel.
inline std::string Bgr(HDIB dib, int x, int y)
{
    const BITMAPINFOHEADER h = HeaderOf(dib);
    const size_t stride = (size_t(h.biWidth) * 3 + 3) / 4 * 4;
    return PixelsOf(dib).substr(stride * size_t(y) + 3 * size_t(x), 3);
}

// A 24-bit bitmap of one colour (red, green, blue).
inline HDIB Uniform24(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b)
{
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    std::string row;
    for (int32_t x = 0; x < w; ++x) row += std::string{char(b), char(g), char(r)};
    row.resize(stride, '\0');
    std::string pixels;
    for (int32_t y = 0; y < h; ++y) pixels += row;
    return DibOf(InfoHeader(w, h, 24, 0, 0, uint32_t(pixels.size())) + pixels);
}

// A bitmap of the depth with a grey table and random pixels; the padding
// bits of each row are set, as the library's empty bitmaps have them.
inline HDIB RandomDib(int32_t w, int32_t h, uint16_t bits, unsigned seed)
{
    const uint32_t colors = bits <= 8 ? 1u << bits : (bits == 32 ? 1 : 0);
    std::string table;
    for (uint32_t i = 0; i < colors; ++i) table += Bytes({int(i), int(i), int(i), 0});
    const size_t stride = (size_t(w) * bits + 31) / 32 * 4;
    const size_t used = size_t(w) * bits;
    std::mt19937 rng(seed);
    std::string pixels;
    for (int32_t y = 0; y < h; ++y) {
        std::string row(stride, '\xFF');
        for (size_t bit = 0; bit < used; ++bit)
            if (rng() & 1) row[bit / 8] = char(row[bit / 8] & ~(0x80 >> (bit % 8)));
        pixels += row;
    }
    return DibOf(InfoHeader(w, h, bits, colors, 0, uint32_t(pixels.size())) + table + pixels);
}

// The texts of the boxes shown, each followed by ";".
inline std::string Messages(const fw::ScopedRecordingMessages& m)
{
    std::string all;
    for (const fw::MessageRecord& r : m.service.shown) all += fw::ToUtf8(r.text) + ";";
    return all;
}

} // namespace rastex_test
