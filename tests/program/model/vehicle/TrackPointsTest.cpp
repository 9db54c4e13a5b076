#include "program/model/vehicle/TrackPoints.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using Tensa::Vector2d;

TrackPoints OpenPath(std::initializer_list<Vector2d> points, uint8_t mode = 1)
{
    TrackPoints path;
    path.SetSplineMode(mode);
    for (const Vector2d& p : points) path.AddTrackPoint(p);
    return path;
}

void ExpectPoint(const Vector2d& got, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(got.x, x, tol);
    EXPECT_NEAR(got.y, y, tol);
}

TEST(TrackPoints, TwoPointOpenPathRunsOnBeyondBothEnds)
{
    const Vector2d p0(1, 2), p1(5, 5);
    const TrackPoints path = OpenPath({p0, p1});
    // Three points P0, the midpoint, P1: one span of 210 / 2 + 1 samples
    // between two copies of each end point, the outer copies pushed outward.
    ASSERT_EQ(path.GetNumFollowPathPoints(), 110u);
    ExpectPoint(path.GetFollowPathPoint(0), p0.x + 6.25 * (p0.x - p1.x), p0.y + 6.25 * (p0.y - p1.y));
    ExpectPoint(path.GetFollowPathPoint(1), p0.x, p0.y);
    ExpectPoint(path.GetFollowPathPoint(2), 0.75 * p0.x + 0.25 * p1.x, 0.75 * p0.y + 0.25 * p1.y);
    ExpectPoint(path.GetFollowPathPoint(107), 0.25 * p0.x + 0.75 * p1.x, 0.25 * p0.y + 0.75 * p1.y);
    ExpectPoint(path.GetFollowPathPoint(108), p1.x, p1.y);
    ExpectPoint(path.GetFollowPathPoint(109), p1.x + 6.25 * (p1.x - p0.x), p1.y + 6.25 * (p1.y - p0.y));
}

TEST(TrackPoints, LongerOpenPathExtendsByHalfTheFirstChordTimesTwentyFive)
{
    const TrackPoints path = OpenPath({{0, 0}, {10, 0}, {20, 5}});
    // The first sample is the midpoint of P0P1: 25 x (P0 - M) = 12.5 (P0 - P1).
    ExpectPoint(path.GetFollowPathPoint(0), -125.0, 0.0);
}

TEST(TrackPoints, ClosedPathHasOneSpanPerPointAndNoExtension)
{
    TrackPoints path;
    path.SetClosed(true);
    for (const Vector2d& p : {Vector2d(0, 0), Vector2d(10, 0), Vector2d(5, 8)}) path.AddTrackPoint(p);
    // k = 210 / 4 = 52: three spans of 53 samples, two inner joints dropped.
    ASSERT_EQ(path.GetNumFollowPathPoints(), 3u * 53u - 2u);
    ExpectPoint(path.GetFollowPathPoint(0), 5, 0);
    ExpectPoint(path.GetFollowPathPoint(156), 5, 0);
}

TEST(TrackPoints, DegeneratePaths)
{
    // One point: nothing in mode 1, the point itself in the curve modes.
    EXPECT_EQ(OpenPath({{3, 4}}, 1).GetNumFollowPathPoints(), 0u);
    const TrackPoints curve = OpenPath({{3, 4}}, 2);
    ASSERT_EQ(curve.GetNumFollowPathPoints(), 1u);
    ExpectPoint(curve.GetFollowPathPoint(0), 3, 4);

    // All points in one place collapse: the path is emptied.
    TrackPoints same;
    same.InsertTrackPoint(0, {1, 1});
    same.InsertTrackPoint(1, {1, 1});
    EXPECT_EQ(same.GetNumFollowPathPoints(), 0u);
    EXPECT_EQ(same.GetNumTrackPoints(), 0u);

    // A point within 5 cm of the last is dropped once the path has three.
    const TrackPoints near = OpenPath({{0, 0}, {10, 0}, {10.03, 0}});
    EXPECT_EQ(near.GetNumTrackPoints(), 2u);

    EXPECT_FALSE(OpenPath({{0, 0}, {1, 0}}).HasTrackPoints(2));
    EXPECT_TRUE(OpenPath({{0, 0}, {1, 0}}).HasTrackPoints(1));
    EXPECT_FALSE(TrackPoints().HasTrackPoints(0));
}

