#include "platform/tensa/Extrema/ExtPC2d.h"
#include "platform/tensa/Geom2d/BSplineCurve.h"
#include "platform/tensa/Geom2d/Circle.h"
#include "platform/tensa/Geom2d/Ellipse.h"
#include "platform/tensa/Geom2d/Line.h"
#include "platform/tensa/Geom2d/TrimmedCurve.h"
#include "platform/tensa/Geom2dInt/Intersection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

util::ref_ptr<Geom2d::Curve> Segment(double x0, double y0, double x1, double y1)
{
    const double len = std::hypot(x1 - x0, y1 - y0);
    util::ref_ptr<Geom2d::Curve> line(new Geom2d::Line(gp::Pnt2d(x0, y0), gp::Dir2d((x1 - x0) / len, (y1 - y0) / len)));
    return new Geom2d::TrimmedCurve(line, 0, len);
}

util::ref_ptr<Geom2d::Curve> Circle(double cx, double cy, double r)
{
    return new Geom2d::Circle(gp::Ax22d(gp::Pnt2d(cx, cy), gp::DX2d()), r);
}

util::ref_ptr<Geom2d::Curve> Arc(double cx, double cy, double r, double a0, double a1)
{
    return new Geom2d::TrimmedCurve(Circle(cx, cy, r), a0, a1);
}

// The points sorted by x, then y, for comparing with hand-made lists.
std::vector<Geom2dInt::IntersectionPoint> Sorted(const Geom2dInt::Intersection& in)
{
    std::vector<Geom2dInt::IntersectionPoint> v;
    for (int i = 1; i <= in.NbPoints(); ++i) v.push_back(in.Point(i));
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
        return a.point.X() != b.point.X() ? a.point.X() < b.point.X() : a.point.Y() < b.point.Y();
    });
    return v;
}

struct Expected {
    double x, y;
    int pos1, pos2;
};

void ExpectPoints(const Geom2d::Curve& c1, const Geom2d::Curve& c2, std::vector<Expected> expected)
{
    const Geom2dInt::Intersection in(c1, c2, 1e-7, 1e-5);
    ASSERT_TRUE(in.IsDone());
    const auto got = Sorted(in);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].point.X(), expected[i].x, 1e-6);
        EXPECT_NEAR(got[i].point.Y(), expected[i].y, 1e-6);
        EXPECT_EQ(int(got[i].position1), expected[i].pos1);
        EXPECT_EQ(int(got[i].position2), expected[i].pos2);
        // The parameters name the same point on both curves.
        EXPECT_NEAR(c1.Value(got[i].param1).Distance(got[i].point), 0, 1e-6);
        EXPECT_NEAR(c2.Value(got[i].param2).Distance(got[i].point), 0, 1e-6);
    }
}

} // namespace

TEST(Geom2dIntersection, LinesMeetInClosedForm)
{
    // Diagonals of the square (−5,−5)–(5,5) cross at the origin, inside both.
    ExpectPoints(*Segment(-5, -5, 5, 5), *Segment(-5, 5, 5, -5), {{0, 0, 1, 1}});
    // Sharing only an end point: the end of the first, the start of the second.
    ExpectPoints(*Segment(10, 20, 20, 20), *Segment(20, 20, 20, 30), {{20, 20, 2, 0}});
    // A T: the end of the upright on the inside of the bar.
    ExpectPoints(*Segment(0, -5, 0, 0), *Segment(-5, 0, 5, 0), {{0, 0, 2, 1}});
    // Parallel, overlapping and missing segments give nothing.
    ExpectPoints(*Segment(0, 0, 10, 0), *Segment(0, 1, 10, 1), {});
    ExpectPoints(*Segment(0, 0, 10, 0), *Segment(5, 0, 15, 0), {});
    ExpectPoints(*Segment(0, 0, 1, 0), *Segment(2, -1, 2, 1), {});
    // An unbounded line against a segment.
    const Geom2d::Line axis(gp::Pnt2d(0, 0), gp::Dir2d(0, 1));
    ExpectPoints(axis, *Segment(-3, 7, 3, 7), {{0, 7, 1, 1}});
}

TEST(Geom2dIntersection, LineAndCircleAgainstClosedForms)
{
    // Circle about (1, 2) of radius 5 and the line y = 5: x = 1 ± 4.
    ExpectPoints(*Segment(-10, 5, 10, 5), *Circle(1, 2, 5), {{-3, 5, 1, 1}, {5, 5, 1, 1}});
    // The circle first: positions follow the curves.
    ExpectPoints(*Circle(1, 2, 5), *Segment(1, 2, 1, 7), {{1, 7, 1, 2}});
    // A line ending on a circle reports its end.
    ExpectPoints(*Segment(-10, 0, -5, 0), *Circle(0, 0, 5), {{-5, 0, 2, 1}});
    // Tangent: one point.
    ExpectPoints(*Segment(-10, 5, 10, 5), *Circle(0, 0, 5), {{0, 5, 1, 1}});
    // The upper half arc keeps only its crossing; at 180° it reports its end.
    ExpectPoints(*Segment(-10, 3, 10, 3), *Arc(0, 0, 5, 0, kPi), {{-4, 3, 1, 1}, {4, 3, 1, 1}});
    ExpectPoints(*Segment(-10, -3, 10, -3), *Arc(0, 0, 5, 0, kPi), {});
    ExpectPoints(*Segment(-10, 0, -2, 0), *Arc(0, 0, 5, 0, kPi), {{-5, 0, 1, 2}});
    // An arc across the angle 0 (300° to 420°).
    ExpectPoints(*Segment(4, -10, 4, 10), *Arc(0, 0, 5, 5 * kPi / 3, 7 * kPi / 3), {{4, -3, 1, 1}, {4, 3, 1, 1}});
}

