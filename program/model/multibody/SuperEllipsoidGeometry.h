#pragma once
// Geometry shared by every contact test of the super-ellipsoid bodies:
// surface angles for a normal, the deepest point towards a direction, a
// point-in-face test and the closest pair of opposite-normal points.
#include "program/model/multibody/EllipsoidBase.h"

#include "platform/tensa/Vector3.h"

// One candidate of the pair search; everything but the angles is filled by
// SuperEllipsoidPairDistance.
struct SuperEllipsoidPair {
    double omega = 0; // angles of the point on body A [rad]
    double eta = 0;
    double distance = 0;
    Tensa::Vector3d PA; // surface point of A relative to A's centre, world axes
    Tensa::Vector3d PB; // surface point of B relative to B's centre, world axes
    Tensa::Vector3d NA; // outward unit normals, world axes
    Tensa::Vector3d NB;
    Tensa::Vector3d D; // (centre B + PB) - (centre A + PA)
};

// Angles of the unit super-ellipsoid's point whose outward normal is the unit
// vector d (unit-shape space); returns eta.
double SuperEllipsoidAngles(double n, const Tensa::Vector3d& d, double& eta, double& omega);

// Offset from the body's centre, world axes, of its deepest point towards the
// world unit direction u.
Tensa::Vector3d SuperEllipsoidDeepestPoint(const CEllipsoidBase& body, const Tensa::Vector3d& u);

// 1 when p, projected along normal, lies inside the polygon (either winding);
// edges shorter than the tolerance do not count.
int PtIsInsidePolygon3d(const Tensa::Vector3d* points, int count, const Tensa::Vector3d& normal,
                        const Tensa::Vector3d& p);

// Fills the pair from its angles; returns the distance.
double SuperEllipsoidPairDistance(const CEllipsoidBase& a, const CEllipsoidBase& b, SuperEllipsoidPair& pair);

// Simplex search over the angles on A; leaves the best pair evaluated.
void MinimizeSuperEllipsoidDistance(const CEllipsoidBase& a, const CEllipsoidBase& b, SuperEllipsoidPair& pair);
