/*
 * Adds to the shared B-spline template the two images that depend on space coordinates.
 */
#pragma once
// A non-rational B-spline curve of space; see Tensa::BSplineCurveOf.
#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/GeomCore/BSplineCurveOf.h"

namespace Geom {

class BSplineCurve : public Tensa::BSplineCurveOf<BSplineCurve, BoundedCurve> {
public:
    using BSplineCurveOf::BSplineCurveOf;
    BSplineCurve(const BSplineCurve&) = default;

    util::ref_ptr<Curve> AffineImage(const Tensa::AffineTransformation3d& t, double& scale,
                                     double& shift) const override;
    util::ref_ptr<Geom2d::Curve> PlanImage(double& scale, double& shift) const override;

private:
    friend BSplineCurveOf;
    // Wraps finished curve data as a new curve; the friend declaration lets the template base
    // reach this private constructor.
    explicit BSplineCurve(Data data) : BSplineCurveOf(std::move(data)) {}
};

} // namespace Geom
