/*
 * Checks the calculations behind the 3D window's playback loop, without a window: the next
 * animation time, the playback range, the print picture's size and the refresh rate display. Most
 * are plain functions fed from tables; RefreshRateMeter keeps state, so the order of calls in its
 * test matters.
 */
#include "program/windows/view3d/3DWindowLoop.h"

#include <gtest/gtest.h>

namespace {

TEST(AnimTime, AdvancesByTheSpeedAndWrapsPastTheEnd)
{
    struct Case {
        const char* name;
        // The new time is tAnim + speed × dt. Past the end it returns to the start and drops the
        // excess: 2.9 + 0.5 = 3.4 gives 1.0, not 1.4.
        double tAnim, speed, dt, expected;
    };
    // Playback range 1 .. 3 s.
    const Case cases[] = {
        {"ratio 10:1 takes a tenth of the frame time", 1.0, 0.1, 0.5, 1.05},
        {"full speed", 1.0, 1.0, 0.5, 1.5},
        {"exactly at the end stays", 2.5, 1.0, 0.5, 3.0},
        {"past the end starts again", 2.9, 1.0, 0.5, 1.0},
        {"slowed past the end starts again", 2.99, 0.1, 0.2, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(AdvanceAnimTime(c.tAnim, c.speed, c.dt, 1.0, 3.0), c.expected);
    }
}

TEST(Playback, RangeIsTheResultsNarrowedToTheOptionsWindow)
{
    double start = 0, end = 0;
    // The later start and the earlier end win: 1 rather than 0, and 3 rather than 4.
    PlaybackRange(0.0, 4.0, 1.0, 3.0, start, end);
    EXPECT_EQ(start, 1.0);
    EXPECT_EQ(end, 3.0);
    PlaybackRange(0.5, 2.0, -1000, 1000, start, end);
    EXPECT_EQ(start, 0.5);
    EXPECT_EQ(end, 2.0);
}

TEST(Playback, PrintPictureStaysWithinTheTextureSizeAnd2048)
{
    struct Case {
        const char* name;
        int w, h;
        uint32_t maxW, maxH;
        int pw, ph;
    };
    // One scale serves both sides, so the proportions stay. For the wide page it is 3000 / 2048,
    // and 1000 divided by that is 682.67, cut to 682.
    const Case cases[] = {
        // s = 4000 / 2048, so the page's 4:3 stays.
        {"large device limit: 2048 a side", 4000, 3000, 4096, 4096, 2048, 1536},
        {"small page is not enlarged", 800, 600, 4096, 4096, 800, 600},
        {"the device's texture height limits", 1000, 1000, 2048, 500, 500, 500},
        {"a wide page: its height follows, cut down", 3000, 1000, 4096, 4096, 2048, 682},
        {"empty page", 0, 600, 4096, 4096, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at -1 shows that the empty page really writes its zeros.
        int pw = -1, ph = -1;
        PrintPictureSize(c.w, c.h, c.maxW, c.maxH, pw, ph);
        EXPECT_EQ(pw, c.pw);
        EXPECT_EQ(ph, c.ph);
    }
}

TEST(RefreshRate, EachRefreshWhileIdleEverySixtiethWhilePlaying)
{
    RefreshRateMeter meter;
    EXPECT_TRUE(meter.AddRefresh(0.02, false));
    EXPECT_DOUBLE_EQ(meter.Rate(), 50.0);
    EXPECT_FALSE(meter.AddRefresh(0.02, false)) << "the same rate is not shown again";
    EXPECT_TRUE(meter.AddRefresh(0.04, false));
    EXPECT_DOUBLE_EQ(meter.Rate(), 25.0);

    // Playing: 59 refreshes change nothing, the 60th shows their mean.
    for (int i = 0; i < 59; ++i) {
        // The loop gives 30 refreshes of 0.01 s and 29 of 0.03 s; the one after it completes the
        // 60. Together they take 1.2 s, a mean rate of 50.
        EXPECT_FALSE(meter.AddRefresh(i < 30 ? 0.01 : 0.03, true)) << i;
        EXPECT_DOUBLE_EQ(meter.Rate(), 25.0);
    }
    EXPECT_TRUE(meter.AddRefresh(0.03, true));
    EXPECT_NEAR(meter.Rate(), 60.0 / (30 * 0.01 + 30 * 0.03), 1e-9);
    // The next 60 are averaged afresh.
    for (int i = 0; i < 59; ++i) EXPECT_FALSE(meter.AddRefresh(0.1, true));
    EXPECT_TRUE(meter.AddRefresh(0.1, true));
    EXPECT_NEAR(meter.Rate(), 10.0, 1e-9);

    // Idle refreshes before playback do not count into its first mean.
    for (int i = 0; i < 100; ++i) meter.AddRefresh(1.0, false);
    for (int i = 0; i < 59; ++i) EXPECT_FALSE(meter.AddRefresh(0.05, true));
    EXPECT_TRUE(meter.AddRefresh(0.05, true));
    EXPECT_NEAR(meter.Rate(), 20.0, 1e-9);

    EXPECT_FALSE(meter.AddRefresh(0.0, false)) << "a clock that did not move gives no rate";
    // The last rate was 20, the same as 1 / 0.05. It is reported again because the reset has
    // forgotten what was shown.
    meter.Reset();
    EXPECT_TRUE(meter.AddRefresh(0.05, false)) << "after a reset the same rate is shown again";
}

TEST(RefreshRate, TextGivesMillisecondsAndFrames)
{
    EXPECT_EQ(RefreshRateText(40.0), L"** 3D Refresh: 25.0 ms, 40.0 fps");
    EXPECT_EQ(RefreshRateText(3.0), L"** 3D Refresh: 333.3 ms, 3.0 fps");
}

} // namespace
