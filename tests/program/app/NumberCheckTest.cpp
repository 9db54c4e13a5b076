/*
 * Fixes which texts pass as numbers: CheckNumberInRange answers 2222 for a number within the
 * limits and 1111 for anything else, while IsNumberText judges the form alone.
 */
#include "program/app/NumberCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NumberCheck, RangeZeroToTen)
{
    // Both limits belong to the range, and blanks count only at the ends: "1e1" is exactly 10.
    for (const char* text : {"10", " 3.5 ", "1e1", "0", "-0", "+5", "1.5e-3", "\t7\n"})
        EXPECT_EQ(CheckNumberInRange(0, 10, text), 2222) << text;
    for (const char* text :
         {"10.5", "3 5", "1.2.3", "abc", "", "   ", "-1", "1e3.5", "5-", "1e1e1", "+-1", "0x5", "nan", "inf"})
        EXPECT_EQ(CheckNumberInRange(0, 10, text), 1111) << text;
    EXPECT_EQ(CheckNumberInRange(0, 10, nullptr), 1111);
}

TEST(NumberCheck, FormRules)
{
    EXPECT_TRUE(IsNumberText("-5"));
    EXPECT_TRUE(IsNumberText("1.5E+3"));
    EXPECT_TRUE(IsNumberText(".")); // no digit needed; its value is 0
    EXPECT_TRUE(IsNumberText("+"));
    EXPECT_TRUE(IsNumberText("e"));
    EXPECT_FALSE(IsNumberText("5+"));
    EXPECT_FALSE(IsNumberText("1,5"));

    // A point is allowed up to position 20, counting leading blanks.
    EXPECT_TRUE(IsNumberText((std::string(20, ' ') + ".5").c_str()));
    EXPECT_FALSE(IsNumberText((std::string(21, ' ') + ".5").c_str()));
    EXPECT_TRUE(IsNumberText((std::string(20, '1') + ".5").c_str()));
    EXPECT_FALSE(IsNumberText((std::string(21, '1') + ".5").c_str()));
}

} // namespace
