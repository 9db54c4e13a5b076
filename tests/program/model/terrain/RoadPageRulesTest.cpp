/*
 * Checks the arithmetic that keeps a page's linked road fields consistent. One group of functions
 * recomputes a slope's angle, percent and height to width ratio from whichever was edited;
 * FitLanes shares out the road width and returns the upper bounds for the fields. Both work in
 * place on the caller's values, so earlier contents affect the result.
 */
#include "program/model/terrain/RoadPageRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

// Worked by hand: tan 45° = 1; atan 0.5 = 26.565°; atan -0.1 = -5.711°.
TEST(RoadPageRules, TheSlopeTripleFollowsTheFieldTheUserChanged)
{
    SlopeTriple s;
    s.angle = 45.0;
    SlopeFromAngle(s);
    EXPECT_NEAR(s.percent, 100.0, 1e-9);
    EXPECT_NEAR(s.height, 100.0, 1e-9);

    // Height 1, then width 2: 1 : 2 is 50 %.
    s.height = 1.0;
    // The width is still its default of 100, so 1 : 100 gives 1 %.
    SlopeFromRatio(s);
    EXPECT_NEAR(s.percent, 1.0, 1e-9);
    s.width = 2.0;
    SlopeFromRatio(s);
    EXPECT_NEAR(s.percent, 50.0, 1e-9);
    EXPECT_NEAR(s.angle, 26.56505, 1e-5);

    // A falling slope keeps falling: the ratio's parts are magnitudes.
    s = SlopeTriple{};
    s.percent = -10.0;
    SlopeFromPercent(s);
    EXPECT_NEAR(s.angle, -5.71059, 1e-5);
    EXPECT_NEAR(s.height, -10.0, 1e-9);
    s.height = 2.0;
    s.width = 4.0;
    // 2 / 4 is 50 %, and the minus sign comes from the slope held before the call. A fresh triple
    // would lose it.
    SlopeFromRatio(s);
    EXPECT_NEAR(s.percent, -50.0, 1e-9);

    // A width of 0 never divides.
    s.width = 0.0;
    SlopeFromRatio(s);
    EXPECT_EQ(s.width, 0.01);
    EXPECT_TRUE(std::isfinite(s.percent));
}

TEST(RoadPageRules, TheLanesFillTheRoadAndTheLastTakesTheRest)
{
    // The lanes share the width less both edge distances. With the left edge at 3 that is 7 - 3 -
    // 0.5 = 3.5: lane 1 keeps 2, lane 2 is cut to 1.5 and the last gets 0. An edge may grow to the
    // width less the other edge, 7 - 3 = 4 on the right. A negative remainder, 0.8 - 1, counts as
    // 0.
    const struct {
        const char* name;
        float width, left, right;
        int count;
        float lanes[6];
        float expected[6];
        float maxLane0, maxLeft, maxRight;
    } cases[] = {
        {"three lanes on 7 m", 7, 0.5f, 0.5f, 3, {2, 2, 9, 0, 0, 0}, {2, 2, 2, 0, 0, 0}, 6, 6.5f, 6.5f},
        {"left edge raised to 3", 7, 3, 0.5f, 3, {2, 2, 2, 0, 0, 0}, {2, 1.5f, 0, 0, 0, 0}, 3.5f, 6.5f, 4},
        {"one lane", 7, 0.5f, 0.5f, 1, {2, 2, 2, 0, 0, 0}, {6, 2, 2, 0, 0, 0}, 1000, 6.5f, 6.5f},
        {"road narrower than the margins", 0.8f, 0.5f, 0.5f, 3, {2, 2, 2, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 0, 0.3f, 0.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float lanes[6];
        // FitLanes overwrites the array, so it gets a copy of the constant table row.
        std::copy(std::begin(c.lanes), std::end(c.lanes), lanes);
        const LaneLimits limits = FitLanes(c.width, c.left, c.right, c.count, lanes, 1000.0f);
        for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(lanes[k], c.expected[k]) << "lane " << k + 1;
        EXPECT_FLOAT_EQ(limits.maxLane[0], c.maxLane0);
        EXPECT_FLOAT_EQ(limits.maxLeft, c.maxLeft);
        EXPECT_FLOAT_EQ(limits.maxRight, c.maxRight);
        // Lanes beyond the count keep the page's bound.
        EXPECT_EQ(limits.maxLane[5], 1000.0f);
    }
}