TEST(TrackPoints, NearestPointOnStraightPath)
{
    const TrackPoints path = OpenPath({{0, 0}, {50, 0}, {100, 0}});
    path.GetFollowPathPoints();
    Vector2d p;
    double heading = 9, radius = 9;
    const int i = path.GetNearestPoint({30.3, 4.0}, &p, &heading, &radius);
    ExpectPoint(p, 30.3, 0.0);
    EXPECT_NEAR(heading, 0.0, 1e-12);
    EXPECT_EQ(radius, 0.0);
    EXPECT_GT(i, 0);

    // Far before the start: the first chord, projected on its extension.
    EXPECT_EQ(path.GetNearestPoint({-5000, 3}, &p), 0);
    ExpectPoint(p, -5000, 0);

    // An empty path: (0, 0), index 0, heading untouched.
    TrackPoints empty;
    heading = 7;
    EXPECT_EQ(empty.GetNearestPoint({5, 5}, &p, &heading), 0);
    ExpectPoint(p, 0, 0);
    EXPECT_EQ(heading, 7);
}

TEST(TrackPoints, NearestPointOnCubicCircleRefinesOntoTheCurve)
{
    // Twelve points on a circle of 20 m, counter-clockwise. The uniform cubic
    // B-spline runs inside them: at a knot (P[i-1] + 4 P[i] + P[i+1]) / 6, at
    // mid-span (P[i-1] + 23 P[i] + 23 P[i+1] + P[i+2]) / 48, both 0.955 R.
    const double r = 20.0;
    TrackPoints path;
    path.SetClosed(true);
    path.SetSplineMode(3);
    for (int k = 0; k < 12; ++k)
        path.AddTrackPoint({r * std::cos(k * std::numbers::pi / 6), r * std::sin(k * std::numbers::pi / 6)});
    const double atKnot = r * (4 + 2 * std::cos(std::numbers::pi / 6)) / 6;
    path.GetFollowPathPoints();

    for (const double angle : {0.3, 1.9, -2.5}) {
        SCOPED_TRACE(angle);
        Vector2d p;
        double heading = 0, radius = 0;
        path.GetNearestPoint({25 * std::cos(angle), 25 * std::sin(angle)}, &p, &heading, &radius);
        // On the curve, where the line from q meets it at a right angle.
        const Vector2d q(25 * std::cos(angle), 25 * std::sin(angle));
        EXPECT_NEAR(std::atan2(p.y, p.x), angle, 1e-3);
        EXPECT_NEAR(std::hypot(p.x, p.y), atKnot, 0.01);
        EXPECT_NEAR((p.x - q.x) * std::cos(heading) + (p.y - q.y) * std::sin(heading), 0.0, 1e-6);
        EXPECT_NEAR(std::remainder(heading - angle - std::numbers::pi / 2, 2 * std::numbers::pi), 0.0, 2e-3);
        EXPECT_NEAR(radius, atKnot, 0.3);
    }
}

TEST(TrackPoints, CurvatureFromThreeFollowPointsHasTheTurnsSign)
{
    // Three points in mode 3 are their own follow path. On y = x² / 2 through
    // x = -1, 0, 1: y' = 0, y'' = 1, radius 1; left turn going +x, right going -x.
    for (const double dir : {1.0, -1.0}) {
        SCOPED_TRACE(dir);
        TrackPoints path = OpenPath({{-dir, 0.5}, {0, 0}, {dir, 0.5}}, 3);
        ASSERT_EQ(path.GetNumFollowPathPoints(), 3u);
        EXPECT_DOUBLE_EQ(path.CalcTrackCurv(1), dir);
        EXPECT_DOUBLE_EQ(path.CalcTrackCurv(7), dir);
    }
    EXPECT_EQ(OpenPath({{0, 0}, {0, 1}, {0, 2}}, 3).CalcTrackCurv(1), 0.0);
}

