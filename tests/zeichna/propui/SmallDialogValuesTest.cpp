#include "zeichna/propui/SmallDialogValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zeichna;

TEST(SmallDialogValues, OptionLengthsInDisplayUnits)
{
    const double feet = 1 / 0.3048;
    EXPECT_NEAR(OptionLengthShown(0.3048, feet), 1.0, 1e-12);
    EXPECT_EQ(OptionLengthShown(0.5, 1.0), 0.5);
    // Damaged profile values show as the nearest bound.
    EXPECT_EQ(OptionLengthShown(std::numeric_limits<double>::quiet_NaN(), 1.0), kOptionLengthMin);
    EXPECT_EQ(OptionLengthShown(-3, 1.0), kOptionLengthMin);
    EXPECT_EQ(OptionLengthShown(1e9, 1.0), kOptionLengthMax);

    EXPECT_NEAR(*OptionLengthStored(1.0, feet), 0.3048, 1e-12);
    EXPECT_FALSE(OptionLengthStored(0.00005, 1.0));
    EXPECT_FALSE(OptionLengthStored(1000.5, 1.0));
    EXPECT_FALSE(OptionLengthStored(std::nan(""), 1.0));
    EXPECT_TRUE(OptionLengthStored(kOptionLengthMin, 1.0));
    EXPECT_TRUE(OptionLengthStored(kOptionLengthMax, 1.0));
}

TEST(SmallDialogValues, GroupNumbers)
{
    struct Case {
        const wchar_t* text;
        std::optional<uint16_t> group;
    };
    const Case cases[] = {
        {L"12", 12},           {L" 7 ", 7},         {L"65537", 1},       {L"65535", 65535},
        {L"4294967295", 65535}, {L"4294967296", {}}, {L"abc", {}},        {L"", {}},
        {L"-1", {}},           {L"12x", {}},        {L"1 2", {}},        {L"\u0661", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(ParseGroupNumber(c.text), c.group);
    }
}

TEST(SmallDialogValues, ProgressPositions)
{
    EXPECT_EQ(ProgressPosition(0.5f), 50);
    EXPECT_EQ(ProgressPosition(0.999f), 99);
    EXPECT_EQ(ProgressPosition(1.0f), 100);
    EXPECT_EQ(ProgressPosition(0.0f), 0);
    EXPECT_EQ(ProgressPosition(std::nanf("")), 0);
}
