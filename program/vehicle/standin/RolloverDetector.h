#pragma once
// Stand-in for the rollover detector of the multibody subsystem until that
// subsystem builds it: the three values the vehicle record copies and the
// list of contact ellipsoids (kept as plain records here).
#include <vector>

struct RolloverEllipsoid {
    double axes[3] = {};
    double centre[3] = {};
};

struct CRolloverDetector {
    double values[3] = {};
    std::vector<RolloverEllipsoid> ellipsoids;

    void DeleteEllipsoids() { ellipsoids.clear(); }
    void AddEllipsoid(const RolloverEllipsoid& e) { ellipsoids.push_back(e); }
};
