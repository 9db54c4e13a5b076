/*
 * Checks the geometry helpers on inputs small enough to work out by hand, so many results can be
 * compared exactly and the rest within a small tolerance. Besides ordinary values, the tests fix
 * what happens at borders and on degenerate input such as null arrays, equal points, parallel
 * lines and collinear corners. Several helpers deliver a value through an output argument, and the
 * tests also state whether that argument is written on failure. The spline test depends on call
 * order, because evaluating a point prepares the object that the later checks inspect.
 */
#include "zeichna/document/GeometryHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using Tensa::Vector2d;
using Tensa::Vector2f;
using Tensa::Vector3d;
using Tensa::Vector3f;

namespace {
constexpr double Pi = std::numbers::pi;
}

TEST(GeometryHelpers, PointInConvexPolygon)
{
    const Vector2f square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(PtIsInsideConvexPoly(square, 4, {0.5f, 0.5f}), 1);
    // A point on an edge counts as inside.
    EXPECT_EQ(PtIsInsideConvexPoly(square, 4, {1, 0.5f}), 1);
    EXPECT_EQ(PtIsInsideConvexPoly(square, 4, {2, 0.5f}), 0);
    // The same square with its corners in the opposite order rejects its own centre: the test
    // relies on counterclockwise corners.
    const Vector2f clockwise[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_EQ(PtIsInsideConvexPoly(clockwise, 4, {0.5f, 0.5f}), 0);
    EXPECT_EQ(PtIsInsideConvexPoly(nullptr, 4, {0.5f, 0.5f}), 0);
    EXPECT_EQ(PtIsInsideConvexPoly(square, 0, {0.5f, 0.5f}), 0);

    util::PodVector<Vector2f> v;
    EXPECT_EQ(PtIsInsideConvexPoly(v, {0.5f, 0.5f}), 0);
    for (const auto& p : square) v.PushBack(p);
    EXPECT_EQ(PtIsInsideConvexPoly(v, {0.5f, 0.5f}), 1);
}

TEST(GeometryHelpers, SegmentIntersection)
{
    // The marker -7 reveals whether the call wrote t.
    double t = -7;
    // The segments cross at (1, 0), halfway along the first one, so t = 0.5 is measured along the
    // first segment.
    EXPECT_EQ(IsSchnittPunkt({0, 0}, {2, 0}, {1, -1}, {1, 1}, &t), 1);
    EXPECT_DOUBLE_EQ(t, 0.5);
    t = -7;
    // Parallel lines have no crossing, so t keeps its marker.
    EXPECT_EQ(IsSchnittPunkt({0, 0}, {1, 0}, {0, 1}, {1, 1}, &t), 0);
    EXPECT_EQ(t, -7);
    // The lines cross beyond the end of the first segment: t is still written.
    EXPECT_EQ(IsSchnittPunkt({0, 0}, {1, 0}, {3, -1}, {3, 1}, &t), 0);
    EXPECT_DOUBLE_EQ(t, 3);
    // End points count.
    EXPECT_EQ(IsSchnittPunkt({0, 0}, {1, 0}, {1, 0}, {1, 1}, &t), 1);
}

TEST(GeometryHelpers, GuardedFunctions)
{
    EXPECT_EQ(MyAtan2(0, 0), 0);
    EXPECT_DOUBLE_EQ(MyAtan2(0, -1), Pi);
    // Zero to a negative power would be infinite; the guard returns 0.
    EXPECT_EQ(MyPow(0, -1), 0);
    EXPECT_DOUBLE_EQ(MyPow(2, 10), 1024);
    // Zero counts as positive, even with a negative sign bit, so the result is never 0 here.
    EXPECT_EQ(Signum(0.0), 1.0);
    EXPECT_EQ(Signum(-0.0), 1.0);
    EXPECT_EQ(Signum(0.0f), 1.0f);
    EXPECT_EQ(Signum(-3.0f), -1.0f);
    // This value is too small for a float and would become zero there, so the call must stay in
    // double to give -1.
    EXPECT_EQ(Signum(-1e-300), -1.0);
    // The second argument selects the range. With 1 the angle is folded around zero, 3 pi / 2 - 2
    // pi = -pi / 2; with 0 it is made positive by adding 2 pi.
    EXPECT_NEAR(dNormalizeArc(3 * Pi / 2, 1), -Pi / 2, 1e-12);
    EXPECT_NEAR(dNormalizeArc(-Pi / 2, 0), 3 * Pi / 2, 1e-12);
}

TEST(GeometryHelpers, Superellipsoid)
{
    Vector3d p;
    CalcEllPoint(0, 0, 2, p);
    EXPECT_EQ(p, Vector3d(1, 0, 0));
    // e = 1: exponent 2, so x = cos^2(pi/4) = 0.5 and y = sin^2(pi/4) = 0.5.
    CalcEllPoint(Pi / 4, 0, 1, p);
    EXPECT_NEAR(p.x, 0.5, 1e-12);
    EXPECT_NEAR(p.y, 0.5, 1e-12);
    EXPECT_NEAR(p.z, 0, 1e-12);
    Vector3f f;
    // The sign of the sine has to survive the power: squaring -0.707 directly would give +0.5
    // instead of -0.5.
    CalcEllPoint(-Pi / 4, 0, 1, f);
    EXPECT_NEAR(f.y, -0.5f, 1e-6);

    // The sphere normal is the point; e = 1 has exponent 0 for the normal.
    CalcEllNormal(0.3, 0.2, 2, p);
    EXPECT_NEAR(p.x, std::cos(0.3) * std::cos(0.2), 1e-12);
    // Any factor to the power 0 is 1, hence (1, 1, 1). The normal is therefore not scaled to unit
    // length.
    CalcEllNormal(Pi / 4, Pi / 4, 1, p);
    EXPECT_EQ(p, Vector3d(1, 1, 1));
}

TEST(GeometryHelpers, DirectionsAndNormals)
{
    // The vector (3, 4) has length 5, so a wanted length of 10 doubles it.
    EXPECT_EQ(Direction2D(Vector2f(0, 0), Vector2f(3, 4), 10.0f), Vector2f(6, 8));
    // Equal points have no direction. The result is the zero vector rather than a division by
    // zero.
    EXPECT_EQ(Direction2D(Vector2d(1, 1), Vector2d(1, 1), 10.0), Vector2d(0, 0));
    EXPECT_EQ(Direction3D(Vector3d(0, 0, 0), Vector3d(0, 0, 2), 5.0), Vector3d(0, 0, 5));

    Vector3f n;
    // The first three points lie on one line, so a normal can only be found by going on to the
    // fourth.
    const Vector3f bend[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    EXPECT_TRUE(CalcNormalFast(bend, 4, n));
    EXPECT_EQ(n, Vector3f(0, 0, 1));
    const Vector3f clockwise[3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    EXPECT_TRUE(CalcNormalFast(clockwise, 3, n));
    EXPECT_EQ(n, Vector3f(0, 0, -1));
    // The preset value shows that a failed call still writes n: it falls back to (0, 0, 1) and
    // returns false.
    n = Vector3f(5, 5, 5);
    EXPECT_FALSE(CalcNormalFast(bend, 3, n));
    EXPECT_EQ(n, Vector3f(0, 0, 1));
    Vector3d nd;
    EXPECT_FALSE(CalcNormalFast(static_cast<const Vector3d*>(nullptr), 2, nd));
    EXPECT_EQ(nd, Vector3d(0, 0, 1));
    EXPECT_EQ(MakePOINT(-3, 7), (POINT{-3, 7}));
}

TEST(GeometryHelpers, D3DConversionIsTheTranspose)
{
    // Twelve different numbers make any swapped or misplaced element visible.
    Tensa::AffineTransformation3d t(Tensa::Matrix3d(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3d(10, 11, 12));
    D3DXMATRIX m;
    Zeichna::Convert::ToD3D(t, m);
    EXPECT_EQ(m, D3DXMATRIX(1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 10, 11, 12, 1));
    // A row vector times m is the affine map of the point.
    D3DXVECTOR4 r;
    const D3DXVECTOR3 p(1, -1, 2);
    D3DXVec3Transform(&r, &p, &m);
    // Worked out for x: 1 * 1 - 1 * 2 + 2 * 3 + 10 = 15. In the same way y is 22 and z is 29.
    const Vector3d q = t.Transform(Vector3d(1, -1, 2));
    EXPECT_FLOAT_EQ(r.x, static_cast<float>(q.x));
    EXPECT_FLOAT_EQ(r.y, static_cast<float>(q.y));
    EXPECT_FLOAT_EQ(r.z, static_cast<float>(q.z));

    m._14 = 99; // the fourth column is ignored on the way back
    Tensa::AffineTransformation3f back;
    Zeichna::Convert::FromD3D(m, back);
    EXPECT_EQ(back.matrix, Tensa::Matrix3f(1, 2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_EQ(back.translation, Vector3f(10, 11, 12));
}

TEST(GeometryHelpers, QuadraticSpline)
{
    Zeichna::CSpline s;
    EXPECT_EQ(s.m_k, 0);
    const Vector2f pts[3] = {{0, 0}, {1, 1}, {2, 0}};
    // Knots 0 0 0 1 1 1, basis values 0.25, 0.5, 0.25 at t = 0.5.
    const Vector2f p = s.GetSplinePoint(pts, 3, 0.5f);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    // These members were set by the call above, so this check and the knot checks must come after
    // it.
    EXPECT_EQ(s.m_k, 3);
    EXPECT_EQ(s.m_m, 2);
    for (int j = 0; j < 6; ++j) EXPECT_EQ(s.Knot(j), j < 3 ? 0.0f : 1.0f) << j;
    EXPECT_FLOAT_EQ(s.SpliN(0, 3, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(s.SpliN(1, 3, 0.5f), 0.5f);
    // A parameter below the range gives the first point, and the upper end gives exactly the last
    // one.
    EXPECT_EQ(s.GetSplinePoint(pts, 3, -1), pts[0]);
    EXPECT_EQ(s.GetSplinePoint(pts, 3, 1), pts[2]);
    EXPECT_EQ(s.GetSplinePoint(nullptr, 0, 0.5f), Vector2f(0, 0));
}
