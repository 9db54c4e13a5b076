/*
 * Checks the knot vector and the NURBS curve built on it, from span search and basis functions
 * through points and derivatives to knot insertion, refinement, removal and archive records.
 * Expected values come from closed formulas, finite differences, the geometry library's kernel or
 * an untouched copy of the curve. One rule runs through the tests: the number of knots equals the
 * number of control points plus the degree plus 1, so an edit has to change both counts together.
 * Calls that are refused must leave the curve as it was.
 */
#include "zeichna/entities/Binomial.h"
#include "zeichna/entities/KnotVector.h"
#include "zeichna/entities/NurbCurve.h"

#include "platform/fw/Archive.h"
#include "platform/fw/FwException.h"
#include "platform/tensa/GeomCore/BSplineBasis.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace Zeichna;

namespace {

// Ten knots for six control points of degree 3, with the domain 0 to 3 and simple knots at 1 and
// 2. The fourfold ends make the curve start and finish on its outer control points.
const double kCubic[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};

KnotVector Knots(std::initializer_list<double> k)
{
    return KnotVector(k.begin(), int(k.size()));
}

// The curve most tests start from. Each call builds a new one, so a test may change its curve
// freely.
NurbCurve ClampedCubic()
{
    const E3POINT pts[6] = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 3, 0}, {4, 0, 2}, {5, 1, 0}};
    return NurbCurve(pts, 6, sizeof(E3POINT), kCubic, 3);
}

// Unit circle as nine rational quadratic control points.
NurbCurve UnitCircle()
{
    // The corner points carry the weight cos 45°, about 0.707. Their coordinates are given plain,
    // not multiplied by the weight.
    const double h = std::sqrt(0.5);
    const R2POINT pts[9] = {{1, 0, 1},   {1, 1, h},  {0, 1, 1},  {-1, 1, h}, {-1, 0, 1},
                            {-1, -1, h}, {0, -1, 1}, {1, -1, h}, {1, 0, 1}};
    // Nine points of degree 2 need 9 + 2 + 1 = 12 knots. The double inner knots separate the four
    // quarter arcs.
    const double knots[12] = {0, 0, 0, .25, .25, .5, .5, .75, .75, 1, 1, 1};
    return NurbCurve(pts, 9, sizeof(R2POINT), knots, 2);
}

E3POINT At(const NurbCurve& c, double u)
{
    E3POINT p;
    c.RPoint(u, p);
    return p;
}

