/*
 * Checks that the optimizer's random numbers cover their whole range and repeat for equal seeds,
 * and that the seed source can be swapped.
 */
#include "program/model/collision/OptimizerRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

namespace {

uint32_t Seven()
{
    return 7u;
}

TEST(OptimizerRandom, DrawsSpanZeroTo32767AndRepeatForASeed)
{
    OptimizerRandom random;
    random.Seed(99);
    int lo = 1 << 30, hi = -1;
    for (int i = 0; i < 1000000; ++i) {
        const int r = random.Next();
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    // r / 32767.0 then covers [0, 1] exactly.
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);

    OptimizerRandom a, b;
    a.Seed(4711);
    b.Seed(4711);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Next(), b.Next());

    SetOptimizerSeedSource(Seven);
    EXPECT_EQ(OptimizerSeed(), 7u);
    SetOptimizerSeedSource(nullptr);
    // Read before the seed is taken, so a second ticking over in between gives a difference of 1,
    // not a wrapped unsigned value.
    const auto now = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_LE(OptimizerSeed() - now, 1u) << "the time in seconds";
}

} // namespace
