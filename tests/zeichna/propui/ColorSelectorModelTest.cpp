/*
 * Checks the model of the colour selector: cell layout, hot cell, keys, execution and tooltips,
 * all without a window. The model builds its cells in CreateCells or at an idle update, and later
 * calls work on those cells by index. Choosing takes two steps, SetPressed and then Execute, which
 * may ask a scripted dialog for the colour. New colours from the dialog go into the static
 * UserColors list, whose length in turn decides the selector's size and cell count at the next
 * update.
 */
#include "zeichna/propui/ColorSelectorModel.h"

#include "tests/zeichna/propui/PropUiTestSupport.h"

#include <gtest/gtest.h>

using namespace Zeichna;

namespace {

// As large as the selector without user colours, 148 by 138, and away from the origin so that
// cells which ignore the offset are noticed.
const RECT kAt{10, 20, 158, 158};

} // namespace

TEST(ColorSelectorModel, CellsAndSize)
{
    propui_test::EnglishStrings strings;
    ColorSelectorModel m;
    EXPECT_EQ(ColorSelectorModel::GetSize(), (gdi::SIZE{148, 138}));
    EXPECT_TRUE(m.OnIdleUpdate(kAt)); // built lazily
    ASSERT_EQ(m.GetItemCount(), 43);
    EXPECT_EQ(m.GetRect(0), (RECT{12, 22, 84, 40}));
    EXPECT_EQ(m.GetRect(1), (RECT{84, 22, 156, 40}));
    // Eight cells of 18 fill the 144 pixels between the side margins of 2. Five such rows from 44
    // end at 134, which is the 20 + 114 below.
    EXPECT_EQ(m.GetRect(2), (RECT{12, 44, 30, 62}));
    EXPECT_EQ(m.GetRect(41).bottom, 20 + 114);
    EXPECT_EQ(m.GetRect(42), (RECT{12, 20 + 118, 156, 20 + 136}));
    EXPECT_EQ(m.Cells()[42].clr, ColorSelectorModel::kMoreColorsValue);
    EXPECT_EQ(m.GetHot(), 2); // colour 0 is black, the first table cell
    EXPECT_FALSE(m.OnIdleUpdate(kAt));

    for (COLORREF c : {0x010101u, 0x020202u, 0x030303u}) UserColors::Add(c, 8);
    // Three user colours need one row, which adds 22 to the height. It takes the button's old
    // place at 118 and the button moves down to 140.
    EXPECT_EQ(ColorSelectorModel::GetSize(), (gdi::SIZE{148, 160}));
    EXPECT_TRUE(m.OnIdleUpdate(kAt)); // rebuilt: the count changed
    ASSERT_EQ(m.GetItemCount(), 46);
    EXPECT_EQ(m.GetRect(42).top, 20 + 118);
    EXPECT_EQ(m.GetRect(45).top, 20 + 140);

    // SetColor returns whether the colour changed, and moves the check mark at once.
    EXPECT_TRUE(m.SetColor(COLOR_BYBLOCK));
    EXPECT_FALSE(m.SetColor(COLOR_BYBLOCK));
    EXPECT_TRUE(m.Cells()[1].bChecked);
    EXPECT_FALSE(m.Cells()[2].bChecked);
    // The hot cell follows the current colour when the cells are built again.
    m.CreateCells(kAt);
    EXPECT_EQ(m.GetHot(), 1);

    EXPECT_EQ(m.HitTest(kAt, {13, 23}), 0);
    EXPECT_EQ(m.HitTest(kAt, {12, 42}), -1); // between the rows
    EXPECT_EQ(m.HitTest(kAt, {5, 23}), -1);
}

