#include "zeichna/survey/Triangulator.h"

#include <gtest/gtest.h>

#include <cmath>

using Tensa::Vector3f;
using Zeichna::Triangulator;

namespace {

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
    EXPECT_EQ(t.FindNearest(Vector3f(0, 0, 0)), 1);
    EXPECT_EQ(t.FindNearest(Vector3f(0.005f, 0.005f, 9)), 0);
    EXPECT_EQ(t.FindNearest(Vector3f(0, 0.02f, 0)), 1);
    EXPECT_EQ(t.GetPoints().size(), 2u);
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
        EXPECT_GT(a, 0);
        area += a;
        const auto& p = t.GetPoints();
        // Circumcentre by the perpendicular bisectors.
        const double ax = p[tri.a].x, ay = p[tri.a].y, bx = p[tri.b].x, by = p[tri.b].y, cx = p[tri.c].x,
                     cy = p[tri.c].y;
        const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
        const double ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d;
        const double uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d;
        const double r2 = (ax - ux) * (ax - ux) + (ay - uy) * (ay - uy);
        for (const auto& q : p) EXPECT_GE((q.x - ux) * (q.x - ux) + (q.y - uy) * (q.y - uy), r2 - 1e-6);
    }
    EXPECT_NEAR(area, 12.0, 1e-9);
}

TEST(Triangulator, HullRunsCounterClockwiseOverTheOuterPoints)
{
    Triangulator t;
    t.Init(0.01f);
    for (const auto& p : {Vector3f(0, 0, 0), Vector3f(2, 1, 0), Vector3f(1, 0, 0), Vector3f(2, 2, 0), Vector3f(0, 2, 0),
                          Vector3f(2, 0, 0)})
        t.FindNearest(p);
    t.ConvexHull(0);
    const auto& edges = t.GetHullEdges();
    ASSERT_EQ(edges.size(), 4u);
    double twiceArea = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(edges[i].end, edges[(i + 1) % edges.size()].start);
        const auto& a = t.GetPoints()[edges[i].start];
        const auto& b = t.GetPoints()[edges[i].end];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    EXPECT_NEAR(twiceArea, 8.0, 1e-9);

    t.Init(0.01f);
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
    for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(nan, 1, 0), Vector3f(2, 0, 0), Vector3f(1, -inf, 0),
                              Vector3f(1, 2, 0), Vector3f(nan, nan, 0)})
        t.FindNearest(p);
    ASSERT_EQ(t.GetPoints().size(), 3u);
    EXPECT_EQ(t.FindNearest(Vector3f(5, 5, nan)), 1); // the height plays no part in the plan
    t.ConvexHull(0);
    EXPECT_EQ(t.GetHullEdges().size(), 4u);
    t.Triangulate(0);
    EXPECT_EQ(t.GetTriangles().size(), 2u);
}
