/*
 * Checks the conversion of B-spline curves and surfaces into Bézier segments, and the evaluator
 * that computes and draws them. Setup turns a knot vector into breakpoints, Convert writes the
 * control points of the segments into a work array, and the evaluator is then pointed at one
 * segment through its offset and stride. Results are compared with the curve or surface evaluated
 * directly from its B-spline form. The drawing tests set a grid on a small patch and read the
 * calls back from a recording context, which also serves for hit tests.
 */
#include "zeichna/entities/BezierConversion.h"
#include "zeichna/entities/NurbCurve.h"
#include "zeichna/entities/NurbEvaluator.h"
#include "zeichna/entities/NurbSurface.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Zeichna;

namespace {

struct Converted {
    NurbBezierConversion u;
    util::PodVector<double> work;
};

// Converts a curve and checks every segment against the B-spline itself.
void ExpectSegmentsMatch(const NurbCurve& c, int dimension, bool rational, int spans, double tol)
{
    Converted cv;
    // The order, degree plus one, is the number of control points in a Bézier segment.
    const int k = c.GetDegree() + 1;
    cv.u.Setup(c.GetKnots().begin(), c.GetKnots().end(), 32, k, nullptr);
    const int coords = dimension + (rational ? 1 : 0);
    cv.u.Convert(c.GetControlPoints().Data(), dimension, coords, cv.work);
    // A fatal failure leaves this helper, not the calling test, and keeps the loop from reading
    // breakpoints that do not exist.
    ASSERT_EQ(spans, cv.u.GetSpanCount());
    NurbEvaluator ev;
    const NurbBreakpoint* bp = cv.u.GetBreakpoints();
    for (int s = 0; s < spans; ++s) {
        // Segment s lies between breakpoints s and s + 1 and has its own block of control points
        // in the work array, found through SpanOffset.
        ev.InitCurve(bp[s], bp[s + 1], cv.u.GetWorkStride(), k, cv.work.Data() + cv.u.SpanOffset(s), dimension,
                     rational);
        for (int i = 0; i <= 8; ++i) {
            const double u = bp[s].value + (bp[s + 1].value - bp[s].value) * i / 8;
            double got[3];
            ev.CurvePointAt(u, got);
            E3POINT want;
            c.RPoint(u, want);
            EXPECT_NEAR(want.x, got[0], tol) << s << " " << u;
            EXPECT_NEAR(want.y, got[1], tol) << s << " " << u;
            if (dimension == 3) {
                EXPECT_NEAR(want.z, got[2], tol) << s << " " << u;
            }
        }
    }
}

TEST(BezierConversion, ClampedCubicGivesThreeSegmentsOfFourPoints)
{
    const double knots[10] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    const E3POINT pts[6] = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 3, 0}, {4, 0, 2}, {5, 1, 0}};
    const NurbCurve c(pts, 6, sizeof(E3POINT), knots, 3);
    Converted cv;
    EXPECT_EQ(0, cv.u.Setup(knots, knots + 10, 32, 4, nullptr));
    ASSERT_EQ(3, cv.u.GetSpanCount());
    const NurbBreakpoint* bp = cv.u.GetBreakpoints();
    // Value, multiplicity and knots to insert. A cubic needs a breakpoint four times: the ends
    // have that and lack none, while 1 and 2 occur once and lack 3.
    const NurbBreakpoint expected[4] = {{0, 4, 0}, {1, 1, 3}, {2, 1, 3}, {3, 4, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].value, bp[i].value);
        EXPECT_EQ(expected[i].multiplicity, bp[i].multiplicity);
        EXPECT_EQ(expected[i].insertions, bp[i].insertions);
    }
    cv.u.Convert(c.GetControlPoints().Data(), 3, 3, cv.work);
    // Segment 0 ends where segment 1 starts: the value is stored twice.
    const double* end0 = cv.work.Data() + cv.u.SpanOffset(0) + 3 * cv.u.GetWorkStride();
    const double* start1 = cv.work.Data() + cv.u.SpanOffset(1);
    EXPECT_NE(end0, start1);
    // Compared exactly, without a tolerance: the segments must join with no gap at all.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(end0[i], start1[i]);
    // Independently: the curve at u = 1.
    E3POINT at1;
    c.Point(1.0, at1);
    EXPECT_NEAR(at1.x, start1[0], 1e-6);
    EXPECT_NEAR(at1.y, start1[1], 1e-6);
    // The factors are single precision (2/3 among them), hence the tolerance.
    ExpectSegmentsMatch(c, 3, false, 3, 1e-6);
}

