/*
 * Builds the image of a curve piece by imaging its basis curve and carrying both end parameters
 * through the resulting map; a collapsed basis gives null.
 */
#include "platform/tensa/Geom/TrimmedCurve.h"

#include "platform/tensa/Geom2d/TrimmedCurve.h"

namespace Geom {

util::ref_ptr<Curve> TrimmedCurve::AffineImage(const Tensa::AffineTransformation3d& t, double& scale,
                                               double& shift) const
{
    util::ref_ptr<Curve> image = m_basis->AffineImage(t, scale, shift);
    if (!image) return nullptr;
    // The basis call has set scale and shift. With scale 3 and shift 0, the piece from 1 to 2
    // becomes 3 to 6.
    return new TrimmedCurve(image, scale * m_first + shift, scale * m_last + shift);
}

util::ref_ptr<Geom2d::Curve> TrimmedCurve::PlanImage(double& scale, double& shift) const
{
    util::ref_ptr<Geom2d::Curve> image = m_basis->PlanImage(scale, shift);
    if (!image) return nullptr;
    return new Geom2d::TrimmedCurve(image, scale * m_first + shift, scale * m_last + shift);
}

} // namespace Geom
