/*
 * Checks the small drawing helpers for colours, pens, brushes, fonts, hatch bitmaps and line-end
 * previews. The colour tests share the global library settings, so their fixture loads the colour
 * table beforehand and restores the bold width afterwards. Pens are made against a recording
 * device with chosen dimensions; patterns and previews are painted on a raster device and read
 * back pixel by pixel. Many cases feed values out of range, because these helpers are expected to
 * give a fixed result for them.
 */
#include "zeichna/document/ColorHelpers.h"

#include "platform/gdi/GdiPatterns.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/render/HatchBitmaps.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>

using namespace gdi;

namespace {

// MakePen reads the bold width from a global, and the tests change it. It is saved before and put
// back after each test, so that their order does not matter.
class ColorHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zeichna::g_LibSettings.LoadColorTable();
        m_bold = Zeichna::g_LibSettings.m_fBoldWidth;
    }
    void TearDown() override { Zeichna::g_LibSettings.m_fBoldWidth = m_bold; }
    float m_bold = 0;
};

} // namespace

TEST_F(ColorHelpers, PackedColourWords)
{
    // Two 16-bit words hold style and colour. In 0x0312 the high byte 3 is the style and the low
    // byte 0x12 is red; 0x4556 holds green 0x45 and blue 0x56.
    EXPECT_EQ(GetRGB(0x0312, 0x4556), RGB(0x12, 0x45, 0x56));
    EXPECT_EQ(GetStyle(0x0312, 0xFFFF), 3);
    // Style 0 means no filling and gives the stock brush, which is not deleted, unlike the brushes
    // created below.
    EXPECT_EQ(MakeBrush(0x0012, 0x4556), GetStockObject(NULL_BRUSH));
    HBRUSH solid = MakeBrush(0x0412, 0x4556);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->style, BS_SOLID);
    EXPECT_EQ(solid->color, RGB(0x12, 0x45, 0x56));
    DeleteObject(solid);
    HBRUSH hatch = MakeLineWidthBrush_(RGB(1, 2, 3), 3);
    EXPECT_EQ(hatch->style, BS_HATCHED);
    EXPECT_EQ(hatch->hatch, HS_FDIAGONAL);
    DeleteObject(hatch);
}

TEST_F(ColorHelpers, PenWidthsFromTheDevice)
{
    // 1920 pixels over 480 mm: 4 pixels a millimetre.
    CDC dc(std::make_unique<RecordingDevice>(fw::DeviceCaps{1920, 1080, 480, 270, 96, 96}));
    struct Case {
        float bold;
        uint16_t style;
        COLORREF colour;
        int32_t penStyle;
        int32_t width;
        COLORREF penColour;
        int32_t bkMode;
    };
    // Styles 3 and 7 are the bold ones: pixels a millimetre times the bold width plus 0.5, cut to
    // a whole number and raised to at least 2. At 1.0 that is 4.5, so 4. The other styles keep
    // width 1 whatever the setting.
    const Case cases[] = {
        {0.25f, 3, RGB(9, 9, 9), PS_SOLID, 2, RGB(9, 9, 9), OPAQUE}, // 4 x 0.25 + 0.5 = 1.5 -> 1 -> 2
        {1.0f, 3, RGB(9, 9, 9), PS_SOLID, 4, RGB(9, 9, 9), OPAQUE},
        {1.0f, 7, RGB(255, 255, 255), PS_SOLID, 4, 0, OPAQUE}, // white drawn black
        {1.0f, 0, RGB(1, 1, 1), PS_SOLID, 1, RGB(1, 1, 1), OPAQUE},
        {1.0f, 1, RGB(1, 1, 1), PS_DOT, 1, RGB(1, 1, 1), TRANSPARENT},
        {1.0f, 2, RGB(255, 255, 255), PS_DASHDOT, 1, RGB(255, 255, 255), TRANSPARENT},
        // Bold widths from a damaged settings file.
        {1e30f, 3, RGB(9, 9, 9), PS_SOLID, 2147483520, RGB(9, 9, 9), OPAQUE}, // largest float below 2^31
        {std::nanf(""), 3, RGB(9, 9, 9), PS_SOLID, 2, RGB(9, 9, 9), OPAQUE},
        {-1e30f, 3, RGB(9, 9, 9), PS_SOLID, 2, RGB(9, 9, 9), OPAQUE},
    };
    for (const Case& c : cases) {
        Zeichna::g_LibSettings.m_fBoldWidth = c.bold;
        HPEN pen = MakePen(&dc, c.colour, c.style);
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(pen->style, c.penStyle) << c.style;
        EXPECT_EQ(pen->width, c.width) << c.style << " " << c.bold;
        EXPECT_EQ(pen->color, c.penColour) << c.style;
        // Making a pen also sets the device's background mode, transparent for the broken styles.
        // The same device serves all cases, so each call has to set it afresh.
        EXPECT_EQ(dc.m_hDC->GetBkMode(), c.bkMode) << c.style;
        DeleteObject(pen);
    }
    // A device without a size in millimetres counts one pixel a millimetre.
    CDC none(std::make_unique<RecordingDevice>(fw::DeviceCaps{1920, 1080, 0, 0, 96, 96}));
    Zeichna::g_LibSettings.m_fBoldWidth = 3.0f;
    HPEN pen = MakePen(&none, 0, 3);
    // 1 x 3.0 + 0.5 = 3.5, cut to 3.
    EXPECT_EQ(pen->width, 3);
    DeleteObject(pen);
}

