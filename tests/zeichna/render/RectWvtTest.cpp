/*
 * Checks the arithmetic between world and window: rectangles with y growing upwards, the scale and
 * offset that map them onto a pixel window, and the rounding to device integers. A rectangle and a
 * window go into the mapping together with a mode that decides how unequal proportions are
 * handled, and points then pass through it in either direction. The last test reads a timer
 * against a clock that is set by hand, so its result does not depend on real time.
 */
#include "zeichna/render/HighPerfTimer.h"
#include "zeichna/render/WVT.h"
#include "zeichna/render/fRect.h"

#include "platform/fw/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Zeichna::fRect;
using Zeichna::WVT;

TEST(fRect, CornersAreSortedWithYUp)
{
    fRect r;
    r.SetRect(Tensa::Vector2f(5, 1), Tensa::Vector2f(2, 7));
    // The arguments are left, top, right, bottom. The corners (5, 1) and (2, 7) are sorted so that
    // left <= right and top >= bottom.
    EXPECT_EQ(r, fRect(2, 7, 5, 1));
    EXPECT_FLOAT_EQ(r.Width(), 3);
    EXPECT_FLOAT_EQ(r.SizeY(), 6);
    EXPECT_TRUE(r.IsInsideRect({2, 4, 0}));
    EXPECT_TRUE(r.IsInsideRect({5, 7, 0}));
    // Points on the border count as inside, so the test must step past 5 to fall out.
    EXPECT_FALSE(r.IsInsideRect({5.0001, 4, 0}));

    fRect w(RECT{0, 0, 200, 50});
    EXPECT_EQ(w, fRect(0, 0, 200, 50)); // window numbers as they are
    w.AdjustRect();
    EXPECT_EQ(w, fRect(0, 50, 200, 0));
}

TEST(fRect, ScalingAndGrowing)
{
    fRect r(0, 10, 20, 0);
    r.Scale(2);
    // Scale works about the centre (10, 5): the half width grows from 10 to 20 and the half height
    // from 5 to 10.
    EXPECT_EQ(r, fRect(-10, 15, 30, -5));
    r.IncrSize(1);
    EXPECT_EQ(r, fRect(-11, 16, 31, -6));
    r.Offset(Tensa::Vector2f(1, -1));
    EXPECT_EQ(r, fRect(-10, 15, 32, -7));
    r.ScaleLin(0.5f);
    // ScaleLin multiplies the coordinates themselves, so unlike Scale it also moves the rectangle
    // towards the origin.
    EXPECT_EQ(r, fRect(-5, 7.5f, 16, -3.5f));
}

TEST(WVT, MappingModes)
{
    // World 20 x 10 into a 200 x 50 window; y grows upwards in the world.
    const fRect world(0, 10, 20, 0);
    const RECT window{0, 0, 200, 50};

    // Mode 1 takes the smaller of 200 / 20 = 10 and 50 / 10 = 5 for both axes and centres the
    // world: (10, 5) lands on (100, 25).
    WVT fit(world, window, 1);
    EXPECT_FLOAT_EQ(fit.sx, 5);
    EXPECT_FLOAT_EQ(fit.sy, -5);
    EXPECT_FLOAT_EQ(fit.LogToDevX(10), 100);
    EXPECT_FLOAT_EQ(fit.LogToDevY(5), 25);

    WVT free(world, window, 0);
    EXPECT_FLOAT_EQ(free.sx, 10);
    EXPECT_FLOAT_EQ(free.sy, -5);
    EXPECT_FLOAT_EQ(free.LogToDevX(0), 0);
    EXPECT_FLOAT_EQ(free.LogToDevY(10), 0);

    // Mode 2 takes the larger scale, 10, so the world overflows the window: y = 10 maps to -25.
    WVT fill(world, window, 2);
    EXPECT_FLOAT_EQ(fill.sx, 10);
    EXPECT_FLOAT_EQ(fill.sy, -10);
    EXPECT_FLOAT_EQ(fill.LogToDevX(10), 100);
    EXPECT_FLOAT_EQ(fill.LogToDevY(5), 25);
}

