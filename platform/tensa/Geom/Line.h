/*
 * Describes a line by an origin and a direction alone, with parameters that measure length from
 * the origin.
 */
#pragma once
// The infinite line P + u·d of space, d of unit length.
#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/gp/Lin.h"

namespace Geom {

class Line : public Curve {
public:
    Line(const gp::Pnt& p, const gp::Dir& d) : m_pos(p, d) {}
    explicit Line(const gp::Ax1& a) : m_pos(a) {}
    explicit Line(const gp::Lin& l) : m_pos(l.Position()) {}

    const gp::Ax1& Position() const { return m_pos; }
    gp::Lin Lin() const { return gp::Lin(m_pos); }

    double FirstParameter() const override;
    double LastParameter() const override;
    GeomAbs_CurveType GetType() const override { return GeomAbs_Line; }
    void D0(double u, gp::Pnt& p) const override;
    void D1(double u, gp::Pnt& p, gp::Vec& v1) const override;
    void D2(double u, gp::Pnt& p, gp::Vec& v1, gp::Vec& v2) const override;
    util::ref_ptr<Curve> Reversed() const override;
    // Pairs with Reversed, which keeps the origin and flips the direction; changing one without
    // the other would break the match of points.
    double ReversedParameter(double u) const override { return -u; }
    // The scale is the length of the mapped direction and the shift is 0, since the origin maps to
    // the new origin.
    util::ref_ptr<Curve> AffineImage(const Tensa::AffineTransformation3d& t, double& scale,
                                     double& shift) const override;
    util::ref_ptr<Geom2d::Curve> PlanImage(double& scale, double& shift) const override;

private:
    gp::Ax1 m_pos;
};

} // namespace Geom
