#include "platform/tensa/Extrema/ExtPC2d.h"
#include "platform/tensa/Extrema/LocateExtPC2d.h"
#include "platform/tensa/Geom2d/BSplineCurve.h"
#include "platform/tensa/Geom2d/Circle.h"
#include "platform/tensa/Geom2d/Ellipse.h"
#include "platform/tensa/Geom2d/Line.h"
#include "platform/tensa/Geom2d/TrimmedCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
}

TEST(ExtremaLocate, CircleFromAnyStartFindsTheClosedForm)
{
    // Circle about (1, −2), radius 3; the nearest point to P lies on the ray
    // from the centre through P, at the angle atan2 of that ray.
    const Geom2d::Circle c(gp::Ax22d(gp::Pnt2d(1, -2), gp::DX2d()), 3);
    const gp::Pnt2d points[] = {{6, 2}, {1, -1}, {-4, -2}, {1.5, -9}};
    for (const gp::Pnt2d& p : points) {
        double angle = std::atan2(p.Y() + 2, p.X() - 1);
        if (angle < 0) angle += 2 * kPi;
        const double dist = std::hypot(p.X() - 1, p.Y() + 2) - 3;
        for (int k = 0; k < 16; ++k) {
            const double u0 = 2 * kPi * k / 16;
            const Extrema::LocateExtPC2d loc(p, c, u0, 0, 2 * kPi, 1e-4);
            ASSERT_TRUE(loc.IsDone());
            EXPECT_TRUE(loc.IsMin());
            double u = loc.Point().Parameter();
            // The angle 0 and 2π are the same point.
            if (angle < 1e-9 && u > kPi) u -= 2 * kPi;
            EXPECT_NEAR(u, angle, 1e-9) << u0;
            EXPECT_NEAR(loc.SquareDistance(), dist * dist, 1e-9);
        }
    }
}

TEST(ExtremaLocate, BoundsAndUnboundedLines)
{
    const Geom2d::Circle c(gp::Ax22d(gp::Pnt2d(0, 0), gp::DX2d()), 1);
    // Nearest point at angle π/2, but the search is held to [0, 1]: the end 1 is nearest there.
    const Extrema::LocateExtPC2d held(gp::Pnt2d(0, 5), c, 0.5, 0, 1, 1e-4);
    ASSERT_TRUE(held.IsDone());
    EXPECT_NEAR(held.Point().Parameter(), 1, 1e-12);

    const Geom2d::Line line(gp::Pnt2d(1, 1), gp::Dir2d(1, 1));
    const Extrema::LocateExtPC2d foot(gp::Pnt2d(3, 1), line, -100, -1e300, 1e300, 1e-4);
    ASSERT_TRUE(foot.IsDone());
    EXPECT_NEAR(foot.Point().Parameter(), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(foot.SquareDistance(), 2, 1e-12);
}

TEST(ExtremaExtPC2d, AllFeetOfPerpendiculars)
{
    // Ellipse radii 2 and 1 about the origin seen from its centre: four
    // extrema, minima at the ends of the minor axis (distance 1), maxima at
    // the ends of the major axis (distance 2).
    const Geom2d::Ellipse e(gp::Ax22d(gp::Pnt2d(0, 0), gp::DX2d()), 2, 1);
    Extrema::ExtPC2d ext;
    ext.Initialize(e, 10, 1e-5);
    ext.Perform(gp::Pnt2d(0, 0));
    ASSERT_TRUE(ext.IsDone());
    ASSERT_EQ(ext.NbExt(), 4);
    const double expectedU[] = {0, kPi / 2, kPi, 3 * kPi / 2};
    for (int n = 1; n <= 4; ++n) {
        EXPECT_NEAR(ext.Point(n).Parameter(), expectedU[n - 1], 1e-9);
        EXPECT_EQ(ext.IsMin(n), n % 2 == 0);
        EXPECT_NEAR(ext.SquareDistance(n), n % 2 == 0 ? 1 : 4, 1e-9);
    }

    // A point off the centre of a circle: the nearest and the farthest point.
    const Geom2d::Circle c(gp::Ax22d(gp::Pnt2d(0, 0), gp::DX2d()), 2);
    ext.Initialize(c, 10, 1e-5);
    ext.Perform(gp::Pnt2d(-3, 0));
    ASSERT_TRUE(ext.IsDone());
    ASSERT_EQ(ext.NbExt(), 2);
    EXPECT_NEAR(ext.Point(1).Parameter(), 0, 1e-9);
    EXPECT_FALSE(ext.IsMin(1));
    EXPECT_NEAR(ext.Point(2).Parameter(), kPi, 1e-9);
    EXPECT_TRUE(ext.IsMin(2));
    EXPECT_NEAR(ext.SquareDistance(2), 1, 1e-12);

    // From the centre of a circle every point is as near: no answer.
    ext.Perform(gp::Pnt2d(0, 0));
    EXPECT_FALSE(ext.IsDone());

    // A segment whose perpendicular foot lies beyond its end: no extremum.
    util::ref_ptr<Geom2d::Curve> line = new Geom2d::Line(gp::Pnt2d(0, 0), gp::DX2d());
    const Geom2d::TrimmedCurve seg(line, 0, 1);
    ext.Initialize(seg, 10, 1e-5);
    ext.Perform(gp::Pnt2d(2, 1));
    ASSERT_TRUE(ext.IsDone());
    EXPECT_EQ(ext.NbExt(), 0);
    ext.Perform(gp::Pnt2d(0.25, 1));
    ASSERT_EQ(ext.NbExt(), 1);
    EXPECT_NEAR(ext.Point(1).Parameter(), 0.25, 1e-12);
    EXPECT_THROW(ext.Point(2), std::out_of_range);
}

TEST(ExtremaExtPC2d, BSplineWithLinearPrecision)
{
    // Poles evenly on a parabola's control polygon: the quadratic Bézier
    // (0,0) (1,2) (2,0) is x = 2t, y = 4t(1 − t); from (1, 3) the only
    // extremum is its apex at t = 1/2, 1 away.
    math::Array1<gp::Pnt2d> poles(1, 3);
    poles(1) = {0, 0};
    poles(2) = {1, 2};
    poles(3) = {2, 0};
    math::Array1<double> knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    math::Array1<int> mults(1, 2, 3);
    const Geom2d::BSplineCurve c(poles, knots, mults, 2);
    Extrema::ExtPC2d ext;
    ext.Initialize(c, 10, 1e-5);
    ext.Perform(gp::Pnt2d(1, 3));
    ASSERT_TRUE(ext.IsDone());
    ASSERT_EQ(ext.NbExt(), 1);
    EXPECT_NEAR(ext.Point(1).Parameter(), 0.5, 1e-12);
    EXPECT_NEAR(ext.SquareDistance(1), 4, 1e-12);
    const Extrema::LocateExtPC2d loc(gp::Pnt2d(1, 3), c, 0.1, 0, 1, 1e-4);
    ASSERT_TRUE(loc.IsDone());
    EXPECT_NEAR(loc.Point().Parameter(), 0.5, 1e-12);
}
