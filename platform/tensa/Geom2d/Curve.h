#pragma once
// Parametric curves of the plane, held by counted references.
#include "platform/tensa/geom/GeomAbs.h"
#include "platform/tensa/gp/Vec.h"
#include "zeichna/render/RefBase.h"

namespace Geom2d {

class Curve : public util::RefBase {
public:
    virtual double FirstParameter() const = 0;
    virtual double LastParameter() const = 0;
    virtual bool IsPeriodic() const { return false; }
    // The period of a periodic curve; throws std::logic_error for others.
    virtual double Period() const;
    virtual bool IsClosed() const;
    virtual GeomAbs_CurveType GetType() const = 0;

    virtual void D0(double u, gp::Pnt2d& p) const = 0;
    virtual void D1(double u, gp::Pnt2d& p, gp::Vec2d& v1) const = 0;
    virtual void D2(double u, gp::Pnt2d& p, gp::Vec2d& v1, gp::Vec2d& v2) const = 0;
    gp::Pnt2d Value(double u) const
    {
        gp::Pnt2d p;
        D0(u, p);
        return p;
    }

    // The same point set run the other way; u of this curve is
    // ReversedParameter(u) on the reversed one.
    virtual util::ref_ptr<Curve> Reversed() const = 0;
    virtual double ReversedParameter(double u) const = 0;
};

// A curve with a start and an end.
class BoundedCurve : public Curve {
public:
    gp::Pnt2d StartPoint() const { return Value(FirstParameter()); }
    gp::Pnt2d EndPoint() const { return Value(LastParameter()); }
};

} // namespace Geom2d
