#pragma once
// Bitmaps of every depth with pixels that differ from row to row and column
// to column, their pixels as red, green, blue from the top row down, and the
// outside tools that read our files back.
#include "tests/kzvlib/ToolRunner.h"
#include "tests/rastex/DibBuilders.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace rastex_test {

// w x h pixels of the depth with a colour table of its own (count colours,
// every entry when 0).
inline std::string ModelPicture(int32_t w, int32_t h, uint16_t bits, uint32_t count = 0)
{
    const uint32_t colors = bits <= 8 ? (count ? count : 1u << bits) : 0u;
    std::string table;
    for (uint32_t i = 0; i < colors; ++i) table += Bytes({int(i * 37 % 256), int(i * 91 % 256), int(255 - i % 256), 0});
    const size_t stride = (size_t(w) * bits + 31) / 32 * 4;
    std::string pixels;
    for (int32_t y = 0; y < h; ++y)
        for (size_t i = 0; i < stride; ++i) {
            int v = (y * 29 + int(i) * 7 + 3) & 0xFF;
            if (bits == 8 && count) v %= int(count);
            if (bits == 4 && count) v = (v >> 4) % int(count) << 4 | (v & 15) % int(count);
            pixels += char(v);
        }
    return InfoHeader(w, h, bits, bits <= 8 ? colors : 0, 0, uint32_t(pixels.size())) + table + pixels;
}

// Red, green, blue of each pixel, the top row first, read from the layout.
inline std::string RgbTopDown(const std::string& dib)
{
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    const size_t colors = GetColorsInPalette(&h), stride = (size_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    const unsigned char* table = reinterpret_cast<const unsigned char*>(dib.data()) + 40;
    const unsigned char* pixels = table + 4 * colors;
    std::string rgb;
    for (int32_t y = h.biHeight - 1; y >= 0; --y) {
        const unsigned char* row = pixels + stride * size_t(y);
        for (int32_t x = 0; x < h.biWidth; ++x) {
            const unsigned char* bgr;
            if (h.biBitCount <= 8) {
                const size_t bit = size_t(x) * h.biBitCount;
                const unsigned index = (row[bit / 8] >> (8 - h.biBitCount - bit % 8)) & ((1u << h.biBitCount) - 1);
                bgr = table + 4 * index;
            } else {
                bgr = row + size_t(x) * (h.biBitCount / 8);
            }
            rgb += std::string{char(bgr[2]), char(bgr[1]), char(bgr[0])};
        }
    }
    return rgb;
}

inline std::string RgbTopDown(HDIB dib)
{
    return RgbTopDown(BytesOf(dib));
}

// The grey the EPS writer makes of a colour.
inline std::string GreyOf(const std::string& rgb)
{
    std::string grey;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        grey += char((77 * uint8_t(rgb[i]) + 151 * uint8_t(rgb[i + 1]) + 28 * uint8_t(rgb[i + 2])) >> 8);
    return grey;
}

// The pixel bytes of a binary PPM or PGM file; empty when it is none.
inline std::string NetpbmPixels(const std::string& file, int& w, int& h)
{
    if (file.size() < 2 || file[0] != 'P' || (file[1] != '5' && file[1] != '6')) return {};
    size_t at = 2;
    int numbers[3] = {};
    for (int& n : numbers) {
        while (at < file.size() && (std::isspace(uint8_t(file[at])) || file[at] == '#')) {
            if (file[at] == '#')
                while (at < file.size() && file[at] != '\n') ++at; // a comment line
            else
                ++at;
        }
        while (at < file.size() && std::isdigit(uint8_t(file[at]))) n = n * 10 + (file[at++] - '0');
    }
    w = numbers[0];
    h = numbers[1];
    return file.substr(at + 1);
}

// Debian's programs, not a stand-in earlier in the path.
const std::string kConvertTool = "/usr/bin/convert";
inline bool LibtiffNeeded()
{
    return colvex_test::ToolNeeded("tiffcp") && colvex_test::ToolNeeded("tiffinfo");
}
inline bool ImageMagickThere()
{
    return access(kConvertTool.c_str(), X_OK) == 0;
}

} // namespace rastex_test
