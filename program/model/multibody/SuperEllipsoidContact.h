#pragma once
// The spring law of two touching super-ellipsoid bodies, shared by the
// body-to-body and the vehicle-to-body contacts once their pair is found.
#include "program/model/multibody/EllipsoidBase.h"
#include "program/model/multibody/SuperEllipsoidGeometry.h"

#include "platform/tensa/Vector3.h"

double LargestSemiAxis(const CEllipsoidBase& body);

// Below 1 when q (world) lies inside the body.
double SuperEllipsoidInsideValue(const CEllipsoidBase& body, const Tensa::Vector3d& q);

struct SuperEllipsoidContact {
    Tensa::Vector3d PA;   // where the load acts on A, relative to A's centre, world axes
    Tensa::Vector3d PB;   // the same on B
    double force = 0;     // normal force [N], pushing B along the pair's NA
    Tensa::Vector3d slip; // tangential velocity of B against A [m/s], world axes
};

// False when the pair does not overlap. Unloading, A's stiffness takes its
// hysteresis squared and B's the factor `unloadB`; the overlap is shared as
// by two springs in series.
bool SuperEllipsoidContactForce(const CEllipsoidBase& a, const CEllipsoidBase& b, const SuperEllipsoidPair& pair,
                                double unloadB, SuperEllipsoidContact& contact);
