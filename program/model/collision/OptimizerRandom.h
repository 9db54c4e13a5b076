#pragma once
// The random search's own generator: integers from 0 to 32767, so that a draw
// divided by 32767.0 lies in [0, 1] whatever the C library's rand reaches. A
// run seeds it with the time in seconds; tests set where the seed comes from.
#include <cstdint>

class OptimizerRandom {
public:
    static constexpr int kMax = 32767;

    void Seed(uint32_t seed) { m_state = seed; }
    int Next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state >> 16) & 0x7fffu);
    }
    // A draw in [0, 1].
    double Unit() { return Next() / 32767.0; }

private:
    uint32_t m_state = 1;
};

using OptimizerSeedSource = uint32_t (*)();
// Null restores the clock's seconds.
void SetOptimizerSeedSource(OptimizerSeedSource source);
uint32_t OptimizerSeed();
