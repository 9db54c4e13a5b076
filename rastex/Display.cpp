/*
 * Draws packed bitmaps and device bitmaps on a raster device, converts between the two and derives
 * a palette from a packed bitmap. Drawing a packed bitmap keeps it locked for the whole call,
 * while PartsOf checks it and splits it into header, colour table and pixels. Device bitmaps are
 * drawn by way of a temporary memory device held by SelectedBitmap. StretchDIB hands over to
 * NewStretchDIBits, which draws a small picture in one call and a larger one row by row. DDBtoDIB
 * goes the other way and packs 32-bit rows into a new block that the caller frees.
 */
#include "rastex/Display.h"

#include "platform/fw/MessageService.h"
#include "platform/gdi/RasterDevice.h"
#include "rastex/DibAccess.h"

#include <algorithm>
#include <cstring>
#include <vector>

using rastex::Warn;

namespace {

// The parts of a locked packed bitmap that a device call takes.
struct DibParts {
    // The pointers lead into the locked block, so they must not be used after the lock has gone.
    const BITMAPINFOHEADER* header = nullptr;
    const RGBQUAD* colors = nullptr;
    uint32_t colorCount = 0;
    const uint8_t* bits = nullptr;
    // All that is left of the block after the table, which may be more than the picture needs.
    size_t bitsBytes = 0;
};

// False when the block is too short for its header and colour table.
bool PartsOf(const fw::GlobalLockScope& lock, HDIB dib, DibParts& parts)
{
    const size_t size = fw::GlobalSize(dib);
    // The size is tested before the header is read; a shorter block would put the header fields
    // outside it.
    if (!lock.get() || size < sizeof(BITMAPINFOHEADER)) return false;
    parts.header = reinterpret_cast<const BITMAPINFOHEADER*>(lock.bytes());
    const uint64_t colors = GetColorsInPalette(parts.header);
    const uint64_t offset = uint64_t(parts.header->biSize) + 4 * colors;
    // The table starts at biSize, so a smaller value would make it overlap the header. The offset
    // is a 64-bit sum and cannot wrap, and testing it here keeps size - offset below from going
    // under zero.
    if (parts.header->biSize < sizeof(BITMAPINFOHEADER) || offset > size) return false;
    parts.colors = reinterpret_cast<const RGBQUAD*>(lock.bytes() + parts.header->biSize);
    parts.colorCount = uint32_t(colors);
    parts.bits = lock.bytes() + offset;
    parts.bitsBytes = size_t(size - offset);
    return true;
}

// The bytes of pixel data the header describes.
size_t PixelBytes(const BITMAPINFOHEADER& h)
{
    // The length of run-length data does not follow from width and height, so the header's own
    // figure is taken.
    if (rastex::IsCompressed(h)) return h.biSizeImage;
    const uint64_t bytes = rastex::Stride(rastex::Magnitude(h.biWidth), h.biBitCount) * rastex::Magnitude(h.biHeight);
    return size_t(std::min<uint64_t>(bytes, SIZE_MAX));
}

// The device keeps no error code of its own; this is what it has to say.
void ShowDeviceError()
{
    fw::ShowMessage(L"The device could not draw the picture.", fw::MB_OK | fw::MB_ICONINFORMATION, L"Error", nullptr);
}

// A memory device holding the bitmap for a block transfer, released on every way out.
class SelectedBitmap {
public:
    SelectedBitmap(gdi::HDC like, gdi::HBITMAP bitmap) : m_dc(gdi::RasterDevice::CreateCompatible(like))
    {
        if (m_dc) m_previous = m_dc->SelectObject(bitmap);
    }
    ~SelectedBitmap()
    {
        // The old object goes back while the memory device still exists; m_dc is destroyed only
        // after this body has run.
        if (m_dc && m_previous) m_dc->SelectObject(m_previous);
    }
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    gdi::HDC get() const { return m_dc.get(); }

private:
    std::unique_ptr<gdi::RasterDevice> m_dc;
    gdi::HGDIOBJ m_previous = nullptr;
};

} // namespace

