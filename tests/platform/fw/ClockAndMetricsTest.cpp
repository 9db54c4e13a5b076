/*
 * Checks the real clock against itself, then swaps in a hand-driven clock and a made-up screen to
 * get exact figures. The services are reached through fw::Clock() and fw::DeviceMetrics(), and a
 * Scoped object replaces what those calls answer until its block ends. Both tests that use one
 * read the default again after the block, because a replacement left behind would leak into later
 * tests.
 */
#include "platform/fw/Clock.h"
#include "platform/fw/DeviceMetrics.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, SystemClockIsMonotonicAndAgreesWithItsTickCount)
{
    fw::SystemClock c;
    EXPECT_EQ(c.CounterFrequency(), 1000000000);
    const int64_t c1 = c.Counter();
    // Read between two counter readings, so its millisecond must lie between theirs however slowly
    // the test runs.
    const uint32_t tick = c.TickCount();
    const int64_t c2 = c.Counter();
    EXPECT_LE(c1, c2);
    // Nanoseconds / 1000000 gives milliseconds, cut to 32 bits like the tick count, which passes
    // 2^32 after about 49.7 days.
    const uint32_t t1 = static_cast<uint32_t>(c1 / 1000000), t2 = static_cast<uint32_t>(c2 / 1000000);
    EXPECT_LE(uint32_t(tick - t1), uint32_t(t2 - t1)); // wrapping arithmetic, as callers use it

    const fw::LocalTime now = c.Now();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_LE(now.dayOfWeek, 6);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.milliseconds, 999);
}

TEST(Clock, ManualClockMovesOnlyWhenTold)
{
    {
        fw::ScopedManualClock manual;
        manual.clock.frequency = 3579545; // an odd counter rate, as some machines had
        // 16 below 2^32, so 1000 ms more goes through 0 and lands on 984.
        manual.clock.tickCount = 0xFFFFFFF0u;
        manual.clock.Advance(1000);
        EXPECT_EQ(fw::Clock().Counter(), 3579545);
        EXPECT_EQ(fw::Clock().TickCount(), 1000u - 16u); // wrapped past 2^32
        EXPECT_DOUBLE_EQ(fw::MonotonicSeconds(), 1.0);
        fw::Clock().Sleep(500);
        // Half a second is 1789772.5 counts; the half count is dropped.
        EXPECT_EQ(fw::Clock().Counter(), 3579545 + 1789772);
        EXPECT_EQ(fw::Clock().TickCount(), 1484u);

        // Counter and tick count can drift apart for tests of the timer correction.
        manual.clock.counter += 3579545;
        EXPECT_EQ(fw::Clock().TickCount(), 1484u);

        const fw::LocalTime t{2011, 7, 5, 22, 13, 45, 30, 250};
        manual.clock.now = t;
        EXPECT_EQ(fw::Clock().Now(), t);
    }
    EXPECT_EQ(fw::Clock().CounterFrequency(), 1000000000); // the system clock again
}

TEST(DeviceMetrics, TheDefaultIsAFullHdScreenAndAnA4Printer)
{
    const fw::DeviceCaps s = fw::DeviceMetrics().Screen();
    // 1920 px / 96 dpi * 25.4 = 508 mm; 1080 px -> 285.75 mm, rounded.
    EXPECT_EQ(s, (fw::DeviceCaps{1920, 1080, 508, 286, 96, 96}));
    const fw::DeviceCaps p = fw::DeviceMetrics().Printer();
    EXPECT_EQ(p.Get(fw::HORZSIZE), 210);
    EXPECT_EQ(p.Get(fw::VERTSIZE), 297);
    // Pixels are cut where millimetres are rounded: 4960.6 gives 4960, but 285.75 gave 286.
    EXPECT_EQ(p.Get(fw::LOGPIXELSX), 600);
    // 210 mm at 600 dpi: 210 / 25.4 * 600 = 4960.6 px, the printable width a driver reports.
    EXPECT_EQ(p.Get(fw::HORZRES), 4960);
}

TEST(DeviceMetrics, TestsSetTheScreenTheFiguresAssume)
{
    {
        fw::ScopedDeviceMetrics m(fw::DeviceCaps::FromPixels(1280, 1024));
        const fw::DeviceCaps s = fw::DeviceMetrics().Screen();
        // 1280 / 96 * 25.4 = 338.67 mm, 1024 / 96 * 25.4 = 270.93 mm.
        const struct {
            int32_t index, value;
        } cases[] = {{fw::HORZRES, 1280},
                     {fw::VERTRES, 1024},
                     {fw::HORZSIZE, 339},
                     {fw::VERTSIZE, 271},
                     {fw::LOGPIXELSX, 96},
                     {fw::LOGPIXELSY, 96},
                     {12, 0}};
        // The last row asks for index 12 and expects 0 as the answer.
        for (const auto& c : cases) EXPECT_EQ(s.Get(c.index), c.value) << c.index;
        // 1920 px at 120 dpi would be 406 mm; the 477 set here must come back as it stands, not
        // worked out again.
        m.metrics.screen = {1920, 1080, 477, 268, 120, 120};
        EXPECT_EQ(fw::DeviceMetrics().Screen().Get(fw::HORZSIZE), 477);
    }
    EXPECT_EQ(fw::DeviceMetrics().Screen().horzRes, 1920);
    // The width was 1920 inside the block too, so only 508 against 477 shows that the default is
    // back.
    EXPECT_EQ(fw::DeviceMetrics().Screen().horzSize, 508);
}

} // namespace
