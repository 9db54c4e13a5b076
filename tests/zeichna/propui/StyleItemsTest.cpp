/*
 * Checks the arithmetic behind choosing line types and fill styles, with no window involved. The
 * line sample is drawn on a recording device and its strokes are read back as pairs of x
 * positions, so that whole pictures compare as short lists of numbers. The fill style tests feed
 * text, keys and pixel positions to the list logic and compare what comes back, and the last test
 * covers the texts offered for styles and line types.
 */
#include "zeichna/propui/StyleItems.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace Zeichna;

namespace {

using Segment = std::pair<int, int>; // from x to x

// The horizontal strokes drawn, as (start, end).
std::vector<Segment> Strokes(const RECT& rect, std::vector<double> pattern, int repetitions, int* y = nullptr)
{
    auto device = std::make_unique<gdi::RecordingDevice>(fw::DeviceCaps{1920, 1080, 480, 270, 96, 96});
    // The device moves into the CDC on the next line, so a plain pointer is kept for reading the
    // calls. It is valid only while dc lives.
    gdi::RecordingDevice* recording = device.get();
    CDC dc(std::move(device));
    DrawLinetypeSample(dc, rect, pattern.data(), pattern.size(), repetitions);
    std::vector<Segment> strokes;
    for (const gdi::DeviceCall& call : recording->Calls("PolyPolyline")) {
        // Each stroke is expected as its own call with two points. Any other call fails the test
        // and is skipped, so points[1] is never read beyond the end.
        EXPECT_EQ(call.points.size(), 2u);
        if (call.points.size() != 2) continue;
        EXPECT_EQ(call.points[0].y, call.points[1].y);
        if (y) *y = call.points[0].y;
        strokes.emplace_back(call.points[0].x, call.points[1].x);
    }
    return strokes;
}

} // namespace

TEST(StyleItems, LinetypeSampleArithmetic)
{
    const RECT sample{0, 0, 75, 16};
    // 67 usable pixels over 4 x 0.75: dashes of 11, gaps of 6, 6 and 5.
    int y = -1;
    // Four pixels stay free at each end, 75 - 8 = 67, and one repetition takes 67 / 4 = 16.75
    // pixels. The exact starts 4, 20.75, 37.5 and 54.25 round to 4, 21, 38 and 54. Rounding each
    // position by itself keeps the errors from adding up, which is why the gaps vary.
    EXPECT_EQ(Strokes(sample, {0.5, -0.25}, 4, &y), (std::vector<Segment>{{4, 15}, {21, 32}, {38, 49}, {54, 65}}));
    EXPECT_EQ(y, 8);
    // Zero-length dashes show as one-pixel dots.
    EXPECT_EQ(Strokes(sample, {0, -0.25}, 4), (std::vector<Segment>{{4, 5}, {21, 22}, {38, 39}, {54, 55}}));
    // A pattern without any length, or no pattern at all, gives one solid line from 4 to 75 - 4 =
    // 71.
    EXPECT_EQ(Strokes(sample, {0, 0}, 3), (std::vector<Segment>{{4, 71}}));
    EXPECT_EQ(Strokes(sample, {}, 3), (std::vector<Segment>{{4, 71}}));
    // Eight pixels are used up by the two margins, so nothing is drawn. With nine, a single pixel
    // from 14 to 15 is left.
    EXPECT_TRUE(Strokes({10, 0, 18, 16}, {0.5, -0.25}, 4).empty());
    EXPECT_EQ(Strokes({10, 0, 19, 16}, {0, 0}, 4), (std::vector<Segment>{{14, 15}}));
}

