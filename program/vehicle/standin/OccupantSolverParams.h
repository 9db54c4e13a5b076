#pragma once
// Stand-in for the occupant-solver values of a vehicle until the outside
// solver coupling builds them.
#include <cstdint>

struct OccupantSolverParams {
    double a[12] = {};
    int32_t b = 0;
    double c[11] = {};
    int32_t d[2] = {};
    double e[2] = {};
    int32_t f[8] = {};
};