HPALETTE CreateDIBPalette(HDIB dib)
{
    BITMAPINFOHEADER h;
    if (!dib || !rastex::ReadHeader(dib, h)) {
        Warn(L"CreateDIBPalette: No DIB!");
        return nullptr;
    }
    if (h.biSize != 40) {
        Warn(L"CreateDIBPalette: Keine Unterstützung von OS/2 DIBs!");
        return nullptr;
    }
    const uint64_t n = GetColorsInPalette(&h);
    std::vector<PALETTEENTRY> entries;
    if (n > 0) {
        // The table must lie wholly inside the block before the loop reads it: 256 entries need at
        // least 1064 bytes.
        if (fw::GlobalSize(dib) < 40 + 4 * n) {
            Warn(L"CreateDIBPalette: No DIB!");
            return nullptr;
        }
        entries.resize(size_t(n));
        fw::GlobalLockScope lock(dib);
        const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(lock.bytes() + 40);
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    } else if (h.biBitCount == 24) {
        entries.resize(256);
        // With no table to copy, a 24-bit picture gets an even spread of colours: three bits of k
        // for red, three for green, two for blue. Entry 202 has red 2, green 1 and blue 3, which
        // gives 64, 32 and 192.
        for (unsigned k = 0; k < 256; ++k)
            entries[k] = PALETTEENTRY{uint8_t(32 * (k % 8)), uint8_t(32 * ((k / 8) % 8)), uint8_t(64 * (k / 64)), 0};
    } else {
        // Other depths without a table, such as 16 bits, give no palette and no warning.
        return nullptr;
    }
    HPALETTE palette = CreatePalette(entries.data(), unsigned(entries.size()));
    if (!palette) Warn(L"CreateDIBPalette: Out of memory!");
    return palette;
}

int DrawDIB(gdi::HDC dc, HDIB dib, HPALETTE, int x, int y, int)
{
    if (!dib) {
        Warn(L"DrawDIB: Keine DIB vorhanden!");
        return 0;
    }
    fw::GlobalLockScope lock(dib);
    DibParts p;
    // The result is 0 only for a null handle; without a device, or with a block too short, nothing
    // is drawn and it is still 1.
    if (!dc || !PartsOf(lock, dib, p)) return 1;
    // A stored height of -2147483648 has a magnitude one above INT32_MAX, hence the limit before
    // the cast. The header keeps its sign, which tells the device the row order.
    const int32_t w = p.header->biWidth,
                  h = int32_t(std::min<uint64_t>(rastex::Magnitude(p.header->biHeight), INT32_MAX));
    // Setting the bits to the device is a stretch at the bitmap's own size.
    dc->StretchDIBits(x, y, w, h, 0, 0, w, h, p.header, p.colors, p.colorCount, p.bits, p.bitsBytes, gdi::SRCCOPY);
    return 1;
}

int StretchDIB(gdi::HDC dc, HDIB dib, HPALETTE, int x, int y, int width, int height, int)
{
    if (!dib) {
        Warn(L"DrawDIB: Keine DIB vorhanden!");
        return 0;
    }
    fw::GlobalLockScope lock(dib);
    DibParts p;
    // NewStretchDIBits receives a bare pointer and assumes that PixelBytes bytes follow it, so a
    // block with fewer is turned away here.
    if (!dc || !PartsOf(lock, dib, p) || p.bitsBytes < PixelBytes(*p.header)) return 1;
    // This mode drops surplus rows and columns when shrinking instead of combining them, and it
    // stays set on the caller's device.
    dc->SetStretchBltMode(gdi::COLORONCOLOR);
    const int32_t rows = int32_t(std::min<uint64_t>(rastex::Magnitude(p.header->biHeight), INT32_MAX));
    NewStretchDIBits(dc, x, y, width, height, 0, 0, p.header->biWidth, rows, p.bits, p.header, 0, gdi::SRCCOPY);
    return 1;
}

int DrawDDB(gdi::HDC dc, gdi::HBITMAP bitmap, HPALETTE, int x, int y, int)
{
    if (!bitmap) {
        Warn(L"DrawDDB: No DDB!");
        return 0;
    }
    const SelectedBitmap memory(dc, bitmap);
    if (!dc || !memory.get()) {
        Warn(L"DrawDDB: Kein Speicherausgabekontext verfügbar!");
        return 0;
    }
    dc->BitBlt(x, y, bitmap->Width(), bitmap->Height(), memory.get(), 0, 0, gdi::SRCCOPY);
    return 1;
}

