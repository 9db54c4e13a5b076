#pragma once
// A measured position of a vehicle that the optimiser pulls the simulated
// motion towards: the rest position or one of the intermediate positions.
#include "platform/tensa/Vector3.h"

#include <cstdint>

struct CarTargetPos {
    Tensa::Vector3d Pos; // [m]
    Tensa::Vector3d Phi; // roll, pitch, yaw [rad]; the yaw is the heading
    int32_t bValid = 0;  // the target is set and counts
};

// How the target accessors of CCar address a target: kind 1 the rest
// position, kind 2 intermediate position `index` (0 to 9), kinds 4 to 12
// intermediate position kind - 3; any other kind none.
enum CarTargetKind : int {
    kTargetRest = 1,
    kTargetIntermediate = 2,
    kTargetIntermediateFirstKind = 4,
    kTargetIntermediateLastKind = 12,
};
constexpr int kCarInterTargets = 10;
