#include "platform/tensa/Geom2d/Circle.h"
#include "platform/tensa/Geom2d/Ellipse.h"

#include <cmath>
#include <numbers>

namespace Geom2d {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// p(u) = C + a·cos u·X + b·sin u·Y and its derivatives.
void EvalConic(const gp::Ax22d& pos, double a, double b, double u, gp::Pnt2d* p, gp::Vec2d* d1, gp::Vec2d* d2)
{
    const double c = std::cos(u);
    const double s = std::sin(u);
    const gp::XY& x = pos.XDirection().XY();
    const gp::XY& y = pos.YDirection().XY();
    if (p) *p = gp::Pnt2d(pos.Location().XY() + x * (a * c) + y * (b * s));
    if (d1) *d1 = gp::Vec2d(x * (-a * s) + y * (b * c));
    if (d2) *d2 = gp::Vec2d(x * (-a * c) + y * (-b * s));
}

gp::Ax22d Mirrored(const gp::Ax22d& pos)
{
    return gp::Ax22d(pos.Location(), pos.XDirection(), !pos.IsDirect());
}

} // namespace

double Circle::LastParameter() const { return kTwoPi; }
void Circle::D0(double u, gp::Pnt2d& p) const { EvalConic(Position(), Radius(), Radius(), u, &p, nullptr, nullptr); }
void Circle::D1(double u, gp::Pnt2d& p, gp::Vec2d& v1) const { EvalConic(Position(), Radius(), Radius(), u, &p, &v1, nullptr); }
void Circle::D2(double u, gp::Pnt2d& p, gp::Vec2d& v1, gp::Vec2d& v2) const
{
    EvalConic(Position(), Radius(), Radius(), u, &p, &v1, &v2);
}
util::ref_ptr<Curve> Circle::Reversed() const { return new Circle(Mirrored(Position()), Radius()); }
double Circle::ReversedParameter(double u) const { return kTwoPi - u; }

double Ellipse::LastParameter() const { return kTwoPi; }
void Ellipse::D0(double u, gp::Pnt2d& p) const { EvalConic(Position(), MajorRadius(), MinorRadius(), u, &p, nullptr, nullptr); }
void Ellipse::D1(double u, gp::Pnt2d& p, gp::Vec2d& v1) const
{
    EvalConic(Position(), MajorRadius(), MinorRadius(), u, &p, &v1, nullptr);
}
void Ellipse::D2(double u, gp::Pnt2d& p, gp::Vec2d& v1, gp::Vec2d& v2) const
{
    EvalConic(Position(), MajorRadius(), MinorRadius(), u, &p, &v1, &v2);
}
util::ref_ptr<Curve> Ellipse::Reversed() const { return new Ellipse(Mirrored(Position()), MajorRadius(), MinorRadius()); }
double Ellipse::ReversedParameter(double u) const { return kTwoPi - u; }

gp::Pnt2d Ellipse::Focus1() const
{
    const double c = std::sqrt(MajorRadius() * MajorRadius() - MinorRadius() * MinorRadius());
    return gp::Pnt2d(Location().XY() + Position().XDirection().XY() * c);
}

gp::Pnt2d Ellipse::Focus2() const
{
    const double c = std::sqrt(MajorRadius() * MajorRadius() - MinorRadius() * MinorRadius());
    return gp::Pnt2d(Location().XY() - Position().XDirection().XY() * c);
}

} // namespace Geom2d