TEST(ColorSelectorModel, Keys)
{
    propui_test::EnglishStrings strings;
    ColorSelectorModel m;
    m.CreateCells(kAt);
    const int last = m.GetItemCount() - 1; // 42
    struct Case {
        int from;
        ColorKey key;
        int to;
    };
    // Up from cell 1 stays there, while Up from cell 0 wraps to the last. Down from 40 would be
    // 48, beyond the last cell 42, so it stops at the button; 33 still has 41 below it.
    const Case cases[] = {
        {1, ColorKey::Up, 1},     {0, ColorKey::Down, 2},         {1, ColorKey::Down, 2},    {40, ColorKey::Down, last},
        {33, ColorKey::Down, 41}, {last, ColorKey::Down, 0},      {0, ColorKey::Left, last}, {last, ColorKey::Right, 0},
        {0, ColorKey::Up, last},  {last, ColorKey::Up, last - 1}, {20, ColorKey::Up, 12},    {-1, ColorKey::Down, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << int(c.key));
        m.SetSelectedItem(c.from);
        EXPECT_TRUE(m.OnKeyDown(c.key));
        EXPECT_EQ(m.GetHot(), c.to);
    }
    // Enter does not move the hot cell, and the model reports it as not handled.
    EXPECT_FALSE(m.OnKeyDown(ColorKey::Enter));
    // With more user colours, Down from 40 reaches 48.
    for (COLORREF c = 1; c <= 8; ++c) UserColors::Add(c, 8);
    m.CreateCells(kAt);
    m.SetSelectedItem(40);
    m.OnKeyDown(ColorKey::Down);
    EXPECT_EQ(m.GetHot(), 48);

    // The argument is a mode and not a cell index: 0 clears the hot cell, 3 takes the last and 2
    // the first.
    EXPECT_TRUE(m.OnSetSelected(0));
    EXPECT_EQ(m.GetHot(), -1);
    m.OnSetSelected(3);
    EXPECT_EQ(m.GetHot(), m.GetItemCount() - 1);
    m.OnSetSelected(2);
    EXPECT_EQ(m.GetHot(), 0);
}

// Execute acts on the pressed cell and returns false without one. Cell 18 gives table entry 16
// because the two inherited cells come first.
TEST(ColorSelectorModel, ExecuteAndUserColours)
{
    propui_test::EnglishStrings strings;
    propui_test::ScriptedColorDialog dialog;
    ColorSelectorModel m;
    m.CreateCells(kAt);
    EXPECT_FALSE(m.Execute(&dialog)); // nothing pressed
    m.SetPressed(18);
    EXPECT_TRUE(m.Execute(&dialog));
    EXPECT_EQ(m.GetColor(), g_DrawColorTable[16].color);

    // Nine new colours through the dialog: the ninth pushes out the first.
    for (COLORREF c = 1; c <= 9; ++c) {
        // Each new colour adds a cell until the row holds eight, so the cells are brought up to
        // date before the button is looked up as the last one.
        m.OnIdleUpdate(kAt);
        m.SetPressed(m.GetItemCount() - 1);
        dialog.answer = 0x100000 + c;
        EXPECT_TRUE(m.Execute(&dialog));
        EXPECT_EQ(m.GetColor(), 0x100000 + c);
    }
    ASSERT_EQ(UserColors::Get().size(), 8u);
    EXPECT_EQ(UserColors::Get().front(), 0x100002u);
    EXPECT_EQ(dialog.bits, 0xE0u);
    // A table colour is not added.
    m.SetPressed(m.GetItemCount() - 1);
    dialog.answer = g_DrawColorTable[3].color;
    m.Execute(&dialog);
    EXPECT_EQ(UserColors::Get().back(), 0x100009u);
    // A cancelled dialog keeps the colour.
    dialog.ok = false;
    m.Execute(&dialog);
    EXPECT_EQ(m.GetColor(), g_DrawColorTable[3].color);
}

// ToolTip returns the string number of the cell under the point, 0 for a user colour, which has
// only its hex text, and -1 outside the cells.
TEST(ColorSelectorModel, ToolTips)
{
    propui_test::EnglishStrings strings;
    UserColors::Add(0x0080FF, 8); // red 255, green 128, blue 0
    ColorSelectorModel m;
    m.CreateCells(kAt);
    std::wstring text;
    const RECT user = m.GetRect(42);
    EXPECT_EQ(m.ToolTip({user.left + 1, user.top + 1}, text), 0);
    EXPECT_EQ(text, L"Hex=FF8000");
    const RECT black = m.GetRect(2);
    EXPECT_EQ(m.ToolTip({black.left + 1, black.top + 1}, text), 9900);
    EXPECT_EQ(text, LoadColorString(9900));
    EXPECT_FALSE(text.empty());
    // The inherited cell gives its number but no text, and the name left in the string by the
    // black cell has to be cleared.
    EXPECT_EQ(m.ToolTip({13, 23}, text), int(kStrByLayer));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(m.ToolTip({0, 0}, text), -1);
}
