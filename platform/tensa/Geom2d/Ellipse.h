#pragma once
// The ellipse C + a·cos u·X + b·sin u·Y of its placement (a major, b minor
// radius), u in [0, 2π).
#include "platform/tensa/Geom2d/Curve.h"
#include "platform/tensa/GeomCore/ConicCurveOf.h"

namespace Geom2d {

class Ellipse : public Tensa::ConicCurveOf<Ellipse, Curve, gp::Elips2d> {
public:
    using ConicCurveOf::ConicCurveOf;
    Ellipse(const gp::Ax22d& pos, double major, double minor) : ConicCurveOf(gp::Elips2d(pos, major, minor)) {}

    const gp::Elips2d& Elips2d() const { return m_shape; }
    double MajorRadius() const { return m_shape.MajorRadius(); }
    double MinorRadius() const { return m_shape.MinorRadius(); }
    // The foci on the major axis, the first on the side of X.
    gp::Pnt2d Focus1() const;
    gp::Pnt2d Focus2() const;
};

} // namespace Geom2d
