/*
 * Tests the editor in which the four corners of a texture are dragged over a picture. A fake
 * render device supplies a plain yellow picture, and painting goes to a raster in memory whose
 * pixels are then read back. Corner positions are fractions of the picture, from 0 to 1, while the
 * mouse works in window pixels. A drag runs through BeginDrag, Drag and EndDrag, with Paint before
 * it where pixels are compared, because the rubber band is drawn by inverting what is already
 * there.
 */
#include "zeichna/document/TexEditCorners.h"

#include "platform/gdi/RasterDevice.h"
#include "zeichna/document/DXRenderDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Zeichna;

namespace {

// A 24-bit packed bitmap of one colour (rows from the bottom, 4-byte rows).
HDIB PlainDib(int32_t w, int32_t h, gdi::COLORREF c)
{
    // Rounds each row up to a multiple of 4 bytes: 5 pixels need 15 bytes and take 16, 100 pixels
    // take exactly 300.
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    HDIB dib = fw::GlobalAlloc(fw::GHND, 40 + stride * h);
    fw::GlobalLockScope lock(dib);
    BITMAPINFOHEADER header{40, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(lock.bytes(), &header, 40);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = lock.bytes() + 40 + stride * y;
        for (int32_t x = 0; x < w; ++x) {
            // A 24-bit bitmap stores blue first, the reverse of the order in the RGB macro.
            row[3 * x] = gdi::GetBValue(c);
            row[3 * x + 1] = gdi::GetGValue(c);
            row[3 * x + 2] = gdi::GetRValue(c);
        }
    }
    return dib;
}

class PictureDevice : public CDXRenderDevice {
public:
    int32_t w = 100, h = 50;
    std::wstring path;
    // Starts as true so that the test can tell a passed false from no call at all.
    bool silent = true;
    HDIB LoadPicture(std::wstring& p, bool s) override
    {
        path = p;
        silent = s;
        // Any name except missing.png yields a picture, whatever the name says.
        return p == L"missing.png" ? nullptr : PlainDib(w, h, gdi::RGB(255, 255, 0));
    }
    CDXTexture* CreateTextureFromDIB(HDIB, bool, const gdi::ColorMatrix*, int32_t) override { return nullptr; }
    // Pictures only: no model is ever asked for.
    CDXMesh* CreateMesh(const std::wstring&, const std::wstring&) override { return nullptr; }
    void ReleaseMesh(CDXMesh*) override {}
    CDXTexture* CreateTextureFromFile(const std::wstring&) override { return nullptr; }
    void ReleaseTexture(CDXTexture*) override {}
};

// Row by row from the top, so pixel (x, y) is at index y * w + x.
std::vector<gdi::COLORREF> Pixels(const CDC& dc, int32_t w, int32_t h)
{
    std::vector<gdi::COLORREF> out;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) out.push_back(dc.GetPixel(x, y));
    return out;
}

constexpr gdi::COLORREF kWhite = gdi::RGB(255, 255, 255);
constexpr gdi::COLORREF kYellow = gdi::RGB(255, 255, 0);

// A 100 x 50 picture in a 102 x 52 area: one picture pixel per window pixel,
// world (0, 0) at window (1, 1).
class TexEditCornersTest : public ::testing::Test {
protected:
    // Never handed to corners, yet its LoadPicture is the one that gets called, so it has to exist
    // before SetUp loads the picture.
    PictureDevice device;
    CDC dc{std::make_unique<gdi::RasterDevice>(102, 52)};
    RECT client{0, 0, 102, 52};
    TexEditCorners corners;
    void SetUp() override { corners.LoadPicture(L"road.png"); }
};

} // namespace

TEST_F(TexEditCornersTest, LoadsThePictureThroughTheDeviceNotSilently)
{
    EXPECT_EQ(device.path, L"road.png");
    EXPECT_FALSE(device.silent);
    EXPECT_EQ(corners.GetPictureWidth(), 100.0f);
    EXPECT_EQ(corners.GetPictureHeight(), 50.0f);
    corners.m_fU[2] = 0.5f;
    corners.m_fV[2] = 0.25f;
    // Fraction times picture size: 0.5 * 100 and, below, 0.25 * 50.
    EXPECT_EQ(corners.GetCorner(2).x, 50.0f);
    EXPECT_EQ(corners.GetCorner(2).y, 12.5f);
}

TEST_F(TexEditCornersTest, PaintsPictureOutlineAndCornerMarkers)
{
    corners.Paint(&dc, client);
    EXPECT_EQ(dc.GetPixel(50, 25), kYellow);
    // One pixel diagonally inwards from the corner at (1, 1), which is inside the marker but off
    // the outline.
    EXPECT_EQ(dc.GetPixel(2, 2), gdi::RGB(255, 0, 0));    // corner 0
    EXPECT_EQ(dc.GetPixel(100, 2), gdi::RGB(0, 0, 255));  // corner 1
    EXPECT_EQ(dc.GetPixel(100, 50), gdi::RGB(0, 255, 0)); // corner 2
    EXPECT_EQ(dc.GetPixel(2, 50), gdi::RGB(0, 0, 0));     // corner 3
    EXPECT_EQ(dc.GetPixel(50, 1), gdi::RGB(255, 0, 0));   // top edge of the outline
}

