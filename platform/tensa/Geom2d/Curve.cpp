/*
 * Period throws here, and a curve that is not periodic counts as closed when both ends are finite
 * and within 1e-7 of each other.
 */
#include "platform/tensa/Geom2d/Curve.h"

#include <cmath>
#include <stdexcept>

namespace Geom2d {

double Curve::Period() const
{
    throw std::logic_error("Geom2d::Curve::Period of a curve that is not periodic");
}

bool Curve::IsClosed() const
{
    if (IsPeriodic()) return true;
    const double a = FirstParameter();
    const double b = LastParameter();
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    return Value(a).Distance(Value(b)) <= 1e-7;
}

} // namespace Geom2d
