/*
 * Checks the triangulator against geometry computed independently here. Random points go through
 * the record interface, and the triangles that come back are compared with a separately built
 * convex hull (count and area) and tested for orientation and empty circumcircles. Small
 * degenerate sets have triangle counts known by hand, and a large set is cancelled through the
 * callback of the direct interface.
 */
#include "platform/tensa/Triangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace {

struct Xy {
    double x, y;
};

// Twice the signed area of the triangle o, a, b: positive when it runs counter-clockwise, 0 when
// the points are collinear. (0,0), (1,0), (0,1) gives 1.
double Cross(const Xy& o, const Xy& a, const Xy& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Hull size and twice its area by a monotone chain written out here.
std::pair<size_t, double> Hull(std::vector<Xy> p)
{
    // Both chains rely on this order by x, then y. The input must hold at least one point, since
    // the second loop starts from p.size() - 1.
    std::sort(p.begin(), p.end(), [](const Xy& a, const Xy& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    std::vector<Xy> h(2 * p.size());
    size_t k = 0;
    // The lower chain, left to right. Popping at <= 0 also drops points in the middle of an edge,
    // so only true corners are counted.
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // The upper chain, right to left. i-- takes effect before the body, so the rightmost point is
    // not added twice, and t keeps the pops from eating into the finished lower chain.
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    double area2 = 0;
    // The chain ends on its starting point again, so the shoelace sum closes by itself and the
    // corner count is k - 1.
    for (size_t i = 0; i + 1 < k; ++i) area2 += h[i].x * h[i + 1].y - h[i + 1].x * h[i].y;
    return {k - 1, area2};
}

std::vector<Xy> RandomPoints(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    std::vector<Xy> p(n);
    for (auto& q : p) q = {u(rng), u(rng)};
    return p;
}

// Returns three point indices per triangle. The input array is allocated here, the triangle array
// comes back from the triangulator, and both are released here after the indices are copied.
std::vector<int> Triangulate(const std::vector<Xy>& pts)
{
    Tensa::triangulateio in, out;
    in.pointlist = new double[2 * pts.size()];
    for (size_t i = 0; i < pts.size(); ++i) {
        in.pointlist[2 * i] = pts[i].x;
        in.pointlist[2 * i + 1] = pts[i].y;
    }
    in.numberofpoints = int(pts.size());
    Tensa::Triangulator t;
    t.Triangulate(&in, &out, false);
    // The output shares the input's point array, which is why pointlist is deleted only once
    // below.
    EXPECT_EQ(out.pointlist, in.pointlist);
    std::vector<int> tris(out.trianglelist, out.trianglelist + 3 * out.numberoftriangles);
    delete[] out.trianglelist;
    delete[] in.pointlist;
    return tris;
}

} // namespace

TEST(TensaTriangulator, RandomPointsGiveTheDelaunayTriangulationOfTheirHull)
{
    for (const unsigned seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        const auto pts = RandomPoints(200, seed);
        const auto tris = Triangulate(pts);
        const auto [h, hullArea2] = Hull(pts);
        // Euler's formula for n points with h of them on the hull: 2n − h − 2 triangles. Three
        // corners with one point inside give 8 − 3 − 2 = 3.
        ASSERT_EQ(tris.size() / 3, 2 * pts.size() - h - 2);
        double area2 = 0;
        for (size_t k = 0; k < tris.size(); k += 3) {
            for (int j = 0; j < 3; ++j) ASSERT_TRUE(tris[k + j] >= 0 && tris[k + j] < int(pts.size()));
            const Xy &a = pts[size_t(tris[k])], &b = pts[size_t(tris[k + 1])], &c = pts[size_t(tris[k + 2])];
            const double ta = Cross(a, b, c);
            EXPECT_GT(ta, 0) << "counter-clockwise";
            area2 += ta;
            // Circumcentre by the perpendicular bisectors; no point lies inside.
            const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
            const double ux = ((a.x * a.x + a.y * a.y) * (b.y - c.y) + (b.x * b.x + b.y * b.y) * (c.y - a.y) +
                               (c.x * c.x + c.y * c.y) * (a.y - b.y)) /
                              d;
            const double uy = ((a.x * a.x + a.y * a.y) * (c.x - b.x) + (b.x * b.x + b.y * b.y) * (a.x - c.x) +
                               (c.x * c.x + c.y * c.y) * (b.x - a.x)) /
                              d;
            const double r2 = (a.x - ux) * (a.x - ux) + (a.y - uy) * (a.y - uy);
            // The triangle's own corners are in pts too and lie on the circle, so rounding needs
            // the small relative allowance.
            for (const Xy& q : pts) ASSERT_GE((q.x - ux) * (q.x - ux) + (q.y - uy) * (q.y - uy), r2 * (1 - 1e-9));
        }
        // Triangles that all turn the same way could still overlap or leave gaps; the matching
        // area sum speaks against that.
        EXPECT_NEAR(area2, hullArea2, 1e-6 * hullArea2);
    }
}

TEST(TensaTriangulator, DegenerateInputGivesNoTriangleOrSkipsThePoint)
{
    struct Case {
        const char* name;
        std::vector<Xy> pts;
        size_t triangles;
    };
    const double nan = std::nan("");
    // In the grid, 8 of the 9 points lie on the boundary, so 2·9 − 8 − 2 = 8: two triangles for
    // each of the four unit squares. The repeated corner and the NaN point are left out, and the
    // other three points still form their triangle.
    const Case cases[] = {
        {"three collinear", {{0, 0}, {1, 1}, {2, 2}}, 0},
        {"two points", {{0, 0}, {1, 0}}, 0},
        {"all equal", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 0},
        {"a repeated corner", {{0, 0}, {1, 0}, {0, 1}, {1, 0}}, 1},
        {"a point without a place", {{0, 0}, {1, 0}, {0, 1}, {nan, 0.5}}, 1},
        {"a grid with collinear rows", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Triangulate(c.pts).size() / 3, c.triangles);
    }
}

TEST(TensaTriangulator, CancelStopsWithoutTriangles)
{
    const auto pts = RandomPoints(140000, 3);
    std::vector<double> xy;
    for (const Xy& p : pts) xy.insert(xy.end(), {p.x, p.y});
    int asked = 0;
    std::vector<int32_t> tris;
    // The callback asks for the stop on its second call. The count must then stay at 2: the set
    // has to be large enough to reach that call, and no further call may follow it.
    EXPECT_FALSE(Tensa::DelaunayTriangles(xy.data(), pts.size(), tris, [&] { return ++asked == 2; }));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(tris.empty());
}
