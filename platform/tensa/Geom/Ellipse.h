#pragma once
// The ellipse C + a·cos u·X + b·sin u·Y of its placement (a major, b minor
// radius), u in [0, 2π).
#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/gp/Conics.h"

namespace Geom {

class Ellipse : public Curve {
public:
    explicit Ellipse(const gp::Elips& e) : m_elips(e) {}
    Ellipse(const gp::Ax2& pos, double major, double minor) : m_elips(pos, major, minor) {}

    const gp::Elips& Elips() const { return m_elips; }
    const gp::Ax2& Position() const { return m_elips.Position(); }
    const gp::Pnt& Location() const { return m_elips.Location(); }
    double MajorRadius() const { return m_elips.MajorRadius(); }
    double MinorRadius() const { return m_elips.MinorRadius(); }

    double FirstParameter() const override { return 0; }
    double LastParameter() const override;
    bool IsPeriodic() const override { return true; }
    double Period() const override { return LastParameter(); }
    GeomAbs_CurveType GetType() const override { return GeomAbs_Ellipse; }
    void D0(double u, gp::Pnt& p) const override;
    void D1(double u, gp::Pnt& p, gp::Vec& v1) const override;
    void D2(double u, gp::Pnt& p, gp::Vec& v1, gp::Vec& v2) const override;
    util::ref_ptr<Curve> Reversed() const override;
    double ReversedParameter(double u) const override;
    util::ref_ptr<Curve> AffineImage(const Tensa::AffineTransformation3d& t, double& scale, double& shift) const override;
    util::ref_ptr<Geom2d::Curve> PlanImage(double& scale, double& shift) const override;

private:
    gp::Elips m_elips;
};

} // namespace Geom
