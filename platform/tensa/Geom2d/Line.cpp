/*
 * Evaluates a line as point plus u times direction over an infinite range, so its ends must be
 * tested for finiteness before use.
 */
#include "platform/tensa/Geom2d/Line.h"

#include <limits>

namespace Geom2d {

double Line::FirstParameter() const
{
    return -std::numeric_limits<double>::infinity();
}
double Line::LastParameter() const
{
    return std::numeric_limits<double>::infinity();
}

void Line::D0(double u, gp::Pnt2d& p) const
{
    p = gp::Pnt2d(Location().XY() + Direction().XY() * u);
}

void Line::D1(double u, gp::Pnt2d& p, gp::Vec2d& v1) const
{
    D0(u, p);
    v1 = gp::Vec2d(Direction());
}

void Line::D2(double u, gp::Pnt2d& p, gp::Vec2d& v1, gp::Vec2d& v2) const
{
    D1(u, p, v1);
    v2 = gp::Vec2d();
}

util::ref_ptr<Curve> Line::Reversed() const
{
    // Only the direction flips, so the point at u moves to -u.
    return new Line(Location(), Direction().Reversed());
}

} // namespace Geom2d
