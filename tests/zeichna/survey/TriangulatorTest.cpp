/*
 * Checks how points are thinned in the plan, joined into triangles and enclosed by a hull. Init
 * sets the least distance and empties the point list; points then come in one by one through
 * FindNearest, or are gathered raw and thinned together later, before Triangulate or ConvexHull
 * works on the kept ones. Results are judged by geometry, such as area, empty circumcircles and
 * direction of turn, or against a slow full comparison, so the tests mostly don't depend on the
 * order of the lists.
 */
#include "zeichna/survey/Triangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

using Tensa::Vector3f;
using Zeichna::Triangulator;

namespace {

// Half the cross product of two sides, so the sign tells the direction: positive means a, b, c run
// counterclockwise.
double Area(const Triangulator& t, const Triangulator::Triangle& tri)
{
    const auto& p = t.GetPoints();
    const Vector3f a = p[tri.a], b = p[tri.b], c = p[tri.c];
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

} // namespace

TEST(Triangulator, CollectsPointsApartInThePlan)
{
    Triangulator t;
    t.Init(0.01f);
    // Returns 1 when the point was added and 0 when a kept one is nearer than the distance. The
    // second point is about 0.0071 away in the plan, under 0.01, and its height of 9 doesn't
    // count.
    EXPECT_EQ(t.FindNearest(Vector3f(0, 0, 0)), 1);
    EXPECT_EQ(t.FindNearest(Vector3f(0.005f, 0.005f, 9)), 0);
    EXPECT_EQ(t.FindNearest(Vector3f(0, 0.02f, 0)), 1);
    EXPECT_EQ(t.GetPoints().size(), 2u);
    // Two points span no area, so both calls must leave their lists empty.
    t.Triangulate(0);
    t.ConvexHull(0);
    EXPECT_TRUE(t.GetTriangles().empty());
    EXPECT_TRUE(t.GetHullEdges().empty());
    t.Init(1.0f);
    EXPECT_TRUE(t.GetPoints().empty());
}

TEST(Triangulator, TrianglesCoverTheHullAndKeepCircumcirclesEmpty)
{
    Triangulator t;
    t.Init(0.001f);
    // A 4 x 3 rectangle with points inside: 12 square units.
    const float pts[][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {1, 1}, {2.5f, 1.5f}, {3, 0.5f}, {1.5f, 2.5f}};
    for (const auto& p : pts) t.FindNearest(Vector3f(p[0], p[1], 0));
    t.Triangulate(0);
    // Euler: 2n - h - 2 triangles for n points of which h on the hull.
    ASSERT_EQ(t.GetTriangles().size(), 2u * 8 - 4 - 2);
    double area = 0;
    for (const auto& tri : t.GetTriangles()) {
        const double a = Area(t, tri);
        // A positive area rules out flat triangles and clockwise ones alike.
        EXPECT_GT(a, 0);
        area += a;
        const auto& p = t.GetPoints();
        // Circumcentre by the perpendicular bisectors.
        const double ax = p[tri.a].x, ay = p[tri.a].y, bx = p[tri.b].x, by = p[tri.b].y, cx = p[tri.c].x,
                     cy = p[tri.c].y;
        // This is four times the signed area, so it isn't zero for a triangle that passed the
        // check above.
        const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
        const double ux =
            ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d;
        const double uy =
            ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d;
        const double r2 = (ax - ux) * (ax - ux) + (ay - uy) * (ay - uy);
        // No point may lie inside the circle. The triangle's own corners are tested too and lie
        // right on it, so the small slack is needed for rounding.
        for (const auto& q : p) EXPECT_GE((q.x - ux) * (q.x - ux) + (q.y - uy) * (q.y - uy), r2 - 1e-6);
    }
    // A gap would make the sum smaller than the rectangle and an overlap would make it larger.
    EXPECT_NEAR(area, 12.0, 1e-9);
}

TEST(Triangulator, HullRunsCounterClockwiseOverTheOuterPoints)
{
    Triangulator t;
    t.Init(0.01f);
    // (2, 1) and (1, 0) lie on the sides of the square and must not become corners, which leaves
    // four edges from six points.
    for (const auto& p : {Vector3f(0, 0, 0), Vector3f(2, 1, 0), Vector3f(1, 0, 0), Vector3f(2, 2, 0), Vector3f(0, 2, 0),
                          Vector3f(2, 0, 0)})
        t.FindNearest(p);
    t.ConvexHull(0);
    const auto& edges = t.GetHullEdges();
    ASSERT_EQ(edges.size(), 4u);
    double twiceArea = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        // Each edge starts where the one before ended, and the last leads back to the first.
        EXPECT_EQ(edges[i].end, edges[(i + 1) % edges.size()].start);
        const auto& a = t.GetPoints()[edges[i].start];
        const auto& b = t.GetPoints()[edges[i].end];
        // The shoelace sum gives twice the area, 2 * 4 = 8 for the square, and is positive only
        // for a counterclockwise run.
        twiceArea += a.x * b.y - b.x * a.y;
    }
    EXPECT_NEAR(twiceArea, 8.0, 1e-9);

