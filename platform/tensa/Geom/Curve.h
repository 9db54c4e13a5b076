#pragma once
// Parametric curves of space, held by counted references.
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Geom2d/Curve.h"
#include "platform/tensa/geom/GeomAbs.h"
#include "platform/tensa/gp/Vec.h"
#include "zeichna/render/RefBase.h"

namespace Geom {

class Curve : public util::RefBase {
public:
    virtual double FirstParameter() const = 0;
    virtual double LastParameter() const = 0;
    virtual bool IsPeriodic() const { return false; }
    // The period of a periodic curve; throws std::logic_error for others.
    virtual double Period() const;
    virtual bool IsClosed() const;
    virtual GeomAbs_CurveType GetType() const = 0;

    virtual void D0(double u, gp::Pnt& p) const = 0;
    virtual void D1(double u, gp::Pnt& p, gp::Vec& v1) const = 0;
    virtual void D2(double u, gp::Pnt& p, gp::Vec& v1, gp::Vec& v2) const = 0;
    gp::Pnt Value(double u) const
    {
        gp::Pnt p;
        D0(u, p);
        return p;
    }

    virtual util::ref_ptr<Curve> Reversed() const = 0;
    virtual double ReversedParameter(double u) const = 0;

    // The image under an affine transform: a circle may become an ellipse,
    // an ellipse is set up on its new principal axes. Null when the image
    // collapses to a point or a segment.
    util::ref_ptr<Curve> Transformed(const Tensa::AffineTransformation3d& t) const;
    // The curve seen from above: x and y of its points, as a plane curve.
    // Null when it collapses (a vertical line, an upright circle).
    util::ref_ptr<Geom2d::Curve> Project() const;

    // The same images with the map of parameters u' = scale·u + shift that
    // trimmed curves follow.
    virtual util::ref_ptr<Curve> AffineImage(const Tensa::AffineTransformation3d& t, double& scale,
                                             double& shift) const = 0;
    virtual util::ref_ptr<Geom2d::Curve> PlanImage(double& scale, double& shift) const = 0;
};

class BoundedCurve : public Curve {
public:
    gp::Pnt StartPoint() const { return Value(FirstParameter()); }
    gp::Pnt EndPoint() const { return Value(LastParameter()); }
};

// Conversions between the two families of coordinates.
inline Tensa::Vector3d ToVector(const gp::XYZ& v) { return {v.X(), v.Y(), v.Z()}; }
inline gp::XYZ ToXYZ(const Tensa::Vector3d& v) { return {v.x, v.y, v.z}; }

} // namespace Geom
