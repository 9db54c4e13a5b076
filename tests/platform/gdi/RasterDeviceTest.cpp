#include "platform/gdi/RasterDevice.h"

#include "platform/gdi/DC.h"
#include "platform/fw/BitmapInfo.h"
#include "platform/gdi/GdiPatterns.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdi/TextTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace gdi;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

std::vector<uint32_t> Snapshot(const RasterDevice& dev)
{
    const Bitmap* b = dev.Target();
    b->Flush();
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < b->Height(); ++y) out.insert(out.end(), b->Row(y), b->Row(y) + b->Width());
    return out;
}

// A background that is not uniform, so that a raster operation that is not
// its own inverse shows.
void Scribble(RasterDevice& dev)
{
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x)
            dev.SetPixel(
                x, y, RGB(static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 13), static_cast<uint8_t>(x ^ y)));
}

} // namespace

TEST(RasterDevice, FilledPolygonPixelsUnderBothFillModes)
{
    // A square from (2, 2) to (12, 12): pixels whose centres lie inside are
    // columns and rows 2 to 11; the right and bottom edges stay outside.
    RasterDevice dev(100, 100);
    dev.SelectObject(GetStockObject(NULL_PEN));
    dev.SelectObject(GetStockObject(BLACK_BRUSH));
    const POINT square[4] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
    dev.Polygon(square, 4);
    EXPECT_EQ(dev.GetPixel(2, 2), kBlack);
    EXPECT_EQ(dev.GetPixel(11, 11), kBlack);
    EXPECT_EQ(dev.GetPixel(12, 5), kWhite);
    EXPECT_EQ(dev.GetPixel(5, 12), kWhite);
    EXPECT_EQ(dev.GetPixel(1, 5), kWhite);

    // A five-pointed star drawn in one stroke: its centre has winding number
    // 2 (filled by the winding rule, empty under alternate); a tip has 1.
    // Vertices on a circle of radius 40 around (50, 50), every 144 degrees
    // from the top.
    std::vector<POINT> star;
    for (int k = 0; k < 5; ++k) {
        const double a = (-90.0 + 144.0 * k) * M_PI / 180.0;
        star.push_back({static_cast<int32_t>(std::lround(50 + 40 * std::cos(a))),
                        static_cast<int32_t>(std::lround(50 + 40 * std::sin(a)))});
    }
    for (int32_t mode : {WINDING, ALTERNATE}) {
        RasterDevice d(100, 100);
        d.SelectObject(GetStockObject(NULL_PEN));
        d.SelectObject(GetStockObject(BLACK_BRUSH));
        d.SetPolyFillMode(mode);
        d.Polygon(star.data(), 5);
        EXPECT_EQ(d.GetPixel(50, 50), mode == WINDING ? kBlack : kWhite) << mode;
        EXPECT_EQ(d.GetPixel(50, 16), kBlack) << mode; // top tip, inside once
        EXPECT_EQ(d.GetPixel(5, 5), kWhite) << mode;
    }
}

TEST(RasterDevice, PolygonOutlineCoversTheEdgePixels)
{
    RasterDevice dev(40, 40);
    dev.SelectObject(GetStockObject(BLACK_PEN));
    dev.SelectObject(GetStockObject(NULL_BRUSH));
    const POINT square[4] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    dev.Polygon(square, 4);
    for (int32_t i = 5; i <= 15; ++i) {
        EXPECT_EQ(dev.GetPixel(i, 5), kBlack) << i;
        EXPECT_EQ(dev.GetPixel(15, i), kBlack) << i;
    }
    EXPECT_EQ(dev.GetPixel(10, 10), kWhite);
}

