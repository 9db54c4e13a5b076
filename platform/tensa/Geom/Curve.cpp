#include "platform/tensa/Geom/Curve.h"

#include <cmath>
#include <stdexcept>

namespace Geom {

double Curve::Period() const
{
    throw std::logic_error("Geom::Curve::Period of a curve that is not periodic");
}

bool Curve::IsClosed() const
{
    if (IsPeriodic()) return true;
    const double a = FirstParameter();
    const double b = LastParameter();
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    return Value(a).Distance(Value(b)) <= 1e-7;
}

util::ref_ptr<Curve> Curve::Transformed(const Tensa::AffineTransformation3d& t) const
{
    double scale = 1;
    double shift = 0;
    return AffineImage(t, scale, shift);
}

util::ref_ptr<Geom2d::Curve> Curve::Project() const
{
    double scale = 1;
    double shift = 0;
    return PlanImage(scale, shift);
}

} // namespace Geom