TEST(Geom2dIntersection, CirclesAgainstClosedForms)
{
    // Radii 5 and 5, centres 6 apart: x = 3, y = ±4.
    ExpectPoints(*Circle(0, 0, 5), *Circle(6, 0, 5), {{3, -4, 1, 1}, {3, 4, 1, 1}});
    // Touching from outside.
    ExpectPoints(*Circle(0, 0, 2), *Circle(5, 0, 3), {{2, 0, 1, 1}});
    // Concentric, apart and nested: nothing.
    ExpectPoints(*Circle(0, 0, 2), *Circle(0, 0, 3), {});
    ExpectPoints(*Circle(0, 0, 2), *Circle(10, 0, 3), {});
    ExpectPoints(*Circle(0, 0, 10), *Circle(1, 0, 3), {});
    // A quarter arc 0°–90° keeps the upper point only.
    ExpectPoints(*Arc(0, 0, 5, 0, kPi / 2), *Circle(6, 0, 5), {{3, 4, 1, 1}});
}

TEST(Geom2dIntersection, EllipseBySubdivisionMatchesClosedForm)
{
    // Ellipse about (1, 1), a = 4 along x, b = 2: the line y = 2 meets it
    // where ((x−1)/4)² = 1 − 1/4, x = 1 ± 2√3.
    const Geom2d::Ellipse e(gp::Ax22d(gp::Pnt2d(1, 1), gp::DX2d()), 4, 2);
    const double s = 2 * std::sqrt(3.0);
    ExpectPoints(*Segment(-10, 2, 10, 2), e, {{1 - s, 2, 1, 1}, {1 + s, 2, 1, 1}});
    // An unbounded line through the centre at 45°: x − 1 = y − 1 = t with
    // t²/16 + t²/4 = 1, t = ±4/√5.
    const double t = 4 / std::sqrt(5.0);
    const Geom2d::Line diag(gp::Pnt2d(1, 1), gp::Dir2d(1, 1));
    ExpectPoints(diag, e, {{1 - t, 1 - t, 1, 1}, {1 + t, 1 + t, 1, 1}});
    // A segment that ends on the ellipse at its vertex (5, 1).
    ExpectPoints(*Segment(8, 1, 5, 1), e, {{5, 1, 2, 1}});
    // Tangent at the top (1, 3).
    ExpectPoints(*Segment(-5, 3, 5, 3), e, {{1, 3, 1, 1}});
}

TEST(Geom2dIntersection, BSplinesBySubdivision)
{
    // A cubic B-spline with collinear poles on y = x is the segment (0,0)–(3,3);
    // against the segment (0,3)–(3,0) it meets at (1.5, 1.5).
    math::Array1<gp::Pnt2d> poles(1, 4);
    for (int i = 1; i <= 4; ++i) poles(i) = gp::Pnt2d(i - 1, i - 1);
    math::Array1<double> knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    math::Array1<int> mults(1, 2);
    mults(1) = mults(2) = 4;
    const Geom2d::BSplineCurve diag(poles, knots, mults, 3);
    ExpectPoints(diag, *Segment(0, 3, 3, 0), {{1.5, 1.5, 1, 1}});
    ExpectPoints(diag, *Circle(0, 0, 2), {{std::sqrt(2.0), std::sqrt(2.0), 1, 1}});
    // At its start it meets the upright through the origin.
    ExpectPoints(diag, *Segment(0, -1, 0, 1), {{0, 0, 0, 1}});
}

TEST(Geom2dIntersection, PointIndexOutsideThrows)
{
    const Geom2dInt::Intersection in(*Circle(0, 0, 1), *Circle(5, 0, 1), 1e-7, 1e-5);
    EXPECT_EQ(in.NbPoints(), 0);
    EXPECT_THROW(in.Point(1), std::out_of_range);
}

TEST(Geom2dIntersection, ExtremaFromPointToCircle)
{
    // From (0,0) to the circle about (5,0) of radius 2: the near and far points.
    const auto c = Circle(5, 0, 2);
    Extrema::ExtPC2d ext;
    ext.Initialize(*c, 10, 1e-5);
    ext.Perform(gp::Pnt2d(0, 0));
    ASSERT_TRUE(ext.IsDone());
    std::vector<double> xs;
    for (int i = 1; i <= ext.NbExt(); ++i) {
        EXPECT_NEAR(ext.Point(i).Value().Y(), 0, 1e-9);
        xs.push_back(ext.Point(i).Value().X());
    }
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 3, 1e-9);
    EXPECT_NEAR(xs[1], 7, 1e-9);
}
