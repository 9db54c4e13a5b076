/*
 * Fits splines through lists of points and checks the resulting curve: degree and knots, tangents
 * at the ends, closing, near-coincident points, abandoned fits, smoothing and the parameters of
 * the fit points. A case builds its spline with Fit, or stores new fit data and calls Refit
 * itself, then evaluates the curve against expected values. The main check is
 * ExpectThroughFitPoints, which takes its parameters from ChordParams and not from the spline.
 */
#include "tests/zeichna/entities/SplineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zeichna;
using namespace spline_test;

namespace {

// Every fit point (and, closed, the first again at 1) on the curve at its
// chord-length parameter, within 1e-9 of the curve's length.
void ExpectThroughFitPoints(const DxfSpline& s, std::vector<V3f> points, bool closed)
{
    // Closing adds the last chord, back to the first point, to the length and to the parameters.
    // The list is a copy, so the caller's stays as it is; it must not be empty here, since front()
    // is read.
    if (closed) points.push_back(points.front());
    double length = 0;
    const std::vector<double> u = ChordParams(points, &length);
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_LT(Distance(s.GetPointAtParam(u[i]), V3d(points[i])), 1e-9 * length) << "point " << i;
}

// Normalises its own copy, so a caller can compare directions and still read the length of the
// vector it passed.
V3d Unit(V3d v)
{
    v.Normalize();
    return v;
}

// Jumps of the third derivative of a cubic across its interior knots.
std::vector<double> ThirdDerivativeJumps(const DxfSpline& s)
{
    const KnotVector& t = s.GetKnots();
    std::vector<double> jumps;
    // A clamped cubic has four equal knots at each end, so the interior ones run from index 4 to
    // count - 5. With 10 knots l takes 4 and 5; with 8 there is a single span and the list stays
    // empty.
    for (int l = 4; l + 4 < t.GetCount(); ++l) {
        // Orders 0 to 3 need four entries, with the third derivative at index 3.
        V3d before[4], after[4];
        // Within a span the third derivative of a non-rational cubic is constant, so one sample at
        // the middle of each neighbouring span gives the value on that side of the knot.
        s.GetDerivsAtParam((t[l - 1] + t[l]) / 2, 3, before);
        s.GetDerivsAtParam((t[l] + t[l + 1]) / 2, 3, after);
        jumps.push_back(Distance(before[3], after[3]));
    }
    return jumps;
}

// The third point lies off the plane z = 0, so a fit through this list is a curve in space.
const std::vector<V3f> kFive = {V3f(0, 0, 0), V3f(2, 1, 0), V3f(4, 0, 1), V3f(7, 2, 0), V3f(9, 0, 0)};

} // namespace

// The degree is one less than the number of points but at most 3: two points give 1, three give 2,
// six give 3.
TEST(DxfSplineFit, InterpolatesWithDegreeFromThePointCount)
{
    auto line = Fit({V3f(0, 0, 0), V3f(3, 4, 0)});
    EXPECT_EQ(line->GetDegree(), 1);
    EXPECT_EQ(std::vector<double>(line->GetKnots().begin(), line->GetKnots().end()), (std::vector<double>{0, 0, 1, 1}));
    ASSERT_EQ(line->GetNumControlPoints(), 2);
    EXPECT_EQ(line->GetControlPoint(1), V3d(3, 4, 0));
    EXPECT_FALSE(line->IsRational());

    const std::vector<V3f> three = {V3f(0, 0, 0), V3f(1, 2, 0), V3f(4, 1, 0)};
    auto arc = Fit(three);
    EXPECT_EQ(arc->GetDegree(), 2);
    EXPECT_EQ(std::vector<double>(arc->GetKnots().begin(), arc->GetKnots().end()),
              (std::vector<double>{0, 0, 0, 1, 1, 1}));
    ExpectThroughFitPoints(*arc, three, false);

    const std::vector<V3f> six = {V3f(0, 0, 0), V3f(1, 3, 1), V3f(2, 2, 0), V3f(5, 4, -1), V3f(6, 0, 0), V3f(9, 1, 2)};
    auto cubic = Fit(six);
    EXPECT_EQ(cubic->GetDegree(), 3);
    EXPECT_EQ(cubic->GetNumControlPoints(), 6);
    // Control points + degree + 1: 6 + 3 + 1 = 10.
    EXPECT_EQ(cubic->GetKnots().GetCount(), 10);
    ExpectThroughFitPoints(*cubic, six, false);
}

