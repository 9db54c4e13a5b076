#include "kzvlib/CFC.h"

#include <cmath>

#include <gtest/gtest.h>

using KZVLib::CCFC;

namespace {

TEST(CFC, CoefficientsOfClass60At1ms)
{
    CCFC f;
    f.Init(60, 0.001, 0);
    // The filter's own formulas, worked out here step by step.
    const double wd = 6.283184 * 60 * 2.0775;
    const double wa = std::tan(wd * 0.001 / 2);
    const double D = 1 + 1.41421 * wa + wa * wa;
    EXPECT_NEAR(wd, 783.1989, 1e-3);
    EXPECT_NEAR(f.GetA0(), wa * wa / D, 1e-15);
    EXPECT_NEAR(f.GetA1(), 2 * wa * wa / D, 1e-15);
    EXPECT_NEAR(f.GetA2(), wa * wa / D, 1e-15);
    EXPECT_NEAR(f.GetB1(), -2 * (wa * wa - 1) / D, 1e-15);
    EXPECT_NEAR(f.GetB2(), (-1 + 1.41421 * wa - wa * wa) / D, 1e-15);
    // By hand: wa = tan(0.391599) = 0.412926, D = 1 + 0.583964 + 0.170508 = 1.754472.
    EXPECT_NEAR(f.GetA0(), 0.0971847, 1e-6);
    EXPECT_NEAR(f.GetB1(), 0.9455750, 1e-6);
    EXPECT_NEAR(f.GetB2(), -0.3343137, 1e-6);
}

TEST(CFC, UnitGainForConstantInput)
{
    for (double c : {1.0, -3.5, 250.0}) {
        CCFC f;
        f.Init(180, 0.0001, c);
        double out = 0;
        for (int i = 0; i < 20000; ++i) out = f.GetOutput(c);
        EXPECT_NEAR(out, c, 1e-9 * std::fabs(c) + 1e-12);
    }
}

TEST(CFC, OutputRisesFromZeroAfterInitWithStartValue)
{
    CCFC f;
    f.Init(60, 0.001, 10.0);
    // The input history holds the start value, the output histories 0: the
    // first section gives (a0 + a1 + a2) s = 4 a0 s, the second a0 times that:
    // 4 * 0.0971847^2 * 10 = 0.37779, and the output climbs from there.
    const double first = f.GetOutput(10.0);
    EXPECT_NEAR(first, 0.37779, 1e-5);
    double previous = first;
    for (int i = 0; i < 5; ++i) {
        const double out = f.GetOutput(10.0);
        EXPECT_GT(out, previous);
        previous = out;
    }
    for (int i = 0; i < 2000; ++i) previous = f.GetOutput(10.0);
    EXPECT_NEAR(previous, 10.0, 1e-9);
}

TEST(CFC, IntervalChangeThreshold)
{
    CCFC f;
    f.Init(60, 0.001, 0);
    const double a0 = f.GetA0();
    f.GetOutput(1.0, 0.001 + 1e-7);
    EXPECT_EQ(f.GetA0(), a0);
    EXPECT_EQ(f.GetT(), 0.001);
    f.GetOutput(1.0, 0.001 + 1e-5);
    EXPECT_NE(f.GetA0(), a0);
    EXPECT_EQ(f.GetT(), 0.001 + 1e-5);
}

} // namespace
