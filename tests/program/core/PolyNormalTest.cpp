/*
 * Checks the unit normal that CalcPolyNormal derives from a polygon's points, using tables of
 * points and expected vectors. The cross product of the first two usable edges from the first
 * point gives the direction, and points that define no plane give +z. With an eye point the result
 * is turned to the eye's side.
 */
#include "program/core/PolyNormal.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PolyNormal, FirstTwoProperEdges)
{
    using V = Tensa::Vector3d;
    // The last case shows the scaling: (3,0,0) x (0,0,5) = (0,-15,0), which becomes (0,-1,0).
    const struct {
        const char* name;
        std::vector<V> points;
        V normal;
    } cases[] = {
        {"two points", {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1}},
        {"anticlockwise square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"clockwise square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1}},
        // Points within 1 mm of the first are passed over.
        {"repeated first point", {{0, 0, 0}, {0.0005, 0, 0}, {0, 2, 0}, {0, 0, 3}}, {1, 0, 0}},
        {"triangle with its first point repeated", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}, {0, -1, 0}},
        {"all on one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 1}},
        {"no point after the first edge", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {0, 0, 1}},
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 1}},
        {"unnormalised edges", {{0, 0, 0}, {3, 0, 0}, {0, 0, 5}}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const V n = CalcPolyNormal(c.points.data(), static_cast<int>(c.points.size()));
        // The length of the difference catches a wrong direction as well as a normal that is not
        // of unit length.
        EXPECT_NEAR((n - c.normal).Length(), 0, 1e-12);
    }
}

TEST(PolyNormal, TurnedTowardsTheEye)
{
    using V = Tensa::Vector3d;
    const V clockwise[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    const V wall[] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}}; // normal +x
    const struct {
        const char* name;
        const V* points;
        V eye, normal;
    } cases[] = {
        {"floor seen from above", clockwise, {0.5, 0.5, 10}, {0, 0, 1}},
        // A face pointing down is turned up first, then away from an eye below.
        {"floor seen from below", clockwise, {0.5, 0.5, -10}, {0, 0, -1}},
        {"wall seen from the front", wall, {5, 0, 0}, {1, 0, 0}},
        {"wall seen from behind", wall, {-5, 0, 0}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count of 3 covers the whole wall but leaves out the fourth point of the square,
        // which the normal does not need.
        const V n = CalcPolyNormal(c.points, 3, &c.eye);
        EXPECT_NEAR((n - c.normal).Length(), 0, 1e-12);
    }
}