// A figure of eight 60 m wide of n points, crossing itself at the origin.
TrackPoints FigureOfEight(int n, uint8_t mode)
{
    TrackPoints path;
    path.SetSplineMode(mode);
    const double t0 = -0.3, t1 = 2 * std::numbers::pi + 0.5;
    for (int i = 0; i < n; ++i) {
        const double t = t0 + (t1 - t0) * i / (n - 1);
        path.AddTrackPoint({60 * std::sin(t), 60 * std::sin(t) * std::cos(t)});
    }
    return path;
}

class Digest {
public:
    void Add(double v)
    {
        const auto bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) m_hash = (m_hash ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001b3ull;
    }
    uint64_t Get() const { return m_hash; }

private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

TEST(TrackPoints, NearestPointsOnLongPathsAsBefore)
{
    // Out along x and back on the very same follow points: every query is a
    // tie of two points, which the one met first wins.
    TrackPoints outAndBack;
    for (int i = 0; i <= 1000; ++i) outAndBack.AddTrackPoint({double(i), 0.0});
    for (int i = 999; i >= 0; --i) outAndBack.AddTrackPoint({double(i), 0.0});
    TrackPoints loop = FigureOfEight(3000, 1);
    loop.SetClosed(true);

    // Digests of every result as the plain scan of all follow points gave them.
    struct Case {
        const char* name;
        TrackPoints path;
        uint64_t digest;
    } const cases[] = {
        {"figure of eight, quadratic", FigureOfEight(3000, 1), 0x0f6d41a498f80e2bull},
        {"figure of eight, cubic curve", FigureOfEight(3000, 3), 0xdc136767ed1042ddull},
        {"closed figure of eight", loop, 0x0cfe37b05190c107ull},
        {"out and back", outAndBack, 0x4050182db39b82e7ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t n = c.path.GetNumFollowPathPoints();
        ASSERT_GT(n, 1000u);
        Digest digest;
        const auto query = [&](const Vector2d& q) {
            Vector2d p;
            double heading = 0, radius = 0;
            digest.Add(c.path.GetNearestPoint(q, &p, &heading, &radius));
            for (const double v : {p.x, p.y, heading, radius}) digest.Add(v);
        };
        // Along the path a little to its side, then jumps all over it and far off.
        for (size_t i = 0; i < n; i += 3) {
            const Vector2d f = c.path.GetFollowPathPoint(i);
            query({f.x + 0.7, f.y - 0.4});
        }
        uint32_t seed = 12345;
        const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) / 4294967296.0; };
        for (int i = 0; i < 2000; ++i) query({next() * 200 - 100, next() * 120 - 60});
        for (const Vector2d q : {Vector2d(1e6, 3), Vector2d(-1e9, -1e9), Vector2d(0, 0), Vector2d(500.5, 0)}) query(q);
        EXPECT_EQ(digest.Get(), c.digest);
    }
}

