#pragma once
// The ellipse C + a·cos u·X + b·sin u·Y of its placement (a major, b minor
// radius), u in [0, 2π).
#include "platform/tensa/Geom2d/Curve.h"
#include "platform/tensa/gp/Conics.h"

namespace Geom2d {

class Ellipse : public Curve {
public:
    explicit Ellipse(const gp::Elips2d& e) : m_elips(e) {}
    Ellipse(const gp::Ax22d& pos, double major, double minor) : m_elips(pos, major, minor) {}

    const gp::Elips2d& Elips2d() const { return m_elips; }
    const gp::Ax22d& Position() const { return m_elips.Position(); }
    const gp::Pnt2d& Location() const { return m_elips.Location(); }
    double MajorRadius() const { return m_elips.MajorRadius(); }
    double MinorRadius() const { return m_elips.MinorRadius(); }
    // The foci on the major axis, the first on the side of X.
    gp::Pnt2d Focus1() const;
    gp::Pnt2d Focus2() const;

    double FirstParameter() const override { return 0; }
    double LastParameter() const override;
    bool IsPeriodic() const override { return true; }
    double Period() const override { return LastParameter(); }
    GeomAbs_CurveType GetType() const override { return GeomAbs_Ellipse; }
    void D0(double u, gp::Pnt2d& p) const override;
    void D1(double u, gp::Pnt2d& p, gp::Vec2d& v1) const override;
    void D2(double u, gp::Pnt2d& p, gp::Vec2d& v1, gp::Vec2d& v2) const override;
    util::ref_ptr<Curve> Reversed() const override;
    double ReversedParameter(double u) const override;

private:
    gp::Elips2d m_elips;
};

} // namespace Geom2d