TEST(DxfSplineFit, MeetsGivenTangentsInDirectionAndEveryFitPoint)
{
    const std::vector<V3f> three = {V3f(0, 0, 0), V3f(2, 2, 0), V3f(4, 0, 0)};
    // A zero start or end means that no tangent is given there, and the check for that end is left
    // out.
    struct Case {
        const char* name;
        std::vector<V3f> points;
        bool closed;
        V3d start, end;
        int degree;
    };
    const std::vector<Case> cases = {
        {"start only", kFive, false, V3d(1, 0, 0), V3d(), 3},
        {"end only", kFive, false, V3d(), V3d(0, -2, 0), 3},
        {"both", kFive, false, V3d(0, 3, 0), V3d(1, 1, 1), 3},
        // Three points and both tangents keep a cubic: a parabola cannot meet both.
        {"three points, both", three, false, V3d(-1, -1, 0), V3d(1, -1, 0), 3},
        {"closed, estimated", kFive, true, V3d(), V3d(), 3},
        {"closed, given", kFive, true, V3d(0, 1, 0), V3d(0, -1, 0), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Fit(c.points, c.closed, c.start, c.end);
        EXPECT_EQ(s->GetDegree(), c.degree);
        ExpectThroughFitPoints(*s, c.points, c.closed);
        // The closing point must be in the list before ChordParams runs. Without it length would
        // lack the last chord, and the check on the size of d0 would fail for the closed case with
        // a given start tangent.
        std::vector<V3f> all = c.points;
        if (c.closed) all.push_back(all.front());
        double length = 0;
        ChordParams(all, &length);
        const V3d d0 = s->GetTangentAtParam(0);
        const V3d d1 = s->GetTangentAtParam(1);
        // The curve leaves against the stored start tangent, with the length
        // of the chord polygon.
        if (c.start != V3d()) {
            // The dot product of two unit vectors reaches 1 only when they point the same way;
            // 1e-12 allows an angle of about 1.4e-6 radians.
            EXPECT_NEAR(Unit(d0).Dot(Unit(-c.start)), 1.0, 1e-12);
            EXPECT_NEAR(d0.Length(), length, 1e-9 * length);
        }
        // At its end the curve runs along the stored tangent, not against it, and only the
        // direction is compared. A closed curve is left to the next check, which ties its end to
        // its start.
        if (c.end != V3d() && !c.closed) {
            EXPECT_NEAR(Unit(d1).Dot(Unit(c.end)), 1.0, 1e-12);
        }
        if (c.closed) {
            // In the case with given tangents both derivatives point along (0, -1, 0): against the
            // start (0, 1, 0) and along the end (0, -1, 0).
            EXPECT_LT(Distance(d0, d1), 1e-9 * length);
        }
    }
}

// Pins the sign with plain numbers. The first chord runs towards (2, 1, 0), so the curve has to
// set out backwards and turn round.
TEST(DxfSplineFit, StartTangentAlongXLeavesAlongMinusX)
{
    auto s = Fit(kFive, false, V3d(1, 0, 0));
    const V3d d = Unit(s->GetTangentAtParam(0));
    EXPECT_NEAR(d.x, -1.0, 1e-12);
    EXPECT_NEAR(d.y, 0.0, 1e-12);
    EXPECT_NEAR(d.z, 0.0, 1e-12);
}

TEST(DxfSplineFit, ClosedSplines)
{
    // The first point counts again at the end: three closed points are fitted as four and give a
    // cubic, two are fitted as three and give degree 2.
    const std::vector<V3f> three = {V3f(0, 0, 0), V3f(4, 0, 0), V3f(2, 3, 0)};
    auto s = Fit(three, true);
    EXPECT_EQ(s->GetDegree(), 3);
    const int n = s->GetNumControlPoints();
    // A clamped curve begins and ends on its outer control points, so closing puts both on the
    // first fit point.
    EXPECT_LT(Distance(s->GetControlPoint(0), V3d(0, 0, 0)), 1e-12);
    EXPECT_LT(Distance(s->GetControlPoint(n - 1), V3d(0, 0, 0)), 1e-12);
    EXPECT_LT(Distance(s->GetTangentAtParam(0), s->GetTangentAtParam(1)), 1e-9);
    ExpectThroughFitPoints(*s, three, true);

    auto two = Fit({V3f(0, 0, 0), V3f(4, 0, 0)}, true);
    EXPECT_EQ(two->GetDegree(), 2);
}

TEST(DxfSplineFit, CoincidentFitPointsAreDropped)
{
    auto plain = Fit({V3f(0, 0, 0), V3f(1, 2, 0), V3f(3, 3, 0), V3f(5, 1, 0)});
    // The third point is about 1e-6 away from the second but is not the same float, so nearness
    // decides and not equality. The bound of 1e-5 below leaves room for either of the two to be
    // the one kept.
    auto doubled = Fit({V3f(0, 0, 0), V3f(1, 2, 0), V3f(1, 2.000001f, 0), V3f(3, 3, 0), V3f(5, 1, 0)});
    ASSERT_EQ(doubled->GetNumControlPoints(), plain->GetNumControlPoints());
    for (int i = 0; i < plain->GetNumControlPoints(); ++i)
        EXPECT_LT(Distance(doubled->GetControlPoint(i), plain->GetControlPoint(i)), 1e-5);
}

TEST(DxfSplineFit, AbandonedFitsKeepTheCurve)
{
    struct Case {
        const char* name;
        std::vector<V3f> points;
        V3d start;
    };
    const std::vector<Case> cases = {
        {"all coincident", {V3f(1, 1, 0), V3f(1, 1, 0), V3f(1, 1, 0)}, V3d()},
        {"tangent shorter than 1e-4", {V3f(0, 0, 0), V3f(1, 1, 0), V3f(2, 0, 0), V3f(3, 1, 0)}, V3d(5e-5, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fit that works comes first, so that there is a curve to keep: degree 1, ending at (3,
        // 4, 0).
        auto s = Fit({V3f(0, 0, 0), V3f(3, 4, 0)});
        util::PodVector<V3f> points;
        for (const V3f& p : c.points) points.PushBack(p);
        s->SetFitPoints(points);
        s->SetStartTangent(c.start);
        EXPECT_TRUE(s->GetFlags() & DxfSpline::FlagRefitPending);
        s->Refit();
        // An abandoned fit is no longer pending, although the curve does not come from the stored
        // fit points.
        EXPECT_FALSE(s->GetFlags() & DxfSpline::FlagRefitPending);
        EXPECT_EQ(s->GetDegree(), 1);
        ASSERT_EQ(s->GetNumControlPoints(), 2);
        EXPECT_EQ(s->GetControlPoint(1), V3d(3, 4, 0));
    }
}

TEST(DxfSplineFit, SmoothingKeepsEndsAndTradesClosenessForFairness)
{
    // Points on a line with uneven spacing: the line has no jumps and no
    // residuals, so any smoothing leaves it.
    const std::vector<V3f> line = {V3f(0, 0, 0), V3f(1, 0.5f, 0), V3f(3, 1.5f, 0),
                                   V3f(4, 2, 0), V3f(7, 3.5f, 0), V3f(8, 4, 0)};
    // Here y = x / 2, and the chord-length parameter of a point is x / 8. The line is therefore
    // linear in the parameter too, whatever the spacing of the points.
    auto straight = Fit(line);
    straight->SetFitTolerance(0.5);
    straight->Refit();
    ExpectThroughFitPoints(*straight, line, false);

    const std::vector<V3f> zigzag = {V3f(0, 0, 0),  V3f(1, 1, 0), V3f(2, -1, 0), V3f(3, 1, 0),
                                     V3f(4, -1, 0), V3f(5, 1, 0), V3f(6, 0, 0)};
    const std::vector<double> u = ChordParams(zigzag);
    auto exact = Fit(zigzag);
    auto smooth = Fit(zigzag);
    // Setting the tolerance does not rebuild the curve; Refit does. exact keeps its tolerance of 0
    // and serves as the measure for smooth.
    smooth->SetFitTolerance(1000);
    smooth->Refit();
    // The end points are held even at this tolerance; only the inner ones may be missed.
    EXPECT_LT(Distance(smooth->GetPointAtParam(0), V3d(0, 0, 0)), 1e-12);
    EXPECT_LT(Distance(smooth->GetPointAtParam(1), V3d(6, 0, 0)), 1e-12);
    double worst = 0;
    for (size_t i = 1; i + 1 < zigzag.size(); ++i)
        worst = std::max(worst, Distance(smooth->GetPointAtParam(u[i]), V3d(zigzag[i])));
    // The inner points alternate between y = 1 and y = -1, which a nearly single cubic cannot
    // follow, so at least one is missed widely.
    EXPECT_GT(worst, 0.5);
    // Heavy smoothing leaves nearly one cubic: the third derivative hardly jumps.
    const std::vector<double> rough = ThirdDerivativeJumps(*exact);
    const std::vector<double> fair = ThirdDerivativeJumps(*smooth);
    ASSERT_EQ(rough.size(), fair.size());
    // With no jumps the loop below would pass without comparing anything. Seven points give seven
    // control points and 11 knots, hence three jumps.
    ASSERT_FALSE(rough.empty());
    for (size_t i = 0; i < rough.size(); ++i) EXPECT_LT(fair[i], 1e-3 * rough[i]) << i;
}

TEST(DxfSplineFit, ParamsAtFitPointsAreTheirChordLengthParameters)
{
    auto s = Fit(kFive);
    util::PodVector<double> params;
    s->GetParamsAtFitPoints(params);
    std::vector<V3f> plan;
    for (const V3f& p : kFive) plan.push_back(p);
    const std::vector<double> u = ChordParams(plan);
    ASSERT_EQ(params.Size(), kFive.size());
    // The bound applies to the parameter, which runs from 0 to 1, and not to a distance.
    for (size_t i = 0; i < u.size(); ++i) EXPECT_NEAR(params[i], u[i], 1e-3) << i;
}

TEST(DxfSplineFit, RefiningTheKnotsKeepsTheShape)
{
    const E3POINT bezier[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    util::ref_ptr<DxfSpline> s(new DxfSpline(bezier, 4, sizeof(E3POINT), knots, 3));
    // RefineKnotVector changes s in place, so the shape to compare with has to be copied first.
    const util::ref_ptr<DxfSpline> before(new DxfSpline(*s));
    s->RefineKnotVector();
    // The only span, 0 to 1, is split at its middle. Nine knots at degree 3 mean five control
    // points: 9 - 3 - 1.
    EXPECT_EQ(std::vector<double>(s->GetKnots().begin(), s->GetKnots().end()),
              (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
    // Steps of 0.125 are exact in binary, so the loop meets the new knot at 0.5 and ends with u =
    // 1 itself.
    for (double u = 0; u <= 1.0; u += 0.125)
        EXPECT_LT(Distance(s->GetPointAtParam(u), before->GetPointAtParam(u)), 1e-12) << u;
}
