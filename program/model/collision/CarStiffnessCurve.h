#pragma once
// A vehicle's force-deflection characteristic, fitted to a crash test of the
// stiffness database or dragged by hand: ten points and the hysteresis of the
// unloading line. Every vehicle carries one; the project file keeps it.
#include <cstdint>
#include <string>

struct CarStiffnessCurve {
    static constexpr int kPoints = 10;
    float force[kPoints] = {};      // [N]
    float deflection[kPoints] = {}; // [m]; point 0 always at 0
    // [%]: the unloading line runs from the last point down to
    // deflection d9 · (1 - hysteresis / 100).
    int32_t hysteresis = 10;
    int32_t testNo = 0; // crash test last chosen
    std::wstring make;  // make last chosen
    uint32_t valid = 0; // the dialog has shown this vehicle before

    // A straight line of 500 kN/m up to 0.9 m.
    CarStiffnessCurve()
    {
        for (int i = 0; i < kPoints; ++i) {
            deflection[i] = static_cast<float>(i / 10.0);
            force[i] = static_cast<float>(500000.0 * i / 10.0);
        }
    }
};
