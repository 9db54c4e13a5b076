/*
 * Offers both images without their parameter map, by calling the virtual image functions and
 * dropping the scale and shift they return.
 */
#include "platform/tensa/Geom/Curve.h"

namespace Geom {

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
