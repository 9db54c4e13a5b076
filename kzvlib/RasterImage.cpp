/*
 * Loads a PNG or JPEG picture into memory as RGB, three bytes to a pixel, rows from the top
 * without padding. Load picks the reader by the first bytes of the file, not by its extension, and
 * returns null when the file cannot be opened, recognized or decoded.
 */
#include "kzvlib/RasterImage.h"

#include "rastex/JpegDecode.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <png.h>

namespace KZVLib {

namespace {

// unique_ptr does not call this for a null pointer, so a failed fopen needs no test here.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Both libraries report errors by a long jump back into the reader, so the
// readers keep every C++ object outside the stretch that may be jumped over.
// A broken picture is reported by the caller, not on the console.
void PngError(png_structp png, png_const_charp)
{
    // libpng requires that an error handler does not return; the jump lands at the setjmp in
    // ReadPng.
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

bool ReadPng(std::FILE* f, RasterImage& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    const auto rowsHolder = std::make_unique<std::vector<png_bytep>>();
    std::vector<png_bytep>& rows = *rowsHolder;
    // Errors in the calls below come back here. The row list was made before, so it is still
    // released on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // These settings bring palette, gray, 16-bit and transparent pictures to one form, 8-bit RGB;
    // the row size test below confirms it.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    bool sized = false;
    if (w > 0 && h > 0 && png_get_rowbytes(png, info) == static_cast<size_t>(w) * 3) {
        // Running out of memory is caught here so that the libpng structures are still freed.
        try {
            out.rgb.assign(static_cast<size_t>(w) * h * 3, 0);
            rows.resize(h);
            sized = true;
        } catch (const std::bad_alloc&) {
            sized = false;
        }
    }
    if (!sized) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The pointers hold only while rgb is not resized. At a width of 4, row 2 begins at byte 24.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.rgb.data() + static_cast<size_t>(y) * w * 3;
    png_read_image(png, rows.data());
    // An error after the pixels fails the picture too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    return true;
}

// Rows from the library's decoder, the one the picture files use too.
class ImageRows : public rastex::JpegRows {
public:
    explicit ImageRows(RasterImage& out) : m_out(out) {}
    bool Start(uint32_t width, uint32_t height) override
    {
        // RasterImage keeps its size as int.
        if (width > INT32_MAX || height > INT32_MAX) return false;
        try {
            m_out.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_out.width = static_cast<int>(width);
        m_out.height = static_cast<int>(height);
        return true;
    }
    void Row(uint32_t y, const uint8_t* rgb) override
    {
        // Relies on Start having set the width and sized the buffer.
        const size_t n = static_cast<size_t>(m_out.width) * 3;
        std::memcpy(m_out.rgb.data() + n * y, rgb, n);
    }

private:
    RasterImage& m_out;
};

bool ReadJpeg(std::FILE* f, RasterImage& out)
{
    ImageRows rows(out);
    rastex::JpegDecodeOptions options;
    options.cmyk = true;
    if (rastex::DecodeJpeg(f, options, rows)) return true;
    // Start may already have set a size, so a failed decode clears it.
    out = RasterImage{};
    return false;
}

} // namespace

std::shared_ptr<RasterImage> RasterImage::Load(const std::filesystem::path& file)
{
    FilePtr f(std::fopen(file.c_str(), "rb"));
    if (!f) return nullptr;
    unsigned char magic[8] = {};
    const size_t n = std::fread(magic, 1, sizeof magic, f.get());
    // The readers expect the file from its beginning, signature included.
    std::rewind(f.get());
    auto image = std::make_shared<RasterImage>();
    bool ok = false;
    // The PNG signature needs all 8 bytes; for JPEG three are enough.
    if (n == 8 && png_sig_cmp(magic, 0, 8) == 0) {
        ok = ReadPng(f.get(), *image);
    } else if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
        ok = ReadJpeg(f.get(), *image);
    }
    if (!ok) return nullptr;
    return image;
}

} // namespace KZVLib
