/*
 * Measures elapsed time in counter ticks and calibrates a separate cycle timer. Reset picks one
 * processor and records the starting counter and millisecond count; GetTicks reads the counter on
 * that same processor and compares both clocks. A correction is kept by moving m_startCount, so
 * later readings include it. CalibrateCycleTimer sets the factor that GetCycleTime multiplies by.
 */
#include "program/scene/Timer.h"

#include "platform/fw/Clock.h"

namespace dx {

double g_SecondsPerTick = 0.0;

namespace {

// Pins the thread for one reading and puts its old mask back on every way out.
class ScopedAffinity {
public:
    explicit ScopedAffinity(uint64_t mask) : m_previous(fw::Clock().SetThreadAffinityMask(mask)) {}
    ~ScopedAffinity()
    {
        // A previous mask of zero is taken to mean that there is nothing to put back.
        if (m_previous != 0) fw::Clock().SetThreadAffinityMask(m_previous);
    }
    ScopedAffinity(const ScopedAffinity&) = delete;
    ScopedAffinity& operator=(const ScopedAffinity&) = delete;

private:
    uint64_t m_previous;
};

} // namespace

void Timer::Reset()
{
    fw::ClockService& clock = fw::Clock();
    // The mask is 32 bits wide: a process allowed on none of the first 32
    // processors reads on processor 0.
    uint32_t process = static_cast<uint32_t>(clock.ProcessAffinityMask());
    if (process == 0) process = 1;
    // Finds the lowest allowed processor: a mask of binary 1100 gives 0100. The loop ends only
    // because process is not zero here.
    m_processorMask = 1;
    while ((m_processorMask & process) == 0) m_processorMask <<= 1;
    ScopedAffinity pin(m_processorMask);
    m_frequency = clock.CounterFrequency();
    m_startCount = clock.Counter();
    m_startTickCount = clock.TickCount();
    m_lastReading = 0;
}

int64_t Timer::GetTicks()
{
    fw::ClockService& clock = fw::Clock();
    int64_t counter;
    {
        ScopedAffinity pin(m_processorMask);
        counter = clock.Counter();
    }
    int64_t elapsed = counter - m_startCount;
    const int64_t ms = elapsed * 1000 / m_frequency;
    // The sum and difference wrap in 32 bits and are then read as signed, so a tick count that
    // rolls over still gives a small drift.
    const int32_t drift = static_cast<int32_t>(m_startTickCount + static_cast<uint32_t>(ms) - clock.TickCount());
    if (drift < -100 || drift > 100) {
        int64_t correction = int64_t(drift) * m_frequency / 1000;
        // At 1000000 ticks a second, an elapsed 5000000 against 4500 ms is a drift of 500 and a
        // correction of 500000. If the last reading was 4800000, only 200000 is taken off, so the
        // result does not run backwards.
        if (correction > elapsed - m_lastReading) correction = elapsed - m_lastReading;
        m_startCount += correction;
        elapsed -= correction;
    }
    m_lastReading = elapsed;
    return elapsed;
}

void CalibrateCycleTimer()
{
    fw::ClockService& clock = fw::Clock();
    const double f = static_cast<double>(clock.CounterFrequency());
    constexpr uint64_t kSlowRead = 20000;
    constexpr int kRetries = 5;
    double elapsed = 0.0;
    uint64_t cycles = 0;
    for (int measurement = 0; measurement < 5; ++measurement) {
        int retries = 0;
        for (;;) {
            const uint64_t t0 = clock.TimeStampCounter();
            const int64_t c0 = clock.Counter();
            const uint64_t t1 = clock.TimeStampCounter();
            // A long gap between the two cycle readings means the counter read between them was
            // interrupted. After five retries in one measurement, a slow reading is accepted.
            if (t1 - t0 > kSlowRead && retries < kRetries) {
                ++retries;
                continue;
            }
            clock.Sleep(50);
            const uint64_t t2 = clock.TimeStampCounter();
            const int64_t c1 = clock.Counter();
            const uint64_t t3 = clock.TimeStampCounter();
            if (t3 - t2 > kSlowRead && retries < kRetries) {
                ++retries;
                continue;
            }
            elapsed = static_cast<double>(c1 - c0) / f;
            // An overslept interval says nothing about the cycle rate.
            if (elapsed >= 0.1) continue;
            // Counts from just after the first counter read to just before the second. With 0.05 s
            // and 150000000 cycles the factor is about 3.33e-10.
            cycles = t2 - t1;
            break;
        }
    }
    // A cycle counter that stood still would make the factor infinite.
    if (cycles != 0) g_SecondsPerTick = elapsed / static_cast<double>(cycles);
}

double GetCycleTime()
{
    return static_cast<double>(fw::Clock().TimeStampCounter()) * g_SecondsPerTick;
}

} // namespace dx
