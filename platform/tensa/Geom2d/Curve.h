#pragma once
// Parametric curves of the plane, held by counted references.
#include "platform/tensa/GeomCore/CurveOf.h"

namespace Geom2d {

class Curve : public Tensa::CurveOf<Tensa::PlaneCurves, Curve> {};

class BoundedCurve : public Tensa::BoundedCurveOf<Curve> {};

} // namespace Geom2d
