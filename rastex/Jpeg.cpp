/*
 * Turns JPEG files into 24-bit pictures and bitmaps into JPEG files through libjpeg. For reading,
 * ConvertJPGtoDIB gives DecodeJpeg a DibRows sink that owns the picture until Release. For
 * writing, ConvertDIBtoJPGEx brings the bitmap to 1, 4, 8 or 24 bits, locks it and has Compress
 * feed it to the library row by row into a staged file. Library errors leave Compress by longjmp,
 * and g_bConversionCancelled tells callers a user's Cancel from a failure.
 */
#include "rastex/Jpeg.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressReport.h"
#include "rastex/DepthConversion.h"
#include "rastex/Dib.h"
#include "rastex/DibAccess.h"
#include "rastex/FormatFile.h"
#include "rastex/JpegDecode.h"
#include "rastex/PictureGuard.h"
#include "rastex/WholeBitmap.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using rastex::Warn;

namespace {

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

File Open(const wchar_t* path, const char* mode)
{
    return File(path ? std::fopen(fw::ToUtf8(path).c_str(), mode) : nullptr);
}

// Rows into a 24-bit picture, bottom row first.
class DibRows : public rastex::JpegRows {
public:
    bool Start(uint32_t width, uint32_t height) override
    {
        BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biWidth = int32_t(width);
        h.biHeight = int32_t(height);
        h.biPlanes = 1;
        h.biBitCount = 24;
        h.biCompression = BI_RGB;
        m_stride = rastex::Stride(width, 24);
        if (width > INT32_MAX || height > INT32_MAX || !rastex::FitsImageSize(m_stride * height)) return false;
        h.biSizeImage = uint32_t(m_stride * height);
        h.biXPelsPerMeter = h.biYPelsPerMeter = rastex::kDefaultPelsPerMeter;
        dib.reset(rastex::NewDib(h, 0));
        if (!dib) return false;
        // The lock stays until Release, since m_pixels points into the block. The pixels follow
        // the 40-byte header directly, as this 24-bit picture is made without a colour table.
        m_lock = std::make_unique<fw::GlobalLockScope>(dib.get());
        m_pixels = m_lock->bytes() + 40;
        m_width = width;
        m_height = height;
        return true;
    }
    // Rows come blue first, decoded straight into the picture.
    uint8_t* Place(uint32_t y) override { return m_pixels + m_stride * (m_height - 1 - y); }
    void Row(uint32_t y, const uint8_t* bgr) override { std::memcpy(Place(y), bgr, size_t(m_width) * 3); }
    HDIB Release()
    {
        m_lock.reset();
        return dib.release();
    }

    rastex::OwnedDib dib;

private:
    // Declared after dib and so destroyed before it: an abandoned picture is unlocked first, then
    // freed.
    std::unique_ptr<fw::GlobalLockScope> m_lock;
    uint8_t* m_pixels = nullptr;
    uint64_t m_stride = 0;
    uint32_t m_width = 0, m_height = 0;
};

// mgr must stay the first member: the library knows just its address, and WriteErrorExit casts
// that back to WriteError.
struct WriteError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void ShowLibraryText(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX] = {};
    cinfo->err->format_message(cinfo, text);
    Warn(fw::FromUtf8(text));
}

// libjpeg does not expect error_exit to return, so this jumps back to the setjmp in Compress.
void WriteErrorExit(j_common_ptr cinfo)
{
    ShowLibraryText(cinfo);
    std::longjmp(reinterpret_cast<WriteError*>(cinfo->err)->jump, 1);
}

void WriteMessage(j_common_ptr cinfo, int level)
{
    // Negative levels are warnings; they are shown and the compression goes on. Other levels are
    // trace messages and are dropped.
    if (level < 0) ShowLibraryText(cinfo);
}

