#pragma once
// Stand-in for a vehicle's force-deflection curve from the crash-test
// database until the stiffness dialog builds it: the record as the project
// file keeps it.
#include <cstdint>
#include <string>

struct CarStiffnessCurve {
    static constexpr int kPoints = 10;
    float force[kPoints] = {};        // [N]
    float deflection[kPoints] = {};   // [m]
    int32_t hysteresis = 0;           // [%]
    int32_t testNo = 0;
    std::wstring make;
    uint32_t valid = 0;
};
