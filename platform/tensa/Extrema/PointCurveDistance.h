#pragma once
// The distance function of a point to a plane curve that the extrema
// searches share: f(u) = (C(u) − P)·C'(u), zero at every foot of a
// perpendicular, and its derivative.
#include "platform/tensa/Geom2d/Curve.h"

namespace Extrema::detail {

struct PointCurveDistance {
    const Geom2d::Curve& curve;
    gp::Pnt2d point;

    double SquareDistance(double u) const { return curve.Value(u).SquareDistance(point); }
    double F(double u) const;
    // f and f' at u.
    void FD(double u, double& f, double& d) const;
    // The root of f in [lo, hi], where f changes sign (or vanishes at an
    // end), by Newton steps kept inside the shrinking bracket.
    double Root(double lo, double hi, double flo, double fhi) const;
};

} // namespace Extrema::detail