TEST(RasterDevice, DashedLinePixelsFollowTheStyleTable)
{
    // A dash is 18 pixels on and 6 off, a dot 3 on and 3 off; the line's
    // last pixel (x = 60) is not drawn.
    struct Case {
        int32_t style;
        std::vector<std::pair<int32_t, bool>> pixels;
    };
    const Case cases[] = {
        {PS_DASH,
         {{0, true},
          {17, true},
          {18, false},
          {23, false},
          {24, true},
          {41, true},
          {42, false},
          {48, true},
          {59, true},
          {60, false}}},
        {PS_DOT, {{0, true}, {2, true}, {3, false}, {5, false}, {6, true}, {59, false}, {56, true}, {57, false}}},
        {PS_SOLID, {{0, true}, {30, true}, {59, true}, {60, false}}},
    };
    for (const Case& c : cases) {
        RasterDevice dev(80, 10);
        dev.SetBkMode(TRANSPARENT);
        HPEN pen = CreatePen(c.style, 1, RGB(255, 0, 0));
        dev.SelectObject(pen);
        dev.MoveTo(0, 5);
        dev.LineTo(60, 5);
        for (const auto& [x, on] : c.pixels)
            EXPECT_EQ(dev.GetPixel(x, 5), on ? RGB(255, 0, 0) : kWhite) << "style " << c.style << " x " << x;
        EXPECT_EQ(dev.GetPixel(10, 4), kWhite);
        EXPECT_EQ(dev.GetPixel(10, 6), kWhite);
        dev.SelectObject(GetStockObject(BLACK_PEN));
        EXPECT_TRUE(DeleteObject(pen));
    }

    // With an opaque background the gaps take the background colour.
    RasterDevice dev(80, 10);
    dev.SetBkMode(OPAQUE);
    dev.SetBkColor(RGB(0, 0, 255));
    dev.SelectObject(GetStockObject(DC_PEN));
    dev.SetDCPenColor(RGB(0, 255, 0));
    HPEN dotted = CreatePen(PS_DOT, 1, 0);
    dev.SelectObject(dotted);
    dev.MoveTo(0, 2);
    dev.LineTo(10, 2);
    EXPECT_EQ(dev.GetPixel(0, 2), kBlack);
    EXPECT_EQ(dev.GetPixel(3, 2), RGB(0, 0, 255));
    dev.SelectObject(GetStockObject(BLACK_PEN));
    DeleteObject(dotted);
}

TEST(RasterDevice, DiagonalLineSteppedWithoutItsLastPixel)
{
    RasterDevice dev(20, 20);
    dev.MoveTo(2, 2);
    dev.LineTo(8, 5); // x-major, slope 1/2: y advances every second pixel
    const POINT expected[] = {{2, 2}, {3, 3}, {4, 3}, {5, 4}, {6, 4}, {7, 5}};
    for (const POINT& p : expected) EXPECT_EQ(dev.GetPixel(p.x, p.y), kBlack) << p.x;
    EXPECT_EQ(dev.GetPixel(8, 5), kWhite);
}

TEST(RasterDevice, XorAndNotXorDrawnTwiceRestoreTheBuffer)
{
    for (int32_t rop : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
        RasterDevice dev(100, 100);
        Scribble(dev);
        const std::vector<uint32_t> before = Snapshot(dev);
        HPEN wide = CreatePen(PS_SOLID, 5, RGB(200, 30, 90));
        HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(10, 250, 3));
        dev.SetROP2(rop);
        dev.SetBkMode(TRANSPARENT);
        for (int pass = 0; pass < 2; ++pass) {
            dev.SelectObject(GetStockObject(DC_PEN));
            dev.SetDCPenColor(RGB(255, 128, 7));
            const POINT band[5] = {{10, 10}, {90, 10}, {90, 60}, {10, 60}, {10, 10}};
            dev.Polyline(band, 5);
            dev.SelectObject(hatch);
            const POINT grip[4] = {{40, 40}, {48, 40}, {48, 48}, {40, 48}};
            dev.Polygon(grip, 4);
            dev.SelectObject(GetStockObject(GRAY_BRUSH));
            const POINT tri[3] = {{70, 70}, {95, 80}, {60, 99}};
            dev.Polygon(tri, 3);
            dev.SelectObject(wide);
            dev.MoveTo(5, 95);
            dev.LineTo(95, 20);
            dev.TextOutW(20, 20, L"Grip", 4);
        }
        EXPECT_EQ(Snapshot(dev), before) << "rop " << rop;
        dev.SelectObject(GetStockObject(BLACK_PEN));
        dev.SelectObject(GetStockObject(WHITE_BRUSH));
        DeleteObject(wide);
        DeleteObject(hatch);
    }
}

