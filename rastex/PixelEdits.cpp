/*
 * Recolours bitmaps and palettes. The three DIB functions hand a fresh copy or conversion to
 * EditCopy, which applies a small per-colour functor to the pixels or the colour table and leaves
 * the caller's bitmap alone. SetPixelVal instead writes into the bitmap it is given.
 */
#include "rastex/PixelEdits.h"

#include "rastex/DepthConversion.h"
#include "rastex/DibAccess.h"
#include "rastex/WholeBitmap.h"

#include <cstring>

using rastex::OwnedDib;

namespace {

struct GreyLevel {
    void operator()(uint8_t& b, uint8_t& g, uint8_t& r) const
    {
        // The weights add up to 256, so white stays 255 after the shift; pure red gives 77 x 255
        // >> 8 = 76. The level is worked out before any channel is overwritten.
        const uint8_t level = uint8_t((77 * r + 151 * g + 28 * b) >> 8);
        b = g = r = level;
    }
};

struct Inversion {
    void operator()(uint8_t& b, uint8_t& g, uint8_t& r) const
    {
        b = uint8_t(255 - b);
        g = uint8_t(255 - g);
        r = uint8_t(255 - r);
    }
};

struct FalseColour {
    void operator()(uint8_t& b, uint8_t& g, uint8_t& r) const
    {
        // Reads blue alone as the level, and copies it before b is cleared. Level 0 gives pure
        // green, 128 gives yellow, and 255 gives red 255 with green 1.
        const int c = b;
        if (c >= 128) {
            r = 255;
            g = uint8_t(511 - 2 * c);
        } else {
            r = uint8_t(2 * c);
            g = 255;
        }
        b = 0;
    }
};

// Edits the 24-bit pixels row by row under the progress window, or else the
// colour table. A bitmap of another header or compressed is dropped.
template <typename Edit>
HDIB EditCopy(HDIB made, Edit edit)
{
    // Takes ownership of made, null included, so each early return frees it.
    OwnedDib out(made);
    BITMAPINFOHEADER h;
    if (!out || !rastex::ReadHeader(out.get(), h) || h.biSize != 40 || rastex::IsCompressed(h)) return nullptr;
    const rastex::Layout l = rastex::LayoutOf(h);
    if (!rastex::BlockHolds(out.get(), l)) return nullptr;
    fw::GlobalLockScope lock(out.get());
    if (h.biBitCount == 24) {
        const fw::ProgressHandle progress = OpenConversionDialog(kDlgConversion);
        fw::Progress().SetCaption(progress, L"Progress: ");
        uint8_t* pixels = lock.bytes() + l.pixelOffset;
        for (uint64_t y = 0; y < l.rows; ++y) {
            if (y % 20 == 0)
                SetConversionProgress(progress, kDlgConversion.progressId, int(double(y) * 100.0 / double(l.rows)));
            uint8_t* p = pixels + l.stride * y;
            // Moves three bytes per pixel from the row's start, leaving the padding as it was.
            for (uint64_t x = 0; x < l.width; ++x, p += 3) edit(p[0], p[1], p[2]);
        }
        fw::Progress().Destroy(progress);
    } else {
        auto* table = reinterpret_cast<RGBQUAD*>(lock.bytes() + 40);
        for (uint64_t i = 0; i < l.colors; ++i) edit(table[i].rgbBlue, table[i].rgbGreen, table[i].rgbRed);
    }
    return out.release();
}

} // namespace

HDIB GrayDIB(HDIB dib)
{
    if (!dib) {
        rastex::Warn(L"GrayDIB: No DIB!");
        return nullptr;
    }
    return EditCopy(CopyDIB(dib), GreyLevel{});
}

HDIB InvertDIB(HDIB dib)
{
    if (!dib) return nullptr;
    return EditCopy(CopyDIB(dib), Inversion{});
}

HDIB ModColors(HDIB dib)
{
    if (!dib) return nullptr;
    return EditCopy(DIB8To24(dib, 0), FalseColour{});
}

void SetPixelVal(HDIB dib, int x, int y, uint8_t red, uint8_t green, uint8_t blue)
{
    BITMAPINFOHEADER h;
    if (!rastex::ReadHeader(dib, h) || h.biSize != 40 || rastex::IsCompressed(h) || h.biBitCount != 24) return;
    // A bitmap with a negative height is refused too, as no y is below it.
    if (x < 0 || y < 0 || x >= h.biWidth || y >= h.biHeight) return;
    const rastex::Layout l = rastex::LayoutOf(h);
    if (!rastex::BlockHolds(dib, l)) return;
    fw::GlobalLockScope lock(dib);
    // y counts stored rows, so 0 is the bottom line of a bottom-up bitmap.
    uint8_t* p = lock.bytes() + l.pixelOffset + l.stride * uint64_t(y) + 3 * uint64_t(x);
    p[0] = blue;
    p[1] = green;
    p[2] = red;
}

HPALETTE CopyPaletteWithChangingFlags(HPALETTE palette, int flags)
{
    const unsigned count = GetPaletteEntryCount(palette);
    if (count == 0) return nullptr;
    std::vector<PALETTEENTRY> entries = palette->entries;
    // Only the low byte of flags counts, and 0xFF, as in -1, keeps each entry's own flags. The
    // caller owns the new palette; an empty or null one gives null.
    const uint8_t flag = uint8_t(flags & 0xFF);
    if (flag != 0xFF)
        for (PALETTEENTRY& e : entries) e.peFlags = flag;
    return CreatePalette(entries.data(), count);
}
