#pragma once
// Stand-in for the slope polygons of the terrain subsystem until that
// subsystem builds them: polygons with their outline, plane and soft-soil
// values, found by the point they contain. The list is empty unless a test
// fills it, so every wheel stands on the plane z = 0.
#include "platform/tensa/Vector2.h"

#include <vector>

struct SlopePolygon {
    std::vector<Tensa::Vector2d> outline;
    int softSoil = 0;
    // Sinkage = k·(load / a)^(1 / b).
    double sinkA = 0.0, sinkB = 0.0, sinkK = 0.0;
    // Friction at entry, after long travel, and the travel length of the change.
    double mu0 = 0.0, mu1 = 0.0, muLength = 1.0;
    // The road friction of a friction polygon.
    double friction = 0.0;
    // Points p of the plane satisfy n·p = d.
    double nx = 0.0, ny = 0.0, nz = 1.0, d = 0.0;
};

class SlopePolygonList {
public:
    // The first polygon whose outline contains (x, y), or null.
    const SlopePolygon* FindPolygonAt(double x, double y) const;

    std::vector<SlopePolygon> polygons;
};

extern SlopePolygonList g_SlopePolygons;
// The friction polygons: the same kind of list, empty until the terrain subsystem fills it.
extern SlopePolygonList g_FrictionPolygons;
