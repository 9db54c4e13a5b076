/*
 * Checks NurbSurface against small surfaces whose closed forms are known, so expected points and
 * derivatives can be worked out by hand. Two builders pass plain points and one passes weighted
 * points, and each test builds its own surface, so no state carries over from one test to the
 * next. Evaluation, iso-curves and resizing are checked directly. Storage goes through an
 * in-memory file, whose bytes are then damaged at fixed offsets to see that a failed read throws
 * and leaves the target as it was.
 */
#include "zeichna/entities/NurbSurface.h"

#include "platform/fw/Archive.h"
#include "platform/fw/FwException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Zeichna;

namespace {

// Corners (0,0,0), (0,1,0), (1,0,0), (1,1,1): S(u, v) = (u, v, u v).
NurbSurface Bilinear()
{
    // The v index runs fastest: the first stride, two points, steps in u, and the second, one
    // point, steps in v.
    const E3POINT pts[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
    const double k[4] = {0, 0, 1, 1};
    return NurbSurface(pts, 2, 2, 2 * sizeof(E3POINT), sizeof(E3POINT), k, k, 1, 1);
}

// Linear in u, quadratic Bézier in v: S(u, v) = (u, v, v^2).
NurbSurface Parabolic()
{
    E3POINT pts[6];
    // Heights 0, 0, 1 leave only the last Bernstein term, v^2, while the evenly spaced y values 0,
    // 1/2, 1 reproduce v itself.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) pts[i * 3 + j] = {double(i), j / 2.0, j == 2 ? 1.0 : 0.0};
    // Each knot vector holds count + degree + 1 values: 2 + 1 + 1 = 4 in u and 3 + 2 + 1 = 6 in v.
    const double ku[4] = {0, 0, 1, 1};
    const double kv[6] = {0, 0, 0, 1, 1, 1};
    return NurbSurface(pts, 2, 3, 3 * sizeof(E3POINT), sizeof(E3POINT), ku, kv, 1, 2);
}

// A quarter cylinder of radius 1 and height 2: u runs the rational quarter
// arc, v the height. S(u, v) = (cos, sin, 2v).
NurbSurface QuarterCylinder()
{
    const double h = std::sqrt(0.5);
    // Coordinates are not premultiplied by the weight. With the middle weight cos 45°, u = 0.5
    // gives x = y = (0.25 + 0.5 h) / (0.5 + 0.5 h) = 0.7071, which lies on the unit circle.
    const R3POINT arc[3] = {{1, 0, 0, 1}, {1, 1, 0, h}, {0, 1, 0, 1}};
    R3POINT pts[6];
    // Both heights of an arc point share its weight, so the weight depends on u alone and cancels
    // out of z, leaving exactly 2v.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) pts[i * 2 + j] = {arc[i].x, arc[i].y, 2.0 * j, arc[i].w};
    const double ku[6] = {0, 0, 0, 1, 1, 1};
    const double kv[4] = {0, 0, 1, 1};
    return NurbSurface(pts, 3, 2, 2 * sizeof(R3POINT), sizeof(R3POINT), ku, kv, 2, 1);
}

TEST(NurbSurface, BilinearPointAndDerivatives)
{
    const NurbSurface s = Bilinear();
    E3POINT p;
    s.Point(0.5, 0.5, p);
    EXPECT_DOUBLE_EQ(0.5, p.x);
    EXPECT_DOUBLE_EQ(0.5, p.y);
    EXPECT_DOUBLE_EQ(0.25, p.z);
    E3POINT d[4];
    // Entry k * (order + 1) + l holds the derivative taken k times in u and l times in v. For
    // order 1 that puts the point at 0, S_v = (0, 1, u) at 1 and S_u = (1, 0, v) at 2; entry 3
    // exceeds the order and is not compared.
    s.Derivs(0.5, 0.5, 1, d);
    const E3POINT expected[3] = {{.5, .5, .25}, {0, 1, .5}, {1, 0, .5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(expected[i].x, d[i].x) << i;
        EXPECT_DOUBLE_EQ(expected[i].y, d[i].y) << i;
        EXPECT_DOUBLE_EQ(expected[i].z, d[i].z) << i;
    }
}

TEST(NurbSurface, SecondDerivativesFollowEachDegree)
{
    const NurbSurface s = Parabolic();
    E3POINT d[9];
    // The filler 7 tells an entry that was written as zero from one that was never touched.
    for (E3POINT& e : d) e = {7, 7, 7};
    s.Derivs(0.3, 0.6, 2, d);
    // (2,0) is beyond degree 1 in u; (0,2) is S_vv = (0, 0, 2); (1,1) = 0.
    EXPECT_EQ(0.0, d[2 * 3 + 0].x);
    EXPECT_EQ(0.0, d[2 * 3 + 0].z);
    EXPECT_NEAR(0.0, d[0 * 3 + 2].y, 1e-14);
    EXPECT_NEAR(2.0, d[0 * 3 + 2].z, 1e-14);
    EXPECT_NEAR(1.2, d[0 * 3 + 1].z, 1e-14); // S_v = (0, 1, 2v)
    EXPECT_NEAR(0.0, d[1 * 3 + 1].z, 1e-14);
    EXPECT_EQ(7.0, d[2 * 3 + 2].x); // k + l > d is not written
}

TEST(NurbSurface, RationalDerivativesOfACylinder)
{
    const NurbSurface s = QuarterCylinder();
    for (double u : {0.0, 0.3, 0.75, 1.0}) {
        E3POINT p;
        s.RPoint(u, 0.4, p);
        EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-12);
        EXPECT_NEAR(0.8, p.z, 1e-12);
        E3POINT d[9];
        s.RDerivs(u, 0.4, 2, d);
        // Differentiating x^2 + y^2 = 1 gives p · S_u = 0, whatever the speed of the
        // parameterization. With order 2 the rows are three entries wide, so S_u is at 3, S_uv at
        // 4 and S_uu at 6.
        EXPECT_NEAR(0.0, p.x * d[3].x + p.y * d[3].y, 1e-12); // S_u is tangent to the arc
        EXPECT_NEAR(0.0, d[3].z, 1e-12);
        EXPECT_NEAR(2.0, d[1].z, 1e-12); // S_v = (0, 0, 2)
        EXPECT_NEAR(0.0, d[1].x, 1e-12);
        EXPECT_NEAR(0.0, d[4].x, 1e-12); // S_uv = 0
        EXPECT_NEAR(0.0, d[4].y, 1e-12);
        EXPECT_NEAR(0.0, d[2].z, 1e-12); // S_vv = 0
    }
    // S_uu against central differences of the point.
    const double u = 0.4, h = 1e-4;
    E3POINT a, b, c, d[9];
    s.RPoint(u - h, 0.5, a);
    s.RPoint(u, 0.5, b);
    s.RPoint(u + h, 0.5, c);
    s.RDerivs(u, 0.5, 2, d);
    // With h = 1e-4 both the truncation error and the round-off divided by h^2 stay far below the
    // tolerance of 1e-3.
    EXPECT_NEAR((c.x - 2 * b.x + a.x) / (h * h), d[6].x, 1e-3);
    EXPECT_NEAR((c.y - 2 * b.y + a.y) / (h * h), d[6].y, 1e-3);
}

TEST(NurbSurface, IsoCurves)
{
    const NurbSurface s = Parabolic();
    NurbCurve c;
    // Fixing u leaves a curve in v, hence degree 2 and 3 + 2 + 1 = 6 knots. At the clamped end u =
    // 0 its control points are the first row of the net, so they are compared exactly.
    s.IsoCurveU(0.0, c);
    EXPECT_EQ(2, c.GetDegree());
    ASSERT_EQ(3, c.GetNumControlPoints());
    ASSERT_EQ(6, c.GetNumKnots());
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(s.GetControlPoint(0, j).y, c.GetControlPoint(j).y);
        EXPECT_EQ(s.GetControlPoint(0, j).z, c.GetControlPoint(j).z);
    }
    // The same curve object is reused, so its former degree and points must be replaced. The curve
    // now runs in u.
    s.IsoCurveV(0.5, c);
    EXPECT_EQ(1, c.GetDegree());
    ASSERT_EQ(2, c.GetNumControlPoints());
    E3POINT p, q;
    c.RPoint(0.25, p);
    s.RPoint(0.25, 0.5, q);
    EXPECT_NEAR(q.x, p.x, 1e-14);
    EXPECT_NEAR(q.y, p.y, 1e-14);
    EXPECT_NEAR(q.z, p.z, 1e-14);
}

TEST(NurbSurface, ResetKeepsCountsUntilResize)
{
    NurbSurface s = Bilinear();
    s.Reset();
    EXPECT_EQ(3, s.GetNumKnotsU()); // nU + 0 + 1 while the vector is empty
    EXPECT_EQ(0u, s.GetKnotsU().Size());
    E3POINT p;
    EXPECT_THROW(s.Point(0.5, 0.5, p), fw::InvalidArgException);
    // Resize takes both counts, then both degrees, and allocates the knots again: 2 + 1 + 1 and 3
    // + 2 + 1.
    s.Resize(2, 3, 1, 2);
    EXPECT_EQ(4, s.GetNumKnotsU());
    EXPECT_EQ(4u, s.GetKnotsU().Size());
    EXPECT_EQ(6u, s.GetKnotsV().Size());
}

std::string Record(const NurbSurface& s)
{
    fw::CMemFile file;
    fw::CArchive ar(&file, fw::CArchive::store);
    s.Write(ar);
    ar.Close();
    return file.GetData();
}

void ReadRecord(const std::string& bytes, NurbSurface& s)
{
    fw::CMemFile file(bytes);
    fw::CArchive ar(&file, fw::CArchive::load);
    s.Read(ar);
}

TEST(NurbSurface, ArchiveRoundTripAndBadRecords)
{
    const NurbSurface s = QuarterCylinder();
    const std::string bytes = Record(s);
    // The header takes 18 bytes, with nU at offset 10 and the u knots from 18 on. Ten knots, six
    // points of four doubles and a closing byte bring the total to 291.
    EXPECT_EQ(1u + 8 + 1 + 8 + (6 + 4) * 8 + 6 * 32 + 1, bytes.size());
    NurbSurface back;
    ReadRecord(bytes, back);
    EXPECT_EQ(2, back.GetDegreeU());
    EXPECT_EQ(1, back.GetDegreeV());
    EXPECT_EQ(3, back.GetNumControlPointsU());
    EXPECT_EQ(2, back.GetNumControlPointsV());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.GetKnotU(i), back.GetKnotU(i));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.GetKnotV(i), back.GetKnotV(i));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(s.GetControlPoint(i, j).x, back.GetControlPoint(i, j).x);
            EXPECT_EQ(s.GetControlPoint(i, j).w, back.GetControlPoint(i, j).w);
        }

    std::string tag7 = bytes;
    tag7[0] = 7;
    std::string shortDegree = bytes;
    shortDegree[10] = 1; // nU = 1 below degree 2 + 1
    std::string badKnot = bytes;
    // Offset 18 + 8 * 4 is u knot 4. Its two highest bytes, last in little-endian order, become FF
    // F8: all exponent bits set and a nonzero fraction.
    badKnot[18 + 8 * 4 + 7] = char(0xFF); // a NaN in the u knots
    badKnot[18 + 8 * 4 + 6] = char(0xF8);
    // Forty bytes end inside the third u knot, so this record fails after a valid header.
    for (const std::string& bad : {tag7, shortDegree, badKnot, bytes.substr(0, 40)}) {
        // The target starts with a shape unlike the record's, so a partly applied read would show
        // in its degree or counts.
        NurbSurface t = Bilinear();
        EXPECT_THROW(ReadRecord(bad, t), fw::ArchiveException);
        EXPECT_EQ(1, t.GetDegreeU());
        EXPECT_EQ(2, t.GetNumControlPointsV());
        EXPECT_EQ(4u, t.GetControlPoints().Size());
    }
}

} // namespace
