#pragma once
// Image files built by the tests from their format descriptions (DDS, TGA),
// or written with the format's own library (PNG, JPEG).
#include <cstdint>
#include <functional>
#include <string>

namespace test_support {

// 0xAARRGGBB for pixel (x, y), y = 0 the top row.
using PixelOf = std::function<uint32_t(uint32_t x, uint32_t y)>;

// An uncompressed A8R8G8B8 DDS file: mips levels (each level's pixels from
// pixel with the level's size); faces 6 makes a cube, depth > 1 a volume.
// The header says what is asked even where the pixels do not follow.
struct DdsShape {
    uint32_t width = 4, height = 4, depth = 1, mips = 1;
    uint32_t faces = 1;
    // The cube flag with these face bits (0xFC00 all six).
    uint32_t faceBits = 0xFC00;
};
std::string Dds(const DdsShape& shape, const PixelOf& pixel);

// An uncompressed 32-bit TGA file, top row first.
std::string Tga32(uint32_t width, uint32_t height, const PixelOf& pixel);

std::string Png(uint32_t width, uint32_t height, bool alpha, const PixelOf& pixel);
std::string Jpeg(uint32_t width, uint32_t height, const PixelOf& pixel, int quality = 95);

} // namespace test_support