// Red, green, blue of top row y of a bitmap of 1, 4, 8 or 24 bits.
void SourceRow(const uint8_t* pixels, const RGBQUAD* table, uint64_t colours, uint64_t stride, uint32_t width,
               uint32_t height, unsigned bits, uint32_t y, uint8_t* rgb)
{
    const uint8_t* row = pixels + stride * (height - 1 - y);
    for (uint32_t x = 0; x < width; ++x, rgb += 3) {
        if (bits == 24) {
            rgb[0] = row[3 * x + 2];
            rgb[1] = row[3 * x + 1];
            rgb[2] = row[3 * x];
            continue;
        }
        // Pixels are packed from the high bits down: a 4-bit byte 0xA5 gives 10 and then 5, and at
        // 1 bit pixel 9 is bit 6 of byte 1.
        unsigned index = bits == 8   ? row[x]
                         : bits == 4 ? row[x / 2] >> (x % 2 ? 0 : 4) & 0xF
                                     : row[x / 8] >> (7 - x % 8) & 1;
        // An index beyond the table reads as black, never past the block.
        const RGBQUAD c = index < colours ? table[index] : RGBQUAD{};
        rgb[0] = c.rgbRed;
        rgb[1] = c.rgbGreen;
        rgb[2] = c.rgbBlue;
    }
}

struct Source {
    const uint8_t* pixels;
    const RGBQUAD* table;
    uint64_t colours, stride;
    uint32_t width, height;
    unsigned bits;
};

// Compresses the rows; false after a library error (already shown) or the
// user's Cancel, which sets g_bConversionCancelled.
bool Compress(std::FILE* out, const Source& s, int quality)
{
    jpeg_compress_struct cinfo{};
    WriteError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = WriteErrorExit;
    err.mgr.emit_message = WriteMessage;
    // Both objects are made before setjmp and their pointers never change, so a longjmp skips no
    // destructor and they are freed on return.
    const auto row = std::make_unique<std::vector<uint8_t>>(size_t(s.width) * 3);
    const auto progress = std::make_unique<fw::ProgressReport>(L"JPEG-Conversion");
    // An error in a library call below lands here. cinfo was zeroed, so destroying it works even
    // if jpeg_create_compress itself failed.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = s.width;
    cinfo.image_height = s.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; the quality follows because the
    // defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    cinfo.write_JFIF_header = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        if (progress->Step(cinfo.next_scanline, cinfo.image_height)) {
            g_bConversionCancelled = 1;
            jpeg_destroy_compress(&cinfo);
            return false;
        }
        SourceRow(s.pixels, s.table, s.colours, s.stride, s.width, s.height, s.bits, cinfo.next_scanline, row->data());
        JSAMPROW r = row->data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

namespace rastex {

// One record shared by all callers; ConvertDIBtoJPG puts it back to defaults on each call, so an
// earlier quality is not remembered.
JpgOptions& JpgRecord()
{
    static JpgOptions record;
    return record;
}

bool JpgDialogModel::Scroll(int code, int position)
{
    // Changes the working copy; the caller's options stay as they are until Ok. Steps stop at the
    // ends, so a page right from 95 gives 100.
    int& q = m_work.quality;
    switch (code) {
    case kScrollLineLeft: q = std::max(q - 1, 1); return true;
    case kScrollLineRight: q = std::min(q + 1, 100); return true;
    case kScrollPageLeft: q = std::max(q - 10, 1); return true;
    case kScrollPageRight: q = std::min(q + 10, 100); return true;
    case kScrollThumbPosition:
    case kScrollThumbTrack: q = position; return true;
    case kScrollLeftmost: q = 1; return true;
    case kScrollRightmost: q = 100; return true;
    case kScrollEnd: return true;
    default: return false;
    }
}

} // namespace rastex

