/*
 * Evaluates an unbounded line with a unit direction and builds its reversed, transformed and
 * projected forms. As the image's direction is made unit length again, the lost length is handed
 * back as the parameter scale.
 */
#include "platform/tensa/Geom/Line.h"

#include "platform/tensa/Geom2d/Line.h"

#include <cmath>
#include <limits>

namespace Geom {

double Line::FirstParameter() const
{
    return -std::numeric_limits<double>::infinity();
}
double Line::LastParameter() const
{
    return std::numeric_limits<double>::infinity();
}

void Line::D0(double u, gp::Pnt& p) const
{
    p = gp::Pnt(m_pos.Location().XYZ() + m_pos.Direction().XYZ() * u);
}

void Line::D1(double u, gp::Pnt& p, gp::Vec& v1) const
{
    D0(u, p);
    v1 = gp::Vec(m_pos.Direction());
}

void Line::D2(double u, gp::Pnt& p, gp::Vec& v1, gp::Vec& v2) const
{
    D1(u, p, v1);
    v2 = gp::Vec();
}

util::ref_ptr<Curve> Line::Reversed() const
{
    // The origin stays in place, so the point at u is found at -u, as ReversedParameter says.
    return new Line(m_pos.Location(), m_pos.Direction().Reversed());
}

util::ref_ptr<Curve> Line::AffineImage(const Tensa::AffineTransformation3d& t, double& scale, double& shift) const
{
    const gp::XYZ d = ToXYZ(t.TransformVector(ToVector(m_pos.Direction().XYZ())));
    // A threefold stretch along the line takes the point at u = 2 to parameter 6.
    scale = d.Modulus();
    shift = 0;
    // Without a usable length there is no direction to normalise.
    if (!(scale > 1e-12)) return nullptr;
    return new Line(gp::Pnt(ToXYZ(t.Transform(ToVector(m_pos.Location().XYZ())))), gp::Dir(d));
}

util::ref_ptr<Geom2d::Curve> Line::PlanImage(double& scale, double& shift) const
{
    const gp::Dir& d = m_pos.Direction();
    // Direction (0.6, 0, 0.8) projects with scale 0.6; a vertical one gives 0 and so null.
    scale = std::hypot(d.X(), d.Y());
    shift = 0;
    if (!(scale > 1e-12)) return nullptr;
    return new Geom2d::Line(gp::Pnt2d(m_pos.Location().X(), m_pos.Location().Y()), gp::Dir2d(d.X(), d.Y()));
}

} // namespace Geom
