/*
 * Finds circle and ellipse parameters by projecting the offset from the centre onto the frame's
 * axes and taking atan2 of the two parts.
 */
#include "platform/tensa/ElCLib/ElCLib.h"

#include <cmath>
#include <numbers>

namespace ElCLib {

namespace {

double InTurn(double t)
{
    constexpr double twoPi = 2 * std::numbers::pi;
    if (t < 0) t += twoPi;
    // Adding a turn to a tiny negative angle such as -1e-17 rounds to 2π itself, which must become
    // 0.
    return t >= twoPi ? 0.0 : t;
}

} // namespace

double CircleParameter(const gp::Ax22d& pos, const gp::Pnt2d& p)
{
    const gp::XY d = p.XY() - pos.Location().XY();
    return InTurn(std::atan2(d.Dot(pos.YDirection().XY()), d.Dot(pos.XDirection().XY())));
}

double EllipseParameter(const gp::Ax22d& pos, double majorRadius, double minorRadius, const gp::Pnt2d& p)
{
    const gp::XY d = p.XY() - pos.Location().XY();
    // atan2(y/b, x/a) without dividing by a vanishing radius.
    return InTurn(std::atan2(d.Dot(pos.YDirection().XY()) * majorRadius, d.Dot(pos.XDirection().XY()) * minorRadius));
}

} // namespace ElCLib
