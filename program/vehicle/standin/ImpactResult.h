#pragma once
// Stand-in for the per-vehicle impact result block of the collision
// subsystem; zeroed with the vehicle.
struct CarImpactResult {
    double values[16] = {};
};
