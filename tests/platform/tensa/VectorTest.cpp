/*
 * Checks the small vector types in float and double: normalizing in place and from another vector,
 * cross products in two and three dimensions, the named constants, and the memory layout. Expected
 * values are short hand calculations, such as (2, 3, 6) with length 7.
 */
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tensa;

TEST(TensaVector, NormalizeGivesUnitLengthOrFalseForZero)
{
    struct Case {
        Vector3d in;
        bool ok;
        Vector3d out;
    };
    const std::vector<Case> cases = {
        {{3, 4, 0}, true, {0.6, 0.8, 0}},
        {{0, 0, -2}, true, {0, 0, -1}},
        {{2, 3, 6}, true, {2.0 / 7, 3.0 / 7, 6.0 / 7}},
        {{0, 0, 0}, false, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Vector3d v = c.in;
        EXPECT_EQ(v.Normalize(), c.ok);
        EXPECT_NEAR(v.x, c.out.x, 1e-15);
        EXPECT_NEAR(v.y, c.out.y, 1e-15);
        EXPECT_NEAR(v.z, c.out.z, 1e-15);
        // The other form: the result goes into f and the source is a separate vector, converted
        // from double, hence the wider tolerance.
        Vector3f f;
        EXPECT_EQ(f.Normalize(Vector3f(c.in)), c.ok);
        EXPECT_NEAR(f.x, c.out.x, 1e-7);
    }
    Vector2f v2(3, 4);
    EXPECT_TRUE(v2.Normalize());
    EXPECT_FLOAT_EQ(v2.x, 0.6f);
    Vector2d zero;
    EXPECT_FALSE(zero.Normalize());
    // A failed Normalize() leaves the zero vector as it was instead of dividing by its length.
    EXPECT_EQ(zero, Vector2d::ZERO);
}

TEST(TensaVector, CrossProductsAndConstants)
{
    EXPECT_EQ(CrossProd(Vector3d::UNIT_X, Vector3d::UNIT_Y), Vector3d::UNIT_Z);
    EXPECT_EQ(CrossProd(Vector3f(1, 2, 3), Vector3f(4, 5, 6)), Vector3f(-3, 6, -3));
    // 2D: the z component, positive when the second lies counter-clockwise.
    EXPECT_EQ(CrossProd(Vector2d(1, 0), Vector2d(0, 2)), 2.0);
    EXPECT_EQ(Vector2d(0, 2).Cross(Vector2d(1, 0)), -2.0);
    EXPECT_EQ(Vector2d(3, 4).SquaredLength(), 25.0);
    // The cross product is 1·3 − 0·0 = 3, and its square is 9.
    EXPECT_EQ(Vector2d(1, 0).CrossSquaredLength(Vector2d(0, 3)), 9.0);
    EXPECT_EQ(Vector3f::UNIT_Y, Vector3f(0, 1, 0));
    EXPECT_EQ(Vector3d::ZERO, Vector3d(0, 0, 0));
    EXPECT_EQ(Vector2f::UNIT_X + Vector2f::UNIT_Y, Vector2f(1, 1));
}

TEST(TensaVector, FloatRecordLayout)
{
    // The sizes rule out padding or a hidden virtual table pointer; reading p[2] as z below
    // depends on that.
    static_assert(sizeof(Vector2f) == 8 && sizeof(Vector3f) == 12 && sizeof(Vector3d) == 24);
    static_assert(sizeof(Vector3fNoInit) == 12);
    // x first: the order vectors are stored in.
    const Vector3f v(1, 2, 3);
    const float* p = &v.x;
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(p[2], 3.0f);
    const Vector3fNoInit n(v);
    EXPECT_EQ(Vector3f(n), v);
}
