/*
 * Builds one cubic from seven control points in two curve classes and compares their points. One
 * class takes arrays counted from 1 with distinct knots and multiplicities, the other a flat list
 * with the knots written out, so the same data is prepared in both forms first.
 */
#include "platform/tensa/Geom2d/BSplineCurve.h"
#include "zeichna/entities/NurbCurve.h"

#include <gtest/gtest.h>

#include <vector>

// The geometry library's B-spline curve and the drawing library's NURBS
// curve evaluate the same data to the same points.
TEST(GeomBSplineAgreement, CubicCurveMatchesTheNurbCurve)
{
    const std::vector<Zeichna::E2POINT> points = {{0, 0}, {1, 2.5}, {2.5, 3}, {4, 1}, {5.5, -1}, {7, 2}, {8, 0}};
    const std::vector<double> distinct = {0, 0.7, 1.1, 2.6, 4};
    // The sum 4 + 1 + 1 + 1 + 4 = 11 matches 7 poles + degree 3 + 1. The fourfold end knots make
    // the curve start and finish on its outer poles.
    const std::vector<int> mults = {4, 1, 1, 1, 4};
    std::vector<double> flat;
    for (size_t i = 0; i < distinct.size(); ++i) flat.insert(flat.end(), size_t(mults[i]), distinct[i]);

    math::Array1<gp::Pnt2d> poles(1, int(points.size()));
    for (size_t i = 0; i < points.size(); ++i) poles(int(i) + 1) = gp::Pnt2d(points[i].x, points[i].y);
    math::Array1<double> knots(1, int(distinct.size()));
    math::Array1<int> multiplicities(1, int(mults.size()));
    for (size_t i = 0; i < distinct.size(); ++i) {
        knots(int(i) + 1) = distinct[i];
        multiplicities(int(i) + 1) = mults[i];
    }
    const Geom2d::BSplineCurve curve(poles, knots, multiplicities, 3);
    const Zeichna::NurbCurve nurb(points.data(), int(points.size()), sizeof(Zeichna::E2POINT), flat.data(), 3);

    EXPECT_NEAR(curve.Value(0).Distance(poles(1)), 0, 1e-15);
    EXPECT_NEAR(curve.Value(4).Distance(poles(poles.Upper())), 0, 1e-15);
    for (int k = 0; k < 100; ++k) {
        // Dividing by 99 makes the last of the hundred steps land on the end of the domain, u = 4.
        const double u = 4.0 * k / 99;
        Zeichna::E2POINT expected;
        nurb.Point(u, expected);
        const gp::Pnt2d p = curve.Value(u);
        EXPECT_NEAR(p.X(), expected.x, 1e-12) << u;
        EXPECT_NEAR(p.Y(), expected.y, 1e-12) << u;
    }
}
