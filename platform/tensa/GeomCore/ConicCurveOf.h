/*
 * Evaluates circles and ellipses with one trigonometric formula over the placement's axes. D0, D1
 * and D2 all go through the private Eval, which takes the radii from A and B and the axes from the
 * stored shape. Reversed builds a new Self on a mirrored placement and ReversedParameter gives the
 * matching parameter, so the two must change together.
 */
#pragma once
// Circles and ellipses of either family: the point C + a·cos u·X + b·sin u·Y
// of the shape's placement (a = b = r for a circle), u in [0, 2π). Self is
// the curve class, Curve its family's curve, Shape the gp circle or ellipse.
#include "platform/tensa/GeomCore/CurveOf.h"
#include "platform/tensa/gp/Conics.h"

#include <cmath>
#include <numbers>

namespace Tensa {

// The placement with the sense of u turned round.
inline gp::Ax22d MirroredPlacement(const gp::Ax22d& pos)
{
    // X stays and Y flips with the handedness, so the point once at u is now at −u, that is 2π −
    // u.
    return gp::Ax22d(pos.Location(), pos.XDirection(), !pos.IsDirect());
}

inline gp::Ax2 MirroredPlacement(const gp::Ax2& pos)
{
    // Turning the main direction flips Y, while keeping X leaves the point at u = 0 in place.
    return gp::Ax2(pos.Location(), pos.Direction().Reversed(), pos.XDirection());
}

template <class Self, class Curve, class Shape>
class ConicCurveOf : public Curve {
public:
    using Pnt = typename Curve::Pnt;
    using Vec = typename Curve::Vec;
    // A shape with a Radius() member counts as a circle, which decides the curve type, the radii
    // and the constructor Reversed calls.
    static constexpr bool kCircle = requires(const Shape& s) { s.Radius(); };
    static constexpr double kTwoPi = 2 * std::numbers::pi;

    explicit ConicCurveOf(const Shape& shape) : m_shape(shape) {}

    const auto& Position() const { return m_shape.Position(); }
    const Pnt& Location() const { return m_shape.Location(); }

    double FirstParameter() const override { return 0; }
    double LastParameter() const override { return kTwoPi; }
    bool IsPeriodic() const override { return true; }
    double Period() const override { return LastParameter(); }
    GeomAbs_CurveType GetType() const override { return kCircle ? GeomAbs_Circle : GeomAbs_Ellipse; }
    void D0(double u, Pnt& p) const override { Eval(u, &p, nullptr, nullptr); }
    void D1(double u, Pnt& p, Vec& v1) const override { Eval(u, &p, &v1, nullptr); }
    void D2(double u, Pnt& p, Vec& v1, Vec& v2) const override { Eval(u, &p, &v1, &v2); }
    util::ref_ptr<typename Curve::CurveType> Reversed() const override
    {
        if constexpr (kCircle)
            return new Self(MirroredPlacement(Position()), A());
        else
            return new Self(MirroredPlacement(Position()), A(), B());
    }
    // For u = π/2 this gives 3π/2, where the sine is −1 and the flipped Y leads back to the same
    // point.
    double ReversedParameter(double u) const override { return kTwoPi - u; }

protected:
    double A() const
    {
        if constexpr (kCircle)
            return m_shape.Radius();
        else
            return m_shape.MajorRadius();
    }
    double B() const
    {
        if constexpr (kCircle)
            return m_shape.Radius();
        else
            return m_shape.MinorRadius();
    }

    Shape m_shape;

private:
    void Eval(double u, Pnt* p, Vec* d1, Vec* d2) const
    {
        const double a = A();
        const double b = B();
        const double c = std::cos(u);
        const double s = std::sin(u);
        const auto& x = Coords(Position().XDirection());
        const auto& y = Coords(Position().YDirection());
        if (p) *p = Pnt(Coords(Position().Location()) + x * (a * c) + y * (b * s));
        if (d1) *d1 = Vec(x * (-a * s) + y * (b * c));
        // The second derivative is the centre minus the point, so it needs no further
        // trigonometry.
        if (d2) *d2 = Vec(x * (-a * c) + y * (-b * s));
    }
};

} // namespace Tensa