TEST_F(ColorHelpers, DxfIndicesAndTableColours)
{
    EXPECT_EQ(GetDxfIndex(RGB(255, 0, 0)), 1);
    EXPECT_EQ(GetDxfIndex(RGB(0, 0, 0)), 0);
    EXPECT_EQ(GetDxfIndex(RGB(255, 255, 255)), 255);
    EXPECT_EQ(GetColormod(1), RGB(255, 0, 0));
    EXPECT_EQ(GetColormod(0), RGB(0, 0, 0));
    // Old files may hold 256 (by layer): a fixed colour, nothing read past the table.
    EXPECT_EQ(GetColormod(256), RGB(0, 0, 0));
    // Indices outside the table give black on both sides, however far they lie out.
    EXPECT_EQ(GetColormod(-1), RGB(0, 0, 0));
    EXPECT_EQ(GetColormod(100000), RGB(0, 0, 0));
}

TEST_F(ColorHelpers, FalseColourScales)
{
    EXPECT_EQ(GetFalseColor(0), RGB(0, 0, 255));
    EXPECT_EQ(GetFalseColor(0.5), RGB(0, 255, 0));
    EXPECT_EQ(GetFalseColor(1), RGB(255, 0, 0));
    // In the first quarter green rises with four times the value: 4 x 0.125 = 0.5, and 0.5 x 255 +
    // 0.5 = 128.
    EXPECT_EQ(GetFalseColor(0.125), RGB(0, 128, 255));
    // Not limited: green 4 x -1 = -4, -4 x 255 + 0.5 -> -1019, low byte 5.
    EXPECT_EQ(GetFalseColor(-1), RGB(0, 5, 255));
    // Not a number falls to the last piece; far beyond 2^62 the whole part is a
    // multiple of 1024, low byte 0.
    EXPECT_EQ(GetFalseColor(std::nan("")), RGB(255, 0, 0));
    EXPECT_EQ(GetFalseColor(1e300), RGB(255, 0, 0));
    EXPECT_EQ(GetFalseColor(-1e300), RGB(0, 0, 255));

    // The old scale reaches green at 0.4 and red at 0.8 and then runs on to magenta at 1. Unlike
    // the newer one it is limited: 2 counts as 1, and not a number counts as 0.
    EXPECT_EQ(GetFalseColorOld(0), RGB(0, 0, 255));
    EXPECT_EQ(GetFalseColorOld(0.4), RGB(0, 255, 0));
    EXPECT_EQ(GetFalseColorOld(0.8), RGB(255, 0, 0));
    EXPECT_EQ(GetFalseColorOld(1), RGB(255, 0, 255));
    EXPECT_EQ(GetFalseColorOld(2), GetFalseColorOld(1));
    EXPECT_EQ(GetFalseColorOld(std::nan("")), GetFalseColorOld(0));
    // Without saturation the hue has no effect. Half lightness is 127.5, cut to 127.
    EXPECT_EQ(HlsToRgb(0, 50, 0), RGB(127, 127, 127));
}

TEST_F(ColorHelpers, FontRecordsBetweenWideAndAnsi)
{
    LOGFONTW wide;
    wide.lfHeight = -13;
    wide.lfWeight = 700;
    wide.lfItalic = 1;
    wide.lfPitchAndFamily = 0x22;
    const wchar_t face[] = L"Gr\u00f6\u00dfe";
    // Five letters and the terminator make the six characters copied.
    std::copy(face, face + 6, wide.lfFaceName);
    LOGFONTA narrow;
    CopyLogFontW2A(&wide, &narrow);
    EXPECT_EQ(narrow.lfHeight, -13);
    EXPECT_EQ(narrow.lfWeight, 700);
    EXPECT_EQ(narrow.lfPitchAndFamily, 0x22);
    // The literal is split because a following e would be read as part of the hexadecimal escape.
    EXPECT_EQ(std::string(narrow.lfFaceName), "Gr\xF6\xDF"
                                              "e");
    LOGFONTW back;
    CopyLogFontA2W(&narrow, &back);
    EXPECT_EQ(std::wstring(back.lfFaceName), std::wstring(face));
    EXPECT_EQ(back.lfItalic, 1);
    // A null on either side must simply return; there is no result to compare.
    CopyLogFontW2A(nullptr, &narrow);
    CopyLogFontA2W(&narrow, nullptr);
}

