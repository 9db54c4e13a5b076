/*
 * Checks how one phase block is painted by recording the device calls instead of reading pixels.
 * Draw runs DrawPhaseBlock on a recording device and returns the filled rectangles and the
 * outlines as two separate lists. The tests compare colours, positions and counts in these lists
 * for several block states, with and without selection.
 */
#include "zeichna/propui/PhaseBlockDraw.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zeichna;

namespace {

struct Drawn {
    std::vector<gdi::DeviceCall> fills;
    std::vector<gdi::DeviceCall> frames;
};

Drawn Draw(const RECT& rect, int32_t state, bool selected)
{
    auto device = std::make_unique<gdi::RecordingDevice>(fw::DeviceCaps{1920, 1080, 480, 270, 96, 96});
    // The device context takes over the device, so the pointer for reading the record is taken
    // before the move. The calls are copied out while dc is still alive.
    gdi::RecordingDevice* recording = device.get();
    CDC dc(std::move(device));
    DrawPhaseBlock(dc, rect, state, selected);
    return {recording->Calls("FillRect"), recording->Calls("PolyPolygon")};
}

// Pixel rows of the block whose last fill is that colour.
int RowsShowing(const Drawn& d, const RECT& rect, gdi::COLORREF colour)
{
    int rows = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        // Later fills cover earlier ones, so the last match wins. A row that no fill reaches keeps
        // this start value, which no RGB colour equals. Only the vertical extent of a fill counts
        // here, not its width.
        gdi::COLORREF top = 0xFFFFFFFF;
        for (const gdi::DeviceCall& f : d.fills)
            if (y >= f.rect.top && y < f.rect.bottom) top = f.brushColor;
        rows += top == colour;
    }
    return rows;
}

} // namespace

TEST(PhaseBlockDraw, RedAndYellowSplitTheHeight)
{
    constexpr gdi::COLORREF red = gdi::RGB(255, 0, 0), yellow = gdi::RGB(255, 255, 0);
    // With an odd height yellow gets the extra row: 11 rows split into 5 red and 6 yellow.
    for (const auto& [height, redRows, yellowRows] : {std::tuple{11, 5, 6}, {10, 5, 5}}) {
        SCOPED_TRACE(height);
        const RECT rect{0, 0, 40, height};
        const Drawn d = Draw(rect, 5, false);
        EXPECT_EQ(RowsShowing(d, rect, red), redRows);
        EXPECT_EQ(RowsShowing(d, rect, yellow), yellowRows);
    }
}

TEST(PhaseBlockDraw, FlashingStripesStayInsideTheBlock)
{
    constexpr gdi::COLORREF green = gdi::RGB(0, 255, 0), grey = gdi::RGB(192, 192, 192);
    // Stripes are 10 pixels wide and start 20 apart. At width 31 the second one covers 20 to 30
    // and is drawn; at width 30 it would end exactly on the right edge and is left out.
    for (const auto& [width, stripes] : {std::pair{31, std::vector<int32_t>{0, 20}}, {30, std::vector<int32_t>{0}}}) {
        SCOPED_TRACE(width);
        const Drawn d = Draw(RECT{0, 0, width, 12}, 3, false);
        ASSERT_FALSE(d.fills.empty());
        EXPECT_EQ(d.fills[0].brushColor, grey);
        std::vector<int32_t> lefts;
        // Fill 0 is the grey ground under the stripes, so the stripes are counted from 1.
        for (size_t i = 1; i < d.fills.size(); ++i) {
            EXPECT_EQ(d.fills[i].brushColor, green);
            EXPECT_EQ(d.fills[i].rect.right - d.fills[i].rect.left, 10);
            lefts.push_back(d.fills[i].rect.left);
        }
        EXPECT_EQ(lefts, stripes);
    }
    // Flashing yellow adds a black outline before the frame.
    const Drawn yellow = Draw(RECT{0, 0, 31, 12}, 4, false);
    EXPECT_EQ(yellow.fills.at(1).brushColor, gdi::RGB(255, 255, 0));
    ASSERT_EQ(yellow.frames.size(), 2u);
    EXPECT_EQ(yellow.frames[0].penColor, 0u);
}

TEST(PhaseBlockDraw, SelectedBlocksGetTwoBlackFrames)
{
    const Drawn selected = Draw(RECT{10, 10, 50, 30}, 0, true);
    ASSERT_EQ(selected.frames.size(), 2u);
    EXPECT_EQ(selected.frames[0].penColor, 0u);
    EXPECT_EQ(selected.frames[0].points.front(), (POINT{10, 10}));
    EXPECT_EQ(selected.frames[1].penColor, 0u);
    // The second frame starts one pixel further in than the first, which gives a selected block
    // its double line.
    EXPECT_EQ(selected.frames[1].points.front(), (POINT{11, 11}));

    const Drawn plain = Draw(RECT{10, 10, 50, 30}, 2, false);
    ASSERT_EQ(plain.frames.size(), 1u);
    EXPECT_EQ(plain.frames[0].penColor, gdi::RGB(128, 128, 128));
    EXPECT_EQ(plain.fills.at(0).brushColor, gdi::RGB(0, 255, 0));
}
