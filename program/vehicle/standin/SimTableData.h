#pragma once
// Stand-in for a vehicle's steering and braking time tables until the
// manoeuvre subsystem builds them: only the row times, which the rest test
// reads.
#include <vector>

struct CSimTableData {
    std::vector<double> steeringTimes;
    std::vector<double> brakingTimes;
};