    t.Init(0.01f);
    // Three points on one line enclose nothing, so there is no hull.
    for (float x : {0.0f, 1.0f, 2.0f}) t.FindNearest(Vector3f(x, x, 0));
    t.ConvexHull(0);
    EXPECT_TRUE(t.GetHullEdges().empty());
}

TEST(Triangulator, PointsWithoutAFinitePlaceAreNotCollected)
{
    // Such points would break the hull's sort order and every circle test.
    const float nan = std::nanf("");
    const float inf = INFINITY;
    Triangulator t;
    t.Init(0.01f);
    // Three of the six have a NaN or infinite x or y. A distance to NaN never compares as smaller,
    // so the distance test alone would let such points in.
    for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(nan, 1, 0), Vector3f(2, 0, 0), Vector3f(1, -inf, 0),
                              Vector3f(1, 2, 0), Vector3f(nan, nan, 0)})
        t.FindNearest(p);
    ASSERT_EQ(t.GetPoints().size(), 3u);
    EXPECT_EQ(t.FindNearest(Vector3f(5, 5, nan)), 1); // the height plays no part in the plan
    t.ConvexHull(0);
    // (5, 5) joins the three kept points and all four are corners, hence 2 * 4 - 4 - 2 = 2
    // triangles.
    EXPECT_EQ(t.GetHullEdges().size(), 4u);
    t.Triangulate(0);
    EXPECT_EQ(t.GetTriangles().size(), 2u);
}

namespace {

// The kept points of the full comparison every stored point is tested against.
std::vector<Vector3f> KeptByFullComparison(const std::vector<Vector3f>& pts, float tolerance)
{
    std::vector<Vector3f> kept;
    for (const auto& p : pts) {
        bool close = false;
        for (const auto& q : kept) {
            const float dx = q.x - p.x, dy = q.y - p.y;
            // The comparison is strict, so points exactly the tolerance apart are both kept; at
            // tolerance 0 even identical points are.
            close = close || dx * dx + dy * dy < tolerance * tolerance;
        }
        if (!close) kept.push_back(p);
    }
    return kept;
}

} // namespace

