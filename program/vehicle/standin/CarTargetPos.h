#pragma once
// One measured position of a vehicle for the optimiser; the collision
// subsystem owns it and completes it.
#include <cstdint>

struct CarTargetPos {
    double x = 0, y = 0, z = 0;
    double roll = 0, pitch = 0, yaw = 0;
    int32_t valid = 0;
};
