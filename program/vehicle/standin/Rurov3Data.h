#pragma once
// Stand-in for a vehicle's RUROV3 record until the collision subsystem builds
// it: the measuring points that the crush profile fills.
#include <cstdint>

struct CRurov3Data {
    static constexpr int kMaxPoints = 12;
    int32_t count = 0;
    double position[kMaxPoints] = {};
    double crush[kMaxPoints] = {};
};
