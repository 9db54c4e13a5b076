/*
 * Checks that NormalizeArc shifts an angle in radians by whole turns into a single turn, counted
 * from zero or lying around zero, and that it copes with NaN and very large input.
 */
#include "zeichna/entities/NormalizeArc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using Zeichna::NormalizeArc;

TEST(NormalizeArc, WholeTurnsAreRemoved)
{
    const float twoPi = static_cast<float>(2.0 * std::numbers::pi);
    struct Case {
        float angle;
        // With 1 the result may be negative: 4 becomes 4 - 2π, about -2.28.
        int signedRange;
        float expected;
    };
    const Case cases[] = {
        // Two turns are needed for -7: the result lies in [0, 2π).
        {-7.0f, 0, 2 * twoPi - 7.0f},
        {7.0f, 0, 7.0f - twoPi},
        {-1.0f, 0, twoPi - 1.0f},
        {4.0f, 1, 4.0f - twoPi},
        {-1.0f, 1, -1.0f},
        {0.0f, 0, 0.0f},
        {1.0f, 1, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NormalizeArc(c.angle, c.signedRange), c.expected, 2e-6f) << c.angle << " " << c.signedRange;
    EXPECT_TRUE(std::isnan(NormalizeArc(std::numeric_limits<float>::quiet_NaN(), 0)));
    // At 1e30 a float cannot register a change of 2π, so taking off one turn at a time would never
    // finish.
    EXPECT_TRUE(std::isfinite(NormalizeArc(1e30f, 1)));
}
