#pragma once
// Stand-in for the rollover detector of the multibody subsystem until that
// subsystem builds it: the three values the vehicle record copies (reference
// deflection, hysteresis, factor), three further values, the list of contact
// ellipsoids and the flag that the set came from a definition or the project
// file (kept as plain records here; a rebuild is only counted).
#include <cstdint>
#include <vector>

struct RolloverEllipsoid {
    double axes[3] = {};          // semi-axes a, b, c [m]
    double centre[3] = {};        // position in vehicle coordinates [m]
    double exponent = 0;          // n
    double stiffness = 0;
    double hysteresis = 0;
    double groundFriction = 0;
    int32_t wheelIndex = 0;
    uint32_t colors[2] = {};      // RGB, red in the low byte
    double angles[3] = {};        // own angles about x, y, z [rad]
};

struct CRolloverDetector {
    double values[3] = {};
    double further[3] = {};
    std::vector<RolloverEllipsoid> ellipsoids;
    // The set must not be regenerated from the vehicle's body.
    uint8_t loaded = 0;

    int ellipsoidBuilds = 0;

    void CreateEllipsoids() { ++ellipsoidBuilds; }

    void DeleteEllipsoids() { ellipsoids.clear(); }
    void AddEllipsoid(const RolloverEllipsoid& e) { ellipsoids.push_back(e); }
};
