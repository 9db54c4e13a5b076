#pragma once
// A vehicle's wind coefficients and wind-force table; the wind Part
// completes them.
#include <vector>

struct CWindForceEntry {
    double values[4] = {};
};

struct CarWindParams {
    double coeff[6] = {};
    std::vector<CWindForceEntry> table;
};