TEST(StyleItems, FillStyleTextAndList)
{
    struct Case {
        const wchar_t* text;
        std::optional<int> style;
    };
    // Valid styles run from 0 to 59. A trailing space is accepted but a leading one is not, and a
    // number too large for an int gives no style instead of a wrapped one.
    const Case cases[] = {
        {L"25", 25},
        {L"25 ", 25},
        {L"0", 0},
        {L"59", 59},
        {L"25x", {}},
        {L"", {}},
        {L" 25", {}},
        {L"-3", {}},
        {L"60", {}},
        {L"100", {}},
        {L"99999999999999999999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << testing::PrintToString(std::wstring(c.text)) << "\"");
        EXPECT_EQ(ParseFillStyle(c.text), c.style);
    }

    FillStyleChoice choice;
    EXPECT_FALSE(choice.Apply()); // never opened: nothing to apply
    choice.Open(13);
    // Four styles to a row: 13 = 3 * 4 + 1.
    EXPECT_EQ(choice.Row(), 3);
    EXPECT_EQ(choice.Column(), 1);
    choice.OnKey(FillStyleChoice::Key::Right);
    EXPECT_EQ(choice.Apply(), 14);
    struct KeyCase {
        int from;
        FillStyleChoice::Key key;
        int to;
    };
    using K = FillStyleChoice::Key;
    // No key wraps around at the ends. Left and Right stay within their row, so Right on 3 stays
    // at 3, whereas Tab goes on to 4. Down on 57 would need 61, which does not exist, so the
    // choice stays.
    const KeyCase keys[] = {
        {59, K::Tab, 59}, {0, K::BackTab, 0}, {3, K::Tab, 4},  {4, K::BackTab, 3}, {0, K::Left, 0}, {3, K::Right, 3},
        {1, K::Up, 1},    {57, K::Down, 57},  {5, K::Down, 9}, {9, K::Up, 5},      {6, K::Left, 5}, {6, K::Tab, 7},
    };
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(testing::Message() << k.from << " key " << int(k.key));
        choice.Open(k.from);
        choice.OnKey(k.key);
        EXPECT_EQ(choice.Apply(), k.to);
    }
    // A style outside the list leaves nothing chosen, even though the list was opened.
    choice.Open(100);
    EXPECT_FALSE(choice.Apply());

    // Width 121: cells of 29 pixels and a one-pixel gap.
    struct ColumnCase {
        int x;
        int column;
    };
    // Cells start at 1, 31, 61 and 91. The gap pixel at 30 still counts to the cell on its left,
    // and positions outside the list go to the nearest column.
    for (const ColumnCase& c : {ColumnCase{1, 0}, {30, 0}, {31, 1}, {91, 3}, {500, 3}, {-10, 0}})
        EXPECT_EQ(FillStyleChoice::ColumnAt(c.x, 0, 121), c.column) << c.x;
}

TEST(StyleItems, FillListPlacement)
{
    const RECT work{0, 0, 1280, 1000};
    // A short screen whose upper half ends at 150.
    const RECT low{0, 0, 1280, 300};
    const int height = 5 * kFillRowHeight + 2;
    struct Case {
        const char* name;
        RECT work;
        RECT item;
        RECT expected;
    };
    // A list above the item ends one pixel before it, at 900 - 1 = 899. One that sticks out on the
    // right is moved as a whole: 1400 goes back by 120 to 1280, and the left edge from 1214 to
    // 1094, so the width is kept.
    const Case cases[] = {
        {"room below", work, {100, 200, 300, 220}, {114, 220, 300, 220 + height}},
        {"lower half: above the item", work, {100, 900, 300, 920}, {114, 899 - height, 300, 899}},
        {"upper half stays below", low, {100, 120, 300, 140}, {114, 140, 300, 140 + height}},
        {"pushed in from the right", work, {1200, 200, 1400, 220}, {1094, 220, 1280, 220 + height}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts 14 pixels to the right of the item's left edge and directly below it,
        // hence the 114 in the expected rectangles.
        const RECT list{c.item.left + 14, c.item.bottom, c.item.right, c.item.bottom + height};
        EXPECT_EQ(PlaceFillList(list, c.item, c.work), c.expected);
    }
}

TEST(StyleItems, ConstraintTexts)
{
    EXPECT_EQ(StyleConstraintTexts(2), (std::vector<std::wstring>{L"1", L"2"}));
    SymbolTable linetypes;
    linetypes.InsertItem(0, new Linetype(L"CONTINUOUS"));
    auto* dashed = new Linetype(L"DASHED");
    dashed->SetDescription(L"__ __ __");
    linetypes.InsertItem(1, dashed);
    // A line type without a description is listed by its name alone, without the separator.
    EXPECT_EQ(LinetypeConstraintTexts(linetypes), (std::vector<std::wstring>{L"CONTINUOUS", L"DASHED | __ __ __"}));
}