TEST(KnotVector, FindSpan)
{
    const KnotVector cubic(kCubic, 10);
    const KnotVector twice = Knots({0, 0, 0, 1, 1, 2, 2, 2});
    const KnotVector single = Knots({0, 0, 0, 0, 1, 1, 1, 1});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const KnotVector* k;
        int p;
        double u;
        // The index i with knot[i] <= u < knot[i + 1]. At a double knot this passes the empty
        // span: in "twice", u = 1 gives 4 and not 3. The domain's end and anything beyond it give
        // the last span that is not empty, while values before the start and NaN give the first.
        int span;
    } cases[] = {
        {&cubic, 3, 3, 5},   {&cubic, 3, 5, 5},     {&cubic, 3, 0, 3},    {&cubic, 3, 1, 4},  {&cubic, 3, -1, 3},
        {&cubic, 3, 2.5, 5}, {&cubic, 3, 1.999, 4}, {&cubic, 3, nan, 3},  {&twice, 2, 1, 4},  {&twice, 2, 0.5, 2},
        {&twice, 2, 2, 4},   {&single, 3, 0, 3},    {&single, 3, 0.7, 3}, {&single, 3, 1, 3}, {&single, 3, 9, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(c.span, c.k->FindSpan(c.p, c.u)) << c.u;
}

TEST(KnotVector, BinomialTable)
{
    EXPECT_EQ(252.0, Bin[10][5]);
    EXPECT_EQ(25.0, Bin[25][1]);
    EXPECT_EQ(6.0, Bin[4][2]);
    EXPECT_EQ(1.0, Bin[0][0]);
    EXPECT_EQ(5200300.0, Bin[25][12]); // 25! / (12! 13!)
    // The last row is 25, and RDerivs refuses derivative order 26 further down.
    for (int i = 0; i < 26; ++i) EXPECT_EQ(1.0, Bin[i][i]);
}

// The uniform quadratic of the textbook example: knots 0,0,0,1,2,3,4,4,5,5,5
// at u = 5/2 lies in span 4, where the three pieces are 1/2 (1-t)^2,
// 1/2 + t - t^2 and 1/2 t^2 with t = 1/2.
TEST(KnotVector, BasisFunctionsAndDerivatives)
{
    const KnotVector k = Knots({0, 0, 0, 1, 2, 3, 4, 4, 5, 5, 5});
    double N[3];
    EXPECT_EQ(4, k.BasisFuns(2, 2.5, N));
    EXPECT_DOUBLE_EQ(0.125, N[0]);
    EXPECT_DOUBLE_EQ(0.75, N[1]);
    EXPECT_DOUBLE_EQ(0.125, N[2]);

    // Row r holds the derivatives of order r, one column for each of the p + 1 functions. Order 3
    // is above degree 2, so the last row has to be zero.
    double D[4 * 3];
    EXPECT_EQ(4, k.DersBasisFuns(2, 2.5, 3, D));
    // At t = 1/2 the slopes of the three pieces are -(1 - t) = -0.5, 1 - 2t = 0 and t = 0.5, and
    // their second derivatives are 1, -2 and 1.
    const double expected[4][3] = {{.125, .75, .125}, {-.5, 0, .5}, {1, -2, 1}, {0, 0, 0}};
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(expected[r][j], D[r * 3 + j], 1e-15) << r << j;

    // At the domain end the last function is 1.
    EXPECT_EQ(7, k.BasisFuns(2, 5.0, N));
    EXPECT_EQ(0.0, N[0]);
    EXPECT_EQ(0.0, N[1]);
    EXPECT_EQ(1.0, N[2]);

    // Every derivative row of a cubic sums to zero.
    const KnotVector cubic(kCubic, 10);
    double C[4 * 4];
    cubic.DersBasisFuns(3, 1.3, 3, C);
    // The functions add up to 1 at every parameter, so the sum of their slopes has to vanish.
    for (int r = 1; r <= 3; ++r) EXPECT_NEAR(0.0, C[r * 4] + C[r * 4 + 1] + C[r * 4 + 2] + C[r * 4 + 3], 1e-13);
}

// Comparing bit patterns is stricter than comparing doubles: it tells 0.0 from -0.0 and makes
// equal NaNs match.
uint64_t Bits(double v)
{
    return std::bit_cast<uint64_t>(v);
}

// The drawing library's basis and the geometry's are one kernel: the same
// bits for every degree, knot layout and parameter, repeated knots included.
TEST(KnotVector, BasisMatchesTheGeometryKernelBitForBit)
{
    namespace B = Tensa::BSplineBasis;
    // The fixed seed repeats the same cases in each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(0.0, 2.0);
    for (int p = 1; p <= B::kMaxDegree; ++p) {
        for (int trial = 0; trial < 4; ++trial) {
            const int poles = p + 1 + static_cast<int>(rng() % 6);
            // The list gets p + 1 zeros, then inner knots until it holds as many entries as there
            // are poles, then p + 1 end knots. For degree 3 with 6 poles that is 4 + 2 + 4 = 10.
            std::vector<double> flat(static_cast<size_t>(p + 1), 0.0);
            double at = 0;
            // Starting as true forces the first inner knot away from 0. It also rules out two
            // repeats in a row, so no inner knot occurs more than twice.
            bool repeated = true;
            while (static_cast<int>(flat.size()) < poles) {
                // About every third interior knot repeats the one before.
                repeated = !repeated && rng() % 3 == 0;
                if (!repeated) at += 0.05 + step(rng);
                flat.push_back(at);
            }
            at += 0.05 + step(rng);
            flat.insert(flat.end(), static_cast<size_t>(p + 1), at);
            const KnotVector k(flat.data(), static_cast<int>(flat.size()));
            for (const double u : {0.0, at * 0.3, at * 0.61, at * 0.97, at}) {
                SCOPED_TRACE(testing::Message() << "degree " << p << " poles " << poles << " u " << u);
                double N[B::kMaxDegree + 1];
                // Sized for the highest degree but filled in rows of p + 1, hence the index d * (p
                // + 1) + j below, while the other kernel's table has fixed rows.
                double D[(B::kMaxDerivative + 1) * (B::kMaxDegree + 1)];
                const int span = k.BasisFuns(p, u, N);
                ASSERT_EQ(span, k.DersBasisFuns(p, u, B::kMaxDerivative, D));
                B::BasisTable ders;
                B::BasisDerivs(flat, span, p, u, B::kMaxDerivative, ders);
                for (int j = 0; j <= p; ++j) EXPECT_EQ(Bits(N[j]), Bits(ders[0][j])) << j;
                for (int d = 0; d <= B::kMaxDerivative; ++d)
                    for (int j = 0; j <= p; ++j) EXPECT_EQ(Bits(D[d * (p + 1) + j]), Bits(ders[d][j])) << d << " " << j;
            }
        }
    }
}

TEST(KnotVector, DegreeThatDoesNotFitIsRefused)
{
    std::vector<double> many(80, 0.0);
    for (int i = 0; i < 80; ++i) many[i] = i;
    const KnotVector big(many.data(), 80);
    double N[64];
    // Degree 33 is one above the cap. The 80 knots would be enough for it, so the cap alone
    // decides.
    EXPECT_THROW(big.BasisFuns(33, 40.0, N), fw::InvalidArgException);
    EXPECT_THROW(big.BasisFuns(-1, 40.0, N), fw::InvalidArgException);
    const KnotVector small = Knots({0, 0, 1, 1});
    // Four knots would leave degree 2 with 4 - 2 - 1 = 1 control point, where it needs three.
    EXPECT_THROW(small.BasisFuns(2, 0.5, N), fw::InvalidArgException);
    // Here the degree fits, and it is the negative derivative order that is refused.
    EXPECT_THROW(small.DersBasisFuns(1, 0.5, -1, N), fw::InvalidArgException);
    EXPECT_EQ(40, big.BasisFuns(32, 40.0, N)); // the cap itself evaluates
}

TEST(NurbCurve, DomainAndPlainPoints)
{
    const NurbCurve c = ClampedCubic();
    EXPECT_EQ(0.0, c.GetFirstParameter());
    EXPECT_EQ(3.0, c.GetLastParameter());
    for (double u : {0.0, 0.4, 1.0, 2.7, 3.0}) {
        E3POINT a, b;
        c.Point(u, a);
        c.RPoint(u, b);
        // The weights sum to 1 only up to rounding.
        EXPECT_NEAR(a.x, b.x, 1e-14);
        EXPECT_NEAR(a.y, b.y, 1e-14);
        EXPECT_NEAR(a.z, b.z, 1e-14);
    }
    const E3POINT end = At(c, 3.0);
    // At the domain's end the last basis function is exactly 1 and the others are 0, so the last
    // control point comes through without rounding.
    EXPECT_EQ(5.0, end.x);
    EXPECT_EQ(1.0, end.y);
}

// A Bézier cubic: C'(t) = 3 [(1-t)^2 (P1-P0) + 2t(1-t) (P2-P1) + t^2 (P3-P2)],
// C''(t) = 6 [(1-t)(P2 - 2P1 + P0) + t(P3 - 2P2 + P1)], C''' = 6 (P3 - 3P2 + 3P1 - P0).
TEST(NurbCurve, DerivativesOfABezierCubic)
{
    const E2POINT P[4] = {{0, 0}, {1, 3}, {4, 3}, {6, 0}};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const NurbCurve c(P, 4, sizeof(E2POINT), knots, 3);
    const double t = 0.3;
    E2POINT d[6];
    c.Derivs(t, 5, d);
    // The differences of neighbouring points are (1, 3), (3, 0) and (2, -3). At t = 0.3 the x part
    // is 3 * (0.49 + 1.26 + 0.18) = 5.79.
    const double d1x = 3 * ((1 - t) * (1 - t) * 1 + 2 * t * (1 - t) * 3 + t * t * 2);
    const double d1y = 3 * ((1 - t) * (1 - t) * 3 + 2 * t * (1 - t) * 0 + t * t * -3);
    const double d2x = 6 * ((1 - t) * (4 - 2 + 0) + t * (6 - 8 + 1));
    const double d2y = 6 * ((1 - t) * (3 - 6 + 0) + t * (0 - 6 + 3));
    EXPECT_NEAR(d1x, d[1].x, 1e-13);
    EXPECT_NEAR(d1y, d[1].y, 1e-13);
    EXPECT_NEAR(d2x, d[2].x, 1e-13);
    EXPECT_NEAR(d2y, d[2].y, 1e-13);
    EXPECT_NEAR(6 * (6 - 12 + 3 - 0), d[3].x, 1e-12);
    EXPECT_NEAR(6 * (0 - 9 + 9 - 0), d[3].y, 1e-12);
    // Orders above the degree are filled with exact zeros, so a caller may ask for more than the
    // degree without reading stale entries.
    for (int k = 4; k <= 5; ++k) {
        EXPECT_EQ(0.0, d[k].x);
        EXPECT_EQ(0.0, d[k].y);
    }
    H3POINT h[5];
    c.HDerivs(t, 4, h);
    // Homogeneous derivatives keep the weight as a coordinate of its own. All weights are 1 here,
    // so it stays 1 and its slope is 0.
    EXPECT_NEAR(1.0, h[0].w, 1e-15);
    EXPECT_NEAR(0.0, h[1].w, 1e-14);
    EXPECT_EQ(0.0, h[4].x);
}

TEST(NurbCurve, RationalCircleLiesOnTheCircle)
{
    const NurbCurve c = UnitCircle();
    // The 201 steps include 0, 1 and the double knots at the quarter points, where evaluation
    // passes from one arc to the next.
    for (int i = 0; i <= 200; ++i) {
        const double u = i / 200.0;
        E2POINT p;
        c.RPoint(u, p);
        EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-12) << u;
        // The tangent is perpendicular to the radius.
        E2POINT d[2];
        c.RDerivs(u, 1, d);
        EXPECT_NEAR(0.0, p.x * d[1].x + p.y * d[1].y, 1e-12) << u;
    }
    // The quarter from (1,0) with middle weight w: C'(0) = 2 w (P1 - P0) = (0, 2w).
    E2POINT d[2];
    c.RDerivs(0.0, 1, d);
    EXPECT_NEAR(0.0, d[1].x, 1e-12);
    EXPECT_NEAR(4 * 2 * std::sqrt(0.5), d[1].y, 1e-12); // knot span 1/4 scales by 4
}

