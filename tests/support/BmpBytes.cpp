/*
 * Builds a 24-bit BMP file in memory: file header, 40-byte info header, then the rows from bottom
 * to top. Colours come from a callback that counts rows from the top, and the version without a
 * callback supplies a grey ramp to the other.
 */
#include "tests/support/BmpBytes.h"

#include "tests/support/Bytes.h"

namespace test_support {

std::string Bmp24(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& pixel)
{
    // Rounds a row up to whole 32-bit units: width 3 gives (72 + 31) / 32 * 4 = 12 bytes for 9
    // bytes of colour.
    const uint32_t stride = (static_cast<uint32_t>(width) * 24 + 31) / 32 * 4;
    const uint32_t image = stride * static_cast<uint32_t>(height);
    std::string out = "BM" + Le32(14 + 40 + image) + Le32(0) + Le32(14 + 40);
    out += Le32(40) + Le32(static_cast<uint32_t>(width)) + Le32(static_cast<uint32_t>(height)) + Le16(1) + Le16(24) +
           Le32(0) + Le32(image) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
    for (int32_t row = height - 1; row >= 0; --row) {
        std::string line;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, row);
            line += static_cast<char>(c & 0xFF);
            line += static_cast<char>((c >> 8) & 0xFF);
            line += static_cast<char>((c >> 16) & 0xFF);
        }
        line.resize(stride, '\0');
        out += line;
    }
    return out;
}

std::string Bmp24(int32_t width, int32_t height)
{
    return Bmp24(width, height, [](int32_t x, int32_t y) {
        // The ramp wraps after 255: x + y = 300 gives grey 44.
        const uint32_t v = static_cast<uint32_t>(x + y) & 0xFF;
        return v << 16 | v << 8 | v;
    });
}

} // namespace test_support
