#pragma once
// A piece of a basis curve between two of its parameters; the parameters
// are the basis's own.
#include "platform/tensa/Geom2d/Curve.h"
#include "platform/tensa/GeomCore/TrimmedCurveOf.h"

namespace Geom2d {

class TrimmedCurve : public Tensa::TrimmedCurveOf<TrimmedCurve, BoundedCurve> {
public:
    using TrimmedCurveOf::TrimmedCurveOf;
};

} // namespace Geom2d