TEST(NurbCurve, RationalDerivativesMatchDifferences)
{
    const NurbCurve c = UnitCircle();
    // u lies well inside the quarter from 0.25 to 0.5, so the three sample points belong to one
    // smooth piece. The second difference divides rounding errors by h * h = 1e-8, which is why
    // its tolerance is wider.
    const double u = 0.37, h = 1e-4;
    E3POINT d[3];
    c.RDerivs(u, 2, d);
    const E3POINT a = At(c, u - h), b = At(c, u), e = At(c, u + h);
    EXPECT_NEAR((e.x - a.x) / (2 * h), d[1].x, 1e-6);
    EXPECT_NEAR((e.y - a.y) / (2 * h), d[1].y, 1e-6);
    EXPECT_NEAR((e.x - 2 * b.x + a.x) / (h * h), d[2].x, 1e-3);
    EXPECT_NEAR((e.y - 2 * b.y + a.y) / (h * h), d[2].y, 1e-3);
    // There is room for orders 0 to 26, so the refusal concerns the order and not the space.
    E3POINT big[27];
    EXPECT_THROW(c.RDerivs(u, 26, big), fw::InvalidArgException);
}

TEST(NurbCurve, InsertThenRemoveRestoresTheCurve)
{
    NurbCurve c = ClampedCubic();
    const NurbCurve before = c;
    EXPECT_EQ(1, c.KnotInsert(1.5, 1));
    ASSERT_EQ(11, c.GetNumKnots());
    // 1.5 falls between knot 4 (1) and knot 5 (2) and takes index 5. One more knot brings one more
    // control point.
    EXPECT_EQ(1.5, c.GetKnot(5));
    EXPECT_EQ(7, c.GetNumControlPoints());
    // Insertion changes the control points but must leave the curve's shape alone, so points are
    // compared along the whole domain.
    for (int i = 0; i <= 30; ++i) {
        const E3POINT a = At(before, i * 0.1), b = At(c, i * 0.1);
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
        EXPECT_NEAR(a.z, b.z, 1e-12);
    }
    c.RemoveKnot(5, 1, 1);
    ASSERT_EQ(before.GetNumKnots(), c.GetNumKnots());
    ASSERT_EQ(before.GetNumControlPoints(), c.GetNumControlPoints());
    // The knots have to come back exactly, while the control points are calculated and are
    // compared with a tolerance.
    for (int i = 0; i < c.GetNumKnots(); ++i) EXPECT_EQ(before.GetKnot(i), c.GetKnot(i));
    for (int i = 0; i < c.GetNumControlPoints(); ++i) {
        EXPECT_NEAR(before.GetControlPoint(i).x, c.GetControlPoint(i).x, 1e-12);
        EXPECT_NEAR(before.GetControlPoint(i).y, c.GetControlPoint(i).y, 1e-12);
        EXPECT_NEAR(before.GetControlPoint(i).z, c.GetControlPoint(i).z, 1e-12);
        EXPECT_NEAR(before.GetControlPoint(i).w, c.GetControlPoint(i).w, 1e-12);
    }
    for (int i = 0; i <= 30; ++i) {
        const E3POINT a = At(before, i * 0.1), b = At(c, i * 0.1);
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
    }
}