TEST(RasterDevice, RasterOperationsOnColours)
{
    EXPECT_EQ(ApplyRop2(R2_NOT, 0, 0x123456), 0xEDCBA9u);
    EXPECT_EQ(ApplyRop2(R2_XORPEN, 0x0F0F0F, 0x123456), 0x1D3B59u);
    EXPECT_EQ(ApplyRop2(R2_NOTXORPEN, 0x0F0F0F, 0x123456), 0xE2C4A6u);
    EXPECT_EQ(ApplyRop2(R2_COPYPEN, 0xABCDEF, 0x123456), 0xABCDEFu);
    EXPECT_EQ(ApplyRop2(R2_MASKPEN, 0x0F0F0F, 0x123456), 0x020406u);
    EXPECT_EQ(ApplyRop2(R2_NOP, 0xABCDEF, 0x123456), 0x123456u);
    EXPECT_EQ(ApplyRop2(R2_WHITE, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(ApplyRop3(SRCCOPY, 1, 0x445566, 7), 0x445566u);
    EXPECT_EQ(ApplyRop3(SRCINVERT, 0, 0x0F0F0F, 0x123456), 0x1D3B59u);
    EXPECT_EQ(ApplyRop3(DSTINVERT, 0, 0, 0x123456), 0xEDCBA9u);
    EXPECT_EQ(ApplyRop3(PATINVERT, 0x0F0F0F, 0, 0x123456), 0x1D3B59u);
    EXPECT_EQ(ApplyRop3(SRCAND, 0, 0x0F0F0F, 0x123456), 0x020406u);
    EXPECT_EQ(ApplyRop3(BLACKNESS, 0x123, 0x456, 0x789), 0u);
}

TEST(RasterDevice, GeometryFarOutsideIsCutExactly)
{
    RasterDevice dev(50, 50);
    dev.MoveTo(-1000000000, 10);
    dev.LineTo(1000000000, 10);
    for (int32_t x : {0, 25, 49}) EXPECT_EQ(dev.GetPixel(x, 10), kBlack) << x;
    EXPECT_EQ(dev.GetPixel(25, 9), kWhite);

    // A thick line and a polygon reaching far out still cover what they should.
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    dev.SelectObject(wide);
    dev.MoveTo(30, -2000000000);
    dev.LineTo(30, 2000000000);
    EXPECT_EQ(dev.GetPixel(30, 25), RGB(255, 0, 0));
    EXPECT_EQ(dev.GetPixel(33, 25), kWhite);
    dev.SelectObject(GetStockObject(NULL_PEN));
    dev.SelectObject(GetStockObject(BLACK_BRUSH));
    const POINT far[3] = {{0, 40}, {2000000000, 40}, {0, 2000000000}};
    dev.Polygon(far, 3);
    EXPECT_EQ(dev.GetPixel(10, 45), kBlack);
    EXPECT_EQ(dev.GetPixel(10, 39), kWhite);
    dev.SelectObject(GetStockObject(BLACK_PEN));
    DeleteObject(wide);
}

TEST(RasterDevice, HatchBrushKeepsTheBackgroundWhenTransparent)
{
    RasterDevice dev(16, 16);
    dev.SetBkMode(TRANSPARENT);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 255));
    const RECT all{0, 0, 16, 16};
    dev.FillRect(all, hatch);
    // The horizontal hatch is the bottom row of each 8 x 8 cell.
    EXPECT_EQ(dev.GetPixel(3, 7), RGB(0, 0, 255));
    EXPECT_EQ(dev.GetPixel(3, 15), RGB(0, 0, 255));
    EXPECT_EQ(dev.GetPixel(3, 6), kWhite);
    dev.SetBkMode(OPAQUE);
    dev.SetBkColor(RGB(9, 9, 9));
    dev.FillRect(all, hatch);
    EXPECT_EQ(dev.GetPixel(3, 6), RGB(9, 9, 9));
    DeleteObject(hatch);
}

