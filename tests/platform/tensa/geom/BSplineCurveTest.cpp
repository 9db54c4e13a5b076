/*
 * Checks B-spline curves in the plane and in space against independent results. Values over a
 * whole clamped cubic are compared with a direct basis recursion, and values and derivatives of
 * small curves with closed formulas. The rest covers the refusal of inconsistent knots,
 * multiplicities and degrees, the split into intervals of a given continuity, reversal and
 * copying. The helpers turn plain lists into the 1-based arrays that the constructors take.
 */
#include "platform/tensa/Geom/BSplineCurve.h"
#include "platform/tensa/Geom2d/BSplineCurve.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The Cox–de Boor recursion straight from its definition, as an independent
// check of the evaluation (0/0 counts as 0; the last span is closed).
double CoxDeBoor(const std::vector<double>& t, int i, int p, double u)
{
    // Spans are half-open, so a knot belongs to the span on its right. At the very end there is
    // none, so the last non-empty span takes u = t.back(); without that, all basis functions would
    // be 0 there.
    if (p == 0) {
        if (t[i] <= u && u < t[i + 1]) return 1;
        return (u == t.back() && t[i] < t[i + 1] && t[i + 1] == t.back()) ? 1 : 0;
    }
    double left = 0, right = 0;
    // A repeated knot makes the denominator 0; skipping the term is what counts 0/0 as 0.
    if (t[i + p] > t[i]) left = (u - t[i]) / (t[i + p] - t[i]) * CoxDeBoor(t, i, p - 1, u);
    if (t[i + p + 1] > t[i + 1]) right = (t[i + p + 1] - u) / (t[i + p + 1] - t[i + 1]) * CoxDeBoor(t, i + 1, p - 1, u);
    return left + right;
}

math::Array1<gp::Pnt2d> Poles2d(const std::vector<gp::Pnt2d>& v)
{
    math::Array1<gp::Pnt2d> a(1, int(v.size()));
    for (size_t i = 0; i < v.size(); ++i) a(int(i) + 1) = v[i];
    return a;
}

template <class T>
math::Array1<T> Arr(std::initializer_list<T> v)
{
    math::Array1<T> a(1, int(v.size()));
    int i = 1;
    for (const T& x : v) a(i++) = x;
    return a;
}

} // namespace

TEST(GeomBSplineCurve, ClampedCubicThroughEndPolesAndDeBoorValues)
{
    const std::vector<gp::Pnt2d> poles = {{0, 0}, {1, 2}, {3, 3}, {4, 1}, {6, 0}, {7, 2}};
    // Each knot written out as often as its multiplicity says: 4 + 1 + 1 + 4 = 10, which equals 6
    // poles + degree 3 + 1.
    const std::vector<double> flat = {0, 0, 0, 0, 0.5, 1.5, 3, 3, 3, 3};
    const Geom2d::BSplineCurve c(Poles2d(poles), Arr<double>({0, 0.5, 1.5, 3}), Arr<int>({4, 1, 1, 4}), 3);
    EXPECT_EQ(c.FirstParameter(), 0);
    EXPECT_EQ(c.LastParameter(), 3);
    EXPECT_NEAR(c.StartPoint().Distance(poles.front()), 0, 1e-15);
    EXPECT_NEAR(c.EndPoint().Distance(poles.back()), 0, 1e-15);
    for (int k = 0; k < 100; ++k) {
        // k = 0 and k = 99 hit both ends exactly, so the closed last span is tested as well.
        const double u = 3.0 * k / 99;
        double x = 0, y = 0;
        for (size_t i = 0; i < poles.size(); ++i) {
            const double n = CoxDeBoor(flat, int(i), 3, u);
            x += n * poles[i].X();
            y += n * poles[i].Y();
        }
        const gp::Pnt2d p = c.Value(u);
        EXPECT_NEAR(p.X(), x, 1e-12) << u;
        EXPECT_NEAR(p.Y(), y, 1e-12) << u;
    }
    // The curve's own flat sequence is 1-based, the vector here 0-based, hence the shift by one
    // below.
    const math::Array1<double>& seq = c.KnotSequence();
    ASSERT_EQ(seq.Lower(), 1);
    ASSERT_EQ(seq.Length(), int(flat.size()));
    for (int i = 1; i <= seq.Length(); ++i) EXPECT_EQ(seq(i), flat[size_t(i - 1)]);
}

