/*
 * Checks the colour popup's model without a window: the cells and size it lays out, how keys move
 * the cursor, what the end of a choice reports, and where the popup's rectangle goes on screen.
 * Built makes a model and lays out its cells; the tests then move the cursor or end the selection
 * and read back cells, cursor and notification. User colours live in the static UserColors list,
 * not in a model, so a colour added through one model or directly is seen by the others. The
 * counts expected here need that list to be empty when a test starts.
 */
#include "zeichna/propui/ColorPopupModel.h"

#include "tests/zeichna/propui/PropUiTestSupport.h"

#include <gtest/gtest.h>

using namespace Zeichna;

namespace {

// COLORREF keeps red in the low byte, so this is pure red and not blue.
constexpr COLORREF kRed = 0x0000FF;

// Lays the cells out at the width the model calculates for itself, so cell rectangles and CalcSize
// can be compared with each other.
ColorPopupModel Built(uint32_t style, COLORREF current, COLORREF def = 0)
{
    ColorPopupModel model(style, current, def);
    model.CreateCells(model.CalcSize().cx);
    return model;
}

} // namespace

TEST(ColorPopupModel, CellsAndSizeFollowTheStyle)
{
    propui_test::EnglishStrings strings;
    // Expected rectangles are worked out from the default layout's margins and cell sizes.
    const ColorPopupLayout l;
    // No inherited row: the first swatch is cell 0.
    ColorPopupModel plain = Built(kPopupNoInherited, kRed);
    ASSERT_EQ(plain.Cells().size(), 40u);
    EXPECT_EQ(plain.Cells()[0].dwStyle, kCellSwatch);
    EXPECT_EQ(plain.Cells()[0].clr, g_DrawColorTable[0].color);
    EXPECT_EQ(plain.Cells()[0].rect, (RECT{l.left, l.top, l.left + l.cellWidth, l.top + l.cellHeight}));
    EXPECT_TRUE(plain.Cells()[16].bChecked); // red, entry 16
    // The 40 table colours in rows of eight make five rows; the margins come on top.
    const int base = l.top + l.bottom + 5 * l.cellHeight;
    EXPECT_EQ(plain.CalcSize(), (gdi::SIZE{8 * l.cellWidth + l.left + l.right, base}));

    // Inherited row, user colours and the more-colours button.
    UserColors::Add(0x123456, 8);
    ColorPopupModel full = Built(kPopupMoreColors, COLOR_BYLAYER, COLOR_BYLAYER);
    // The height grows by the inherited row, one row for the single user colour, and the button
    // with the gap of 4 above it.
    EXPECT_EQ(full.CalcSize().cy, base + 22 + 22 + l.cellHeight + 4);
    ASSERT_EQ(full.Cells().size(), 2u + 40u + 1u + 1u);
    EXPECT_TRUE(full.Cells()[0].bChecked);
    EXPECT_EQ(full.Cells()[0].szText, LoadColorString(kStrByLayer));
    // Cell 42 is the first after 2 inherited cells and 40 swatches. 0x123456 holds blue 12, green
    // 34 and red 56, and the text puts red first.
    EXPECT_EQ(full.Cells()[42].toolTip, L"Hex=563412");
    EXPECT_EQ(full.Cells()[42].nID, 1u);
    const COLOR_CELL& more = full.Cells().back();
    EXPECT_EQ(more.dwStyle, kCellMore);
    EXPECT_EQ(more.rect.top, full.Cells()[42].rect.bottom + 4);
    EXPECT_EQ(more.rect.right, full.CalcSize().cx - l.right);

    // By layer current but another default: the inherited cell stays unmarked.
    ColorPopupModel notDefault = Built(kPopupMoreColors, COLOR_BYLAYER, 0);
    EXPECT_FALSE(notDefault.Cells()[0].bChecked);
}

// Cells 0 and 1 are the inherited row, the swatches start at 2 in rows of eight, and the button is
// last. A cursor of -1 means no cell.
TEST(ColorPopupModel, Keys)
{
    propui_test::EnglishStrings strings;
    ColorPopupModel m = Built(kPopupMoreColors, 0x777777);
    const int last = int(m.Cells().size()) - 1;
    struct Case {
        int from;
        ColorKey key;
        int to;
    };
    // Up and Down step by eight among the swatches, as 20 to 12 or 28. Down from either inherited
    // cell lands on the first swatch, 2, and Up from 5 returns to the inherited row at 1. Moves
    // past the last cell or before the first wrap round.
    const Case cases[] = {
        {0, ColorKey::Down, 2},         {1, ColorKey::Down, 2},     {5, ColorKey::Up, 1},
        {last, ColorKey::Up, last - 1}, {-1, ColorKey::Left, last}, {last, ColorKey::Right, 0},
        {-1, ColorKey::Right, 0},       {-1, ColorKey::Down, 0},    {0, ColorKey::Up, last},
        {20, ColorKey::Up, 12},         {20, ColorKey::Down, 28},   {last, ColorKey::Down, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << int(c.key));
        m.SetCursor(c.from);
        std::optional<int> end;
        EXPECT_TRUE(m.OnKeyDown(c.key, end));
        EXPECT_FALSE(end);
        EXPECT_EQ(m.GetCursor(), c.to);
    }
    // A key that moves the cursor returns true and leaves the end empty. Enter returns false with
    // the cursor's cell as the end, and Escape returns false with -1.
    std::optional<int> end;
    m.SetCursor(7);
    EXPECT_FALSE(m.OnKeyDown(ColorKey::Enter, end));
    EXPECT_EQ(end, 7);
    EXPECT_FALSE(m.OnKeyDown(ColorKey::Escape, end));
    EXPECT_EQ(end, -1);
    // The end still holds -1 from Escape, so this also checks that the call clears it.
    EXPECT_FALSE(m.OnKeyDown(ColorKey::Other, end));
    EXPECT_FALSE(end);
}

