#pragma once
// A non-rational B-spline curve of the plane; see Tensa::BSplineCurveOf.
#include "platform/tensa/Geom2d/Curve.h"
#include "platform/tensa/GeomCore/BSplineCurveOf.h"

namespace Geom2d {

class BSplineCurve : public Tensa::BSplineCurveOf<BSplineCurve, BoundedCurve> {
public:
    using BSplineCurveOf::BSplineCurveOf;
    BSplineCurve(const BSplineCurve&) = default;

private:
    friend BSplineCurveOf;
    explicit BSplineCurve(Data data) : BSplineCurveOf(std::move(data)) {}
};

} // namespace Geom2d
