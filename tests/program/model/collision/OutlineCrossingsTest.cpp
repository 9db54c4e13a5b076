/*
 * Checks that the points of an overlap polygon which are corners of neither outline are reported
 * as crossings, at most two and in overlap order. One test takes its overlap from
 * ClipPolygonConvex; the other feeds hand-made point lists, so that tolerance, repeats and the
 * limit can be tried exactly.
 */
#include "program/model/collision/OutlineCrossings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

PointVector2f Polygon(const std::vector<Tensa::Vector2f>& points)
{
    PointVector2f out;
    for (const Tensa::Vector2f& p : points) out.PushBack(p);
    return out;
}

// Corners run from (x0, y0) along x first, without repeating the first point at the end.
PointVector2f Square(float x0, float y0, float x1, float y1)
{
    return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

TEST(OutlineCrossings, OverlapOfTwoSquaresCrossesWhereTheEdgesMeet)
{
    const PointVector2f a = Square(0, 0, 2, 2), b = Square(1, 1, 3, 3);
    PointVector2f overlap;
    ClipPolygonConvex(a, b, overlap);
    ASSERT_FALSE(overlap.Empty());

    // The two crossings, in the order the overlap runs through them.
    std::vector<Tensa::Vector2f> want;
    // The overlap is the square from (1, 1) to (2, 2): those two points are corners of b and a,
    // which leaves (2, 1) and (1, 2) as crossings.
    for (const Tensa::Vector2f& p : overlap) {
        const bool crossing = (p.x == 2 && p.y == 1) || (p.x == 1 && p.y == 2);
        if (crossing && (want.empty() || !(want.back() == p))) want.push_back(p);
    }
    ASSERT_EQ(want.size(), 2u);

    Tensa::Vector2f out[2];
    ASSERT_EQ(FindOutlineCrossings(a, b, overlap, out), 2);
    EXPECT_EQ(out[0], want[0]);
    EXPECT_EQ(out[1], want[1]);
}

TEST(OutlineCrossings, CornersRepeatsAndNearCornersAreNotCrossings)
{
    const PointVector2f a = Square(0, 0, 2, 2), b = Square(1, 1, 3, 3);
    struct Case {
        const char* name;
        std::vector<Tensa::Vector2f> overlap;
        int count;
        Tensa::Vector2f first;
    } cases[] = {
        {"equal squares", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, 0, {}},
        {"corner within 1e-4 of a corner of a", {{2.00005f, 2.00005f}, {2, 1}}, 1, {2, 1}},
        {"point 2e-4 from a corner is a crossing", {{2.0002f, 2.0f}, {2, 1}}, 2, {2.0002f, 2.0f}},
        {"a repeated crossing counts once", {{2, 1}, {2, 1}, {1, 1}}, 1, {2, 1}},
        {"at most two", {{2, 1}, {1.5f, 1.5f}, {1, 2}}, 2, {2, 1}},
        {"empty overlap", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the equal squares case compares a with itself; with b, its points (0, 0), (2, 0)
        // and (0, 2) would still be corners of a.
        const PointVector2f square = c.count == 0 && !c.overlap.empty() ? a : b;
        Tensa::Vector2f out[2];
        const int n = FindOutlineCrossings(a, square, Polygon(c.overlap), out);
        ASSERT_EQ(n, c.count);
        // With no crossing, out holds no result to compare.
        if (n > 0) {
            EXPECT_EQ(out[0], c.first);
        }
    }
}

} // namespace
