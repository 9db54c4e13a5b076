/*
 * Checks circles built from two or three points and ellipses given by a centre, two axes and two
 * radii. Both turn a point into a parameter angle; for the ellipse that angle has to agree with
 * GetPoint and with the transformation taken from its axes. Inputs that define no circle, and an
 * ellipse with a zero radius, are covered as well.
 */
#include "platform/tensa/AffineTransformation2.h"
#include "platform/tensa/Circle2.h"
#include "platform/tensa/Ellipse2.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

using namespace Tensa;
constexpr double kPi = std::numbers::pi;

TEST(TensaCircle2, Set3PGivesCircleAndTurningSense)
{
    struct Case {
        Vector2d a, b, c;
        int result;
        Vector2d centre;
        double radius;
    };
    // The result is 1 for points that turn counter-clockwise, −1 for clockwise and 0 when they lie
    // on a line or coincide. The cases with result 0 expect the centre (7, 7) and radius 3 set
    // before the call. Near 1e6 the squared coordinates are about 1e12, where doubles lie some
    // 1e-4 apart, so a radius good to 1e-9 needs differences taken before squaring.
    const std::vector<Case> cases = {
        {{1, 0}, {0, 1}, {-1, 0}, 1, {0, 0}, 1},
        {{-1, 0}, {0, 1}, {1, 0}, -1, {0, 0}, 1},
        // Right angle at b: the hypotenuse a–c is a diameter.
        {{0, 0}, {4, 0}, {4, 3}, 1, {2, 1.5}, 2.5},
        // Far from the origin.
        {{1e6 + 1, 1e6}, {1e6, 1e6 + 1}, {1e6 - 1, 1e6}, 1, {1e6, 1e6}, 1},
        {{0, 0}, {1, 1}, {2, 2}, 0, {7, 7}, 3},
        {{1, 1}, {1, 1}, {2, 5}, 0, {7, 7}, 3},
        {{0, 0}, {3, 1}, {0, 0}, 0, {7, 7}, 3},
    };
    for (const auto& c : cases) {
        Circle2d circle({7, 7}, 3);
        EXPECT_EQ(circle.Set3P(c.a, c.b, c.c), c.result);
        EXPECT_NEAR(circle.center.x, c.centre.x, 1e-9);
        EXPECT_NEAR(circle.center.y, c.centre.y, 1e-9);
        EXPECT_NEAR(circle.radius, c.radius, 1e-9);
    }
}

TEST(TensaCircle2, Set2PAndParameter)
{
    Circle2d c;
    // The two points are the ends of a diameter.
    c.Set2P({0, 0}, {4, 0});
    EXPECT_EQ(c.center, Vector2d(2, 0));
    EXPECT_EQ(c.radius, 2.0);
    // The parameter is the direction seen from the centre, so the point need not lie on the
    // circle: (2, 5) is straight above (2, 0).
    EXPECT_DOUBLE_EQ(c.Parameter({2, 5}), kPi / 2);
    EXPECT_DOUBLE_EQ(c.Parameter({0, 0}), kPi);
    EXPECT_DOUBLE_EQ(c.Parameter({2, -1}), -kPi / 2);
    static_assert(sizeof(Circle2d) == 3 * sizeof(double));
}

TEST(TensaEllipse2, PointsAndParameters)
{
    static_assert(sizeof(Ellipse2f) == 32);
    // Centre (1, 2), first axis along +y with radius 2, second along −x with radius 1.
    const Ellipse2d e({1, 2}, {0, 1}, {-1, 0}, 2, 1);
    // At parameter 0 the point is the centre plus the first radius along the first axis: (1, 2) +
    // 2·(0, 1) = (1, 4).
    const Vector2d p0 = e.GetPoint(0);
    EXPECT_DOUBLE_EQ(p0.x, 1);
    EXPECT_DOUBLE_EQ(p0.y, 4);
    const Vector2d p1 = e.GetPoint(kPi / 2);
    EXPECT_NEAR(p1.x, 0, 1e-15);
    EXPECT_NEAR(p1.y, 2, 1e-15);
    EXPECT_DOUBLE_EQ(e.Parameter({1, 4}), 0);
    EXPECT_DOUBLE_EQ(e.Parameter({0, 2}), kPi / 2);
    // The samples stay between −π and π, since a parameter outside that turn would come back as a
    // different number.
    for (double t : {-3.0, -1.0, 0.3, 1.2, 2.9}) EXPECT_NEAR(e.Parameter(e.GetPoint(t)), t, 1e-14);

    const float c = std::cos(0.5f), s = std::sin(0.5f);
    const Ellipse2f f({3, -1}, {c, s}, {-s, c}, 5, 0.5f);
    for (float t : {-2.0f, 0.7f, 3.0f}) EXPECT_NEAR(f.Parameter(f.GetPoint(t)), t, 1e-5);
    // A flat ellipse still gives a number.
    const Ellipse2f flat({0, 0}, {1, 0}, {0, 1}, 2, 0);
    // With a second radius of 0, dividing by it would give 0/0 here, which is not a number.
    EXPECT_EQ(flat.Parameter({2, 0}), 0.0f);
    EXPECT_FALSE(std::isnan(flat.Parameter({0, 0})));
}

TEST(TensaEllipse2, TransformationCarriesTheUnitFrameOntoTheAxes)
{
    const Ellipse2d e({1, 2}, {0, 1}, {-1, 0}, 2, 1);
    AffineTransformation2d t;
    e.GetTransformation(t);
    for (double a : {0.0, 0.8, 2.5}) {
        // The matrix holds the axes without the radii, so the input point has to carry the radii 2
        // and 1 itself.
        const Vector2d p = t.Transform({2 * std::cos(a), 1 * std::sin(a)});
        const Vector2d q = e.GetPoint(a);
        EXPECT_NEAR(p.x, q.x, 1e-15);
        EXPECT_NEAR(p.y, q.y, 1e-15);
    }
    EXPECT_EQ(t.translation, Vector2d(1, 2));
}
