/*
 * Checks the colour functions below the controls: the standard table, conversion between colours
 * and text, contrast, hex and cell texts, and the list of user colours. Most are plain functions
 * called with values and compared with their results. Only the user colours keep state between
 * calls, and their test needs an empty list at the start.
 */
#include "zeichna/propui/DrawColors.h"

#include "tests/zeichna/propui/PropUiTestSupport.h"

#include <gtest/gtest.h>

#include <cwctype>

using namespace Zeichna;

namespace {

// Packs red into the low byte and blue into the third. Nothing is masked, so each part has to be
// from 0 to 255.
constexpr COLORREF Rgb(int r, int g, int b)
{
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}

} // namespace

TEST(DrawColors, StandardTableRunsInRowsOfEight)
{
    // Corners and a middle entry of the table, with their name strings.
    EXPECT_EQ(g_DrawColorTable[0].color, Rgb(0, 0, 0));
    EXPECT_EQ(g_DrawColorTable[7].color, Rgb(51, 51, 51));
    // Row 2, column 4, both counted from 0: entry 20.
    EXPECT_EQ(g_DrawColorTable[8 * 2 + 4].color, Rgb(51, 204, 204));
    EXPECT_EQ(g_DrawColorTable[39].color, Rgb(255, 255, 255));
    // String numbers run in step with the table, so moving an entry would give it another colour's
    // name.
    for (size_t i = 0; i < kDrawColorCount; ++i) EXPECT_EQ(g_DrawColorTable[i].stringNumber, 9900 + i);
}

TEST(DrawColors, TextFormsReadWhatUsersType)
{
    propui_test::EnglishStrings strings;
    const std::wstring byLayer = LoadColorString(kStrByLayer);
    ASSERT_FALSE(byLayer.empty());
    std::wstring upper = byLayer;
    for (wchar_t& c : upper) c = wchar_t(std::towupper(c));
    struct Case {
        const char* name;
        std::wstring text;
        COLORREF expected;
    };
    // Numbers above 255 are held at 255, but negative ones keep their low eight bits: -1 gives 255
    // and -256 gives 0. Any other characters separate numbers, missing parts are 0 and a fourth
    // number is ignored. The inherited names match only in their exact letter case; in capitals
    // the text is read for numbers and, having none, gives 0.
    const Case cases[] = {
        {"three numbers", L"0; 128; 255", Rgb(0, 128, 255)},
        {"held at 255", L"300; 20; 20", Rgb(255, 20, 20)},
        {"by layer", byLayer, COLOR_BYLAYER},
        {"by block", LoadColorString(kStrByBlock), COLOR_BYBLOCK},
        {"other letter case reads numbers", upper, 0},
        {"empty", L"", 0},
        {"two numbers leave blue 0", L"10,20", Rgb(10, 20, 0)},
        {"negative keeps low bits", L"-1; -256; 7", Rgb(255, 0, 7)},
        {"beyond 32 bits", L"99999999999999999999; 1; 2", Rgb(255, 1, 2)},
        {"below 32 bits", L"-99999999999999999999; 1; 2", Rgb(0, 1, 2)},
        {"format characters", L"%n%s%d", 0},
        {"non-ASCII digits", L"\u0661\u0662; \uFF13", 0},
        {"long text", std::wstring(10000, L'9'), Rgb(255, 0, 0)},
        {"separators of any kind", L"r=1 g=2 b=3 x=4", Rgb(1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringToRGB(c.text), c.expected);
    }
    EXPECT_EQ(RGBToString(COLOR_BYBLOCK), LoadColorString(kStrByBlock));
    EXPECT_EQ(RGBToString(COLOR_BYLAYER), byLayer);
    EXPECT_EQ(RGBToString(Rgb(0, 128, 255)), L"0; 128; 255");
    // Text written by one function has to be read back by the other without loss.
    EXPECT_EQ(StringToRGB(RGBToString(Rgb(9, 99, 199))), Rgb(9, 99, 199));
}

TEST(DrawColors, ContrastAndHexTexts)
{
    EXPECT_EQ(GetContrastColorImpl(Rgb(255, 255, 153)), 0u);        // Y about 240
    EXPECT_EQ(GetContrastColorImpl(Rgb(0, 0, 128)), 0xFFFFFFu);     // Y about 15
    EXPECT_EQ(GetContrastColorImpl(Rgb(128, 128, 128)), 0xFFFFFFu); // Y exactly 128 is not above
    EXPECT_EQ(HexColorText(Rgb(255, 128, 0)), L"Hex=FF8000");
    std::wstring cell, tip;
    SplitCellText(L"Red\nA warm red", cell, tip);
    EXPECT_EQ(cell, L"Red");
    EXPECT_EQ(tip, L"A warm red");
    // With nothing before the line break the text is not split, and both parts receive all of it,
    // break included.
    SplitCellText(L"\nRed", cell, tip);
    EXPECT_EQ(cell, L"\nRed");
    EXPECT_EQ(tip, L"\nRed");
}

TEST(DrawColors, UserColoursDropTheOldestWhenFull)
{
    propui_test::EnglishStrings strings;
    for (COLORREF c = 1; c <= 9; ++c) UserColors::Add(c, 8);
    ASSERT_EQ(UserColors::Get().size(), 8u);
    EXPECT_EQ(UserColors::Get().front(), 2u);
    EXPECT_EQ(UserColors::Get().back(), 9u);
    // A smaller limit drops as many old colours as needed and not just one: 2 to 9 plus 10 leaves
    // the newest four.
    UserColors::Add(10, 4);
    EXPECT_EQ(UserColors::Get(), (std::vector<COLORREF>{7, 8, 9, 10}));
}
