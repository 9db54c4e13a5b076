/*
 * Checks glyph bitmaps, outlines and font metrics against known proportions of the fonts. Fetch
 * asks for the size first and then for the data, the order in which GetGlyphOutlineW is meant to
 * be used. The tests compare sizes with the padding rules, walk the outline records byte by byte
 * and try requests that have to be refused. Expected measures carry a tolerance but assume a font
 * with the widths of Arial.
 */
#include "platform/gdi/Glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace gdi;

namespace {

LOGFONTW LogFont(int32_t height, const wchar_t* face = L"Arial")
{
    LOGFONTW lf{};
    // A negative height sets the em, a positive one the whole cell.
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    // Copies at most 31 of the 32 characters; the zeroed structure supplies the terminator.
    std::wcsncpy(lf.lfFaceName, face, 31);
    return lf;
}

std::vector<uint8_t> Fetch(const LOGFONTW& lf, wchar_t ch, uint32_t format, GLYPHMETRICS* gm)
{
    // With no buffer the call returns the number of bytes needed and fills in the metrics.
    const uint32_t size = GetGlyphOutlineW(lf, ch, format, gm, 0, nullptr, nullptr);
    EXPECT_NE(size, GDI_ERROR);
    std::vector<uint8_t> bytes(size);
    // A glyph without ink needs 0 bytes, so there is nothing to fetch.
    if (size) {
        EXPECT_EQ(GetGlyphOutlineW(lf, ch, format, gm, size, bytes.data(), nullptr), size);
    }
    return bytes;
}

} // namespace

TEST(Glyphs, BitmapsArePaddedAndAgreeWithEachOther)
{
    const LOGFONTW lf = LogFont(-24);
    GLYPHMETRICS gray{}, mono{};
    const std::vector<uint8_t> levels = Fetch(lf, L'H', GGO_GRAY8_BITMAP, &gray);
    const std::vector<uint8_t> bits = Fetch(lf, L'H', GGO_BITMAP, &mono);
    ASSERT_GT(gray.gmBlackBoxX, 4u);
    ASSERT_GT(gray.gmBlackBoxY, 10u);
    // Grey rows are padded to 4 bytes: a box 17 wide takes 20 bytes a row.
    EXPECT_EQ(levels.size(), ((gray.gmBlackBoxX + 3) & ~3u) * gray.gmBlackBoxY);
    // Monochrome rows are padded to 32 bits: 17 pixels take 4 bytes and 33 take 8.
    EXPECT_EQ(bits.size(), (mono.gmBlackBoxX + 31) / 32 * 4 * mono.gmBlackBoxY);
    // An 'H' stands on the baseline, its top near the em's cap height.
    EXPECT_NEAR(gray.gmptGlyphOrigin.y, 17, 2);
    EXPECT_NEAR(gray.gmCellIncX, 17, 1);
    uint8_t highest = 0;
    for (uint8_t v : levels) highest = std::max(highest, v);
    EXPECT_EQ(highest, 64); // levels run 0 to 64
    // The left stem is set in the first column of the monochrome rows, top bit first.
    EXPECT_TRUE(bits[0] & 0x80);
}

TEST(Glyphs, HeightSignChoosesEmOrCell)
{
    GlyphFontMetrics em{}, cell{};
    ASSERT_TRUE(GetGlyphFontMetrics(LogFont(-100), &em));
    ASSERT_TRUE(GetGlyphFontMetrics(LogFont(100), &cell));
    EXPECT_NEAR(em.tmHeight, 112, 1); // Liberation Sans: cell (2288 / 2048) em
    EXPECT_NEAR(cell.tmHeight, 100, 1);
    GlyphFontMetrics mono{};
    ASSERT_TRUE(GetGlyphFontMetrics(LogFont(-20, L"Courier New"), &mono));
    // In a fixed-pitch font the average and the widest character are equally wide.
    EXPECT_EQ(mono.tmAveCharWidth, mono.tmMaxCharWidth);
}