TEST(RasterDevice, MonochromePatternBrushTakesTheTextColour)
{
    // 2 x 2: top-left black, the rest white (rows padded to 16 bits).
    const uint8_t bits[4] = {0x40, 0, 0xC0, 0};
    HBITMAP mono = CreateBitmap(2, 2, 1, 1, bits);
    ASSERT_NE(mono, nullptr);
    HBRUSH brush = CreatePatternBrush(mono);
    RasterDevice dev(4, 4);
    dev.SetTextColor(RGB(255, 0, 0));
    dev.SetBkMode(TRANSPARENT);
    dev.FillRect({0, 0, 4, 4}, brush);
    EXPECT_EQ(dev.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dev.GetPixel(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(dev.GetPixel(1, 0), kWhite);
    DeleteObject(brush);
    DeleteObject(mono);
}

TEST(RasterDevice, BlitsCopyStretchAndInvert)
{
    RasterDevice src(4, 2);
    src.SetPixel(0, 0, RGB(255, 0, 0));
    src.SetPixel(3, 1, RGB(0, 0, 255));
    RasterDevice dev(20, 20);
    Scribble(dev);
    const std::vector<uint32_t> before = Snapshot(dev);
    dev.BitBlt(5, 5, 4, 2, &src, 0, 0, SRCINVERT);
    dev.BitBlt(5, 5, 4, 2, &src, 0, 0, SRCINVERT);
    EXPECT_EQ(Snapshot(dev), before);

    dev.StretchBlt(0, 0, 8, 4, &src, 0, 0, 4, 2, SRCCOPY);
    EXPECT_EQ(dev.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dev.GetPixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dev.GetPixel(7, 3), RGB(0, 0, 255));
    EXPECT_EQ(dev.GetPixel(3, 0), kWhite);

    // Mirrored by a negative width.
    dev.StretchBlt(0, 10, 4, 2, &src, 3, 0, -4, 2, SRCCOPY);
    EXPECT_EQ(dev.GetPixel(3, 10), RGB(255, 0, 0));
    EXPECT_EQ(dev.GetPixel(0, 11), RGB(0, 0, 255));
}

// Copies at the same size go row by row: every pixel as the general rule
// gives it, clipped by the source, the clip and the surface.
TEST(RasterDevice, PlainCopiesClippedBySourceClipAndSurface)
{
    RasterDevice src(7, 5);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            src.SetPixel(x, y, RGB(static_cast<uint8_t>(30 * x), static_cast<uint8_t>(40 * y), 99));
    struct Case {
        int32_t x, y, sx, sy;
    };
    for (const Case& c :
         {Case{2, 1, 0, 0}, Case{-3, -2, 0, 0}, Case{6, 5, 1, 2}, Case{1, 1, -2, 3}, Case{0, 0, 5, -1}}) {
        RasterDevice dev(10, 8);
        Scribble(dev);
        std::vector<COLORREF> before;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 10; ++x) before.push_back(dev.GetPixel(x, y));
        dev.IntersectClipRect(1, 0, 9, 7);
        dev.BitBlt(c.x, c.y, 7, 5, &src, c.sx, c.sy, SRCCOPY);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 10; ++x) {
                const int32_t fx = x - c.x + c.sx, fy = y - c.y + c.sy;
                const bool copied = x >= 1 && x < 9 && y < 7 && x >= c.x && x < c.x + 7 && y >= c.y && y < c.y + 5 &&
                                    fx >= 0 && fx < 7 && fy >= 0 && fy < 5;
                const COLORREF expected =
                    copied ? RGB(static_cast<uint8_t>(30 * fx), static_cast<uint8_t>(40 * fy), 99) : before[y * 10 + x];
                ASSERT_EQ(dev.GetPixel(x, y), expected)
                    << c.x << "," << c.y << " from " << c.sx << "," << c.sy << " at " << x << "," << y;
            }
    }
}