TEST(BezierConversion, KnotsCloserThanTheMergeDistanceAreOneBreakpoint)
{
    const double b = 1 + 5e-6;
    const double knots[10] = {0, 0, 0, 0, 1, b, 2, 2, 2, 2};
    NurbBezierConversion u;
    u.Setup(knots, knots + 10, 32, 4, nullptr);
    // Counted apart, 1 and 1.000005 would make three spans; merged, they keep the first value and
    // add up their multiplicities.
    ASSERT_EQ(2, u.GetSpanCount());
    EXPECT_EQ(1.0, u.GetBreakpoints()[1].value);
    EXPECT_EQ(2, u.GetBreakpoints()[1].multiplicity);
    // A chain of near-equal end knots stays one breakpoint: the domain end.
    const double chain[10] = {0, 0, 0, 0, 1, 3 - 6e-6, 3, 3 + 3e-6, 3 + 6e-6, 3 + 6e-6};
    u.Setup(chain, chain + 10, 32, 4, nullptr);
    ASSERT_EQ(2, u.GetSpanCount());
    // The five knots from 3 - 6e-6 to 3 + 6e-6 spread over 1.2e-5, but neighbours are at most 6e-6
    // apart. Their multiplicity of 5 exceeds the order 4, and Convert below has to cope with that.
    EXPECT_EQ(5, u.GetBreakpoints()[2].multiplicity);
    const H3POINT pts[6] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}, {5, 1, 0, 1}};
    util::PodVector<double> work;
    u.Convert(pts, 2, 2, work);
    // The whole domain is 5e-6 wide and shrinks to one breakpoint, which leaves no span.
    const double tiny[8] = {0, 0, 0, 0, 5e-6, 5e-6, 5e-6, 5e-6};
    u.Setup(tiny, tiny + 8, 32, 4, nullptr);
    EXPECT_EQ(0, u.GetSpanCount());
}

