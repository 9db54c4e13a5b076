/*
 * Encodes a bitmap through libpng into a FileReplacer, so the target changes only at the Commit on
 * the last line of WritePngFile. A first pass over the pixels chooses three or four channels; a
 * second converts and writes row by row, asking now and then for the user's Cancel. A failed write
 * goes through png_error and PngError and jumps back into WritePngFile. Every return before the
 * Commit destroys the sink, whose replacer removes the unfinished file.
 */
#include "platform/gdi/BitmapPng.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/ProgressReport.h"
#include "platform/fw/TempFolder.h"

#include <algorithm>
#include <csetjmp>
#include <memory>
#include <string_view>
#include <vector>

#include <png.h>

namespace gdi {

namespace {

// What the long jumps of libpng may not pass over lives here, made before
// the jump point and reached through a pointer.
struct PngSink {
    explicit PngSink(const std::filesystem::path& file)
        : replacer(file), progress(fw::FromUtf8(file.filename().string()))
    {}
    fw::FileReplacer replacer;
    fw::ProgressReport progress;
    std::vector<png_byte> row;
};

void PngError(png_structp png, png_const_charp)
{
    // libpng requires that its error handler does not return, hence the jump.
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngWriteBytes(png_structp png, png_bytep data, size_t n)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (!sink->replacer.Write(std::string_view(reinterpret_cast<const char*>(data), n))) png_error(png, "write");
}

void PngFlush(png_structp) {}

// Premultiplied to straight colour, as image viewers expect it.
png_byte Straight(uint32_t channel, uint32_t alpha)
{
    // alpha must not be 0. Half of it is added to round to nearest: channel 64 at alpha 128 gives
    // 16384 / 128 = 128. The cap holds a channel larger than its alpha at 255.
    return png_byte(std::min<uint32_t>((channel * 255 + alpha / 2) / alpha, 255));
}

} // namespace

bool WritePngFile(const Bitmap& bitmap, const std::filesystem::path& file, bool* cancelled)
{
    if (cancelled) *cancelled = false;
    bitmap.Flush();
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    bool opaque = true;
    for (int32_t y = 0; y < height && opaque; ++y) {
        const uint32_t* row = bitmap.Row(y);
        for (int32_t x = 0; x < width; ++x)
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    }
    const auto sink = std::make_unique<PngSink>(file);
    if (!sink->replacer.IsOpen()) return false;
    const size_t channels = opaque ? 3 : 4;
    sink->row.resize(static_cast<size_t>(width) * channels);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info stays null when png is, so one test covers both failures.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // sink, png and info are set before this point and keep their values until the cleanup, so
    // they can still be used after a jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink.get(), PngWriteBytes, PngFlush);
    // libpng treats a width or height of 0 as an error, so an empty bitmap returns false through
    // the jump.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        // The clock is read once every few rows.
        if (y % 16 == 0 && sink->progress.Step(uint64_t(y), uint64_t(height))) {
            png_destroy_write_struct(&png, &info);
            if (cancelled) *cancelled = true;
            return false;
        }
        const uint32_t* in = bitmap.Row(y);
        png_byte* out = sink->row.data();
        for (int32_t x = 0; x < width; ++x, out += channels) {
            const uint32_t p = in[x], a = p >> 24;
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (opaque) {
                out[0] = png_byte(r), out[1] = png_byte(g), out[2] = png_byte(b);
            } else if (a == 0) {
                // Straight would divide by zero here.
                out[0] = out[1] = out[2] = out[3] = 0;
            } else {
                out[0] = Straight(r, a), out[1] = Straight(g, a), out[2] = Straight(b, a), out[3] = png_byte(a);
            }
        }
        png_write_row(png, sink->row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return sink->replacer.Commit();
}

bool Bitmap::WritePng(const std::filesystem::path& file) const
{
    // The caller gets false for a cancelled save and for a failed one alike.
    return WritePngFile(*this, file);
}

} // namespace gdi
