/*
 * Checks the engine timer and the calibration of the cycle counter against a clock that is moved
 * by hand. The timer tests move the performance counter and the tick count separately, to see when
 * the timer trusts the counter and when it corrects it. The calibration tests script the
 * cycle-counter readings and sleep lengths in advance, then check the resulting seconds per tick
 * and how many readings and sleeps it took.
 */
#include "program/scene/Timer.h"

#include "platform/fw/Clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The manual clock runs at 1000 counter ticks per millisecond.
class EngineTimer : public ::testing::Test {
protected:
    // Calibration writes to this global, so each test saves it and puts it back for the next.
    EngineTimer() { m_saved = dx::g_SecondsPerTick; }
    ~EngineTimer() override { dx::g_SecondsPerTick = m_saved; }

    // Moves the counter and the tick count by their own amounts [ms].
    void Move(int64_t counterMs, int64_t tickMs)
    {
        scope.clock.counter += counterMs * 1000;
        scope.clock.tickCount += static_cast<uint32_t>(tickMs);
    }

    // Declared before the timer, so the manual clock is in place when the timer is constructed.
    fw::ScopedManualClock scope;
    dx::Timer timer;

private:
    double m_saved;
};

TEST_F(EngineTimer, ReadsTheCounterOnTheFirstAllowedProcessorAndRestoresTheThread)
{
    scope.clock.processAffinity = 0b1100;
    scope.clock.threadAffinity = 0b1111;
    timer.Reset();
    Move(10, 10);
    EXPECT_EQ(timer.GetTicks(), 10000);
    // The process mask 0b1100 allows processors 2 and 3, and the lower is chosen: 0b100. Reset and
    // GetTicks each switch to it and back to 0b1111, which gives two pairs.
    EXPECT_EQ(scope.clock.affinityHistory, (std::vector<uint64_t>{0b100, 0b1111, 0b100, 0b1111}));
    // A process mask of 0 reads on processor 0.
    scope.clock.processAffinity = 0;
    scope.clock.affinityHistory.clear();
    timer.Reset();
    EXPECT_EQ(scope.clock.affinityHistory.front(), 1u);
}