TEST(NurbCurve, InsertionCounts)
{
    NurbCurve c = ClampedCubic();
    EXPECT_EQ(3, c.KnotInsert(1.0, 4)); // a simple knot reaches multiplicity p + 1
    EXPECT_EQ(9, c.GetNumControlPoints());
    EXPECT_EQ(0, c.KnotInsert(1.0, 1)); // and can take no more
    EXPECT_EQ(9, c.GetNumControlPoints());
    // Any larger count at an existing knot stops at the same multiplicity.
    NurbCurve huge = ClampedCubic();
    EXPECT_EQ(1, huge.KnotInsert(1.0, 1));
    // The knot now has multiplicity 2, so two more bring it to 4. The request has to be cut down
    // before it enters any sum, since adding to the largest int would overflow.
    EXPECT_EQ(2, huge.KnotInsert(1.0, std::numeric_limits<int>::max()));
    EXPECT_EQ(9, huge.GetNumControlPoints());

    NurbCurve start = ClampedCubic();
    const NurbCurve before = start;
    // The start knot already occurs four times, yet one more is taken here, and the old first
    // control point moves to index 1.
    EXPECT_EQ(1, start.KnotInsert(0.0, 1));
    ASSERT_EQ(11, start.GetNumKnots());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(0.0, start.GetKnot(i));
    EXPECT_EQ(before.GetControlPoint(0).x, start.GetControlPoint(1).x);
    EXPECT_EQ(before.GetControlPoint(0).y, start.GetControlPoint(1).y);
    for (double u : {0.0, 0.5, 2.2}) {
        const E3POINT a = At(before, u), b = At(start, u);
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
    }

    NurbCurve outside = ClampedCubic();
    // The end of the domain takes no knot, unlike its start, and neither does a value before it.
    // The return value 0 reports that nothing was inserted.
    EXPECT_EQ(0, outside.KnotInsert(3.0, 1));
    EXPECT_EQ(0, outside.KnotInsert(-0.5, 1));
    EXPECT_EQ(6, outside.GetNumControlPoints());
}

