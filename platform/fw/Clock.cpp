/*
 * Supplies the time source the rest of the program asks for through Clock(): the installed clock
 * if there is one, otherwise a shared system clock built on the POSIX time and affinity calls. The
 * manual clock touches no system call; its sleeps only advance its own counters. One pointer,
 * g_clock, decides which is used, and ScopedManualClock swaps it for the length of a scope.
 */
#include "platform/fw/Clock.h"

#include <cerrno>
#include <ctime>

#include <pthread.h>
#include <sched.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace fw {

namespace {

ClockService* g_clock = nullptr;

int64_t MonotonicNanoseconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

int64_t SystemClock::Counter() const
{
    return MonotonicNanoseconds();
}

uint32_t SystemClock::TickCount() const
{
    // The cast to 32 bits keeps the milliseconds modulo 2^32, so 4294967297 ms reads as 1.
    return static_cast<uint32_t>(static_cast<uint64_t>(MonotonicNanoseconds() / 1000000));
}

LocalTime SystemClock::Now() const
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    ::localtime_r(&ts.tv_sec, &t);
    LocalTime r;
    r.year = static_cast<uint16_t>(t.tm_year + 1900);
    r.month = static_cast<uint16_t>(t.tm_mon + 1);
    r.dayOfWeek = static_cast<uint16_t>(t.tm_wday);
    r.day = static_cast<uint16_t>(t.tm_mday);
    r.hour = static_cast<uint16_t>(t.tm_hour);
    r.minute = static_cast<uint16_t>(t.tm_min);
    // A leap second shows as 59, as the platform never reported 60.
    r.second = static_cast<uint16_t>(t.tm_sec > 59 ? 59 : t.tm_sec);
    r.milliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
    return r;
}

void SystemClock::Sleep(uint32_t ms)
{
    // nanosleep rejects a nanosecond part of a full second or more, hence the split: 1500 ms
    // becomes 1 s and 500000000 ns.
    timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    // An interrupted nanosleep leaves the unslept time in req, so the retry waits only for the
    // remainder.
    while (::nanosleep(&req, &req) != 0 && errno == EINTR) {}
}

uint64_t SystemClock::TimeStampCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(MonotonicNanoseconds());
#endif
}

uint64_t SystemClock::ProcessAffinityMask() const
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &set)) mask |= uint64_t(1) << cpu;
    return mask;
}

uint64_t SystemClock::SetThreadAffinityMask(uint64_t mask)
{
    cpu_set_t old;
    CPU_ZERO(&old);
    uint64_t previous = 0;
    if (::pthread_getaffinity_np(::pthread_self(), sizeof old, &old) == 0)
        for (int cpu = 0; cpu < 64; ++cpu)
            if (CPU_ISSET(cpu, &old)) previous |= uint64_t(1) << cpu;
    // A zero mask only queries; the thread's affinity stays as it is.
    if (mask == 0) return previous;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 64; ++cpu)
        if (mask & (uint64_t(1) << cpu)) CPU_SET(cpu, &set);
    ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set);
    return previous;
}

void ManualClock::Sleep(uint32_t ms)
{
    // Every call counts, so with lengths {5, 30} the third sleep takes the caller's ms again.
    if (sleeps < sleepLengths.size()) ms = sleepLengths[sleeps];
    ++sleeps;
    Advance(ms);
}

uint64_t ManualClock::TimeStampCounter()
{
    const size_t i = timeStampReads++;
    return i < timeStamps.size() ? timeStamps[i] : timeStamp;
}

uint64_t ManualClock::SetThreadAffinityMask(uint64_t mask)
{
    const uint64_t previous = threadAffinity;
    threadAffinity = mask;
    affinityHistory.push_back(mask);
    return previous;
}

void ManualClock::Advance(uint32_t ms)
{
    // Multiplying before dividing keeps low frequencies alive: 3 ms at 500 ticks per second gives
    // 1, not 0.
    counter += int64_t(ms) * frequency / 1000;
    tickCount += ms; // wraps as the platform's did
}

ClockService& Clock()
{
    static SystemClock system;
    return g_clock ? *g_clock : system;
}

void SetClockService(ClockService* clock)
{
    g_clock = clock;
}

double MonotonicSeconds()
{
    const ClockService& c = Clock();
    return double(c.Counter()) / double(c.CounterFrequency());
}

// The previous clock is saved before the new one goes in, so nested scopes unwind in reverse
// order.
ScopedManualClock::ScopedManualClock() : m_previous(g_clock)
{
    SetClockService(&clock);
}

ScopedManualClock::~ScopedManualClock()
{
    SetClockService(m_previous);
}

} // namespace fw
