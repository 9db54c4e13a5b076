#pragma once
// The engine's clock: counter ticks since the engine started, checked against
// the coarse millisecond tick count because some counters jump. Besides, the
// cycle timer that turns the processor's cycle counter into seconds.
#include <cstdint>

namespace dx {

class Timer {
public:
    void Reset();
    // Elapsed counter ticks, corrected when the counter and the tick count
    // disagree by more than 100 ms; a correction never goes below the last reading.
    int64_t GetTicks();
    int64_t GetFrequency() const { return m_frequency; }

private:
    uint32_t m_startTickCount = 0;
    uint32_t m_processorMask = 1; // one bit: the processor the counter is read on
    int64_t m_frequency = 1;
    int64_t m_startCount = 0;
    int64_t m_lastReading = 0;
};

// Seconds per processor cycle; 0 until calibrated, then never changed back.
extern double g_SecondsPerTick;

// Five measurements of a 50 ms sleep; the last one sets g_SecondsPerTick.
void CalibrateCycleTimer();
// The cycle counter in seconds; 0 before calibration.
double GetCycleTime();

} // namespace dx
