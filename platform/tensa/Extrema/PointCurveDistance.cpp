/*
 * Finds where the vector from a point to a plane curve stands perpendicular to the tangent, which
 * is where half the derivative of the squared distance vanishes. Root takes value and slope from
 * FD in one evaluation, while F gives the value alone.
 */
#include "platform/tensa/Extrema/PointCurveDistance.h"

#include <cmath>

namespace Extrema::detail {

double PointCurveDistance::F(double u) const
{
    gp::Pnt2d c;
    gp::Vec2d d1;
    curve.D1(u, c, d1);
    return gp::Vec2d(point, c).Dot(d1);
}

void PointCurveDistance::FD(double u, double& f, double& d) const
{
    gp::Pnt2d c;
    gp::Vec2d d1, d2;
    curve.D2(u, c, d1, d2);
    const gp::Vec2d r(point, c);
    f = r.Dot(d1);
    d = d1.SquareMagnitude() + r.Dot(d2);
}

double PointCurveDistance::Root(double lo, double hi, double flo, double fhi) const
{
    if (flo == 0) return lo;
    if (fhi == 0) return hi;
    const bool rising = flo < 0;
    double u = 0.5 * (lo + hi);
    for (int i = 0; i < 200; ++i) {
        double f, d;
        FD(u, f, d);
        if (f == 0) return u;
        if ((f < 0) == rising)
            lo = u;
        else
            hi = u;
        double next = u - f / d;
        // A zero slope, or a Newton step that leaves the open bracket or is NaN, is replaced by
        // the midpoint.
        if (!(d != 0) || !(next > lo && next < hi)) next = 0.5 * (lo + hi);
        const double step = std::fabs(next - u);
        u = next;
        if (step <= 4e-16 * (1 + std::fabs(u)) || hi - lo <= 4e-16 * (1 + std::fabs(u))) break;
    }
    return u;
}

} // namespace Extrema::detail