// EndSelection turns a cell index into a notification, or into none if the cell does not exist.
// The button's index asks the dialog for the colour instead.
TEST(ColorPopupModel, EndOfChoice)
{
    propui_test::EnglishStrings strings;
    propui_test::ScriptedColorDialog dialog;
    // The 0xE0 in the style has to arrive at the dialog as its bits, checked at the end.
    ColorPopupModel m = Built(kPopupMoreColors | 0xE0, kRed);
    const int more = int(m.Cells().size()) - 1;
    // Cell 18 is table entry 16 after the inherited row.
    ASSERT_EQ(m.Cells()[18].clr, kRed);
    struct Case {
        const char* name;
        int index;
        bool ok;
        COLORREF answer;
        std::optional<ColorNotification> expected;
        size_t userColours;
    };
    // The rows share one model and one user colour list, so their order matters: the last row
    // repeats 0x010203 and the count must stay 1. A choice does not change the model's own current
    // colour: after the second row chose black, cancelling still reports red.
    const Case cases[] = {
        {"same colour", 18, true, 0, ColorNotification{kColorChoiceSame, kRed}, 0},
        {"other colour", 2, true, 0, ColorNotification{kColorChoiceChanged, 0}, 0},
        {"cancel", -1, true, 0, ColorNotification{kColorChoiceCancelled, kRed}, 0},
        {"no such cell", 500, true, 0, std::nullopt, 0},
        {"dialog, table colour", more, true, 0x00FFFF, ColorNotification{kColorChoiceChanged, 0x00FFFF}, 0},
        {"dialog, current colour", more, true, kRed, ColorNotification{kColorChoiceSame, kRed}, 0},
        {"dialog cancelled", more, false, 0, ColorNotification{kColorChoiceCancelled, kRed}, 0},
        {"dialog, new colour", more, true, 0x010203, ColorNotification{kColorChoiceChanged, 0x010203}, 1},
        {"dialog, known user colour", more, true, 0x010203, ColorNotification{kColorChoiceChanged, 0x010203}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.ok = c.ok;
        dialog.answer = c.answer;
        const auto got = m.EndSelection(c.index, &dialog);
        // Has to be an ASSERT, since the expected value is read below whenever a notification came
        // back.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->message, c.expected->message);
            EXPECT_EQ(got->color, c.expected->color);
        }
        EXPECT_EQ(UserColors::Get().size(), c.userColours);
    }
    EXPECT_EQ(dialog.bits, 0xE0u);
    EXPECT_EQ(dialog.shown.front(), kRed);
}

// Nine colours, 0x010101 to 0x010109, go through the dialog. The row has eight columns, so the
// ninth pushes out the first and 0x010102 leads the list.
TEST(ColorPopupModel, KeepsAsManyUserColoursAsColumns)
{
    propui_test::EnglishStrings strings;
    propui_test::ScriptedColorDialog dialog;
    ColorPopupModel m = Built(kPopupMoreColors, 0);
    // The cells are not laid out again in the loop, so this index keeps meaning the button while
    // the list grows.
    const int more = int(m.Cells().size()) - 1;
    for (COLORREF c = 1; c <= 9; ++c) {
        dialog.answer = 0x010100 + c;
        m.EndSelection(more, &dialog);
    }
    ASSERT_EQ(UserColors::Get().size(), 8u);
    EXPECT_EQ(UserColors::Get().front(), 0x010102u);
}

// PlacePopup moves the rectangle into the work area and keeps its size. Too far right, 1368 is 88
// over 1280, so left goes from 1200 to 1112. Too low, the popup ends at the owner's top, 900, or
// without an owner at the area's bottom, 1000.
TEST(ColorPopupModel, PlacementInTheWorkArea)
{
    const RECT work{0, 0, 1280, 1000};
    const RECT owner{1200, 900, 1260, 920};
    struct Case {
        const char* name;
        RECT popup;
        const RECT* owner;
        RECT expected;
    };
    const Case cases[] = {
        {"fits", {100, 100, 268, 300}, &owner, {100, 100, 268, 300}},
        {"left of the area", {-20, 100, 148, 300}, &owner, {0, 100, 168, 300}},
        {"right of the area", {1200, 100, 1368, 300}, &owner, {1112, 100, 1280, 300}},
        {"below: above the owner", {1200, 920, 1368, 1120}, &owner, {1112, 700, 1280, 900}},
        {"below, no owner", {100, 920, 268, 1120}, nullptr, {100, 800, 268, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlacePopup(c.popup, work, c.owner), c.expected);
    }
}