TEST(GeomBSplineCurve, HandValuesAndDerivatives)
{
    // Knots 0 0 0 0 1 2 2 2 2: at the middle knot the basis is (0, 1/4, 1/2, 1/4, 0).
    math::Array1<gp::Pnt> poles(1, 5);
    poles(1) = {0, 0, 0};
    poles(2) = {1, 4, 0};
    poles(3) = {2, 0, 8};
    poles(4) = {3, 4, 0};
    poles(5) = {4, 0, 0};
    const Geom::BSplineCurve c(poles, Arr<double>({0, 1, 2}), Arr<int>({4, 1, 4}), 3);
    const gp::Pnt mid = c.Value(1);
    // The first and last poles have weight 0 at this knot. The sums come to (2, 2, 4).
    EXPECT_NEAR(mid.X(), 0.25 * 1 + 0.5 * 2 + 0.25 * 3, 1e-14);
    EXPECT_NEAR(mid.Y(), 0.25 * 4 + 0.25 * 4, 1e-14);
    EXPECT_NEAR(mid.Z(), 0.5 * 8, 1e-14);

    // A single Bézier piece: C' = 3[(1−t)²ΔP0 + 2t(1−t)ΔP1 + t²ΔP2], C'' = 6[(1−t)Δ²P0 + tΔ²P1].
    math::Array1<gp::Pnt2d> b = Poles2d({{0, 0}, {1, 3}, {4, 3}, {5, 0}});
    const Geom2d::BSplineCurve bez(b, Arr<double>({0, 1}), Arr<int>({4, 4}), 3);
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        gp::Pnt2d p;
        gp::Vec2d d1, d2;
        bez.D2(t, p, d1, d2);
        // The pole differences are (1, 3), (3, 0), (1, −3), the second differences (2, −3) and
        // (−2, −3). At t = 0.5 the second derivative is therefore (0, −18).
        const double s = 1 - t;
        EXPECT_NEAR(p.X(), 3 * s * s * t * 1 + 3 * s * t * t * 4 + t * t * t * 5, 1e-14);
        EXPECT_NEAR(d1.X(), 3 * (s * s * 1 + 2 * t * s * 3 + t * t * 1), 1e-13);
        EXPECT_NEAR(d1.Y(), 3 * (s * s * 3 + 2 * t * s * 0 + t * t * -3), 1e-13);
        EXPECT_NEAR(d2.X(), 6 * (s * (4 - 2 + 0) + t * (5 - 8 + 1)), 1e-12);
        EXPECT_NEAR(d2.Y(), 6 * (s * (3 - 6 + 0) + t * (0 - 6 + 3)), 1e-12);
    }
}

TEST(GeomBSplineCurve, RefusesInconsistentData)
{
    const auto p4 = Poles2d({{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    struct Case {
        math::Array1<double> knots;
        math::Array1<int> mults;
        int degree;
        bool periodic;
    };
    // Four poles of degree 3 need multiplicities that add up to 8. Rows two, three, four, six and
    // seven reach that sum, so a check of the total alone would let them through. The last row has
    // the knots of an ordinary Bézier piece and is refused only because it is marked periodic.
    const std::vector<Case> cases = {
        {Arr<double>({0, 1}), Arr<int>({4, 3}), 3, false},         // knots ≠ poles + degree + 1
        {Arr<double>({1, 0}), Arr<int>({4, 4}), 3, false},         // decreasing
        {Arr<double>({0, 1}), Arr<int>({5, 3}), 3, false},         // end multiplicity above degree + 1
        {Arr<double>({0, 0.5, 1}), Arr<int>({3, 4, 1}), 3, false}, // interior above degree
        {Arr<double>({0, 1}), Arr<int>({2, 2}), 0, false},         {Arr<double>({0}), Arr<int>({8}), 3, false},
        {Arr<double>({0, 1}), Arr<int>({4, 4}), 3, true},
    };
    for (const Case& c : cases)
        EXPECT_THROW(Geom2d::BSplineCurve(p4, c.knots, c.mults, c.degree, c.periodic), std::invalid_argument);
}

TEST(GeomBSplineCurve, IntervalsReversalAndCopy)
{
    // Degree 3, a double knot at 1 (only C1 there) and a single knot at 2.
    const auto poles = Poles2d({{0, 0}, {1, 1}, {2, -1}, {3, 2}, {4, 0}, {5, 1}, {6, 0}});
    const Geom2d::BSplineCurve c(poles, Arr<double>({0, 1, 2, 3}), Arr<int>({4, 2, 1, 4}), 3);
    // At an inner knot the curve is C(degree − multiplicity): C1 at 1, C2 at 2. Asking for C1 cuts
    // nowhere, C2 cuts at 1, and C3 cuts at both knots.
    EXPECT_EQ(c.NbIntervals(GeomAbs_C1), 1);
    EXPECT_EQ(c.NbIntervals(GeomAbs_C2), 2);
    EXPECT_EQ(c.NbIntervals(GeomAbs_C3), 3);
    // Starts out empty; Intervals() gives it its size, one bound more than there are intervals.
    math::Array1<double> iv;
    c.Intervals(iv, GeomAbs_C2);
    ASSERT_EQ(iv.Length(), 3);
    EXPECT_EQ(iv(1), 0);
    EXPECT_EQ(iv(2), 1);
    EXPECT_EQ(iv(3), 3);

    const util::ref_ptr<Geom2d::Curve> r = c.Reversed();
    const Geom2d::BSplineCurve copy(c);
    for (double u : {0.0, 0.3, 1.0, 1.7, 2.5, 3.0}) {
        // The reversed curve must pass the same point at the mirrored parameter, including at the
        // knots 1 and 3.
        EXPECT_NEAR(r->Value(c.ReversedParameter(u)).Distance(c.Value(u)), 0, 1e-13) << u;
        // Exact equality is meant: the same data through the same arithmetic gives the same bits.
        EXPECT_EQ(copy.Value(u).X(), c.Value(u).X());
    }
    // No ref_ptr holds this local copy, so its count must be 0.
    EXPECT_EQ(copy.GetRefCount(), 0);
}
