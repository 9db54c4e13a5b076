/*
 * Computes the images of circles and ellipses under an affine transform or a projection along z.
 * Both kinds are treated as a centre with two radius vectors: these are mapped, then turned into
 * perpendicular principal axes, from which a circle or an ellipse is built. The angle between old
 * and new axes goes back as the parameter shift; the scale is 1.
 */
#include "platform/tensa/Geom/Circle.h"
#include "platform/tensa/Geom/Ellipse.h"
#include "platform/tensa/Geom2d/Circle.h"
#include "platform/tensa/Geom2d/Ellipse.h"
#include "platform/tensa/GeomCore/ConicImage.h"

namespace Geom {

namespace {

// The image of C + cos u·U + sin u·V as a circle or an ellipse; null when
// it collapses. shift receives the parameter map's offset.
util::ref_ptr<Curve> SpaceConic(const gp::XYZ& c, const gp::XYZ& u, const gp::XYZ& v, double& shift)
{
    const auto axes = Tensa::ConicImage::Principal(u, v);
    const double major = axes.major.Modulus();
    const double minor = axes.minor.Modulus();
    // Parameters are now counted from the new major axis, so the old angle is reduced by the axes'
    // offset.
    shift = -axes.shift;
    // The limit is relative to the size: a major radius of 5 needs a minor one above 5e-12. The
    // negated comparisons also turn NaN into null.
    if (!(minor > 1e-12 * major) || !(major > 0)) return nullptr;
    // Taking major × minor as the normal makes the frame's Y axis follow minor, which keeps the
    // direction of travel.
    const gp::Ax2 frame(gp::Pnt(c), gp::Dir(axes.major.Crossed(axes.minor)), gp::Dir(axes.major));
    if (axes.circle) return new Circle(frame, major);
    return new Ellipse(frame, major, minor);
}

util::ref_ptr<Geom2d::Curve> PlaneConic(const gp::XY& c, const gp::XY& u, const gp::XY& v, double& shift)
{
    const auto axes = Tensa::ConicImage::Principal(u, v);
    const double major = axes.major.Modulus();
    const double minor = axes.minor.Modulus();
    shift = -axes.shift;
    if (!(minor > 1e-12 * major) || !(major > 0)) return nullptr;
    // The plane frame is given both axes, so a circle seen from below can run clockwise.
    const gp::Ax22d frame(gp::Pnt2d(c), gp::Dir2d(axes.major), gp::Dir2d(axes.minor));
    if (axes.circle) return new Geom2d::Circle(frame, major);
    return new Geom2d::Ellipse(frame, major, minor);
}

util::ref_ptr<Curve> ConicAffineImage(const gp::Ax2& pos, double a, double b, const Tensa::AffineTransformation3d& t,
                                      double& scale, double& shift)
{
    scale = 1;
    const gp::XYZ c = ToXYZ(t.Transform(ToVector(pos.Location().XYZ())));
    // Directions go through the linear part only and are then scaled by the radius. A circle of
    // radius 2 stretched threefold along X gets vectors of length 6 and 2, hence an ellipse.
    const gp::XYZ u = ToXYZ(t.TransformVector(ToVector(pos.XDirection().XYZ()))) * a;
    const gp::XYZ v = ToXYZ(t.TransformVector(ToVector(pos.YDirection().XYZ()))) * b;
    return SpaceConic(c, u, v, shift);
}

util::ref_ptr<Geom2d::Curve> ConicPlanImage(const gp::Ax2& pos, double a, double b, double& scale, double& shift)
{
    scale = 1;
    const gp::Pnt& c = pos.Location();
    const gp::Dir& x = pos.XDirection();
    const gp::Dir& y = pos.YDirection();
    // Dropping z shortens tilted axes: radius 2 with Y tilted by 60° gives lengths 2 and 1.
    return PlaneConic(gp::XY(c.X(), c.Y()), gp::XY(x.X(), x.Y()) * a, gp::XY(y.X(), y.Y()) * b, shift);
}

} // namespace

util::ref_ptr<Curve> Circle::AffineImage(const Tensa::AffineTransformation3d& t, double& scale, double& shift) const
{
    return ConicAffineImage(Position(), Radius(), Radius(), t, scale, shift);
}
util::ref_ptr<Geom2d::Curve> Circle::PlanImage(double& scale, double& shift) const
{
    return ConicPlanImage(Position(), Radius(), Radius(), scale, shift);
}

util::ref_ptr<Curve> Ellipse::AffineImage(const Tensa::AffineTransformation3d& t, double& scale, double& shift) const
{
    return ConicAffineImage(Position(), MajorRadius(), MinorRadius(), t, scale, shift);
}
util::ref_ptr<Geom2d::Curve> Ellipse::PlanImage(double& scale, double& shift) const
{
    return ConicPlanImage(Position(), MajorRadius(), MinorRadius(), scale, shift);
}

} // namespace Geom