TEST(TexEditCorners, PictureIsFittedIntoTheAreaAndMissingOneLeavesItWhite)
{
    PictureDevice device;
    device.w = 100;
    device.h = 25;
    CDC dc{std::make_unique<gdi::RasterDevice>(102, 52)};
    TexEditCorners corners;
    corners.LoadPicture(L"wide.png");
    corners.Paint(&dc, RECT{0, 0, 102, 52});
    // The 25 rows of the picture are centred in 52, at about 13 to 39, so rows 5 and 46 stay
    // white.
    EXPECT_EQ(dc.GetPixel(50, 5), kWhite);
    EXPECT_EQ(dc.GetPixel(50, 26), kYellow);
    EXPECT_EQ(dc.GetPixel(50, 46), kWhite);

    TexEditCorners none;
    none.LoadPicture(L"missing.png");
    EXPECT_EQ(none.GetPictureWidth(), 0.0f);
    CDC other{std::make_unique<gdi::RasterDevice>(102, 52)};
    none.Paint(&other, RECT{0, 0, 102, 52});
    EXPECT_EQ(other.GetPixel(50, 26), kWhite);
    none.BeginDrag(&other, RECT{0, 0, 102, 52}, POINT{0, 0});
    none.Drag(&other, RECT{0, 0, 102, 52}, POINT{50, 26});
    // Without a picture a drag moves nothing: the corners keep their starting fractions.
    EXPECT_EQ(none.m_fU[1], 1.0f);
    EXPECT_EQ(none.m_fV[2], 1.0f);
}

TEST_F(TexEditCornersTest, PicksTheCornerWithinThreePixels)
{
    struct Case {
        POINT mouse;
        int corner;
    } cases[] = {{{1, 1}, 0}, {{4, 4}, 0}, {{98, 3}, 1}, {{101, 51}, 2}, {{1, 48}, 3}, {{5, 5}, -1}, {{50, 25}, -1}};
    // The corners lie at (1, 1), (101, 1), (101, 51) and (1, 51). The limit holds for each axis by
    // itself: (4, 4) is 3 away in both and still hits, though the straight distance is over 4,
    // while (5, 5) misses.
    for (const Case& c : cases) {
        EXPECT_EQ(corners.BeginDrag(&dc, client, c.mouse), c.corner) << c.mouse.x << "," << c.mouse.y;
        // True even when no corner was hit, so only GetDraggedCorner tells whether one is held.
        EXPECT_TRUE(corners.IsDragging());
        EXPECT_EQ(corners.GetDraggedCorner(), c.corner);
        corners.EndDrag();
        EXPECT_FALSE(corners.IsDragging());
        EXPECT_EQ(corners.GetDraggedCorner(), -1);
    }
}

TEST_F(TexEditCornersTest, DraggingBeyondTheAreaStopsAtItsEdge)
{
    corners.Paint(&dc, client);
    ASSERT_EQ(corners.BeginDrag(&dc, client, POINT{101, 51}), 2);
    corners.Drag(&dc, client, POINT{400, 300});
    EXPECT_FLOAT_EQ(corners.m_fU[2], 1.0f);
    EXPECT_FLOAT_EQ(corners.m_fV[2], 1.0f);
    corners.Drag(&dc, client, POINT{51, 26});
    // The margin of 1 comes off first: (51 - 1) / 100, and (26 - 1) / 50 for the other axis.
    EXPECT_FLOAT_EQ(corners.m_fU[2], 0.5f);
    EXPECT_FLOAT_EQ(corners.m_fV[2], 0.5f);
    corners.Drag(&dc, client, POINT{-20, -20});
    EXPECT_FLOAT_EQ(corners.m_fU[2], 0.0f);
    EXPECT_FLOAT_EQ(corners.m_fV[2], 0.0f);
    EXPECT_EQ(corners.m_fU[1], 1.0f); // the others stay
    EXPECT_EQ(corners.m_fV[3], 1.0f);
}

TEST_F(TexEditCornersTest, RubberBandIsInvertedAndErasedWhereItWas)
{
    corners.Paint(&dc, client);
    const auto painted = Pixels(dc, 102, 52);
    ASSERT_EQ(corners.BeginDrag(&dc, client, POINT{101, 51}), 2);
    const auto banded = Pixels(dc, 102, 52);
    EXPECT_NE(banded, painted);
    // The edge from corner 1 to corner 2 runs down x = 101.
    EXPECT_EQ(dc.GetPixel(101, 30), ~painted[30 * 102 + 101] & 0xFFFFFF);

    corners.Drag(&dc, client, POINT{51, 26});
    // Corner 2 is now at (51, 26), so neither of its edges touches x = 101 in these rows and the
    // painted pixels must be back.
    for (int32_t y = 30; y < 46; ++y) EXPECT_EQ(dc.GetPixel(101, y), painted[y * 102 + 101]) << y;
    EXPECT_NE(Pixels(dc, 102, 52), painted);

    // Back at its first place the band is the first one again.
    corners.Drag(&dc, client, POINT{101, 51});
    EXPECT_EQ(Pixels(dc, 102, 52), banded);
}

TEST_F(TexEditCornersTest, MissingCornerLeavesTheBufferAlone)
{
    corners.Paint(&dc, client);
    const auto painted = Pixels(dc, 102, 52);
    // The press in the middle holds no corner, so neither it nor the following Drag may draw a
    // band.
    EXPECT_EQ(corners.BeginDrag(&dc, client, POINT{50, 25}), -1);
    corners.Drag(&dc, client, POINT{60, 30});
    EXPECT_EQ(Pixels(dc, 102, 52), painted);
    EXPECT_EQ(corners.m_fU[0], 0.0f);
}