int StretchDDB(gdi::HDC dc, gdi::HBITMAP bitmap, HPALETTE, int x, int y, int width, int height, int)
{
    if (!bitmap) {
        Warn(L"StretchDDB: Keine DDB vorhanden!");
        return 0;
    }
    const SelectedBitmap memory(dc, bitmap);
    if (!dc || !memory.get()) {
        Warn(L"StretchDDB: Kein Speicherausgabekontext verfügbar!");
        return 0;
    }
    dc->SetStretchBltMode(gdi::COLORONCOLOR);
    dc->StretchBlt(x, y, width, height, memory.get(), 0, 0, bitmap->Width(), bitmap->Height(), gdi::SRCCOPY);
    return 1;
}

gdi::HBITMAP DIBtoDDB(HDIB dib, HPALETTE)
{
    if (!dib) {
        Warn(L"DIBtoDDB: No DIB!");
        return nullptr;
    }
    fw::GlobalLockScope lock(dib);
    DibParts p;
    // A block too short for its header and table gives null without a warning, unlike a null
    // handle.
    if (!PartsOf(lock, dib, p)) return nullptr;
    return gdi::BitmapFromDib(p.header, p.colors, p.colorCount, p.bits, p.bitsBytes);
}

HDIB DDBtoDIB(gdi::HBITMAP bitmap, HPALETTE, int bitsPerPixel, uint32_t compression)
{
    if (!bitmap) {
        Warn(L"DDBtoDIB: No DDB!");
        return nullptr;
    }
    const int32_t width = bitmap->Width(), height = bitmap->Height();
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    // A depth of 0 asks for the bitmap's own.
    h.biBitCount = uint16_t(bitsPerPixel == 0 ? bitmap->BitsPerPixel() : bitsPerPixel);
    h.biCompression = compression;
    h.biXPelsPerMeter = h.biYPelsPerMeter = rastex::kDefaultPelsPerMeter;
    // biClrUsed is still 0 here, so the count follows from the depth alone: 2 entries for 1 bit,
    // none for 16 and 24, one for 32.
    h.biClrUsed = GetColorsInPalette(&h);
    const uint64_t colors = h.biClrUsed;
    const uint64_t stride = rastex::Stride(uint64_t(width), h.biBitCount);
    if (compression != BI_RGB && compression != BI_BITFIELDS) {
        Warn(L"DDBtoDIB: Error in GetDIBits at RLE-DIBs!");
        return nullptr;
    }
    const unsigned bits = h.biBitCount;
    if (bits != 1 && bits != 16 && bits != 24 && bits != 32) {
        // Indexed pixels would need a palette of the display's; none is delivered.
        Warn(L"DDBtoDIB: Error in GetDIBits (Please get new driver)! ");
        return nullptr;
    }
    h.biSizeImage = uint32_t(stride * uint64_t(height));
    rastex::OwnedDib out(colors <= 2 ? rastex::NewDib(h, colors) : nullptr);
    if (!out) {
        Warn(L"DDBtoDIB: Out of memory!");
        return nullptr;
    }
    fw::GlobalLockScope to(out.get());
    uint8_t* table = to.bytes() + 40;
    // Entry 0 becomes black and entry 1 white, matching the bits set below.
    if (bits == 1) std::memcpy(table, "\0\0\0\0\xFF\xFF\xFF\0", 8);
    uint8_t* pixels = table + 4 * colors;
    bitmap->Flush();
    for (int32_t y = 0; y < height; ++y) {
        // The device bitmap is read from its last row upwards, because a positive biHeight means
        // that the bottom row is stored first.
        const uint32_t* from = bitmap->Row(height - 1 - y);
        uint8_t* row = pixels + stride * uint64_t(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = from[x];
            const uint8_t r = uint8_t(p >> 16), g = uint8_t(p >> 8), b = uint8_t(p);
            switch (bits) {
            case 1: {
                // On a colour bitmap the three components must sum to more than 382: 128, 128, 127
                // gives 383 and turns white, 127, 127, 128 stays black. Only white bits are
                // written, which relies on NewDib's zero-filled block.
                const bool white = bitmap->IsMono() ? (p & 0xFFFFFF) != 0 : r + g + b > 382;
                if (white) row[x / 8] = uint8_t(row[x / 8] | 0x80 >> (x % 8));
                break;
            }
            case 16: {
                // Five bits for each component, red highest: 255, 128, 0 becomes 31, 16, 0 and so
                // 0x7E00, stored low byte first.
                const uint16_t v = uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
                row[2 * x] = uint8_t(v);
                row[2 * x + 1] = uint8_t(v >> 8);
                break;
            }
            case 24:
                row[3 * x] = b;
                row[3 * x + 1] = g;
                row[3 * x + 2] = r;
                break;
            // Only 32 bits arrive here; the fourth byte keeps the 0 from NewDib.
            default:
                row[4 * x] = b;
                row[4 * x + 1] = g;
                row[4 * x + 2] = r;
                break;
            }
        }
    }
    return out.release();
}

