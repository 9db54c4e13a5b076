#include "platform/tensa/CPnts/AbscissaPoint.h"
#include "platform/tensa/Geom/BSplineCurve.h"
#include "platform/tensa/Geom/Circle.h"
#include "platform/tensa/Geom/Ellipse.h"
#include "platform/tensa/Geom/Line.h"
#include "platform/tensa/Geom/TrimmedCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;

// The complete elliptic integral of the second kind E(m), m = k², by the
// arithmetic-geometric mean: E = K·(1 − Σ 2^(n−1)·c_n²), K = π / (2·AGM).
double EllipticE(double m)
{
    double a = 1, b = std::sqrt(1 - m), c = std::sqrt(m);
    double sum = 0.5 * c * c, power = 0.5;
    while (std::fabs(c) > 1e-17) {
        const double an = 0.5 * (a + b);
        c = 0.5 * (a - b);
        b = std::sqrt(a * b);
        a = an;
        power *= 2;
        sum += power * c * c;
    }
    return kPi / (2 * a) * (1 - sum);
}
} // namespace

TEST(CPntsAbscissaPoint, CircleAndEllipseLengths)
{
    const gp::Ax2 frame(gp::Pnt(1, 2, 3), gp::Dir(0, 1, 1), gp::Dir(1, 0, 0));
    const Geom::Circle r1(frame, 1);
    const Geom::Circle r2(frame, 2);
    // A half turn of radius 1 is π long, and length π/2 from the start reaches a quarter turn.
    EXPECT_NEAR(CPnts::AbscissaPoint::Length(r1, 0, kPi, 1e-7), kPi, 1e-9);
    // With radius 2 every length doubles: a quarter turn is π long, a half turn 2π.
    EXPECT_NEAR(CPnts::AbscissaPoint::Length(r2, 0, kPi / 2, 1e-7), kPi, 1e-9);
    EXPECT_NEAR(CPnts::AbscissaPoint::Length(r2, 0, kPi, 1e-7), 2 * kPi, 1e-9);
    EXPECT_NEAR(CPnts::AbscissaPoint::Length(r2, kPi, 0, 1e-7), -2 * kPi, 1e-9);

    struct Case {
        const Geom::Curve* c;
        double length, u0, expected;
    };
    const Case cases[] = {
        {&r1, kPi / 2, 0, kPi / 2}, {&r2, kPi, 0, kPi / 2}, {&r2, -kPi, kPi, kPi / 2}, {&r2, 5 * kPi, 0, 2.5 * kPi}};
    for (const Case& c : cases) {
        CPnts::AbscissaPoint ap;
        ap.Init(*c.c, 1e-7);
        EXPECT_NEAR(ap.Length(), 2 * kPi * dynamic_cast<const Geom::Circle*>(c.c)->Radius(), 1e-9);
        ap.Perform(c.length, c.u0, 1e-7);
        ASSERT_TRUE(ap.IsDone());
        EXPECT_NEAR(ap.Parameter(), c.expected, 1e-9);
    }

    // A quarter of the ellipse with radii 2 and 1 is a·E(1 − b²/a²).
    const Geom::Ellipse e(frame, 2, 1);
    EXPECT_NEAR(CPnts::AbscissaPoint::Length(e, 0, kPi / 2, 1e-9), 2 * EllipticE(0.75), 1e-9);
    EXPECT_NEAR(CPnts::AbscissaPoint::Length(e, 1e-9), 8 * EllipticE(0.75), 1e-8);
}

TEST(CPntsAbscissaPoint, BoundedCurvesStopAtTheirEnds)
{
    // Poles evenly along a line: the cubic runs along x = 3t at constant speed.
    math::Array1<gp::Pnt> poles(1, 4);
    for (int i = 1; i <= 4; ++i) poles(i) = gp::Pnt(i - 1, 0, 0);
    math::Array1<double> knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    const Geom::BSplineCurve c(poles, knots, math::Array1<int>(1, 2, 4), 3);
    CPnts::AbscissaPoint ap;
    ap.Init(c, 1e-7);
    EXPECT_NEAR(ap.Length(), 3, 1e-12);
    ap.Perform(1.5, 0, 1e-7);
    ASSERT_TRUE(ap.IsDone());
    EXPECT_NEAR(ap.Parameter(), 0.5, 1e-9);
    ap.Perform(3.5, 0, 1e-7);
    EXPECT_FALSE(ap.IsDone());
    ap.Perform(-0.6, 0.5, 1e-7);
    ASSERT_TRUE(ap.IsDone());
    EXPECT_NEAR(ap.Parameter(), 0.3, 1e-9);

    // A trimmed arc: its ends bound the search.
    util::ref_ptr<Geom::Curve> circle = new Geom::Circle(gp::Ax2(gp::Pnt(0, 0, 0), gp::DZ(), gp::DX()), 2);
    const Geom::TrimmedCurve arc(circle, kPi / 2, kPi);
    EXPECT_NEAR(CPnts::AbscissaPoint::Length(arc, 1e-7), kPi, 1e-9);
    ap.Init(arc, 1e-7);
    ap.Perform(kPi / 2, arc.FirstParameter(), 1e-7);
    ASSERT_TRUE(ap.IsDone());
    EXPECT_NEAR(ap.Parameter(), 3 * kPi / 4, 1e-9);
    ap.Perform(kPi + 0.01, arc.FirstParameter(), 1e-7);
    EXPECT_FALSE(ap.IsDone());

    // A line runs at unit speed.
    const Geom::Line line(gp::Pnt(0, 0, 0), gp::Dir(1, 1, 1));
    ap.Init(line, 1e-7);
    EXPECT_TRUE(std::isinf(ap.Length()));
    ap.Perform(-4, 1, 1e-7);
    ASSERT_TRUE(ap.IsDone());
    EXPECT_NEAR(ap.Parameter(), -3, 1e-12);
}

TEST(CPntsAbscissaPoint, CurvesFarFromTheOriginFinish)
{
    // A straight cubic 30 long at survey coordinates: the speed carries the
    // rounding noise of coordinates near 5e6, which no split can remove, yet
    // the length and the parameter at a length come out (and do not run on).
    math::Array1<gp::Pnt> poles(1, 4);
    for (int i = 1; i <= 4; ++i) poles(i) = gp::Pnt(5e6 + 10 * (i - 1), 5.3e6 + 0.1 * (i - 1), 0);
    math::Array1<double> knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    const Geom::BSplineCurve c(poles, knots, math::Array1<int>(1, 2, 4), 3);
    const double length = 30 * std::sqrt(1 + 1e-4);
    EXPECT_NEAR(CPnts::AbscissaPoint::Length(c, 0, 1, 1e-9), length, 1e-7);
    CPnts::AbscissaPoint ap;
    ap.Init(c, 1e-9);
    ap.Perform(length / 3, 0, 1e-9);
    ASSERT_TRUE(ap.IsDone());
    EXPECT_NEAR(ap.Parameter(), 1.0 / 3, 1e-8);
}
