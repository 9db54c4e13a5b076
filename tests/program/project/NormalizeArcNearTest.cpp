/*
 * Checks that NormalizeArcNear shifts an angle by whole turns until it lies within half a turn of
 * a reference angle.
 */
#include "program/model/vehicle/NormalizeArcNear.h"
#include "platform/tensa/Units.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using Tensa::kDegToRad;

TEST(NormalizeArcNear, BringsTheAngleWithinHalfATurnOfTheReference)
{
    struct Case {
        double a, b, expected; // degrees
    };
    // 200 near 30 stays, being 170 away; -170 is 200 away, so one turn is added and 190 results.
    const Case cases[] = {
        {350, 10, -10},
        {10, 350, 370},
        {-3.1 / kDegToRad, 3.1 / kDegToRad, (2 * std::numbers::pi - 3.1) / kDegToRad},
        {45, 30, 45},
        {720 + 45, 30, 45},
        {200, 30, 200},
        {-170, 30, 190},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NormalizeArcNear(c.a * kDegToRad, c.b * kDegToRad), c.expected * kDegToRad, 1e-12)
            << c.a << " near " << c.b;
}

} // namespace
