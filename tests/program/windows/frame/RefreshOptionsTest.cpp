/*
 * Checks the conversions behind the refresh options page: save criteria to and from bits, limits
 * for typed increments, scroll bar steps and display bits. Most are plain functions of their
 * arguments. ApplyPageBits also changes the parameters and calls the registered body-style
 * callback, which the last test counts.
 */
#include "program/windows/frame/RefreshOptions.h"

#include "program/core/RefreshParams.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace RefreshOptions;

// The callback takes no arguments, so the count is global and has to be reset before each step.
int g_rebuilds = 0;
void CountRebuild()
{
    ++g_rebuilds;
}

TEST(RefreshOptions, PositionCriterion)
{
    EXPECT_EQ(RadioFromWhen2Save(0x4), 1);
    // Bit 0x1 wins over 0x4 when both are set.
    EXPECT_EQ(RadioFromWhen2Save(0x5), 2);
    EXPECT_EQ(RadioFromWhen2Save(0x2), 0);
    EXPECT_EQ(RadioFromWhen2Save(0), 0);
    // The old 0x5 is cleared; choice 0 sets 0x2 and the flag adds 0x8.
    EXPECT_EQ(When2SaveFromPage(0x5, 0, true), 0xA);
    EXPECT_EQ(When2SaveFromPage(0x0A, 1, false), 0x4);
    // Bits above the page's own stay.
    EXPECT_EQ(When2SaveFromPage(0x31, 2, false), 0x31);
}

TEST(RefreshOptions, IncrementsAndBars)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The range is 0.001 to 20. NaN has no order, so it needs a defined result: the lower limit.
    for (auto [typed, taken] : {std::pair{50.0, 20.0},
                                {0.0, 0.001},
                                {0.7, 0.7},
                                {-1.0, 0.001},
                                {std::numeric_limits<double>::quiet_NaN(), 0.001},
                                {inf, 20.0}})
        EXPECT_EQ(ClampTimeIncrement(typed), taken) << typed;
    EXPECT_EQ(ClampDistanceIncrement(500), 100);
    EXPECT_EQ(ClampDistanceIncrement(0), 0.01);
    EXPECT_EQ(ClampDistanceIncrement(-inf), 0.01);

    // Imperial: 2 m shows as 6.56 ft and comes back as 6.56 × 0.3048 m.
    const double m2Ft = 1 / 0.3048;
    const double shown = AsShownToTwoDecimals(ClampDistanceIncrement(2 * m2Ft));
    EXPECT_DOUBLE_EQ(shown, 6.56);
    EXPECT_DOUBLE_EQ(shown * 0.3048, 1.999488);

    struct Case {
        int code, pos, thumb, result;
    };
    // Line steps move by 1 and page steps by 10, held within 1 to 200: 195 + 10 stops at 200.
    // Thumb codes take the thumb value instead of the position, and an unknown code changes
    // nothing.
    for (const Case c : {Case{kPageRight, 195, 0, 200},
                         {kLineLeft, 1, 0, 1},
                         {kLineRight, 7, 0, 8},
                         {kPageLeft, 15, 0, 5},
                         {kThumbTrack, 3, 7, 7},
                         {kThumbPosition, 3, 900, 200},
                         {kLeft, 50, 0, 1},
                         {kRight, 50, 0, 200},
                         {99, 50, 0, 50}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ScrollBarPosition(c.code, c.pos, c.thumb, kTimeBarMin, kTimeBarMax), c.result);
    }
    // The time bar counts tenths, so position 7 means 0.7.
    EXPECT_DOUBLE_EQ(ScrollBarPosition(kThumbTrack, 1, 7, kTimeBarMin, kTimeBarMax) / 10.0, 0.7);
}

TEST(RefreshOptions, DisplayBitsOneAtATimeOthersUntouched)
{
    CRefreshParams params;
    SetBodyStyleChanged(CountRebuild);
    params.m_RefreshMode = 0x20000 | 0x1 | 0x80000000u;

    // Only the body-style bit changes: the bodies are rebuilt exactly once.
    g_rebuilds = 0;
    ApplyPageBits(params, PageBitsFromMode(params.m_RefreshMode) | 0x40000000);
    EXPECT_EQ(g_rebuilds, 1);
    EXPECT_EQ(params.m_RefreshMode, 0x40000000u | 0x20000 | 0x1 | 0x80000000u);

    // Other bits: no rebuild; bits the page does not show are kept.
    g_rebuilds = 0;
    // 0x1 belongs to the page and is missing here, so it is cleared. 0x40000000 was already set
    // and causes no rebuild.
    ApplyPageBits(params, 0x40000000 | 0x2 | 0x2000);
    EXPECT_EQ(g_rebuilds, 0);
    EXPECT_EQ(params.m_RefreshMode, 0x40000000u | 0x2 | 0x2000 | 0x20000 | 0x80000000u);

    // Clearing everything the page owns still leaves 0x20000.
    ApplyPageBits(params, 0);
    EXPECT_EQ(params.m_RefreshMode, 0x20000u | 0x80000000u);
    // Switching the body style off is a change as well and rebuilds once.
    EXPECT_EQ(g_rebuilds, 1);
    SetBodyStyleChanged(nullptr);
}

} // namespace
