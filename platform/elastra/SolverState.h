#pragma once
// The solver's working state of a prepared model (inside the library only).
#include "platform/elastra/FEObjects.h"
#include "platform/elastra/ModelSmp.h"

#include <array>
#include <cmath>
#include <vector>

namespace run {

inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3 a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

inline double ElementArea(const Vec3* p, int n)
{
    if (n == 3) return 0.5 * Length(Cross(p[1] - p[0], p[2] - p[0]));
    return 0.5 * Length(Cross(p[2] - p[0], p[3] - p[1]));
}

struct ModelSmp::Run {
    std::vector<std::array<int, 4>> elementNodes;  // node indices
    std::vector<std::array<double, 4>> restLength; // edge k runs from node k to node k+1 [mm]
    std::vector<double> edgeStiffness;             // per element [kN/mm]
    std::vector<double> mass;                      // lumped node mass [kg]
    std::vector<int> fixed;                        // fixed directions per node
    std::vector<Vec3> external;                    // node loads [kN]
    std::vector<Vec3> rest;                        // node positions at the start [mm]
    std::vector<Vec3> pos, disp, halfVel, acc, force;
    std::vector<std::array<Vec3, 4>> elementForce;
    // The element corners at each node (element * 4 + corner), node by node.
    std::vector<int> cornerStart, corners;
    double autoStep = 0;
};

} // namespace run
