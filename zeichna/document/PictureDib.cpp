/*
 * Converts a picture file into a packed bitmap, a single global memory block holding a header
 * followed directly by 24-bit pixel rows, and reads such blocks back. The size getters and
 * DibToBitmap all go through ReadHeader, which rejects null and short blocks before a field is
 * used. The loader writes no palette, but DibToBitmap allows for one, since it also takes bitmaps
 * made elsewhere.
 */
#include "zeichna/document/PictureDib.h"

#include "kzvlib/RasterImage.h"

#include <cstring>

namespace Zeichna {

HDIB LoadPictureDib(const std::filesystem::path& file)
{
    const std::shared_ptr<KZVLib::RasterImage> image = KZVLib::RasterImage::Load(file);
    if (!image || image->width <= 0 || image->height <= 0) return nullptr;
    // Rows are padded to a multiple of four bytes: at width 3, 72 bits round up to 96, giving 12
    // bytes, of which 9 are colour.
    const size_t stride = ((static_cast<size_t>(image->width) * 24 + 31) / 32) * 4;
    const size_t bytes = sizeof(BITMAPINFOHEADER) + stride * static_cast<size_t>(image->height);
    // GHND asks for zeroed memory, so the row padding that the copy loop skips is zero.
    HDIB dib = fw::GlobalAlloc(fw::GHND, bytes);
    if (!dib) return nullptr;
    fw::GlobalLockScope lock(dib);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = image->width;
    // A positive height declares bottom-up rows, so the loop must write the last image row first.
    header.biHeight = image->height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<uint32_t>(stride * static_cast<size_t>(image->height));
    std::memcpy(lock.bytes(), &header, sizeof header);
    uint8_t* bits = lock.bytes() + sizeof header;
    for (int y = 0; y < image->height; ++y) {
        // Rows from the bottom, blue first.
        const uint8_t* src = image->rgb.data() + static_cast<size_t>(image->height - 1 - y) * image->width * 3;
        uint8_t* dst = bits + stride * static_cast<size_t>(y);
        for (int x = 0; x < image->width; ++x) {
            dst[x * 3] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3];
        }
    }
    return dib;
}

namespace {
bool ReadHeader(HDIB dib, BITMAPINFOHEADER& header)
{
    if (!dib || fw::GlobalSize(dib) < sizeof header) return false;
    fw::GlobalLockScope lock(dib);
    if (!lock.get()) return false;
    std::memcpy(&header, lock.get(), sizeof header);
    return true;
}
} // namespace

int32_t GetDibWidth(HDIB dib)
{
    BITMAPINFOHEADER h;
    return ReadHeader(dib, h) ? h.biWidth : 0;
}

int32_t GetDibHeight(HDIB dib)
{
    BITMAPINFOHEADER h;
    return ReadHeader(dib, h) ? h.biHeight : 0;
}

gdi::HBITMAP DibToBitmap(HDIB dib, int32_t width, int32_t height)
{
    BITMAPINFOHEADER h;
    if (!ReadHeader(dib, h) || h.biSize < sizeof h) return nullptr;
    const size_t total = fw::GlobalSize(dib);
    const uint64_t colors = GetColorsInPalette(&h);
    // Summed in 64 bits before the range check. A 40-byte header with 256 palette entries puts the
    // pixels at 40 + 1024 = 1064.
    const uint64_t offset = static_cast<uint64_t>(h.biSize) + colors * sizeof(RGBQUAD);
    if (offset > total) return nullptr;
    fw::GlobalLockScope lock(dib);
    const auto* palette = reinterpret_cast<const RGBQUAD*>(lock.bytes() + h.biSize);
    return gdi::BitmapFromDib(&h, palette, static_cast<uint32_t>(colors), lock.bytes() + offset,
                              total - static_cast<size_t>(offset), width, height);
}

} // namespace Zeichna
