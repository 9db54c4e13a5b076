#pragma once
// The ellipse C + a·cos u·X + b·sin u·Y of its placement (a major, b minor
// radius), u in [0, 2π).
#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/GeomCore/ConicCurveOf.h"

namespace Geom {

class Ellipse : public Tensa::ConicCurveOf<Ellipse, Curve, gp::Elips> {
public:
    using ConicCurveOf::ConicCurveOf;
    Ellipse(const gp::Ax2& pos, double major, double minor) : ConicCurveOf(gp::Elips(pos, major, minor)) {}

    const gp::Elips& Elips() const { return m_shape; }
    double MajorRadius() const { return m_shape.MajorRadius(); }
    double MinorRadius() const { return m_shape.MinorRadius(); }

    util::ref_ptr<Curve> AffineImage(const Tensa::AffineTransformation3d& t, double& scale,
                                     double& shift) const override;
    util::ref_ptr<Geom2d::Curve> PlanImage(double& scale, double& shift) const override;
};

} // namespace Geom