TEST(TrackPoints, DensePathAddedPointByPointKeepsAPointEveryFiveCentimetres)
{
    // 100,000 points 2.1 cm apart on an arc of 1 km radius.
    const int n = 100000;
    const double r = 1000.0, step = 0.021 / r;
    std::vector<Vector2d> points;
    TrackPoints path;
    for (int i = 0; i < n; ++i) {
        points.emplace_back(r * std::sin(i * step), r - r * std::cos(i * step));
        path.AddTrackPoint(points.back());
    }
    // Every point stays unless it lies within 5 cm (in the polyline's single
    // precision) of the last one kept: here every third.
    const auto near = [](const Vector2d& a, const Vector2d& b) {
        const float dx = float(a.x) - float(b.x), dy = float(a.y) - float(b.y);
        return dx * dx + dy * dy <= 0.05f * 0.05f;
    };
    ASSERT_EQ(path.GetNumTrackPoints(), size_t(n + 2) / 3);
    size_t kept = 0;
    for (int i = 0; i < n; ++i) {
        if (kept < path.GetNumTrackPoints() && path.GetTrackPoint(kept).x == double(float(points[i].x)) &&
            path.GetTrackPoint(kept).y == double(float(points[i].y))) {
            if (kept > 0) {
                ASSERT_FALSE(near(points[i], path.GetTrackPoint(kept - 1))) << i;
            }
            ++kept;
        } else {
            ASSERT_GT(kept, 0u);
            ASSERT_TRUE(near(points[i], path.GetTrackPoint(kept - 1))) << i;
        }
    }
    EXPECT_EQ(kept, path.GetNumTrackPoints());

    // The path is followed: near points come back on the arc.
    ASSERT_GT(path.GetNumFollowPathPoints(), 1000u);
    for (const double s : {0.0, 100.0, 1234.5, 2000.0}) {
        SCOPED_TRACE(s);
        const double a = s / r;
        Vector2d p;
        double heading = 0;
        path.GetNearestPoint({(r - 2) * std::sin(a), r - (r - 2) * std::cos(a)}, &p, &heading);
        EXPECT_NEAR(std::hypot(p.x, p.y - r), r, 0.01);
        EXPECT_NEAR(std::atan2(p.x, r - p.y), a, 1e-4);
        EXPECT_NEAR(heading, a, 1e-3);
    }
}

} // namespace

namespace {

using Tensa::Vector2d;

TEST(TrackPointsMirror, PolylineMirrorsThePathAndEditsComeBack)
{
    TrackPoints path;
    path.SetSplineMode(2);
    path.SetClosed(true);
    for (const Vector2d& p : {Vector2d(0, 0), Vector2d(10, 0), Vector2d(10, 10)}) path.AddTrackPoint(p);
    path.AddNotify();
    Zeichna::CDxfLine* line = path.GetTrackDxf().GetLineObj(0, false);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetNumPoints(), 3);
    EXPECT_TRUE(line->IsClosed());
    EXPECT_EQ(line->GetSplineMode(), 2);

    // Editing the polyline in the drawing changes the path.
    line->SetPoint(1, Tensa::Vector3f(20, 0, 0));
    ASSERT_EQ(path.GetNumTrackPoints(), 3u);
    EXPECT_EQ(path.GetTrackPoint(1).x, 20.0);
    line->SetClosed(false);
    EXPECT_FALSE(path.IsClosed());
    // A vertex within 5 cm of the one before leaves the polyline itself.
    line->InsertPoint(2, Tensa::Vector3f(20.03f, 0, 0), 0);
    EXPECT_EQ(path.GetNumTrackPoints(), 3u);
    EXPECT_EQ(line->GetNumPoints(), 3);

    // Changes of the path never read the points back from a cleared mirror.
    path.RemoveTrackPoint(0);
    ASSERT_EQ(path.GetNumTrackPoints(), 2u);
    EXPECT_EQ(path.GetTrackPoint(0).x, 20.0);
    EXPECT_EQ(path.GetTrackDxf().GetLineObj(0, false)->GetNumPoints(), 2);

    // A copy has a drawing of its own.
    const TrackPoints copy(path);
    path.RemoveNotify();
    path.RemoveAllTrackPoints();
    EXPECT_EQ(copy.GetNumTrackPoints(), 2u);

    // Deleting the polyline from the drawing empties the path.
    TrackPoints other = OpenPath({{0, 0}, {5, 0}, {9, 1}});
    other.AddNotify();
    Zeichna::CDxfDraw& dxf = other.GetTrackDxf();
    dxf.RemoveEntity(dxf.GetLineObj(0, false));
    EXPECT_EQ(other.GetNumTrackPoints(), 0u);
    other.RemoveNotify();
}

TEST(TrackPointsMirror, OnePointHasNoPolyline)
{
    TrackPoints path;
    path.AddTrackPoint({1, 1});
    EXPECT_EQ(path.GetTrackDxf().GetLineObj(0, false), nullptr);
    EXPECT_EQ(path.GetNumTrackPoints(), 0u);
}

