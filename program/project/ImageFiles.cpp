/*
 * Saves packed bitmaps as image files and draws them into a device context. Both save functions go
 * through SaveImage, which settles the format, calls one writer and reports a failure unless the
 * user cancelled. BMP and PNG are written without the conversion library, while the other formats
 * go through g_library, a replaceable object whose default refuses every conversion. A cancel
 * travels in the global g_bConversionCancelled, which is reset at the start of a save.
 */
#include "program/project/ImageFiles.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/gdi/BitmapPng.h"
#include "platform/gdi/Device.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/project/FileIO.h"
#include "rastex/BmpFile.h"
#include "rastex/DepthConversion.h"
#include "rastex/Display.h"
#include "zeichna/document/PictureDib.h"

#include <climits>
#include <cstring>
#include <memory>

namespace {

// g_nMessageLevel: file errors are shown.
constexpr int32_t kShowFileErrors = 0x4;

ImageConversionLibrary g_noLibrary;
// Never null, since SetImageConversionLibrary puts g_noLibrary back for a null argument; SaveImage
// therefore calls it unchecked.
ImageConversionLibrary* g_library = &g_noLibrary;

struct DibDeleter {
    void operator()(fw::GlobalBlock* dib) const { fw::GlobalFree(dib); }
};
using OwnedDib = std::unique_ptr<fw::GlobalBlock, DibDeleter>;

struct BitmapDeleter {
    void operator()(gdi::Bitmap* bitmap) const { gdi::DeleteObject(bitmap); }
};

// A bitmap that cannot become a device bitmap is silently not written.
bool WritePng(const std::wstring& path, HDIB dib)
{
    const std::unique_ptr<gdi::Bitmap, BitmapDeleter> bitmap(Zeichna::DibToBitmap(dib));
    bool cancelled = false;
    const bool written = !bitmap || gdi::WritePngFile(*bitmap, fw::ToUtf8(path), &cancelled);
    // The cancel is passed on through the global flag because the false result alone would look
    // like a failure to SaveImage.
    if (cancelled) g_bConversionCancelled = 1;
    return written;
}

void SaveImage(const std::wstring& path, HDIB dib, int format, bool options, bool jpegFrom24Bits)
{
    if (!dib) return;
    fw::ScopedWaitCursor wait;
    if (format == kImageByExtension) format = ImageFormatOf(path);
    // Cleared before the writer runs, or a cancel from an earlier save would hide this one's error
    // message.
    g_bConversionCancelled = 0;
    bool written = false;
    switch (format) {
    case kImageBmp: written = WriteDIB(path.c_str(), dib) != 0; break;
    case kImageGif: written = g_library->ConvertDIBtoGIF(path, dib, options); break;
    case kImageTif: written = g_library->ConvertDIBtoTIF(path, dib); break;
    case kImagePcx: written = g_library->ConvertDIBtoPCX(path, dib, options); break;
    case kImageJpg:
        // Any depth but 24 goes through a copy, which is freed at the end of the block, after the
        // library has used it.
        if (jpegFrom24Bits && GetDIBBitPerPixel(dib) != 24) {
            // 1- and 4-bit pictures give no copy, and the save fails.
            const OwnedDib copy(DIB8To24(dib, 0));
            written = copy && g_library->ConvertDIBtoJPG(path, copy.get(), options);
        } else {
            written = g_library->ConvertDIBtoJPG(path, dib, options);
        }
        break;
    case kImagePcd: written = g_library->ConvertDIBtoPCD(path, dib); break;
    case kImagePng: written = WritePng(path, dib); break;
    default: break;
    }
    // The user's Cancel in the writer's progress window is no failure to report.
    if (!written && !g_bConversionCancelled && (g_nMessageLevel & kShowFileErrors))
        ErrorBoxText(kStrImageWriteFailed, path);
}

} // namespace

// The base versions only report failure. SaveImage then shows its error message, if the message
// level allows it, until a library with overrides is installed.
bool ImageConversionLibrary::ConvertDIBtoGIF(const std::wstring&, HDIB, bool)
{
    return false;
}
bool ImageConversionLibrary::ConvertDIBtoTIF(const std::wstring&, HDIB)
{
    return false;
}
bool ImageConversionLibrary::ConvertDIBtoPCX(const std::wstring&, HDIB, bool)
{
    return false;
}
bool ImageConversionLibrary::ConvertDIBtoJPG(const std::wstring&, HDIB, bool)
{
    return false;
}
bool ImageConversionLibrary::ConvertDIBtoPCD(const std::wstring&, HDIB)
{
    return false;
}

void SetImageConversionLibrary(ImageConversionLibrary* library)
{
    g_library = library ? library : &g_noLibrary;
}

ImageFormat ImageFormatOf(const std::wstring& path)
{
    const std::wstring ext = UpperExtension(path);
    if (ext == L".GIF") return kImageGif;
    if (ext == L".TIF") return kImageTif;
    if (ext == L".PCX") return kImagePcx;
    if (ext == L".JPG" || ext == L".JPEG") return kImageJpg;
    if (ext == L".PCD") return kImagePcd;
    if (ext == L".PNG") return kImagePng;
    // Paths with no extension or an unlisted one end here, so the result is never
    // kImageByExtension and SaveImage's switch finds a writer for it.
    return kImageBmp;
}

void SaveDIBToFile(const std::wstring& path, HDIB dib, int format)
{
    SaveImage(path, dib, format, true, true);
}

void SaveDIBToFileEx(const std::wstring& path, HDIB dib, int format, bool options)
{
    SaveImage(path, dib, format, options, false);
}

void StretchDIBToDC(gdi::HDC dc, const RECT& rect, HDIB dib, const void*)
{
    if (!dc || !dib) return;
    // StretchDIB takes a position and a size, so the edges are converted: left 10 and right 110
    // give a width of 100.
    StretchDIB(dc, dib, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0);
}
