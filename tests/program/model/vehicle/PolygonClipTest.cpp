/*
 * Checks clipping of one polygon against another that is convex and counter-clockwise, for
 * growable vectors and for plain arrays, and the centroid. Polygons are passed closed, with the
 * first point repeated at the end. Results are mostly compared by twice their signed area, which
 * does not depend on the starting corner.
 */
#include "program/model/vehicle/PolygonClip.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using Tensa::Vector2f;

PointVector2f Poly(std::initializer_list<Vector2f> points)
{
    PointVector2f v;
    for (const auto& p : points) v.PushBack(p);
    return v;
}

PointVector2f Square(float x0, float y0, float size)
{
    return Poly({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}, {x0, y0}});
}

TEST(PolygonClip, EqualSquaresOverlapWhole)
{
    PointVector2f result;
    ClipPolygonConvex(Square(0, 0, 2), Square(0, 0, 2), result);
    ASSERT_GE(result.Size(), 5u);
    EXPECT_EQ(result.Front(), result.Back());
    Vector2f centre;
    CalcPolygonCentroid(centre, result.Data(), static_cast<int>(result.Size()));
    EXPECT_NEAR(centre.x, 1.0f, 1e-6);
    EXPECT_NEAR(centre.y, 1.0f, 1e-6);
    EXPECT_NEAR(SignedAreaTwice(result), 8.0, 1e-5);
}

// Squares that share only an edge give an empty result, not a flat polygon. The clockwise clip
// polygon encloses the subject, yet nothing remains, because the winding decides which side is
// inside.
TEST(PolygonClip, EdgeContactAndClockwiseClipGiveNothing)
{
    PointVector2f result;
    ClipPolygonConvex(Square(0, 0, 1), Square(1, 0, 1), result);
    EXPECT_TRUE(result.Empty());

    const PointVector2f clockwise = Poly({{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}});
    ClipPolygonConvex(Square(0.5f, 0.5f, 1), clockwise, result);
    EXPECT_TRUE(result.Empty());
}

TEST(PolygonClip, InnerPolygonAndDegenerateEdge)
{
    PointVector2f result;
    // The clip polygon repeats a point: that edge is skipped.
    const PointVector2f clip = Poly({{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
    ClipPolygonConvex(Square(1, 1, 1), clip, result);
    EXPECT_NEAR(SignedAreaTwice(result), 2.0, 1e-5);

    // The overlap runs from 1 to 2 on both axes: area 1, doubled 2. The result still holds the
    // previous polygon, so each call must replace it.
    ClipPolygonConvex(Square(1, 1, 4), Square(0, 0, 2), result);
    EXPECT_NEAR(SignedAreaTwice(result), 2.0, 1e-5);
    ClipPolygonConvex(PointVector2f(), Square(0, 0, 2), result);
    EXPECT_TRUE(result.Empty());
}

TEST(PolygonClip, ArrayVariantMatchesAndRespectsRoom)
{
    const PointVector2f subject = Square(1, 1, 4);
    const PointVector2f clip = Square(0, 0, 2);
    Vector2f out[11];
    int count = -1;
    ClipPolygonConvexArr(subject.Data(), clip.Data(), 5, 5, out, &count);
    ASSERT_GE(count, 4);
    PointVector2f asVector;
    for (int i = 0; i < count; ++i) asVector.PushBack(out[i]);
    EXPECT_NEAR(SignedAreaTwice(asVector), 2.0, 1e-5);

    // A half-plane cut of a closed triangle keeps the inside part.
    Vector2f tri[7] = {{0, 0}, {2, 0}, {0, 2}, {0, 0}};
    int n = 4;
    // Point on the line, then the normal towards the kept side: x <= 1 remains. Array and count
    // are updated in place.
    ClipPolygonHalfPlaneArr({1, 0}, {-1, 0}, tri, &n);
    // (1, 0), (1, 1), (0, 2), (0, 0): open, the caller closes it.
    EXPECT_EQ(n, 4);
    EXPECT_EQ(tri[1], Vector2f(1, 1));
}

TEST(PolygonClip, CentroidOfDegenerateInput)
{
    // Starts away from the origin, so that (0, 0) for points without area is seen to be written.
    Vector2f c(5, 5);
    const Vector2f line[3] = {{0, 0}, {1, 1}, {2, 2}};
    CalcPolygonCentroid(c, line, 3);
    EXPECT_EQ(c, Vector2f(0, 0));
    CalcPolygonCentroid(c, nullptr, 5);
    EXPECT_EQ(c, Vector2f(0, 0));
}

} // namespace
