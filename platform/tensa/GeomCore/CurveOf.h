#pragma once
// What the plane curves (Geom2d) and the space curves (Geom) share, written
// once over the family's point and vector types.
#include "platform/tensa/GeomCore/GeomAbs.h"
#include "platform/tensa/gp/Vec.h"
#include "platform/util/RefBase.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace Tensa {

struct PlaneCurves {
    using Pnt = gp::Pnt2d;
    using Vec = gp::Vec2d;
    using Coord = gp::XY;
    static constexpr const char* kNamespace = "Geom2d";
};

struct SpaceCurves {
    using Pnt = gp::Pnt;
    using Vec = gp::Vec;
    using Coord = gp::XYZ;
    static constexpr const char* kNamespace = "Geom";
};

// The coordinates of a point, direction or vector of either family.
template <class T>
decltype(auto) Coords(const T& v)
{
    if constexpr (requires { v.XYZ(); })
        return v.XYZ();
    else
        return v.XY();
}

// The interface of a family's curve class Self, held by counted references.
template <class Family, class Self>
class CurveOf : public util::RefBase {
public:
    using Curves = Family;
    using CurveType = Self;
    using Pnt = typename Family::Pnt;
    using Vec = typename Family::Vec;

    virtual double FirstParameter() const = 0;
    virtual double LastParameter() const = 0;
    virtual bool IsPeriodic() const { return false; }
    // The period of a periodic curve; throws std::logic_error for others.
    virtual double Period() const
    {
        throw std::logic_error(std::string(Family::kNamespace) + "::Curve::Period of a curve that is not periodic");
    }
    virtual bool IsClosed() const
    {
        if (IsPeriodic()) return true;
        const double a = FirstParameter();
        const double b = LastParameter();
        if (!std::isfinite(a) || !std::isfinite(b)) return false;
        return Value(a).Distance(Value(b)) <= 1e-7;
    }
    virtual GeomAbs_CurveType GetType() const = 0;

    virtual void D0(double u, Pnt& p) const = 0;
    virtual void D1(double u, Pnt& p, Vec& v1) const = 0;
    virtual void D2(double u, Pnt& p, Vec& v1, Vec& v2) const = 0;
    Pnt Value(double u) const
    {
        Pnt p;
        D0(u, p);
        return p;
    }

    // The same point set run the other way; u of this curve is
    // ReversedParameter(u) on the reversed one.
    virtual util::ref_ptr<Self> Reversed() const = 0;
    virtual double ReversedParameter(double u) const = 0;
};

// A curve with a start and an end.
template <class Curve>
class BoundedCurveOf : public Curve {
public:
    typename Curve::Pnt StartPoint() const { return this->Value(this->FirstParameter()); }
    typename Curve::Pnt EndPoint() const { return this->Value(this->LastParameter()); }
};

} // namespace Tensa