TEST(Glyphs, RefusalsAndTheEmptyGlyph)
{
    const LOGFONTW lf = LogFont(-16);
    GLYPHMETRICS gm{};
    // A space succeeds with size 0, which differs from GDI_ERROR, and still has an advance.
    EXPECT_EQ(GetGlyphOutlineW(lf, L' ', GGO_GRAY8_BITMAP, &gm, 0, nullptr, nullptr), 0u);
    EXPECT_GT(gm.gmCellIncX, 0);
    EXPECT_EQ(GetGlyphOutlineW(lf, L'A', 3, &gm, 0, nullptr, nullptr), GDI_ERROR);
    // A private-use character the font has no glyph for is refused, not drawn as a substitute box.
    EXPECT_EQ(GetGlyphOutlineW(lf, static_cast<wchar_t>(0xE123), GGO_BITMAP, &gm, 0, nullptr, nullptr), GDI_ERROR);
    MAT2 turned;
    turned.eM11.value = 0;
    EXPECT_EQ(GetGlyphOutlineW(lf, L'A', GGO_BITMAP, &gm, 0, nullptr, &turned), GDI_ERROR);
    // Four bytes are too few for an 'A' of this size.
    uint8_t small[4] = {1, 2, 3, 4};
    EXPECT_EQ(GetGlyphOutlineW(lf, L'A', GGO_GRAY8_BITMAP, &gm, sizeof small, small, nullptr), GDI_ERROR);
    EXPECT_EQ(small[0], 1); // a refused fetch writes nothing
}

TEST(Glyphs, NativeOutlinesAreContoursOfRecords)
{
    GLYPHMETRICS gm{};
    const std::vector<uint8_t> bytes = Fetch(LogFont(-64), L'O', GGO_NATIVE, &gm);
    // An 'O' has two contours, each made of curve records ending at its start.
    int contours = 0;
    size_t at = 0;
    while (at < bytes.size()) {
        TTPOLYGONHEADER h;
        // Copied out because the byte buffer promises no alignment for the structure.
        std::memcpy(&h, bytes.data() + at, sizeof h);
        ASSERT_EQ(h.dwType, TT_POLYGON_TYPE);
        ASSERT_GT(h.cb, sizeof h);
        ASSERT_LE(at + h.cb, bytes.size());
        // h.cb counts the header and its records together, so the records run from here to at +
        // h.cb.
        size_t c = at + sizeof h;
        POINTFX last = h.pfxStart;
        bool curved = false;
        while (c < at + h.cb) {
            uint16_t type = 0, count = 0;
            std::memcpy(&type, bytes.data() + c, 2);
            std::memcpy(&count, bytes.data() + c + 2, 2);
            ASSERT_TRUE(type == TT_PRIM_LINE || type == TT_PRIM_QSPLINE);
            ASSERT_GT(count, 0);
            curved |= type == TT_PRIM_QSPLINE;
            // Keeps the last point of each record; after the loop it is where the contour ends.
            std::memcpy(&last, bytes.data() + c + 4 + (count - 1) * sizeof(POINTFX), sizeof last);
            // A record is two 16-bit fields and count points of 8 bytes: 3 points take 4 + 24 = 28
            // bytes.
            c += 4 + count * sizeof(POINTFX);
        }
        // The records must fill the contour exactly, or the next header would be read from the
        // wrong place.
        ASSERT_EQ(c, at + h.cb);
        EXPECT_TRUE(curved);
        EXPECT_NEAR(FixedToDouble(last.x), FixedToDouble(h.pfxStart.x), 1e-3);
        EXPECT_NEAR(FixedToDouble(last.y), FixedToDouble(h.pfxStart.y), 1e-3);
        at += h.cb;
        ++contours;
    }
    EXPECT_EQ(contours, 2);
    EXPECT_NEAR(gm.gmBlackBoxY, 47, 3);
}
