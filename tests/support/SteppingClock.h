#pragma once
// A clock for the progress of long work: every reading finds it 50 ms on, as
// if each stretch of work between two readings took that long.
#include "platform/fw/Clock.h"

#include <cstdint>

namespace test_support {

class SteppingClock : public fw::ManualClock {
public:
    uint32_t TickCount() const override { return tickCount + 50 * ++m_reads; }

private:
    mutable uint32_t m_reads = 0;
};

// Installs a stepping clock for the life of a scope.
class ScopedSteppingClock {
public:
    ScopedSteppingClock() : m_previous(&fw::Clock()) { fw::SetClockService(&clock); }
    ~ScopedSteppingClock() { fw::SetClockService(m_previous); }
    ScopedSteppingClock(const ScopedSteppingClock&) = delete;
    ScopedSteppingClock& operator=(const ScopedSteppingClock&) = delete;
    SteppingClock clock;

private:
    fw::ClockService* m_previous;
};

} // namespace test_support
