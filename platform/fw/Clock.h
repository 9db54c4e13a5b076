#pragma once
// Time as the logic reads it: a monotonic high-resolution counter, the 32-bit
// millisecond tick count that wraps after 49.7 days, and the local wall-clock
// time. Tests install a clock they move by hand.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fw {

// The local time split into fields, as the platform handed it out.
struct LocalTime {
    uint16_t year = 0;
    uint16_t month = 0;     // 1..12
    uint16_t dayOfWeek = 0; // 0 = Sunday
    uint16_t day = 0;       // 1..31
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;

    bool operator==(const LocalTime&) const = default;
};

class ClockService {
public:
    virtual ~ClockService() = default;
    // Counter ticks since an arbitrary start; never decreases.
    virtual int64_t Counter() const = 0;
    // Counter ticks per second.
    virtual int64_t CounterFrequency() const = 0;
    // Milliseconds since the system started, wrapping at 2^32.
    virtual uint32_t TickCount() const = 0;
    virtual LocalTime Now() const = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // The processor's cycle counter (the monotonic clock in nanoseconds where
    // the processor offers none to user code).
    virtual uint64_t TimeStampCounter() = 0;
    // The processors the process may run on, one bit each (the first 64).
    virtual uint64_t ProcessAffinityMask() const = 0;
    // Pins the calling thread; returns the mask it had before (0 when it
    // could not be read).
    virtual uint64_t SetThreadAffinityMask(uint64_t mask) = 0;
};

// CLOCK_MONOTONIC in nanoseconds, the tick count from the same clock, the
// wall clock in the local time zone.
class SystemClock : public ClockService {
public:
    int64_t Counter() const override;
    int64_t CounterFrequency() const override { return 1000000000; }
    uint32_t TickCount() const override;
    LocalTime Now() const override;
    void Sleep(uint32_t ms) override;
    uint64_t TimeStampCounter() override;
    uint64_t ProcessAffinityMask() const override;
    uint64_t SetThreadAffinityMask(uint64_t mask) override;
};

// A clock that moves only when told. Sleep moves the counter and the tick
// count together; tests that need the two to drift apart set them one by one.
class ManualClock : public ClockService {
public:
    int64_t Counter() const override { return counter; }
    int64_t CounterFrequency() const override { return frequency; }
    uint32_t TickCount() const override { return tickCount; }
    LocalTime Now() const override { return now; }
    // Sleeps in the order of sleepLengths take those lengths instead, so a
    // test can make one sleep oversleep.
    void Sleep(uint32_t ms) override;
    // The scripted readings first, then timeStamp, which does not move by itself.
    uint64_t TimeStampCounter() override;
    uint64_t ProcessAffinityMask() const override { return processAffinity; }
    uint64_t SetThreadAffinityMask(uint64_t mask) override;

    void Advance(uint32_t ms);

    int64_t counter = 0;
    int64_t frequency = 1000000;
    uint32_t tickCount = 0;
    LocalTime now{2024, 1, 1, 1, 0, 0, 0, 0}; // Monday 1 January 2024, midnight
    std::vector<uint64_t> timeStamps;
    size_t timeStampReads = 0;
    uint64_t timeStamp = 0;
    std::vector<uint32_t> sleepLengths;
    size_t sleeps = 0;
    uint64_t processAffinity = 1;
    uint64_t threadAffinity = ~uint64_t(0);
    // Every mask the thread was pinned to, in order.
    std::vector<uint64_t> affinityHistory;
};

ClockService& Clock();
// Installs a clock (not owned); null restores the system clock.
void SetClockService(ClockService* clock);

// Counter / frequency: seconds on the monotonic clock.
double MonotonicSeconds();

class ScopedManualClock {
public:
    ScopedManualClock();
    ~ScopedManualClock();
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;
    ManualClock clock;

private:
    ClockService* m_previous;
};

} // namespace fw
