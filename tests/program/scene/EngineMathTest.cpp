/*
 * Checks the engine's matrix, quaternion and axis helpers against the D3DX functions or against
 * values worked out by hand. Matrices follow the row-vector convention of D3DX, with the
 * translation in the last row. A plain operation multiplies on the right of the matrix and a Pre
 * operation on the left, both in place. Comparisons are exact where the helpers must give clean
 * zeros and ones, and within a tolerance elsewhere.
 */
#include "program/scene/EngineMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// The tolerance is absolute, so callers widen it where products of larger elements such as the
// translation 7, -8, 9 round more.
void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tolerance = 1e-6f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
}

// Element by element, so a negative zero counts as zero.
void ExpectExact(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    // EXPECT_EQ on floats treats -0 and 0 as equal, which a comparison of the bytes would not.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(a.m[i][j], b.m[i][j]) << i << "," << j;
}

// With no symmetry and a translation, it makes a product taken in the wrong order come out
// different.
D3DXMATRIX Sample()
{
    // An affine matrix with rotation, shear and translation.
    return D3DXMATRIX(2, 0.5f, 0.25f, 0, -1, 3, 0.5f, 0, 0.5f, -0.25f, 1.5f, 0, 7, -8, 9, 1);
}

TEST(EngineMath, QuarterTurnsAreExact)
{
    D3DXMATRIX m = Identity();
    // The float nearest to pi / 2 has a cosine of about -4e-8, not 0. The exact comparison
    // therefore holds only if the helper turns such near-zero values into true zeros.
    dx::MatrixRotateZ(m, 3.14159265f / 2);
    ExpectExact(m, D3DXMATRIX(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    m = Identity();
    dx::MatrixRotateX(m, 3.14159265f);
    ExpectExact(m, D3DXMATRIX(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1));
    m = Identity();
    dx::MatrixPreRotateY(m, -3.14159265f / 2);
    ExpectExact(m, D3DXMATRIX(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1));
}

TEST(EngineMath, RotationsAndScalesMatchTheirProducts)
{
    const float a = 0.7f;
    // Pairs each helper with the D3DX function that makes the same rotation alone; pre says on
    // which side that rotation is multiplied. The lambdas give the helpers one signature, and the
    // one for PreRotateX passes cosine and sine in place of the angle.
    struct Case {
        const char* name;
        void (*apply)(D3DXMATRIX&, float);
        D3DXMATRIX* (*make)(D3DXMATRIX*, float);
        bool pre;
    } cases[] = {
        {"RotateX", [](D3DXMATRIX& m, float x) { dx::MatrixRotateX(m, x); }, D3DXMatrixRotationX, false},
        {"RotateY", [](D3DXMATRIX& m, float x) { dx::MatrixRotateY(m, x); }, D3DXMatrixRotationY, false},
        {"RotateZ", [](D3DXMATRIX& m, float x) { dx::MatrixRotateZ(m, x); }, D3DXMatrixRotationZ, false},
        {"PreRotateX", [](D3DXMATRIX& m, float x) { dx::MatrixPreRotateX(m, std::cos(x), std::sin(x)); },
         D3DXMatrixRotationX, true},
        {"PreRotateY", [](D3DXMATRIX& m, float x) { dx::MatrixPreRotateY(m, x); }, D3DXMatrixRotationY, true},
        {"PreRotateZ", [](D3DXMATRIX& m, float x) { dx::MatrixPreRotateZ(m, x); }, D3DXMatrixRotationZ, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXMATRIX m = Sample(), r, expected;
        c.make(&r, a);
        // A second copy is kept because the helper overwrites m, and because the multiplication
        // needs an object whose address it can take.
        D3DXMATRIX source = Sample();
        if (c.pre)
            D3DXMatrixMultiply(&expected, &r, &source);
        else
            D3DXMatrixMultiply(&expected, &source, &r);
        c.apply(m, a);
        ExpectNear(m, expected, 1e-5f);
    }
    D3DXMATRIX s, expected, m = Sample();
    D3DXMatrixScaling(&s, 2, 3, 4);
    D3DXMATRIX source = Sample();
    D3DXMatrixMultiply(&expected, &source, &s);
    dx::MatrixScale(m, 2, 3, 4);
    ExpectNear(m, expected);
    // Each helper changes m in place, so it is reset before the next one; otherwise the scales
    // would pile up.
    m = Sample();
    D3DXMatrixMultiply(&expected, &s, &source);
    dx::MatrixPreScale(m, 2, 3, 4);
    ExpectNear(m, expected);
    D3DXMATRIX t;
    D3DXMatrixTranslation(&t, 1, -2, 3);
    m = Sample();
    D3DXMatrixMultiply(&expected, &t, &source);
    dx::MatrixPreTranslate(m, 1, -2, 3);
    ExpectNear(m, expected, 1e-5f);
}

TEST(EngineMath, InversesUndoTheirMatrix)
{
    // Its last column is not 0, 0, 0, 1, so a shortcut meant for affine matrices would give a
    // wrong inverse.
    const D3DXMATRIX general(2, 1, 0, 0.5f, 1, 3, 1, 0, 0, 1, 4, 0.25f, 1, 2, 3, 1);
    D3DXMATRIX inv, product;
    ASSERT_TRUE(dx::MatrixInvert(inv, general));
    D3DXMatrixMultiply(&product, &general, &inv);
    ExpectNear(product, Identity(), 1e-5f);

    const D3DXMATRIX affine = Sample();
    ASSERT_TRUE(dx::MatrixInvertAffine(inv, affine));
    D3DXMatrixMultiply(&product, &affine, &inv);
    ExpectNear(product, Identity(), 1e-5f);

    D3DXMATRIX rigid;
    D3DXMatrixRotationY(&rigid, 0.4f);
    // A rigid matrix has just a rotation and a translation, which lets its inverse be built from
    // the transposed rotation. Scale or shear would break that.
    rigid.m[3][0] = 5, rigid.m[3][1] = -6, rigid.m[3][2] = 7;
    dx::MatrixInvertRigid(inv, rigid);
    D3DXMatrixMultiply(&product, &rigid, &inv);
    ExpectNear(product, Identity(), 1e-5f);

    // In place.
    D3DXMATRIX same = general;
    // Source and destination are the same object, so the function may not read elements it has
    // already overwritten. The product is taken with the untouched original.
    ASSERT_TRUE(dx::MatrixInvert(same, same));
    D3DXMatrixMultiply(&product, &general, &same);
    ExpectNear(product, Identity(), 1e-5f);
}

TEST(EngineMath, GeneralInverseEdgeCases)
{
    // A zero row: false, destination untouched.
    const D3DXMATRIX singular(1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6, 0, 0, 0, 0, 1);
    // Filled with known values so that a partly written result would show after the failure.
    D3DXMATRIX out = Sample();
    EXPECT_FALSE(dx::MatrixInvert(out, singular));
    EXPECT_EQ(out, Sample());
    // A permutation gives its transpose exactly.
    const D3DXMATRIX permutation(0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0);
    // The top left element is 0, so elimination cannot start without exchanging rows or columns.
    ASSERT_TRUE(dx::MatrixInvert(out, permutation));
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &permutation);
    ExpectExact(out, transposed);
    // A pivot below 1e-10 counts as singular, even when only the last one is.
    const D3DXMATRIX tiny(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e-11f);
    EXPECT_FALSE(dx::MatrixInvert(out, tiny));
}

TEST(EngineMath, AffineInverseOfATinyScaleTakesTheGeneralWay)
{
    // det 1e-9 is below 1e-8: the general inverse still succeeds.
    D3DXMATRIX m;
    D3DXMatrixScaling(&m, 1e-3f, 1e-3f, 1e-3f);
    // Undoing the scale multiplies the translation by 1000 as well, so the inverse holds -0.001 *
    // 1000 = -1 in its last row.
    m.m[3][0] = 1e-3f;
    D3DXMATRIX inv;
    ASSERT_TRUE(dx::MatrixInvertAffine(inv, m));
    EXPECT_NEAR(inv.m[0][0], 1000.0f, 1e-2f);
    EXPECT_NEAR(inv.m[1][1], 1000.0f, 1e-2f);
    EXPECT_NEAR(inv.m[2][2], 1000.0f, 1e-2f);
    EXPECT_NEAR(inv.m[3][0], -1.0f, 1e-5f);
    EXPECT_EQ(inv.m[3][3], 1.0f);
    // A singular 3 x 3 part: false through the general inverse, destination kept.
    D3DXMATRIX flat;
    D3DXMatrixScaling(&flat, 1, 1, 0);
    D3DXMATRIX out = Sample();
    // The scale of 0 along z makes the determinant 0, so the general inverse is tried and fails
    // too.
    EXPECT_FALSE(dx::MatrixInvertAffine(out, flat));
    EXPECT_EQ(out, Sample());
}

TEST(EngineMath, QuaternionRotatesAsItsMatrixDoes)
{
    D3DXQUATERNION q(0.1f, 0.5f, -0.3f, 0.8f);
    // The squares add up to 0.99, so the quaternion is not yet of unit length; it is normalised
    // because both ways of rotating are compared as pure rotations.
    const float len = std::sqrt(0.01f + 0.25f + 0.09f + 0.64f);
    q = D3DXQUATERNION(q.x / len, q.y / len, q.z / len, q.w / len);
    D3DXMATRIX r;
    D3DXMatrixRotationQuaternion(&r, &q);
    const D3DXVECTOR3 v(1, -2, 3);
    D3DXVECTOR3 expected;
    D3DXVec3TransformNormal(&expected, &v, &r);
    const D3DXVECTOR3 got = dx::QuaternionRotateVector(v, q);
    EXPECT_NEAR(got.x, expected.x, 1e-5f);
    EXPECT_NEAR(got.y, expected.y, 1e-5f);
    EXPECT_NEAR(got.z, expected.z, 1e-5f);
}

TEST(EngineMath, ShortestRotation)
{
    // Opposite vectors leave the axis open, as any perpendicular would do. These two cases pin
    // down the choice: a half turn about +z for x and about -z for y. Elements are in the order x,
    // y, z, w.
    EXPECT_EQ(dx::QuaternionFromTo({1, 0, 0}, {-1, 0, 0}), D3DXQUATERNION(0, 0, 1, 0));
    EXPECT_EQ(dx::QuaternionFromTo({0, 1, 0}, {0, -1, 0}), D3DXQUATERNION(0, 0, -1, 0));
    EXPECT_EQ(dx::QuaternionFromTo({0, 0, 1}, {0, 0, 1}), D3DXQUATERNION(0, 0, 0, 1));
    // A quarter turn from x to y is about +z and takes x to y.
    const D3DXQUATERNION q = dx::QuaternionFromTo({1, 0, 0}, {0, 1, 0});
    // A turn by 90 degrees stores the sine and cosine of half the angle, and both are sqrt(0.5) at
    // 45 degrees.
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
    const D3DXVECTOR3 y = dx::QuaternionRotateVector({1, 0, 0}, q);
    EXPECT_NEAR(y.x, 0, 1e-6f);
    EXPECT_NEAR(y.y, 1, 1e-6f);
}

TEST(EngineMath, ArbitraryAxes)
{
    // u is a world axis crossed with n: Y when n is close to Z, and Z otherwise. For n = (0.01, 0,
    // 1), Y x n = (1, 0, -0.01); for (0.02, 0, 1), Z x n = (0, 0.02, 0), which normalises to (0,
    // 1, 0). The two cases lie on either side of the limit.
    struct Case {
        D3DXVECTOR3 n, u;
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}},
        {{0.01f, 0, 1}, {1, 0, -0.01f}}, // still the world Y axis
        {{0.02f, 0, 1}, {0, 1, 0}},      // the world Z axis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n.x);
        D3DXVECTOR3 u, v, expected;
        dx::ArbitraryAxes(c.n, u, v);
        // The expected axis is written unnormalised in the table, while the function returns unit
        // vectors even for a normal slightly longer than 1.
        D3DXVec3Normalize(&expected, &c.u);
        EXPECT_NEAR(u.x, expected.x, 1e-6f);
        EXPECT_NEAR(u.y, expected.y, 1e-6f);
        EXPECT_NEAR(u.z, expected.z, 1e-6f);
        EXPECT_NEAR(D3DXVec3Dot(&u, &v), 0, 1e-6f);
        EXPECT_NEAR(D3DXVec3Length(&v), 1, 1e-6f);
    }
    D3DXVECTOR3 u, v;
    dx::ArbitraryAxes({0, 0, 1}, u, v);
    EXPECT_EQ(v, D3DXVECTOR3(0, 1, 0));
    D3DXMATRIX m;
    // A normal along +z has u = x and v = y, so the three axes together make the identity.
    dx::MatrixFromNormal(m, {0, 0, 1});
    ExpectExact(m, Identity());
}

} // namespace