TEST(WVT, DegenerateExtentsGiveIdentity)
{
    // One tiny extent is enough for the fallback: the first argument 0.5 here, the sixth 1e-7
    // below. The same call with ordinary values keeps its mapping.
    EXPECT_EQ(WVT(0.5f, 100, 3, 4, 10, 10, 1, 1, 0), WVT());
    EXPECT_EQ(WVT(100, 100, 3, 4, 10, 1e-7f, 1, 1, 0), WVT());
    EXPECT_NE(WVT(100, 100, 3, 4, 10, 10, 1, 1, 0), WVT());
}

TEST(WVT, RoundsWithFloorOfHalfUp)
{
    const WVT id;
    struct Case {
        float v;
        int32_t expected;
    };
    for (const Case& c : {Case{-0.5f, 0}, Case{-0.6f, -1}, Case{0.5f, 1}, Case{2.49f, 2}}) {
        POINT p;
        id.LogToDev(Tensa::Vector2f(c.v, c.v), p);
        EXPECT_EQ(p.x, c.expected) << c.v;
        EXPECT_EQ(p.y, c.expected) << c.v;
    }
    POINT far;
    id.LogToDev(Tensa::Vector2d(1e12, -1e12), far);
    EXPECT_EQ(far.x, INT32_MAX);
    EXPECT_EQ(far.y, INT32_MIN);
}

TEST(WVT, RoundingInDoublesMatchesTheFloorOfHalfUp)
{
    // The floor written out, held to the 32-bit range.
    auto reference = [](double v) {
        const double r = std::floor(v + 0.5);
        // The negated comparison also catches NaN, which therefore becomes INT32_MIN.
        if (!(r >= -2147483648.0)) return INT32_MIN;
        if (r > 2147483647.0) return INT32_MAX;
        return static_cast<int32_t>(r);
    };
    // The values sit next to the edges: 0.49999999999999994 + 0.5 rounds to 1.0 in doubles and so
    // gives 1, while 2147483647.5 is the first listed value past the upper limit.
    const double cases[] = {0.0,
                            -0.0,
                            0.5,
                            -0.5,
                            -0.5000000000000001,
                            0.49999999999999994,
                            -1.5,
                            -2.5,
                            3.5,
                            -3.4999999,
                            1e-300,
                            -1e-300,
                            123456.5,
                            -123456.5,
                            2147483646.5,
                            2147483647.0,
                            2147483647.4999998,
                            2147483647.5,
                            -2147483648.0,
                            -2147483648.5,
                            -2147483648.5000005,
                            -2147483649.0,
                            1e12,
                            -1e12,
                            4e18,
                            -4e18,
                            1e300,
                            -1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double v : cases) EXPECT_EQ(Zeichna::RoundToDevice(v), reference(v)) << v;
}

TEST(WVT, DeviceToWorldInvertsTheMapping)
{
    const WVT w(fRect(0, 10, 20, 0), RECT{0, 0, 200, 50}, 0);
    POINT dev{150, 20};
    Tensa::Vector2f f;
    w.DevToLog(dev, f);
    // The scales are 10 and -5, so 150 / 10 = 15 and 10 - 20 / 5 = 6.
    EXPECT_FLOAT_EQ(f.x, 15);
    EXPECT_FLOAT_EQ(f.y, 6);
    POINT back;
    w.LogToDev(f, back);
    EXPECT_EQ(back, dev);

    Tensa::Vector2f many[2];
    const POINT devs[2] = {{0, 0}, {200, 50}};
    w.DevToLog(many, devs, 2);
    EXPECT_FLOAT_EQ(many[1].x, 20);
    EXPECT_FLOAT_EQ(many[1].y, 0);
}

TEST(HighPerfTimer, ReadsTheMonotonicClock)
{
    fw::ScopedManualClock clock;
    // The counter must be set before the timer is built, since the timer takes its start time in
    // the constructor.
    clock.clock.counter = 2500000; // 2.5 s at 1 MHz
    EXPECT_DOUBLE_EQ(Zeichna::GetHighPerformanceTime(), 2.5);
    Zeichna::CHighPerfTimer timer(L"draw");
    EXPECT_DOUBLE_EQ(timer.GetStartTime(), 2.5);
    const Zeichna::CHighPerfTimer copy = timer;
    EXPECT_EQ(copy.GetName(), L"draw");
    EXPECT_TRUE(copy.GetOutput().empty());
}