TEST(NurbCurve, RefineBezierAtTheMiddle)
{
    const E2POINT P[4] = {{0, 0}, {2, 4}, {6, 4}, {8, 0}};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    NurbCurve c(P, 4, sizeof(E2POINT), knots, 3);
    util::PodVector<double> X;
    X.PushBack(0.5);
    c.RefineKnotVector(X);
    const double expectedKnots[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    ASSERT_EQ(9, c.GetNumKnots());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(expectedKnots[i], c.GetKnot(i));
    // One insertion at 1/2 with all alphas 1/2: P0, mid(P0,P1), mid(P1,P2), mid(P2,P3), P3.
    const E2POINT expected[5] = {{0, 0}, {1, 2}, {4, 4}, {7, 2}, {8, 0}};
    ASSERT_EQ(5, c.GetNumControlPoints());
    for (int i = 0; i < 5; ++i) {
        E2POINT q;
        c.GetControlPoint(i, q);
        EXPECT_DOUBLE_EQ(expected[i].x, q.x);
        EXPECT_DOUBLE_EQ(expected[i].y, q.y);
    }
    // A knot beyond the domain 0 to 1 and an empty list are both refused, and the five control
    // points from the first refinement remain.
    util::PodVector<double> bad;
    bad.PushBack(2.0);
    EXPECT_THROW(c.RefineKnotVector(bad), fw::InvalidArgException);
    EXPECT_THROW(c.RefineKnotVector(util::PodVector<double>()), fw::InvalidArgException);
    EXPECT_EQ(5, c.GetNumControlPoints());
}

TEST(NurbCurve, RemovalOutsideTheCurveIsRefused)
{
    NurbCurve c = ClampedCubic();
    // Index 2 is one of the four start knots. Index 5 is the simple knot 2, where the last
    // arguments 0 and 2 are refused.
    EXPECT_THROW(c.RemoveKnot(2, 1, 1), fw::InvalidArgException);
    EXPECT_THROW(c.RemoveKnot(5, 1, 0), fw::InvalidArgException);
    EXPECT_THROW(c.RemoveKnot(5, 1, 2), fw::InvalidArgException);
    EXPECT_EQ(6, c.GetNumControlPoints());
    EXPECT_EQ(10, c.GetNumKnots());
}

std::string Record(const NurbCurve& c)
{
    fw::CMemFile file;
    fw::CArchive ar(&file, fw::CArchive::store);
    c.Write(ar);
    // Closing writes out what the archive still buffers, so it has to come before the data is
    // fetched.
    ar.Close();
    return file.GetData();
}

void ReadRecord(const std::string& bytes, NurbCurve& c)
{
    fw::CMemFile file(bytes);
    fw::CArchive ar(&file, fw::CArchive::load);
    c.Read(ar);
}

// Appends the value's bytes in the machine's own order, so it suits plain numbers only.
template <class T>
void Put(std::string& s, T v)
{
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

TEST(NurbCurve, ArchiveRoundTrip)
{
    const NurbCurve c = UnitCircle();
    const std::string bytes = Record(c);
    // tag, degree, tag, count, 12 knots, 9 x 4 doubles, end tag
    EXPECT_EQ(1u + 4 + 1 + 4 + 12 * 8 + 36 * 8 + 1, bytes.size());
    EXPECT_EQ(1, bytes[0]);
    // Offset 5 holds the second tag, after one tag byte and four degree bytes. The degree, also 2
    // for this curve, begins at offset 1.
    EXPECT_EQ(2, bytes[5]);
    NurbCurve back;
    ReadRecord(bytes, back);
    EXPECT_EQ(2, back.GetDegree());
    ASSERT_EQ(9, back.GetNumControlPoints());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(c.GetKnot(i), back.GetKnot(i));
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(c.GetControlPoint(i).x, back.GetControlPoint(i).x);
        EXPECT_EQ(c.GetControlPoint(i).w, back.GetControlPoint(i).w);
    }
    NurbCurve empty;
    // Starts as a filled curve, so the test sees that reading an empty record clears the old
    // points.
    NurbCurve emptyBack = ClampedCubic();
    ReadRecord(Record(empty), emptyBack);
    EXPECT_EQ(0, emptyBack.GetNumControlPoints());
}

TEST(NurbCurve, BadRecordsAreRefusedAndChangeNothing)
{
    // Builds the start of a record: tag 1 with the degree, then tag 2 with the number of control
    // points.
    auto header = [](int32_t degree, int32_t count) {
        std::string s;
        Put<uint8_t>(s, 1);
        Put(s, degree);
        Put<uint8_t>(s, 2);
        Put(s, count);
        return s;
    };
    // Adds the knots, four doubles per control point and the end tag 0. The values are written as
    // given, so a case can put in a falling knot or a NaN.
    auto body = [](std::string s, std::vector<double> knots, int points) {
        for (double k : knots) Put(s, k);
        for (int i = 0; i < points * 4; ++i) Put(s, 1.0);
        Put<uint8_t>(s, 0);
        return s;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string tag7;
    Put<uint8_t>(tag7, 7);
    std::string degreeAfterPoints = body(header(1, 2), {0, 0, 1, 1}, 2);
    // Puts a second degree, 3, just before the end tag of an otherwise sound record, where it
    // would contradict the points already read. The explicit length 5 keeps the zero bytes in the
    // string.
    degreeAfterPoints.insert(degreeAfterPoints.size() - 1, std::string("\x01\x03\x00\x00\x00", 5));
    struct Case {
        const char* what;
        std::string bytes;
        // Wrong values raise the generic cause, and records shorter than they claim raise end of
        // file. The huge count must also end that way, not in an attempt to reserve the memory.
        // "Ends early" keeps 7 bytes, which cuts the count after its first byte.
        int cause;
    } cases[] = {
        {"tag 7", tag7, fw::ArchiveException::genericException},
        {"negative degree", body(header(-1, 2), {0, 0}, 2), fw::ArchiveException::genericException},
        {"degree above cap", body(header(33, 40), std::vector<double>(74, 0.0), 40),
         fw::ArchiveException::genericException},
        {"too few points", body(header(3, 3), {0, 0, 0, 0, 1, 1, 1}, 3), fw::ArchiveException::genericException},
        {"count beyond data", header(1, 1000000), fw::ArchiveException::endOfFile},
        {"huge count", header(1, 0x7fffffff), fw::ArchiveException::endOfFile},
        {"decreasing knot", body(header(1, 2), {0, 0, 1, 0.5}, 2), fw::ArchiveException::genericException},
        {"NaN knot", body(header(1, 2), {0, 0, nan, 1}, 2), fw::ArchiveException::genericException},
        {"degree after points", degreeAfterPoints, fw::ArchiveException::genericException},
        {"ends early", header(1, 2).substr(0, 7), fw::ArchiveException::endOfFile},
    };
    for (const Case& k : cases) {
        // A filled curve for each case: degree, points and knots must all survive the failed read,
        // so Read may not store values into the curve before the whole record has proved sound.
        NurbCurve c = ClampedCubic();
        try {
            ReadRecord(k.bytes, c);
            ADD_FAILURE() << k.what;
        } catch (const fw::ArchiveException& e) {
            EXPECT_EQ(k.cause, e.m_cause) << k.what;
        }
        EXPECT_EQ(3, c.GetDegree()) << k.what;
        EXPECT_EQ(6, c.GetNumControlPoints()) << k.what;
        EXPECT_EQ(10, c.GetNumKnots()) << k.what;
    }
    // The sound record of the same shape is taken.
    NurbCurve c = ClampedCubic();
    ReadRecord(body(header(1, 2), {0, 0, 1, 1}, 2), c);
    EXPECT_EQ(1, c.GetDegree());
    EXPECT_EQ(2, c.GetNumControlPoints());
}

TEST(NurbCurve, ArchiveDirectionIsChecked)
{
    fw::CMemFile file;
    fw::CArchive store(&file, fw::CArchive::store);
    NurbCurve c = ClampedCubic();
    EXPECT_THROW(c.Read(store), fw::ArchiveException);
    // Nothing is to be stored, so the archive is dropped instead of closed in the usual way.
    store.Abort();
    fw::CMemFile input(Record(c));
    fw::CArchive load(&input, fw::CArchive::load);
    EXPECT_THROW(c.Write(load), fw::ArchiveException);
}

TEST(NurbCurve, EvaluationRefusesABrokenLayout)
{
    // The constructor accepts this layout, and the refusal comes when a point is asked for.
    NurbCurve c(40, 35); // degree above the cap
    E3POINT p;
    EXPECT_THROW(c.Point(0.0, p), fw::InvalidArgException);
    // An empty curve has no span to evaluate in, so it is refused as well.
    NurbCurve empty;
    EXPECT_THROW(empty.RPoint(0.0, p), fw::InvalidArgException);
}

} // namespace