TEST(RasterDevice, DibPixelsToDeviceBitmap)
{
    // A 2 x 2, 24-bit bitmap stored bottom row first, rows padded to 4 bytes.
    BITMAPINFOHEADER h{40, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const uint8_t bits[16] = {/* bottom */ 0, 0, 255, 0,   255, 0,   0, 0,
                              /* top */ 255,  0, 0,   255, 255, 255, 0, 0};
    HBITMAP b = BitmapFromDib(&h, nullptr, 0, bits, sizeof bits);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetColor(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(b->GetColor(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(b->GetColor(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(b->GetColor(1, 1), RGB(0, 255, 0));
    DeleteObject(b);

    HBITMAP scaled = BitmapFromDib(&h, nullptr, 0, bits, sizeof bits, 4, 6);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->Width(), 4);
    EXPECT_EQ(scaled->GetColor(3, 5), RGB(0, 255, 0));
    DeleteObject(scaled);

    // Rows beyond the bytes given, a palette bitmap without palette, a
    // compressed one: refused.
    EXPECT_EQ(BitmapFromDib(&h, nullptr, 0, bits, 15), nullptr);
    BITMAPINFOHEADER pal{40, 2, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    EXPECT_EQ(BitmapFromDib(&pal, nullptr, 0, bits, sizeof bits), nullptr);
    BITMAPINFOHEADER rle{40, 2, 2, 1, 8, BI_RLE8, 0, 0, 0, 0, 0};
    const RGBQUAD colors[1] = {{1, 2, 3, 0}};
    EXPECT_EQ(BitmapFromDib(&rle, colors, 1, bits, sizeof bits), nullptr);
}

TEST(RasterDevice, ImageWithColourKeyAndMatrix)
{
    // The key 206..255 grey to white: (206, 206, 206) vanishes, (205, 206,
    // 206) stays; the matrix here swaps red and blue.
    ImageAttributes key;
    key.useColorKey = true;
    key.keyLow = RGB(206, 206, 206);
    key.keyHigh = RGB(255, 255, 255);
    EXPECT_EQ(key.Apply(0xFFCECECE), 0u);
    EXPECT_EQ(key.Apply(0xFFCDCECE), 0xFFCDCECEu);
    ImageAttributes swap;
    swap.useMatrix = true;
    swap.matrix = ColorMatrix{};
    swap.matrix.m[0][2] = 1;
    swap.matrix.m[2][0] = 1;
    swap.matrix.m[1][1] = 1;
    swap.matrix.m[3][3] = 1;
    EXPECT_EQ(swap.Apply(0xFF102030), 0xFF302010u);

    // Drawn onto a parallelogram: a 2 x 1 image, white left, blue right.
    Bitmap image(2, 1, 32);
    image.Flush();
    image.Row(0)[0] = 0xFFFFFFFF;
    image.Row(0)[1] = 0xFF0000FF;
    image.MarkDirty();
    RasterDevice dev(40, 20);
    dev.FillRect({0, 0, 40, 20}, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const PointF dest[3] = {{0, 0}, {40, 0}, {0, 20}};
    ImageAttributes white;
    white.useColorKey = true;
    white.keyLow = RGB(255, 255, 255);
    white.keyHigh = RGB(255, 255, 255);
    dev.DrawImage(image, dest, &white);
    EXPECT_EQ(dev.GetPixel(5, 10), kBlack);
    EXPECT_EQ(dev.GetPixel(35, 10), RGB(0, 0, 255));

    // A parallelogram with a corner that is not a number draws nothing.
    const PointF lost[3] = {{0, 0}, {std::nanf(""), 0}, {0, 20}};
    EXPECT_FALSE(dev.DrawImage(image, lost, nullptr));
    EXPECT_EQ(dev.GetPixel(5, 10), kBlack);
}

TEST(RasterDevice, TextWithTheLiberationFonts)
{
    LOGFONTW lf;
    lf.lfHeight = -100;
    const wchar_t arial[] = L"Arial";
    std::copy(arial, arial + 6, lf.lfFaceName);
    EXPECT_EQ(MapFontFamily(lf), "Liberation Sans");
    // Arial's M advances 1706 of 2048 units: ten of them at 100 pixels to the
    // em are 833 pixels; the stand-in font has the same metrics.
    const TextMetrics m = MeasureText(lf, L"MMMMMMMMMM");
    EXPECT_NEAR(m.width, 833, 10);
    EXPECT_GT(m.height, 100);

    HFONT font = CreateFontIndirectW(&lf);
    RasterDevice dev(300, 150);
    dev.SelectObject(font);
    dev.SetBkMode(TRANSPARENT);
    dev.SetTextColor(RGB(0, 0, 0));
    dev.TextOutW(10, 10, L"I", 1);
    // Somewhere in the stem of the I, nothing left of the start point.
    int dark = 0;
    for (int32_t y = 10; y < 130; ++y)
        for (int32_t x = 0; x < 60; ++x)
            if (dev.GetPixel(x, y) != kWhite) ++dark;
    EXPECT_GT(dark, 500);
    for (int32_t y = 0; y < 150; ++y) EXPECT_EQ(dev.GetPixel(5, y), kWhite);
    SIZE size;
    dev.GetTextExtentPoint32W(L"MMMMMMMMMM", 10, &size);
    EXPECT_EQ(size.cx, m.width);
    dev.SelectObject(GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(RasterDevice, WritesPng)
{
    RasterDevice dev(8, 8);
    dev.SetPixel(2, 3, RGB(10, 20, 30));
    const test_support::TempFolder dir;
    ASSERT_TRUE(dev.WritePng(dir / "test.png"));
    EXPECT_EQ(dir.Read("test.png").substr(1, 3), "PNG");
    EXPECT_FALSE(dev.WritePng("/nonexistent-folder/x.png"));
}

TEST(GdiObjects, StockAndSelectedObjectsAreNotDeleted)
{
    const size_t live = LiveObjectCount();
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(1, 2, 3));
    EXPECT_EQ(LiveObjectCount(), live + 1);
    {
        RasterDevice dev(4, 4);
        HGDIOBJ old = dev.SelectObject(pen);
        EXPECT_FALSE(DeleteObject(pen));
        dev.SelectObject(old);
    }
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(LiveObjectCount(), live);
}

TEST(RasterDevice, CapabilitiesComeFromTheDeviceMetrics)
{
    fw::ScopedDeviceMetrics metrics(fw::DeviceCaps{1280, 1024, 320, 256, 96, 96});
    RasterDevice dev(10, 10);
    EXPECT_EQ(dev.GetDeviceCaps(fw::HORZRES), 1280);
    EXPECT_EQ(dev.GetDeviceCaps(fw::VERTSIZE), 256);
    EXPECT_EQ(dev.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(dev.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dev.GetROP2(), 13);
    EXPECT_EQ(dev.SetROP2(99), 0);
    EXPECT_EQ(dev.GetROP2(), 13);
}

TEST(RasterDevice, TextAlignmentAndEscapement)
{
    // Bounds of the dark pixels after drawing "MMMM" at (150, 150).
    struct Box {
        int32_t left = 1000, top = 1000, right = -1, bottom = -1;
    };
    auto draw = [](uint32_t align, int32_t escapement) {
        LOGFONTW lf;
        lf.lfHeight = -40;
        lf.lfEscapement = escapement;
        const wchar_t arial[] = L"Arial";
        std::copy(arial, arial + 6, lf.lfFaceName);
        HFONT font = CreateFontIndirectW(&lf);
        RasterDevice dev(300, 300);
        dev.SelectObject(font);
        dev.SetBkMode(TRANSPARENT);
        dev.SetTextAlign(align);
        dev.TextOutW(150, 150, L"MMMM", 4);
        Box b;
        for (int32_t y = 0; y < 300; ++y)
            for (int32_t x = 0; x < 300; ++x)
                if (dev.GetPixel(x, y) != kWhite) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        dev.SelectObject(GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        return b;
    };
    // Four M of Arial at 40 pixels to the em advance 4 x 33.3 pixels.
    const Box centred = draw(TA_CENTER | TA_BASELINE, 0);
    EXPECT_NEAR((centred.left + centred.right) / 2.0, 150, 3);
    EXPECT_NEAR(centred.right - centred.left, 130, 6);
    EXPECT_LE(centred.bottom, 151); // M has no descent below the baseline
    EXPECT_GE(centred.top, 115);    // capital height of Arial is 0.716 em

    // Turned a quarter to the left, the text runs upwards from the anchor and
    // its letters stand to the left of it.
    const Box turned = draw(TA_LEFT | TA_BASELINE, 900);
    EXPECT_LE(turned.bottom, 152);
    EXPECT_GE(turned.top, 10);
    EXPECT_LE(turned.top, 30);
    EXPECT_LE(turned.right, 151);
    EXPECT_GE(turned.left, 115);
}

TEST(RasterDevice, TextPathsAreOutlinedAndTwiceUnderXorLeaveNoTrace)
{
    RasterDevice dev(100, 100);
    Scribble(dev);
    const std::vector<uint32_t> before = Snapshot(dev);
    LOGFONTW lf{};
    lf.lfHeight = -30;
    const HFONT font = CreateFontIndirectW(&lf);
    dev.SelectObject(font);
    dev.SelectObject(GetStockObject(WHITE_PEN));
    dev.SelectObject(GetStockObject(WHITE_BRUSH));
    dev.SetROP2(R2_XORPEN);
    dev.SetTextAlign(TA_BOTTOM);
    const auto outline = [&] {
        ASSERT_TRUE(dev.BeginPath());
        EXPECT_TRUE(dev.TextOutW(10, 60, L"HX", 2));
        EXPECT_FALSE(dev.StrokeAndFillPath()); // not while the path is open
        ASSERT_TRUE(dev.EndPath());
        ASSERT_TRUE(dev.StrokeAndFillPath());
    };
    outline();
    const std::vector<uint32_t> once = Snapshot(dev);
    size_t changed = 0;
    for (size_t i = 0; i < once.size(); ++i) changed += once[i] != before[i];
    EXPECT_GT(changed, 50u);
    outline();
    EXPECT_EQ(Snapshot(dev), before);
    dev.SelectObject(GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// A photograph shown much smaller is drawn from halved copies: the halves
// average their pixels, follow the picture's changes, and the drawn result is
// the mean colour rather than whichever pixels the sampling hits.
TEST(RasterDevice, ReducedPictures)
{
    Bitmap odd(3, 3, 32);
    odd.Flush();
    const uint32_t values[3][3] = {{0xFF000000, 0xFF040404, 0xFF080808},
                                   {0xFF0C0C0C, 0xFF101010, 0xFF141414},
                                   {0xFF181818, 0xFF1C1C1C, 0xFF202020}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) odd.Row(y)[x] = values[y][x];
    odd.MarkDirty();
    const Bitmap* half = odd.Half();
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->Width(), 2);
    EXPECT_EQ(half->Height(), 2);
    // (0 + 4 + 12 + 16) / 4 = 8; the last column and row repeat themselves.
    EXPECT_EQ(half->Pixel(0, 0), 0xFF080808u);
    EXPECT_EQ(half->Pixel(1, 0), 0xFF0E0E0Eu);
    EXPECT_EQ(half->Pixel(1, 1), 0xFF202020u);
    EXPECT_EQ(odd.Half(), half);
    odd.Flush();
    odd.Row(2)[2] = 0xFF000000;
    odd.MarkDirty();
    EXPECT_EQ(odd.Half()->Pixel(1, 1), 0xFF000000u);

    // One-pixel black and white stripes, 512 wide, drawn 32 pixels wide.
    Bitmap stripes(512, 512, 32);
    stripes.Flush();
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) stripes.Row(y)[x] = (x % 2) ? 0xFFFFFFFF : 0xFF000000;
    stripes.MarkDirty();
    stripes.SetReducible(true);
    RasterDevice dev(32, 32);
    const PointF dest[3] = {{0, 0}, {32, 0}, {0, 32}};
    ASSERT_TRUE(dev.DrawImage(stripes, dest, nullptr));
    for (int x = 2; x < 30; x += 5) {
        const COLORREF c = dev.GetPixel(x, 16);
        EXPECT_NEAR(GetRValue(c), 128, 2) << "at x " << x;
    }
    // The reduced copy covers the same place: red left, blue right, turned
    // by a quarter so that the left half lands at the bottom.
    stripes.Flush();
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) stripes.Row(y)[x] = x < 256 ? 0xFFFF0000 : 0xFF0000FF;
    stripes.MarkDirty();
    const PointF turned[3] = {{0, 32}, {0, 0}, {32, 32}};
    ASSERT_TRUE(dev.DrawImage(stripes, turned, nullptr));
    EXPECT_EQ(dev.GetPixel(16, 28), RGB(255, 0, 0));
    EXPECT_EQ(dev.GetPixel(16, 3), RGB(0, 0, 255));
    EXPECT_EQ(dev.GetPixel(3, 16), dev.GetPixel(28, 16));
}