TEST_F(EngineTimer, DriftCorrection)
{
    // The gap between the two clocks decides. With 200 ms against 50 the counter is 150 ahead,
    // which is over the limit of 100, so the reading is 1000 + 50 ms. A gap of exactly 100 changes
    // nothing.
    struct Case {
        const char* name;
        int64_t counterMs, tickMs; // moved after a first reading at 1000 ms
        int64_t expected;          // ticks
    } cases[] = {
        {"in step", 500, 500, 1500000},
        {"exactly 100 ahead stays", 600, 500, 1600000},
        {"exactly 100 behind stays", 400, 500, 1400000},
        {"150 ahead is pulled back", 200, 50, 1050000},
        {"150 behind is advanced by all of it", 0, 150, 1150000},
        {"a jump never goes below the last reading", 150, 0, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one clock and timer, so each starts from zero.
        scope.clock.counter = 0;
        scope.clock.tickCount = 0;
        timer.Reset();
        // Gives the timer a last reading, which the case for jumps may not fall below.
        Move(1000, 1000);
        ASSERT_EQ(timer.GetTicks(), 1000000);
        Move(c.counterMs, c.tickMs);
        EXPECT_EQ(timer.GetTicks(), c.expected);
        // The correction moved the start: in step again, the next second reads straight on.
        Move(1000, 1000);
        EXPECT_EQ(timer.GetTicks(), c.expected + 1000000);
    }
}

TEST_F(EngineTimer, ACorrectionIsCappedAtWhatTheCounterMovedSinceTheLastReading)
{
    timer.Reset();
    Move(1100, 1000); // 100 ahead: left alone
    EXPECT_EQ(timer.GetTicks(), 1100000);
    // Taking off the full 160 would give 1000000, below the last reading. Taking off 60 leaves
    // 1160000 - 60000 = 1100000.
    Move(60, 0); // 160 ahead, but only 60 since the last reading
    EXPECT_EQ(timer.GetTicks(), 1100000);
}

TEST_F(EngineTimer, TheTickCountWrappingIsNoDrift)
{
    // This is 500 ticks before the wrap, so moving on by 1000 leaves the tick count at 500.
    scope.clock.tickCount = 0xFFFFFFFFu - 499;
    timer.Reset();
    Move(1000, 1000);
    EXPECT_LT(scope.clock.tickCount, 1000u);
    EXPECT_EQ(timer.GetTicks(), 1000000);
}

// Cycle-counter readings for one attempt: t0, t1 taken a given number of
// cycles apart, then t2, t3 after the sleep.
struct Attempt {
    uint64_t firstGap = 100;
    uint64_t sleepCycles = 150000000;
    uint64_t secondGap = 100;
    // False when the first gap is too long: the attempt then ends after two readings, before any
    // sleep.
    bool sleeps = true;
};

// Turns the gaps into absolute readings. A default attempt gives 1000, 1100, 150001100 and
// 150001200, and the next one starts 1000 cycles later.
std::vector<uint64_t> Script(const std::vector<Attempt>& attempts)
{
    std::vector<uint64_t> reads;
    uint64_t t = 1000;
    for (const Attempt& a : attempts) {
        reads.push_back(t);
        reads.push_back(t += a.firstGap);
        if (!a.sleeps) continue;
        reads.push_back(t += a.sleepCycles);
        reads.push_back(t += a.secondGap);
        t += 1000;
    }
    return reads;
}

TEST_F(EngineTimer, CalibrationUsesTheLastOfFiveMeasurements)
{
    dx::g_SecondsPerTick = 0.0;
    scope.clock.timeStamp = 4242;
    EXPECT_EQ(dx::GetCycleTime(), 0.0);

    scope.clock.timeStampReads = 0;
    // The first four intervals are absurdly short, so an average over all five would miss the
    // expected value, which comes from the last alone.
    scope.clock.timeStamps = Script({{100, 1}, {100, 2}, {100, 3}, {100, 4}, {100, 100000000}});
    dx::CalibrateCycleTimer();
    EXPECT_EQ(scope.clock.sleeps, 5u);
    EXPECT_EQ(scope.clock.timeStampReads, 20u);
    EXPECT_DOUBLE_EQ(dx::g_SecondsPerTick, 0.05 / 100000000.0);
    EXPECT_DOUBLE_EQ(dx::GetCycleTime(), 4242 * 0.05 / 100000000.0);
}

TEST_F(EngineTimer, SlowReadsRepeatTheMeasurementUpToFiveTimes)
{
    // A gap of 30000 cycles is slow and one of 100 is not. A slow first read is noticed before the
    // sleep and costs none; a slow second read is noticed only afterwards, hence the sixth sleep.
    struct Case {
        const char* name;
        std::vector<Attempt> attempts;
        size_t sleeps;
    } cases[] = {
        {"one slow first read", {{30000, 0, 0, false}, {}, {}, {}, {}, {}}, 5},
        {"one slow second read", {{100, 7, 30000}, {}, {}, {}, {}, {}}, 6},
        {"the sixth slow read is accepted",
         {{30000, 0, 0, false},
          {30000, 0, 0, false},
          {30000, 0, 0, false},
          {30000, 0, 0, false},
          {30000, 0, 0, false},
          {30000},
          {},
          {},
          {},
          {}},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scope.clock.timeStamps = Script(c.attempts);
        scope.clock.timeStampReads = scope.clock.sleeps = 0;
        dx::g_SecondsPerTick = 0.0;
        dx::CalibrateCycleTimer();
        // Equal counts show that the calibration took exactly the scripted attempts, no more and
        // no fewer.
        EXPECT_EQ(scope.clock.timeStampReads, scope.clock.timeStamps.size());
        EXPECT_EQ(scope.clock.sleeps, c.sleeps);
        EXPECT_DOUBLE_EQ(dx::g_SecondsPerTick, 0.05 / 150000000.0);
    }
}

TEST_F(EngineTimer, AnOversleptIntervalRestartsWithoutCounting)
{
    // Three overslept intervals in the first measurement, then four good ones.
    scope.clock.sleepLengths = {100, 150, 100, 50};
    scope.clock.timeStamps = Script({{30000, 0, 0, false}, {}, {}, {}, {}, {}, {}, {}, {}});
    dx::CalibrateCycleTimer();
    // Three overslept intervals are thrown away and five are accepted. The attempt with the slow
    // first read does not sleep at all.
    EXPECT_EQ(scope.clock.sleeps, 8u);
    EXPECT_EQ(scope.clock.timeStampReads, scope.clock.timeStamps.size());
    EXPECT_DOUBLE_EQ(dx::g_SecondsPerTick, 0.05 / 150000000.0);
}

} // namespace
