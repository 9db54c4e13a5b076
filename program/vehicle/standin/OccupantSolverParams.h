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
    // The settings of the coupling's pages as the project file keeps them:
    // switches and choices (16 bits in the file) and values, each in storage order.
    static constexpr int kPageSwitches = 13;
    static constexpr int kPageValues = 20;
    int32_t pageSwitches[kPageSwitches] = {};
    double pageValues[kPageValues] = {};
};
