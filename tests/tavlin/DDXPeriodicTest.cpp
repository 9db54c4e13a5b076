#include "tavlin/DDXEdit.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DDXPeriodic, WrapsIntoTheRangeAndNeverOntoItsEnd)
{
    struct Case {
        double x, period, expected;
    } cases[] = {
        {190 + 180, 360, 10},            // 190 in −180..180 lands at −170 after the shift back
        {11, 11, 0},                     // 11 in 0..10 with a period of 11 wraps to 0
        {-1e-17, 360, 0},                // a remainder that would round up to the period
        {-90, 360, 270},      {5, 0, 0}, // a range of no width keeps its start
        {5, -3, 0},
    };
    for (const auto& c : cases) {
        const double r = Tavlin::DDXEdit::AdjustPeriodic(c.x, c.period);
        EXPECT_EQ(r, c.expected) << c.x << " " << c.period;
    }
    EXPECT_EQ(Tavlin::DDXEdit::AdjustPeriodic(std::nan(""), 0), 0);
}