TEST(BezierConversion, UnclampedAndRationalCurves)
{
    // Uniform cubic: the domain 3..6 starts inside the knot run.
    const double uniform[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const E2POINT pts[6] = {{0, 0}, {1, 3}, {3, 4}, {5, 1}, {6, 5}, {8, 2}};
    const NurbCurve c(pts, 6, sizeof(E2POINT), uniform, 3);
    NurbBezierConversion probe;
    EXPECT_EQ(2, probe.Setup(uniform, uniform + 10, 32, 4, nullptr));
    // With 6 points and degree 3 the domain runs from knots[3] to knots[6], hence three spans.
    ExpectSegmentsMatch(c, 2, false, 3, 1e-6);

    // A fifth knot at the start: the first control point is not used.
    const double five[11] = {0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    // The first point lies well away from its neighbour, so the comparison would fail if the
    // conversion used it.
    const E2POINT seven[7] = {{9, 9}, {0, 0}, {1, 3}, {3, 4}, {5, 1}, {6, 5}, {8, 2}};
    const NurbCurve c5(seven, 7, sizeof(E2POINT), five, 3);
    probe.Setup(five, five + 11, 32, 4, nullptr);
    EXPECT_EQ(1, probe.GetFirstInputPoint());
    ExpectSegmentsMatch(c5, 2, false, 3, 1e-6);

    // Weight of the corner points of a unit circle made of four quarter arcs. Halfway along a
    // quarter, x = (1 + 2h) / (2 + 2h) = 2.41421 / 3.41421 = 0.70711, as on the circle.
    const double h = std::sqrt(0.5);
    const R2POINT circle[9] = {{1, 0, 1},   {1, 1, h},  {0, 1, 1},  {-1, 1, h}, {-1, 0, 1},
                               {-1, -1, h}, {0, -1, 1}, {1, -1, h}, {1, 0, 1}};
    const double ck[12] = {0, 0, 0, .25, .25, .5, .5, .75, .75, 1, 1, 1};
    // The interior knots already occur twice, which is the degree, so an inserted knot just
    // doubles the shared point and no fraction gets rounded; hence the much tighter tolerance.
    ExpectSegmentsMatch(NurbCurve(circle, 9, sizeof(R2POINT), ck, 2), 2, true, 4, 1e-12);
}

TEST(BezierConversion, SurfacePatchesMatchTheSurface)
{
    // Biquadratic in u with an interior knot, cubic Bézier in v, rational.
    const double ku[7] = {0, 0, 0, 0.4, 1, 1, 1};
    const double kv[8] = {0, 0, 0, 0, 2, 2, 2, 2};
    R3POINT pts[4 * 4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            pts[i * 4 + j] = {double(i), double(j), std::sin(i + 2.0 * j), 1.0 + 0.25 * ((i + j) % 3)};
    const NurbSurface s(pts, 4, 4, 4 * sizeof(R3POINT), sizeof(R3POINT), ku, kv, 2, 3);
    NurbBezierConversion u, v;
    util::PodVector<double> work;
    // u takes the address of v before v is set up, and u.Convert below does both directions in one
    // call, so both Setup calls must come before it. The distance 32 * 4 covers the four control
    // points that v has in a row.
    u.Setup(ku, ku + 7, 32 * 4, 3, &v);
    v.Setup(kv, kv + 8, 32, 4, nullptr);
    u.Convert(s.GetControlPoints().Data(), 3, 4, work);
    ASSERT_EQ(2, u.GetSpanCount());
    ASSERT_EQ(1, v.GetSpanCount());
    NurbEvaluator ev;
    for (int su = 0; su < 2; ++su) {
        const NurbBreakpoint* bu = u.GetBreakpoints() + su;
        const NurbBreakpoint* bv = v.GetBreakpoints();
        ev.InitSurface(bu[0], bu[1], bv[0], bv[1], u.GetWorkStride(), 3, v.GetWorkStride(), 4,
                       work.Data() + u.SpanOffset(su) + v.SpanOffset(0), true);
        for (double a : {0.0, 0.3, 1.0})
            for (double b : {0.0, 0.5, 1.0}) {
                const double pu = bu[0].value + a * (bu[1].value - bu[0].value);
                const double pv = bv[0].value + b * (bv[1].value - bv[0].value);
                float got[6];
                ev.SurfacePointNormalAt(pu, pv, got);
                E3POINT want;
                s.RPoint(pu, pv, want);
                EXPECT_NEAR(want.x, got[0], 1e-5);
                EXPECT_NEAR(want.y, got[1], 1e-5);
                EXPECT_NEAR(want.z, got[2], 1e-5);
                // The normal is perpendicular to both surface tangents.
                E3POINT d[4];
                // First derivatives in both directions: d[1] is the tangent along v and d[2] the
                // one along u.
                s.RDerivs(pu, pv, 1, d);
                const double nu = got[3] * d[2].x + got[4] * d[2].y + got[5] * d[2].z;
                const double nv = got[3] * d[1].x + got[4] * d[1].y + got[5] * d[1].z;
                EXPECT_NEAR(0.0, nu, 1e-4);
                EXPECT_NEAR(0.0, nv, 1e-4);
                // Without this check a zero normal would pass both tangent checks.
                EXPECT_NEAR(1.0, std::sqrt(got[3] * got[3] + got[4] * got[4] + got[5] * got[5]), 1e-5);
            }
    }
}

TEST(NurbEvaluator, BernsteinValuesAndDerivatives)
{
    double b[4], d[4];
    // The first argument is the order, not the degree: 2 gives 1 - t and t, 1 gives the constant
    // 1. 0.25 and 0.75 are exact in binary, so they can be compared with EQ.
    NurbEvaluator::BernsteinBasis(2, 0.25, b);
    EXPECT_EQ(0.75, b[0]);
    EXPECT_EQ(0.25, b[1]);
    NurbEvaluator::BernsteinBasis(1, 0.25, b);
    EXPECT_EQ(1.0, b[0]);
    // Cubic: (1-t)^3, 3t(1-t)^2, 3t^2(1-t), t^3; derivatives without the
    // factor 3: -(1-t)^2, (1-t)^2 - 2t(1-t), 2t(1-t) - t^2, t^2.
    const double t = 0.3, s = 0.7;
    NurbEvaluator::BernsteinBasisDerivs(4, t, b, d);
    const double eb[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    const double ed[4] = {-s * s, s * s - 2 * t * s, 2 * t * s - t * t, t * t};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(eb[i], b[i], 1e-15);
        EXPECT_NEAR(ed[i], d[i], 1e-15);
    }
    NurbEvaluator::BernsteinBasisDerivs(2, t, b, d);
    EXPECT_EQ(-1.0, d[0]);
    EXPECT_EQ(1.0, d[1]);
}

TEST(NurbEvaluator, GridEndsExactlyAtTheSpanEnd)
{
    NurbEvaluator ev;
    ev.SetCurveGrid(3, 0.1, 0.3);
    // The last grid value must equal the span end to the last bit, or two spans that meet there
    // would be sampled at slightly different parameters.
    EXPECT_EQ(0.3, ev.GridU(3));
    EXPECT_EQ(0.1, ev.GridU(0));
    EXPECT_NE(0.3, 0.1 + 3 * ((0.3 - 0.1) / 3)); // the sum alone would miss it
}

// Sets up a patch whose x is 1 + 4u and whose y is 1 + 4v, so a drawn point tells its own
// parameters. The mapping turns y round: model (3, 3) lands 300 across and 1000 - 300 = 700 down.
struct Patch : ::testing::Test {
    void SetUp() override
    {
        dc.SetMapping(fRect(0, 10, 10, 0), RECT{0, 0, 1000, 1000}, WVT::ScaleMode(0));
        const double knots[4] = {0, 0, 1, 1};
        E3POINT pts[4] = {{1, 1, 0}, {1, 5, 0}, {5, 1, 0}, {5, 5, 1}};
        s = NurbSurface(pts, 2, 2, 2 * sizeof(E3POINT), sizeof(E3POINT), knots, knots, 1, 1);
        u.Setup(knots, knots + 4, 64, 2, &v);
        v.Setup(knots, knots + 4, 32, 2, nullptr);
        u.Convert(s.GetControlPoints().Data(), 3, 3, work);
        ev.InitSurface(u.GetBreakpoints()[0], u.GetBreakpoints()[1], v.GetBreakpoints()[0], v.GetBreakpoints()[1],
                       u.GetWorkStride(), 2, v.GetWorkStride(), 2, work.Data(), false);
    }
    RecordingDrawContext dc;
    NurbSurface s;
    NurbBezierConversion u, v;
    util::PodVector<double> work;
    NurbEvaluator ev;
};

TEST_F(Patch, WireMeshRunsAlongTheLongerDirection)
{
    ev.SetSurfaceGrid(2, 0, 1, 4, 0, 1); // 3 x 5 grid points
    ev.DrawSurfaceGridWire(dc, 0, 2, 0, 4);
    std::vector<size_t> counts;
    for (const auto& c : dc.calls) {
        EXPECT_EQ("DrawPolyline", c.op);
        counts.push_back(c.count);
    }
    // The first row of 5, a zigzag of 2 * 5 points for each of the two steps in u, then the last
    // row of 5.
    EXPECT_EQ((std::vector<size_t>{5, 10, 10, 5}), counts);
    // The first row is u = 0 from v = 1 down to v = 0; the zigzag starts with
    // the new row's point.
    const auto& first = dc.calls[0].model;
    EXPECT_NEAR(5.0, first.front().y, 1e-6);
    EXPECT_NEAR(1.0, first.back().y, 1e-6);
    const auto& zig = dc.calls[1].model;
    EXPECT_NEAR(3.0, zig[0].x, 1e-6); // new row u = 1/2
    EXPECT_NEAR(1.0, zig[1].x, 1e-6); // old row u = 0
    EXPECT_NEAR(1.0, zig[2].x, 1e-6);
    EXPECT_NEAR(3.0, zig[3].x, 1e-6);

    dc.Clear();
    ev.SetSurfaceGrid(4, 0, 1, 1, 0, 1); // rows along u
    ev.DrawSurfaceGridWire(dc, 0, 4, 0, 1);
    ASSERT_EQ(3u, dc.calls.size());
    EXPECT_EQ(5u, dc.calls[0].count);
    // This row too runs from the high end down: it starts at u = 1, where x is 5.
    EXPECT_NEAR(5.0, dc.calls[0].model.front().x, 1e-6);
}

TEST_F(Patch, ShadedStripsAndHitTests)
{
    ev.SetSurfaceGrid(2, 0, 1, 4, 0, 1);
    ev.DrawSurfaceGridShaded(dc, 0, 2, 0, 4);
    ASSERT_EQ(2u, dc.calls.size());
    for (const auto& c : dc.calls) {
        EXPECT_EQ("DrawTriangleStrip", c.op);
        // Eight fits the triangles of a strip over four cells, 4 * 2, or its 10 points less 2.
        EXPECT_EQ(8u, c.count);
    }
    // Pick inside the patch (model 3, 3 is window 300, 700).
    dc.BeginSelect(RECT{298, 698, 303, 703});
    // The box sits on u = v = 1/2, which is a grid point, so wires as well as triangles pass
    // through it.
    EXPECT_TRUE(ev.ClipSurfaceGridShaded(dc, 0, 2, 0, 4));
    EXPECT_TRUE(ev.ClipSurfaceGridWire(dc, 0, 2, 0, 4));
    dc.EndSelect();
    dc.BeginSelect(RECT{898, 98, 903, 103}); // model 9, 9: outside
    EXPECT_FALSE(ev.ClipSurfaceGridShaded(dc, 0, 2, 0, 4));
    EXPECT_FALSE(ev.ClipSurfaceGridWire(dc, 0, 2, 0, 4));
    dc.EndSelect();
}

} // namespace
