#pragma once
// Packed bitmaps drawn into a device and saved as image files whose format
// follows the file's extension. PNG is written here; BMP and the other
// formats go to the image conversion library.
#include "platform/gdi/Gdi.h"
#include "rastex/Dib.h"

#include <string>

enum ImageFormat : int {
    kImageByExtension = 0,
    kImageBmp = 1,
    kImageGif = 2,
    kImageTif = 3,
    kImagePcx = 4,
    kImageJpg = 5,
    kImagePcd = 6,
    kImagePng = 7,
};

// The format an extension selects (any case): BMP for every extension not
// listed ("a.xyz", none at all).
ImageFormat ImageFormatOf(const std::wstring& path);

// The writers of the image conversion library; options asks for its own
// options dialog first. True when written. Without the library they fail.
class ImageConversionLibrary {
public:
    virtual ~ImageConversionLibrary() = default;
    virtual bool ConvertDIBtoGIF(const std::wstring& path, HDIB dib, bool options);
    virtual bool ConvertDIBtoTIF(const std::wstring& path, HDIB dib);
    virtual bool ConvertDIBtoPCX(const std::wstring& path, HDIB dib, bool options);
    virtual bool ConvertDIBtoJPG(const std::wstring& path, HDIB dib, bool options);
    virtual bool ConvertDIBtoPCD(const std::wstring& path, HDIB dib);
};
// Installs the library (not owned); null restores the one that writes nothing.
void SetImageConversionLibrary(ImageConversionLibrary* library);

// Saves the bitmap in the format (0: by the extension): GIF, PCX and JPEG
// with the conversion library's options dialog, JPEG from a 24-bit copy.
// A failed writer or a code outside 1 to 7 shows message 1115 with the path
// when bit 0x4 of g_nMessageLevel is set. Nothing happens without a bitmap.
void SaveDIBToFile(const std::wstring& path, HDIB dib, int format);
// As SaveDIBToFile, with the caller's options flag and no 24-bit copy.
void SaveDIBToFileEx(const std::wstring& path, HDIB dib, int format, bool options);

// Draws the bitmap into the rectangle through the library's StretchDIB.
// There are no palettes here; the argument is kept for the callers.
void StretchDIBToDC(gdi::HDC dc, const RECT& rect, HDIB dib, const void* palette = nullptr);

constexpr uint32_t kStrImageWriteFailed = 1115;
constexpr uint32_t kStrNoScreen = 1174;
