#include "program/model/vehicle/NormalizeArcNear.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

TEST(NormalizeArcNear, BringsTheAngleWithinHalfATurnOfTheReference)
{
    struct Case {
        double a, b, expected; // degrees
    };
    const Case cases[] = {
        {350, 10, -10},  {10, 350, 370},     {-3.1 / kDeg, 3.1 / kDeg, (2 * std::numbers::pi - 3.1) / kDeg},
        {45, 30, 45},    {720 + 45, 30, 45}, {200, 30, 200},
        {-170, 30, 190},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NormalizeArcNear(c.a * kDeg, c.b * kDeg), c.expected * kDeg, 1e-12) << c.a << " near " << c.b;
}

} // namespace
