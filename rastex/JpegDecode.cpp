/*
 * Decodes a JPEG stream with libjpeg into rows for a JpegRows sink. DecodeJpeg reads the header,
 * checks the claimed size and colour space, and lets Rows pull the lines, either straight into the
 * sink's memory or through a buffer. Library errors, and warnings in strict mode, come back by
 * longjmp to the setjmp in DecodeJpeg, which frees the decoder and returns false.
 */
#include "rastex/JpegDecode.h"

#include "platform/fw/ProgressReport.h"
#include "rastex/PictureGuard.h"

#include <jpeglib.h>
#include <sys/stat.h>

#include <csetjmp>
#include <memory>
#include <new>
#include <vector>

namespace rastex {

namespace {

// mgr must come first, because the callbacks cast the library's error pointer back to this type.
struct DecodeError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool strict = false;
    bool warned = false;
};

void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<DecodeError*>(cinfo->err)->jump, 1);
}

void Message(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<DecodeError*>(cinfo->err);
    if (level < 0) {
        err->warned = true;
        if (err->strict) std::longjmp(err->jump, 1);
    }
}

// Kept out of the function that sets the jump point, so nothing it owns
// lives across a jump.
bool Rows(jpeg_decompress_struct& cinfo, bool cmyk, bool bgr, JpegRows& sink, std::vector<uint8_t>& row,
          std::vector<uint8_t>& rgb, fw::ProgressReport& progress)
{
    const JDIMENSION w = cinfo.output_width, h = cinfo.output_height;
    const int comps = cinfo.output_components;
    // The buffers and the sink's rows are laid out for exactly this component count, so another
    // count is refused.
    if (w == 0 || h == 0 || comps != (cmyk ? 4 : 3)) return false;
    try {
        // Both buffers belong to DecodeJpeg, so a jump out of jpeg_read_scanlines cannot leak
        // them.
        row.resize(size_t(w) * size_t(comps));
        rgb.resize(size_t(w) * 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!sink.Start(w, h)) return false;
    while (cinfo.output_scanline < h) {
        const JDIMENSION y = cinfo.output_scanline;
        if (progress.Step(y, h)) return false;
        // CMYK rows have four bytes a pixel and need converting, so they never go straight into
        // the sink.
        uint8_t* place = cmyk ? nullptr : sink.Place(y);
        JSAMPROW r = place ? place : row.data();
        if (jpeg_read_scanlines(&cinfo, &r, 1) != 1) return false;
        if (place) continue;
        if (!cmyk) {
            sink.Row(y, row.data());
            continue;
        }
        const int red = bgr ? 2 : 0, blue = bgr ? 0 : 2;
        for (JDIMENSION x = 0; x < w; ++x) {
            const uint8_t* s = row.data() + size_t(x) * 4;
            // The values are inverted, 255 meaning no ink, so a product gives the light left: 200
            // with a black value of 128 gives 25600 / 255 = 100.
            rgb[3 * x + size_t(red)] = uint8_t(s[0] * s[3] / 255);
            rgb[3 * x + 1] = uint8_t(s[1] * s[3] / 255);
            rgb[3 * x + size_t(blue)] = uint8_t(s[2] * s[3] / 255);
        }
        sink.Row(y, rgb.data());
    }
    return true;
}

// The picture a header claims, checked before libjpeg or the sink
// allocates for it. A stream that is no regular file has no size to check.
bool FileCanHold(std::FILE* file, const jpeg_decompress_struct& cinfo)
{
    const uint64_t w = cinfo.image_width, h = cinfo.image_height;
    if (!PictureWithinLimits(w, h, 24)) return false;
    struct stat st {};
    if (::fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    return DataCanGive(w * h * 3, uint64_t(st.st_size), kRatioJpeg);
}

} // namespace

bool DecodeJpeg(std::FILE* file, const JpegDecodeOptions& options, JpegRows& sink)
{
    jpeg_decompress_struct cinfo{};
    DecodeError err{};
    err.strict = options.strict;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = ErrorExit;
    err.mgr.emit_message = Message;
    // Made before the jump point and never reassigned after it.
    struct Buffers {
        std::vector<uint8_t> row, rgb;
    };
    const auto buffers = std::make_unique<Buffers>();
    const auto progress = std::make_unique<fw::ProgressReport>(L"JPEG-Conversion");
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    if (!FileCanHold(file, cinfo)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk && !options.cmyk) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // libjpeg turns YCCK into CMYK itself, so Rows has a single four-component case.
    cinfo.out_color_space = cmyk ? JCS_CMYK : options.bgr ? JCS_EXT_BGR : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (!Rows(cinfo, cmyk, options.bgr, sink, buffers->row, buffers->rgb, *progress)) {
        // Rows fails for several reasons; this picks out the user's Cancel. The decoder is
        // destroyed without finishing, since libjpeg would report the unread lines as an error.
        if (options.cancelled && progress->Cancelled()) *options.cancelled = true;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // This reads on to the end of the image, so in strict mode damage after the last row still
    // fails the decoding.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace rastex
