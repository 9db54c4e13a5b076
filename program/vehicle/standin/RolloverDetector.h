#pragma once
// Stand-in for the rollover detector of the multibody subsystem until that
// subsystem builds it: the three values the vehicle record copies (reference
// deflection, hysteresis, factor), three further values, and the list of
// contact ellipsoids (kept as plain records here; a rebuild is only counted).
#include <vector>

struct RolloverEllipsoid {
    double axes[3] = {};
    double centre[3] = {};
};

struct CRolloverDetector {
    double values[3] = {};
    double further[3] = {};
    std::vector<RolloverEllipsoid> ellipsoids;
    int ellipsoidBuilds = 0;

    void CreateEllipsoids() { ++ellipsoidBuilds; }

    void DeleteEllipsoids() { ellipsoids.clear(); }
    void AddEllipsoid(const RolloverEllipsoid& e) { ellipsoids.push_back(e); }
};