int ConvertIsJPGFile(const wchar_t* path)
{
    File f = Open(path, "rb");
    uint8_t b[11];
    if (!f || std::fread(b, 1, sizeof b, f.get()) != sizeof b) return 0;
    // Bytes 4 and 5 are the segment length and are not compared; the 5 compared bytes include the
    // zero after JFIF. A JPEG that opens with another segment, such as Exif, gives 0 here, though
    // ConvertJPGtoDIB does not ask this test.
    return b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] == 0xE0 && std::memcmp(b + 6, "JFIF", 5) == 0 ? 1 : 0;
}

HDIB ConvertJPGtoDIB(const wchar_t* path, int, uint16_t*)
{
    const rastex::OneReportPerFile once;
    g_bConversionCancelled = 0;
    File f = Open(path, "rb");
    if (!f) return nullptr;
    DibRows rows;
    rastex::JpegDecodeOptions options;
    // A damaged file gives no picture instead of a partly filled one, and CMYK files are refused
    // because options.cmyk stays false.
    options.strict = true;
    options.bgr = true;
    bool cancelled = false;
    options.cancelled = &cancelled;
    if (!rastex::DecodeJpeg(f.get(), options, rows)) {
        g_bConversionCancelled = cancelled ? 1 : 0;
        return nullptr;
    }
    return rows.Release();
}

int ConvertDIBtoJPG(const wchar_t* path, HDIB dib, int showDialog)
{
    JpgOptions& record = rastex::JpgRecord();
    record = JpgOptions{};
    if (showDialog) {
        rastex::JpgDialogModel model(record);
        if (rastex::FormatDialogs().Show(model) != fw::IDOK) return 0;
    }
    return ConvertDIBtoJPGEx(path, dib, &record);
}

int ConvertDIBtoJPGEx(const wchar_t* path, HDIB dib, JpgOptions* options)
{
    using namespace rastex;
    g_bConversionCancelled = 0;
    if (!dib) {
        Warn(L"Keine DIB vorhanden!");
        return 0;
    }
    BITMAPINFOHEADER h{};
    if (!ReadHeader(dib, h) || h.biSize != 40) {
        Warn(L"OS/2-Bitmap not supported!");
        return 0;
    }
    OwnedDib copy;
    HDIB source = ExpandRunLengths(dib, h, copy, L"No RLE-Bitmap!");
    if (!source) return 0;
    // Window captures at the screen's depth take their 24-bit colours.
    if (h.biBitCount == 16 || h.biBitCount == 32) {
        // The conversion finishes before reset frees the old copy, which source may still point
        // to. h is then read again so that it describes the 24-bit picture.
        copy.reset(h.biBitCount == 16 ? DIB16To24(source, 0) : DIB32To24(source, 0));
        if (!copy) return 0;
        source = copy.get();
        ReadHeader(source, h);
    }
    const Layout l = LayoutOf(h);
    const unsigned bits = h.biBitCount;
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24) || !BlockHolds(source, l) || l.width == 0 || l.rows == 0 ||
        l.width > JPEG_MAX_DIMENSION || l.rows > JPEG_MAX_DIMENSION) {
        Warn(L"Keine gültige DIB!");
        return 0;
    }
    StagedPath staged(path);
    File f = Open(staged.c_str(), "wb");
    if (!f) {
        Warn(L"Unable to create JPEG-File!");
        return 0;
    }
    fw::GlobalLockScope lock(source);
    const Source s{lock.bytes() + l.pixelOffset,
                   reinterpret_cast<const RGBQUAD*>(lock.bytes() + 40),
                   l.colors,
                   l.stride,
                   uint32_t(l.width),
                   uint32_t(l.rows),
                   bits};
    const bool ok = Compress(f.get(), s, options ? options->quality : 100);
    // Closed by hand because buffered data may fail to reach the disk only at fclose, and before
    // the staged file is committed or discarded.
    const bool closed = std::fclose(f.release()) == 0;
    if (g_bConversionCancelled) {
        staged.Discard();
        return 0;
    }
    const bool placed = staged.Commit();
    if (!ok) {
        Warn(L"Error in coding JEPG-File");
        return 0;
    }
    return closed && placed ? 1 : 0;
}