// Returns 0 after the single call, whether it drew or not. The banded path returns the destination
// rows passed, skipped ones included, which is less than the full height if the device refused a
// band.
int NewStretchDIBits(gdi::HDC dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, const void* bits,
                     const BITMAPINFOHEADER* header, unsigned, uint32_t rop)
{
    if (!bits || !header || height == 0 || !dc) return 0;
    const auto* pixels = static_cast<const uint8_t*>(bits);
    const auto* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(header) + header->biSize);
    const uint32_t colorCount = GetColorsInPalette(header);
    // The size test in 32-bit arithmetic, wrapping as it always did.
    const uint32_t product = uint32_t(header->biWidth) * uint32_t(header->biHeight) * uint32_t(header->biBitCount);
    const int32_t size = int32_t(product) / 8;
    // 640 x 480 at 24 bits is 921600 bytes and goes out in one call; 1000 x 1000 is 3000000 and is
    // drawn in bands.
    if (size < 1024 * 1024) {
        if (dc->StretchDIBits(x, y, width, height, sx, sy, sw, sh, header, colors, colorCount, pixels,
                              PixelBytes(*header), rop) == 0)
            ShowDeviceError();
        return 0;
    }
    // One-row bands, each from the source row the single call takes for that
    // destination row, so that both draws give the same pixels. The caller's
    // header stays untouched: the bands use a copy.
    BITMAPINFOHEADER band = *header;
    const uint64_t stride = rastex::Stride(rastex::Magnitude(header->biWidth), header->biBitCount);
    band.biSizeImage = uint32_t(std::min<uint64_t>(stride, UINT32_MAX));
    // Each band is a picture of a single row, so the row order of the whole picture no longer
    // matters to the device.
    band.biHeight = 1;
    const int64_t rows = int64_t(rastex::Magnitude(header->biHeight));
    const int64_t ah = height < 0 ? -int64_t(height) : height, ash = sh < 0 ? -int64_t(sh) : sh;
    // Two negative heights cancel out; only differing signs turn the picture upside down.
    const bool mirror = (height < 0) != (sh < 0);
    // A negative height runs upwards from y: y 100 and height -50 cover rows 51 to 100, so the
    // loop starts at 51.
    const int64_t first = height < 0 ? int64_t(y) + height + 1 : y;
    // The source rectangle from the top, as the device counts it.
    const int64_t sTop0 = header->biHeight > 0 ? rows - sy - sh : sy;
    const int64_t sTop = sh < 0 ? sTop0 + sh + 1 : sTop0;
    int64_t k = 0;
    for (; k < ah; ++k) {
        // Takes the source row under the middle of the destination row. Shrinking 100 rows to 50
        // picks rows 1, 3, 5 and so on up to 99; mirrored, row 1 becomes 98.
        int64_t j = ash == 0 ? 0 : (2 * k + 1) * ash / (2 * ah);
        if (mirror) j = ash - 1 - j;
        const int64_t fromTop = sTop + j;
        // Destination rows whose source lies outside the picture are left as they are; this also
        // keeps r within the stored rows.
        if (ash == 0 || fromTop < 0 || fromTop >= rows) continue;
        // Turns the count from the top into the position in memory: row 0 of a bottom-up picture
        // is the last one stored.
        const int64_t r = header->biHeight > 0 ? rows - 1 - fromTop : fromTop;
        if (dc->StretchDIBits(x, int32_t(first + k), width, 1, sx, 0, sw, 1, &band, colors, colorCount,
                              pixels + uint64_t(r) * stride, size_t(stride), rop) == 0)
            break;
    }
    return int(k);
}
