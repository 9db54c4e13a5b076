#pragma once
// The circle C + r·(cos u·X + sin u·Y) of its placement, u in [0, 2π).
#include "platform/tensa/Geom2d/Curve.h"
#include "platform/tensa/GeomCore/ConicCurveOf.h"

namespace Geom2d {

class Circle : public Tensa::ConicCurveOf<Circle, Curve, gp::Circ2d> {
public:
    using ConicCurveOf::ConicCurveOf;
    Circle(const gp::Ax22d& pos, double radius) : ConicCurveOf(gp::Circ2d(pos, radius)) {}

    const gp::Circ2d& Circ2d() const { return m_shape; }
    double Radius() const { return m_shape.Radius(); }
};

} // namespace Geom2d
