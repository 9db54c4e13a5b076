#pragma once
// A piece of a basis curve of space between two of its parameters; see
// Tensa::TrimmedCurveOf.
#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/GeomCore/TrimmedCurveOf.h"

namespace Geom {

class TrimmedCurve : public Tensa::TrimmedCurveOf<TrimmedCurve, BoundedCurve> {
public:
    using TrimmedCurveOf::TrimmedCurveOf;

    util::ref_ptr<Curve> AffineImage(const Tensa::AffineTransformation3d& t, double& scale,
                                     double& shift) const override;
    util::ref_ptr<Geom2d::Curve> PlanImage(double& scale, double& shift) const override;
};

} // namespace Geom
