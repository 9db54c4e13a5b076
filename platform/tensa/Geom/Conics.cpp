#include "platform/tensa/Geom/Circle.h"
#include "platform/tensa/Geom/Ellipse.h"
#include "platform/tensa/Geom2d/Circle.h"
#include "platform/tensa/Geom2d/Ellipse.h"
#include "platform/tensa/geom/ConicImage.h"

#include <cmath>
#include <numbers>

namespace Geom {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

void EvalConic(const gp::Ax2& pos, double a, double b, double u, gp::Pnt* p, gp::Vec* d1, gp::Vec* d2)
{
    const double c = std::cos(u);
    const double s = std::sin(u);
    const gp::XYZ& x = pos.XDirection().XYZ();
    const gp::XYZ& y = pos.YDirection().XYZ();
    if (p) *p = gp::Pnt(pos.Location().XYZ() + x * (a * c) + y * (b * s));
    if (d1) *d1 = gp::Vec(x * (-a * s) + y * (b * c));
    if (d2) *d2 = gp::Vec(x * (-a * c) + y * (-b * s));
}

gp::Ax2 Mirrored(const gp::Ax2& pos)
{
    return gp::Ax2(pos.Location(), pos.Direction().Reversed(), pos.XDirection());
}

// The image of C + cos u·U + sin u·V as a circle or an ellipse; null when
// it collapses. shift receives the parameter map's offset.
util::ref_ptr<Curve> SpaceConic(const gp::XYZ& c, const gp::XYZ& u, const gp::XYZ& v, double& shift)
{
    const auto axes = Tensa::ConicImage::Principal(u, v);
    const double major = axes.major.Modulus();
    const double minor = axes.minor.Modulus();
    shift = -axes.shift;
    if (!(minor > 1e-12 * major) || !(major > 0)) return nullptr;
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
    const gp::Ax22d frame(gp::Pnt2d(c), gp::Dir2d(axes.major), gp::Dir2d(axes.minor));
    if (axes.circle) return new Geom2d::Circle(frame, major);
    return new Geom2d::Ellipse(frame, major, minor);
}

util::ref_ptr<Curve> ConicAffineImage(const gp::Ax2& pos, double a, double b, const Tensa::AffineTransformation3d& t,
                                      double& scale, double& shift)
{
    scale = 1;
    const gp::XYZ c = ToXYZ(t.Transform(ToVector(pos.Location().XYZ())));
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
    return PlaneConic(gp::XY(c.X(), c.Y()), gp::XY(x.X(), x.Y()) * a, gp::XY(y.X(), y.Y()) * b, shift);
}

} // namespace

double Circle::LastParameter() const { return kTwoPi; }
void Circle::D0(double u, gp::Pnt& p) const { EvalConic(Position(), Radius(), Radius(), u, &p, nullptr, nullptr); }
void Circle::D1(double u, gp::Pnt& p, gp::Vec& v1) const { EvalConic(Position(), Radius(), Radius(), u, &p, &v1, nullptr); }
void Circle::D2(double u, gp::Pnt& p, gp::Vec& v1, gp::Vec& v2) const
{
    EvalConic(Position(), Radius(), Radius(), u, &p, &v1, &v2);
}
util::ref_ptr<Curve> Circle::Reversed() const { return new Circle(Mirrored(Position()), Radius()); }
double Circle::ReversedParameter(double u) const { return kTwoPi - u; }
util::ref_ptr<Curve> Circle::AffineImage(const Tensa::AffineTransformation3d& t, double& scale, double& shift) const
{
    return ConicAffineImage(Position(), Radius(), Radius(), t, scale, shift);
}
util::ref_ptr<Geom2d::Curve> Circle::PlanImage(double& scale, double& shift) const
{
    return ConicPlanImage(Position(), Radius(), Radius(), scale, shift);
}

double Ellipse::LastParameter() const { return kTwoPi; }
void Ellipse::D0(double u, gp::Pnt& p) const { EvalConic(Position(), MajorRadius(), MinorRadius(), u, &p, nullptr, nullptr); }
void Ellipse::D1(double u, gp::Pnt& p, gp::Vec& v1) const
{
    EvalConic(Position(), MajorRadius(), MinorRadius(), u, &p, &v1, nullptr);
}
void Ellipse::D2(double u, gp::Pnt& p, gp::Vec& v1, gp::Vec& v2) const
{
    EvalConic(Position(), MajorRadius(), MinorRadius(), u, &p, &v1, &v2);
}
util::ref_ptr<Curve> Ellipse::Reversed() const { return new Ellipse(Mirrored(Position()), MajorRadius(), MinorRadius()); }
double Ellipse::ReversedParameter(double u) const { return kTwoPi - u; }
util::ref_ptr<Curve> Ellipse::AffineImage(const Tensa::AffineTransformation3d& t, double& scale, double& shift) const
{
    return ConicAffineImage(Position(), MajorRadius(), MinorRadius(), t, scale, shift);
}
util::ref_ptr<Geom2d::Curve> Ellipse::PlanImage(double& scale, double& shift) const
{
    return ConicPlanImage(Position(), MajorRadius(), MinorRadius(), scale, shift);
}

} // namespace Geom
