/*
 * Checks the wrapping of angles into [0, 2π) and of values into [0, p). The delicate inputs are
 * tiny negative ones, where adding the period rounds to the period itself, which the half-open
 * range excludes.
 */
#include "platform/tensa/Angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Tensa;
constexpr double kPi = std::numbers::pi;

TEST(TensaAngle, AdjustAngleIntoOneTurn)
{
    const struct {
        double in, out;
    } cases[] = {
        {0, 0},
        {1, 1},
        {2 * kPi, 0},
        {-kPi / 2, 1.5 * kPi},
        {7 * kPi, kPi},
        {-4 * kPi, 0},
        // −1e-20 + 2π rounds to 2π itself, which lies outside the turn.
        {-1e-20, 0},
        {1e6, 1e6 - 159154 * 2 * kPi},
    };
    for (const auto& c : cases) {
        const double a = AdjustAngle(c.in);
        EXPECT_NEAR(a, c.out, 1e-9) << c.in;
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 2 * kPi);
        // Wrapping a value that is already in range has to return it bit for bit, so repeated
        // calls cannot drift.
        EXPECT_EQ(AdjustAngle(a), a) << c.in;
    }
    // 6.2831855f is the float nearest to 2π and counts as outside the range; 6.283185f is the
    // float just below it.
    for (float f : {-1e-9f, -0.3f, 6.2831855f, 6.283185f, 100.0f, -100.0f}) {
        const float a = AdjustAngle(f);
        EXPECT_GE(a, 0.0f) << f;
        EXPECT_LT(a, 6.2831855f) << f;
        EXPECT_EQ(AdjustAngle(a), a) << f;
    }
}

TEST(TensaAngle, AdjustPeriodicIntoHalfOpenRange)
{
    const struct {
        double x, p, out;
    } cases[] = {
        {5, 3, 2},
        {-1, 3, 2},
        {-3, 3, 0},
        {3, 3, 0},
        {2.5, 3, 2.5},
        {0, 1, 0},
        {-1e-17, 1, 0},
        {10.75, 0.5, 0.25},
        // A period that is not positive leaves x as it is.
        {4, 0, 4},
        {4, -2, 4},
    };
    for (const auto& c : cases) {
        const double r = AdjustPeriodic(c.x, c.p);
        // Exact comparison works because the inputs are either exact in binary or, like −1e-17,
        // vanish when the period is added: −1e-17 + 1 rounds to 1, which wraps to 0.
        EXPECT_EQ(r, c.out) << c.x << " " << c.p;
        if (c.p > 0) {
            EXPECT_GE(r, 0);
            EXPECT_LT(r, c.p);
        }
    }
    // The same rounding happens sooner in float, where −1e-9 + 1 is already 1.
    EXPECT_EQ(AdjustPeriodic(-1e-9f, 1.0f), 0.0f);
    EXPECT_EQ(AdjustPeriodic(-0.25f, 1.0f), 0.75f);
}
