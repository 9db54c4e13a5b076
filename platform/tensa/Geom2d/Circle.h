#pragma once
// The circle C + r·(cos u·X + sin u·Y) of its placement, u in [0, 2π).
#include "platform/tensa/Geom2d/Curve.h"
#include "platform/tensa/gp/Conics.h"

namespace Geom2d {

class Circle : public Curve {
public:
    explicit Circle(const gp::Circ2d& c) : m_circ(c) {}
    Circle(const gp::Ax22d& pos, double radius) : m_circ(pos, radius) {}

    const gp::Circ2d& Circ2d() const { return m_circ; }
    const gp::Ax22d& Position() const { return m_circ.Position(); }
    const gp::Pnt2d& Location() const { return m_circ.Location(); }
    double Radius() const { return m_circ.Radius(); }

    double FirstParameter() const override { return 0; }
    double LastParameter() const override;
    bool IsPeriodic() const override { return true; }
    double Period() const override { return LastParameter(); }
    GeomAbs_CurveType GetType() const override { return GeomAbs_Circle; }
    void D0(double u, gp::Pnt2d& p) const override;
    void D1(double u, gp::Pnt2d& p, gp::Vec2d& v1) const override;
    void D2(double u, gp::Pnt2d& p, gp::Vec2d& v1, gp::Vec2d& v2) const override;
    util::ref_ptr<Curve> Reversed() const override;
    double ReversedParameter(double u) const override;

private:
    gp::Circ2d m_circ;
};

} // namespace Geom2d
