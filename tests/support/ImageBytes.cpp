/*
 * Produces complete image files in memory from a pixel callback. DDS and TGA are put together
 * field by field, while PNG goes through libpng's simplified interface and JPEG through libjpeg's
 * scanline loop. The callback's 0xAARRGGBB value written little-endian is already in the B, G, R,
 * A order of the first two; the others pick out the channels themselves.
 */
#include "tests/support/ImageBytes.h"

#include "tests/support/Bytes.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace test_support {

std::string Dds(const DdsShape& s, const PixelOf& pixel)
{
    // The mip count and depth flags are added only when there is more than one level or slice.
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000;
    if (s.mips > 1) flags |= 0x20000;
    if (s.depth > 1) flags |= 0x800000;
    uint32_t caps = 0x1000, caps2 = 0;
    if (s.mips > 1) caps |= 0x400000 | 0x8;
    if (s.faces == 6) caps2 |= 0x200 | s.faceBits;
    if (s.depth > 1) caps2 |= 0x200000;
    std::string out = "DDS " + Le32(124) + Le32(flags) + Le32(s.height) + Le32(s.width) + Le32(s.width * 4) +
                      Le32(s.depth) + Le32(s.mips);
    // Eleven reserved words. With the 28 bytes before them, the 32-byte pixel format and 20 bytes
    // of caps, the header comes to the 124 it declares.
    out += std::string(44, '\0');
    out += Le32(32) + Le32(0x41) + Le32(0) + Le32(32) + Le32(0xFF0000) + Le32(0xFF00) + Le32(0xFF) + Le32(0xFF000000);
    out += Le32(caps) + Le32(caps2) + Le32(0) + Le32(0) + Le32(0);
    // Stored face by face, each with its full mip chain, and each level slice by slice.
    for (uint32_t face = 0; face < s.faces; ++face)
        for (uint32_t i = 0; i < s.mips; ++i) {
            // Sides halve per level but stop at 1: a 4 x 1 picture has levels 4 x 1, 2 x 1 and 1 x
            // 1.
            const uint32_t w = std::max(1u, s.width >> i), h = std::max(1u, s.height >> i);
            const uint32_t d = std::max(1u, s.depth >> i);
            for (uint32_t z = 0; z < d; ++z)
                for (uint32_t y = 0; y < h; ++y)
                    for (uint32_t x = 0; x < w; ++x) out += Le32(pixel(x, y));
        }
    return out;
}

std::string Tga32(uint32_t width, uint32_t height, const PixelOf& pixel)
{
    // An 18-byte header. The sizes are 16-bit fields, so a side above 65535 would wrap. In the
    // last byte, 0x20 puts the first row at the top and 8 is the number of alpha bits.
    std::string out = Bytes({0, 0, 2}) + Le16(0) + Le16(0) + Bytes({0}) + Le16(0) + Le16(0) + Le16(uint16_t(width)) +
                      Le16(uint16_t(height)) + Bytes({32, 0x28});
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) out += Le32(pixel(x, y));
    return out;
}

std::string Png(uint32_t width, uint32_t height, bool alpha, const PixelOf& pixel)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    const uint32_t channels = alpha ? 4 : 3;
    std::vector<uint8_t> pixels(size_t(width) * height * channels);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            uint8_t* p = pixels.data() + (size_t(y) * width + x) * channels;
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
            if (alpha) p[3] = uint8_t(c >> 24);
        }
    png_alloc_size_t size = 0;
    // With no buffer the call only reports the size needed; the second call writes into a string
    // of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("png size");
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("png write");
    out.resize(size);
    return out;
}

std::string Jpeg(uint32_t width, uint32_t height, const PixelOf& pixel, int quality)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error manager must be in place before the compressor is created, since creation can
    // already report errors.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so they follow it, and the quality comes
    // after them because they would reset it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (info.next_scanline < height) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, info.next_scanline);
            row[3 * x] = uint8_t(c >> 16), row[3 * x + 1] = uint8_t(c >> 8), row[3 * x + 2] = uint8_t(c);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    // Finishing flushes the last data and sets buffer and size, so both are read only afterwards.
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    // The library allocated this buffer with malloc and leaves it to the caller; destroying the
    // compressor does not free it.
    std::free(buffer);
    return out;
}

} // namespace test_support
