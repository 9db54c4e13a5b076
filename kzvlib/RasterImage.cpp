#include "kzvlib/RasterImage.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>
#include <png.h>

namespace KZVLib {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Both libraries report errors by a long jump back into the reader, so the
// readers keep every C++ object outside the stretch that may be jumped over.
// A broken picture is reported by the caller, not on the console.
void PngError(png_structp png, png_const_charp)
{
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
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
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
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.rgb.data() + static_cast<size_t>(y) * w * 3;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    return true;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void JpegSilence(j_common_ptr, int) {}

bool ReadJpeg(std::FILE* f, RasterImage& out)
{
    jpeg_decompress_struct cinfo {};
    JpegError err {};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilence;
    const auto rowHolder = std::make_unique<std::vector<uint8_t>>();
    std::vector<uint8_t>& row = *rowHolder;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const JDIMENSION w = cinfo.output_width, h = cinfo.output_height;
    const int comps = cinfo.output_components;
    bool sized = false;
    if (w > 0 && h > 0 && (comps == 3 || comps == 4)) {
        try {
            out.rgb.assign(static_cast<size_t>(w) * h * 3, 0);
            row.resize(static_cast<size_t>(w) * comps);
            sized = true;
        } catch (const std::bad_alloc&) {
            sized = false;
        }
    }
    if (!sized) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < h) {
        const JDIMENSION y = cinfo.output_scanline;
        JSAMPROW r = row.data();
        if (jpeg_read_scanlines(&cinfo, &r, 1) != 1) break;
        uint8_t* dst = out.rgb.data() + static_cast<size_t>(y) * w * 3;
        for (JDIMENSION x = 0; x < w; ++x) {
            const uint8_t* s = row.data() + static_cast<size_t>(x) * comps;
            if (comps == 3) {
                dst[0] = s[0];
                dst[1] = s[1];
                dst[2] = s[2];
            } else {
                // CMYK in JPEG files is stored inverted (as Adobe writes it).
                dst[0] = static_cast<uint8_t>(s[0] * s[3] / 255);
                dst[1] = static_cast<uint8_t>(s[1] * s[3] / 255);
                dst[2] = static_cast<uint8_t>(s[2] * s[3] / 255);
            }
            dst += 3;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    return true;
}

} // namespace

std::shared_ptr<RasterImage> RasterImage::Load(const std::filesystem::path& file)
{
    FilePtr f(std::fopen(file.c_str(), "rb"));
    if (!f) return nullptr;
    unsigned char magic[8] = {};
    const size_t n = std::fread(magic, 1, sizeof magic, f.get());
    std::rewind(f.get());
    auto image = std::make_shared<RasterImage>();
    bool ok = false;
    if (n == 8 && png_sig_cmp(magic, 0, 8) == 0) {
        ok = ReadPng(f.get(), *image);
    } else if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
        ok = ReadJpeg(f.get(), *image);
    }
    if (!ok) return nullptr;
    return image;
}

} // namespace KZVLib