TEST(HatchBitmaps, ClampedCachedAndInverted)
{
    // Comparing pointers checks two things at once: indices are limited to 0 to 57, and asking
    // twice for a pattern gives the same bitmap. The bitmaps are shared, so the test does not free
    // them.
    EXPECT_EQ(Zeichna::GetHatchBitmap(-5), Zeichna::GetHatchBitmap(0));
    EXPECT_EQ(Zeichna::GetHatchBitmap(100), Zeichna::GetHatchBitmap(57));
    EXPECT_NE(Zeichna::GetHatchBitmap(0), Zeichna::GetHatchBitmap(1));
    const Bitmap* horizontal = Zeichna::GetHatchBitmap(0);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_TRUE(horizontal->IsMono());
    EXPECT_EQ(horizontal->Width(), 32);
    // Lines every 8 rows become 0 bits (black), the rest 1 bits (white).
    EXPECT_EQ(horizontal->GetColor(5, 7), RGB(0, 0, 0));
    EXPECT_EQ(horizontal->GetColor(5, 31), RGB(0, 0, 0));
    EXPECT_EQ(horizontal->GetColor(5, 6), RGB(255, 255, 255));
    const Bitmap* checker = Zeichna::GetHatchBitmap(20);
    EXPECT_EQ(checker->GetColor(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(checker->GetColor(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(checker->GetColor(1, 1), RGB(0, 0, 0));
    // Every-4 and every-2 lines.
    EXPECT_EQ(Zeichna::GetHatchBitmap(8)->GetColor(0, 3), RGB(0, 0, 0));
    EXPECT_EQ(Zeichna::GetHatchBitmap(8)->GetColor(0, 4), RGB(255, 255, 255));
    EXPECT_EQ(Zeichna::GetHatchBitmap(17)->GetColor(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(Zeichna::GetHatchBitmap(17)->GetColor(2, 0), RGB(255, 255, 255));

    // A pattern brush of it paints the pattern in the text colour.
    HBRUSH brush = CreatePatternBrush(Zeichna::GetHatchBitmap(0));
    RasterDevice dev(16, 16);
    dev.SetBkMode(TRANSPARENT);
    dev.SetTextColor(RGB(0, 128, 0));
    dev.FillRect({0, 0, 16, 16}, brush);
    // Row 7 is a hatch line, a 0 bit, and takes the text colour. Row 8 is a 1 bit and comes out
    // white.
    EXPECT_EQ(dev.GetPixel(3, 7), RGB(0, 128, 0));
    EXPECT_EQ(dev.GetPixel(3, 8), RGB(255, 255, 255));
    DeleteObject(brush);
}

TEST(LineEndPreviews, LineArrowHeadsAndBars)
{
    // 100 x 50 windows: the line runs along y = 25 from x = 10 to 90; heads
    // reach 20 to the inside and 10 above and below; bars span y 10 to 40.
    CDC plain(std::make_unique<RasterDevice>(100, 50)), arrows(std::make_unique<RasterDevice>(100, 50)),
        bars(std::make_unique<RasterDevice>(100, 50));
    // The blue ground shows that the previews clear their own windows: the white pixels checked
    // below can come only from the painting.
    for (CDC* dc : {&plain, &arrows, &bars}) dc->FillSolidRect({0, 0, 100, 50}, RGB(0, 0, 255));
    const RECT client{0, 0, 100, 50};
    PaintLineEndPreviews(&plain, client, &arrows, client, &bars, client);
    constexpr COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    EXPECT_EQ(plain.GetPixel(50, 25), black);
    EXPECT_EQ(plain.GetPixel(50, 10), white);
    EXPECT_EQ(plain.GetPixel(5, 25), white);
    // The head is 10 high to each side at x = 30 and narrows to its tip at x = 10. At x = 25 it
    // still reaches 15 / 20 x 10 = 7.5, so 6 below the line is inside. The right head mirrors this
    // at x = 75.
    EXPECT_EQ(arrows.GetPixel(25, 25 + 6), black); // inside the left head
    EXPECT_EQ(arrows.GetPixel(75, 25 - 6), black); // inside the right head
    EXPECT_EQ(arrows.GetPixel(50, 31), white);
    EXPECT_EQ(bars.GetPixel(10, 12), black);
    EXPECT_EQ(bars.GetPixel(90, 38), black);
    EXPECT_EQ(bars.GetPixel(10, 5), white);
    EXPECT_EQ(arrows.GetPixel(25, 31), black);
}

TEST(HatchBitmaps, FirstSixAgreeWithTheDeviceHatches)
{
    // The fill-pattern list shows the six device hatches; both must look alike.
    for (int hatch = 0; hatch < 6; ++hatch) {
        const uint8_t* rows = gdi::GetHatchPattern(hatch);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Each row takes four bytes, with the leftmost pixel in the highest bit. For x =
                // 10, y = 1 that is byte 5, bit 5. A set bit is a line here, the reverse of the
                // finished bitmaps, where lines are 0.
                const bool table = (Zeichna::BrushStyle::s_patterns[hatch][y * 4 + x / 8] >> (7 - x % 8)) & 1;
                // Stops at the first difference, since a wrong table could otherwise report up to
                // 6144 pixels.
                ASSERT_EQ(table, gdi::HatchPixel(rows, x, y)) << hatch << " " << x << "," << y;
            }
    }
}