// Counts the entities that enter or leave a drawing.
struct EntityChanges : Tavlin::PropertyChangeListener {
    int count = 0;
    void PropertyChange(const Tavlin::PropertyChangeEvent& event) override
    {
        if (event.GetSrcId() == Zeichna::BlockPropEntities) ++count;
    }
};

TEST(TrackPointsMirror, PointsAddedOneByOneAreAppendedWithoutARebuild)
{
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        TrackPoints path;
        path.SetClosed(closed);
        path.SetSplineMode(2);
        // Points 0.7 m apart in x; every fifth one within 5 cm of the one before.
        std::vector<Vector2d> points;
        for (int i = 0; i < 2000; ++i)
            points.emplace_back(i % 5 == 4 ? points.back().x + 0.03 : 0.7 * i, std::sin(0.01 * i));
        for (int i = 0; i < 3; ++i) path.AddTrackPoint(points[size_t(i)]);
        path.AddNotify();
        EntityChanges changes;
        Zeichna::CDxfDraw& dxf = path.GetTrackDxf();
        dxf.GetMainBlock()->Connect(Zeichna::BlockPropEntities, &changes, -1);
        for (size_t i = 3; i < points.size(); ++i) path.AddTrackPoint(points[i]);
        // The polyline stayed and grew.
        EXPECT_EQ(changes.count, 0);
        dxf.GetMainBlock()->Disconnect(Zeichna::BlockPropEntities, &changes, -1);

        // What rebuilding the whole path from the same points gives.
        TrackPoints whole;
        whole.SetClosed(closed);
        whole.SetSplineMode(2);
        for (size_t i = 0; i < points.size(); ++i) whole.InsertTrackPoint(i, points[i]);
        whole.SetTrackPoint(0, points[0]);
        ASSERT_EQ(path.GetNumTrackPoints(), whole.GetNumTrackPoints());
        EXPECT_EQ(path.GetNumTrackPoints(), 1600u);
        const Zeichna::CDxfLine* line = dxf.GetLineObj(0, false);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->GetNumPoints(), int(whole.GetNumTrackPoints()));
        EXPECT_EQ(line->IsClosed(), closed);
        for (size_t i = 0; i < whole.GetNumTrackPoints(); ++i) {
            EXPECT_EQ(path.GetTrackPoint(i).x, whole.GetTrackPoint(i).x) << i;
            EXPECT_EQ(path.GetTrackPoint(i).y, whole.GetTrackPoint(i).y) << i;
            EXPECT_EQ(line->GetPoint(i).x, float(whole.GetTrackPoint(i).x)) << i;
        }
        ASSERT_EQ(path.GetNumFollowPathPoints(), whole.GetNumFollowPathPoints());
        EXPECT_EQ(path.GetFollowPathPoint(777).x, whole.GetFollowPathPoint(777).x);

        // An edit of the polyline still comes back; a point added after it rebuilds from there.
        path.GetTrackDxf().GetLineObj(0, false)->SetPoint(1, Tensa::Vector3f(5, 5, 0));
        EXPECT_EQ(path.GetTrackPoint(1).x, 5.0);
        path.AddTrackPoint({2000, 0});
        EXPECT_EQ(path.GetNumTrackPoints(), 1601u);
        EXPECT_EQ(path.GetTrackDxf().GetLineObj(0, false)->GetNumPoints(), 1601);
        path.RemoveNotify();
    }
}

TEST(TrackPointsMirror, AnAddThatDropsThePointsAfterTheFirstKeepsTheFirst)
{
    // Three points within 5 cm: the first stays as the path, and the path grows on from it.
    TrackPoints path = OpenPath({{0, 0}, {0.02, 0}, {0.04, 0}});
    ASSERT_EQ(path.GetNumTrackPoints(), 1u);
    EXPECT_EQ(path.GetTrackPoint(0).x, 0.0);
    path.AddTrackPoint({10, 0});
    path.AddTrackPoint({20, 0});
    EXPECT_EQ(path.GetNumTrackPoints(), 3u);
    EXPECT_EQ(path.GetTrackDxf().GetLineObj(0, false)->GetNumPoints(), 3);
}

} // namespace
