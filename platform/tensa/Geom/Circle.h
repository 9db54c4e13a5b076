#pragma once
// The circle C + r·(cos u·X + sin u·Y) of its placement, u in [0, 2π).
#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/gp/Conics.h"

namespace Geom {

class Circle : public Curve {
public:
    explicit Circle(const gp::Circ& c) : m_circ(c) {}
    Circle(const gp::Ax2& pos, double radius) : m_circ(pos, radius) {}

    const gp::Circ& Circ() const { return m_circ; }
    const gp::Ax2& Position() const { return m_circ.Position(); }
    const gp::Pnt& Location() const { return m_circ.Location(); }
    double Radius() const { return m_circ.Radius(); }

    double FirstParameter() const override { return 0; }
    double LastParameter() const override;
    bool IsPeriodic() const override { return true; }
    double Period() const override { return LastParameter(); }
    GeomAbs_CurveType GetType() const override { return GeomAbs_Circle; }
    void D0(double u, gp::Pnt& p) const override;
    void D1(double u, gp::Pnt& p, gp::Vec& v1) const override;
    void D2(double u, gp::Pnt& p, gp::Vec& v1, gp::Vec& v2) const override;
    util::ref_ptr<Curve> Reversed() const override;
    double ReversedParameter(double u) const override;
    util::ref_ptr<Curve> AffineImage(const Tensa::AffineTransformation3d& t, double& scale, double& shift) const override;
    util::ref_ptr<Geom2d::Curve> PlanImage(double& scale, double& shift) const override;

private:
    gp::Circ m_circ;
};

} // namespace Geom
