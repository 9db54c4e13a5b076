/*
 * Pins the colour-entry count of GetColorsInPalette: without biClrUsed the depth decides, from 2
 * entries at 1 bit to none at 24 and one at 32; a nonzero biClrUsed wins.
 */
#include "rastex/Dib.h"

#include <gtest/gtest.h>

namespace {

TEST(GetColorsInPalette, FollowsTheColourTableRule)
{
    struct Case {
        uint16_t bits;
        uint32_t used;
        unsigned expected;
    } cases[] = {
        {1, 0, 2},  {4, 0, 16}, {8, 0, 256}, {16, 0, 0}, {24, 0, 0},
        {32, 0, 1}, {1, 7, 7},  {8, 7, 7},   {24, 7, 7}, {32, 7, 7},
    };
    for (const auto& c : cases) {
        BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biBitCount = c.bits;
        h.biClrUsed = c.used;
        EXPECT_EQ(c.expected, GetColorsInPalette(&h)) << c.bits << " bits, " << c.used << " used";
    }
}

} // namespace
