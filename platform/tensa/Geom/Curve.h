#pragma once
// Parametric curves of space, held by counted references.
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Geom2d/Curve.h"
#include "platform/tensa/GeomCore/CurveOf.h"

namespace Geom {

class Curve : public Tensa::CurveOf<Tensa::SpaceCurves, Curve> {
public:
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

class BoundedCurve : public Tensa::BoundedCurveOf<Curve> {};

// Conversions between the two families of coordinates.
inline Tensa::Vector3d ToVector(const gp::XYZ& v)
{
    return {v.X(), v.Y(), v.Z()};
}
inline gp::XYZ ToXYZ(const Tensa::Vector3d& v)
{
    return {v.x, v.y, v.z};
}

} // namespace Geom
