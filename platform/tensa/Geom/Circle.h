#pragma once
// The circle C + r·(cos u·X + sin u·Y) of its placement, u in [0, 2π).
#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/GeomCore/ConicCurveOf.h"

namespace Geom {

class Circle : public Tensa::ConicCurveOf<Circle, Curve, gp::Circ> {
public:
    using ConicCurveOf::ConicCurveOf;
    Circle(const gp::Ax2& pos, double radius) : ConicCurveOf(gp::Circ(pos, radius)) {}

    const gp::Circ& Circ() const { return m_shape; }
    double Radius() const { return m_shape.Radius(); }

    util::ref_ptr<Curve> AffineImage(const Tensa::AffineTransformation3d& t, double& scale,
                                     double& shift) const override;
    util::ref_ptr<Geom2d::Curve> PlanImage(double& scale, double& shift) const override;
};

} // namespace Geom
