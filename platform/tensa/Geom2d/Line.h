#pragma once
// The infinite line P + u·d of the plane, d of unit length, so u is the
// distance from P along the line.
#include "platform/tensa/Geom2d/Curve.h"
#include "platform/tensa/gp/Ax.h"

namespace Geom2d {

class Line : public Curve {
public:
    Line(const gp::Pnt2d& p, const gp::Dir2d& d) : m_pos(p, d) {}
    explicit Line(const gp::Ax12d& a) : m_pos(a) {}

    const gp::Ax12d& Position() const { return m_pos; }
    const gp::Pnt2d& Location() const { return m_pos.Location(); }
    const gp::Dir2d& Direction() const { return m_pos.Direction(); }

    double FirstParameter() const override;
    double LastParameter() const override;
    GeomAbs_CurveType GetType() const override { return GeomAbs_Line; }
    void D0(double u, gp::Pnt2d& p) const override;
    void D1(double u, gp::Pnt2d& p, gp::Vec2d& v1) const override;
    void D2(double u, gp::Pnt2d& p, gp::Vec2d& v1, gp::Vec2d& v2) const override;
    util::ref_ptr<Curve> Reversed() const override;
    double ReversedParameter(double u) const override { return -u; }

private:
    gp::Ax12d m_pos;
};

} // namespace Geom2d