TEST(Triangulator, GridKeepsWhatTheFullComparisonKeeps)
{
    struct Case {
        const char* name;
        float tolerance;
        std::vector<Vector3f> pts;
        size_t kept;
    };
    // The corner pair is about 0.003 apart but falls on both sides of 0.1 in x and y, so looking
    // in one grid cell alone could miss it.
    const Case cases[] = {
        {"0.05 apart at 0.1", 0.1f, {Vector3f(0, 0, 0), Vector3f(0.05f, 0, 0)}, 1},
        {"0.5 apart at 0.5", 0.5f, {Vector3f(0, 0, 0), Vector3f(0.5f, 0, 0)}, 2},
        {"across a cell corner", 0.1f, {Vector3f(0.099f, 0.099f, 0), Vector3f(0.101f, 0.101f, 0)}, 1},
        {"negative side", 0.1f, {Vector3f(-0.001f, -0.001f, 0), Vector3f(0.001f, 0.001f, 0)}, 1},
        {"no distance", 0.0f, {Vector3f(1, 1, 0), Vector3f(1, 1, 0)}, 2},
        {"a negative distance squares as a positive one", -0.1f, {Vector3f(0, 0, 0), Vector3f(0.05f, 0, 0)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Triangulator t;
        t.Init(c.tolerance);
        for (const auto& p : c.pts) t.FindNearest(p);
        EXPECT_EQ(t.GetPoints().size(), c.kept);
    }
    // Random clusters: the same points in the same order.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    std::vector<Vector3f> pts(3000);
    for (auto& p : pts) p = Vector3f(u(rng), u(rng), u(rng));
    Triangulator t;
    t.Init(0.1f);
    for (const auto& p : pts) t.FindNearest(p);
    // Compares order and heights too: the first point of a cluster is the one that stays.
    EXPECT_EQ(t.GetPoints(), KeptByFullComparison(pts, 0.1f));
}

TEST(Triangulator, RawPointsAreThinnedInXOrder)
{
    Triangulator t;
    t.Init(0.1f);
    t.AddRawPoint(Vector3f(1.05f, 0, 7));
    t.AddRawPoint(Vector3f(3, 0, 0));
    t.AddRawPoint(Vector3f(1, 0, 5));
    t.AddRawPoint(Vector3f(1, 0.1f, 0)); // exactly the distance from (1, 0): kept
    // Sorted by x, (1, 0) comes before (1.05, 0) and pushes it out, although the latter was added
    // first.
    t.PrepareRawPoints();
    EXPECT_TRUE(t.GetRawPoints().empty());
    ASSERT_EQ(t.GetPoints().size(), 3u);
    EXPECT_EQ(t.GetPoints()[0].x, 1.0f);
    EXPECT_EQ(t.GetPoints().back(), Vector3f(3, 0, 0));

    // Points present: the raw points stay for later.
    Triangulator u;
    u.Init(0.1f);
    u.FindNearest(Vector3f(0, 0, 0));
    u.AddRawPoint(Vector3f(5, 5, 5));
    u.PrepareRawPoints();
    EXPECT_EQ(u.GetRawPoints().size(), 1u);
    EXPECT_EQ(u.GetPoints().size(), 1u);
}

TEST(Triangulator, BothModesGiveTheSameTrianglesOfRandomPoints)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.0f, 50.0f);
    Triangulator own, outside;
    own.Init(0.01f);
    outside.Init(0.01f);
    for (int i = 0; i < 300; ++i) {
        const Vector3f p(u(rng), u(rng), 1.0f);
        own.FindNearest(p);
        outside.AddRawPoint(p);
    }
    own.Triangulate(0);
    // Mode 1 has to take in the raw points itself, as PrepareRawPoints isn't called here.
    outside.Triangulate(1);
    EXPECT_EQ(outside.GetMode(), 1);
    // The same triangles as sets of points (the lists are in different orders).
    auto canon = [](const Triangulator& t) {
        // Indices differ between the two, so coordinates are compared: corners sorted by x and
        // then y within a triangle, then the triangles among themselves.
        std::vector<std::array<float, 6>> out;
        for (const auto& tri : t.GetTriangles()) {
            std::array<Vector3f, 3> c{t.GetPoints()[tri.a], t.GetPoints()[tri.b], t.GetPoints()[tri.c]};
            std::sort(c.begin(), c.end(),
                      [](const Vector3f& a, const Vector3f& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
            out.push_back({c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(own.GetTriangles().empty());
    EXPECT_EQ(canon(own), canon(outside));
}
