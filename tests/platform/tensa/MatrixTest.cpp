/*
 * Checks 3×3 and 2×2 matrices that act on column vectors, so the right-hand factor of a product
 * acts first. Rotations built from Euler angles are held against products of elementary rotations
 * written out here, then taken apart again, also close to and exactly at gimbal lock. The rest
 * covers the frame derived from a normal, inversion, order of products, comparison and rotation
 * about an axis.
 */
#include "platform/tensa/AxisAngle4.h"
#include "platform/tensa/Matrix2.h"
#include "platform/tensa/Matrix3.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

using namespace Tensa;
constexpr double kPi = std::numbers::pi;

namespace {

// Both vectors must share one scalar type for T to be deduced, so float checks convert their
// expected values first.
template <class T>
void ExpectNear(const Vector3<T>& a, const Vector3<T>& b, double eps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The three elementary rotations written out, independent of the library.
Matrix3d Rx(double a)
{
    // Entries are listed row by row; a positive angle turns y towards z.
    return {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)};
}
Matrix3d Ry(double a)
{
    // The minus sign sits below the diagonal here, unlike in the other two, because a positive
    // turn about y takes z towards x.
    return {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)};
}
Matrix3d Rz(double a)
{
    return {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
}

} // namespace

TEST(TensaMatrix3, RotZYXIsYawAfterPitchAfterRoll)
{
    Matrix3d m;
    // Roll first turns y onto z; the yaw then leaves z alone and turns x onto y.
    m.RotZYX(kPi / 2, 0, kPi / 2);
    ExpectNear(m * Vector3d::UNIT_Y, Vector3d::UNIT_Z, 1e-15);
    ExpectNear(m * Vector3d::UNIT_X, Vector3d::UNIT_Y, 1e-15);

    const struct {
        double x, y, z;
    } angles[] = {{0.3, 0.2, 0.1}, {-2.5, 1.2, 3.0}, {1, -1.5, -2}};
    for (const auto& a : angles) {
        m.RotZYX(a.x, a.y, a.z);
        // Read from the right: roll about x, pitch about y, then yaw about z. The arguments are
        // still passed as x, y, z.
        EXPECT_TRUE(m.EpsilonEquals(Rz(a.z) * Ry(a.y) * Rx(a.x), 1e-15));
        Matrix3f f;
        f.RotZYX(float(a.x), float(a.y), float(a.z));
        EXPECT_TRUE(Matrix3d(f).EpsilonEquals(m, 1e-6));
    }
}

TEST(TensaMatrix3, RotXYZTurnsAboutZFirst)
{
    Matrix3d m;
    // Yaw first turns x onto y; the roll then turns y onto z.
    m.RotXYZ(kPi / 2, 0, kPi / 2);
    ExpectNear(m * Vector3d::UNIT_X, Vector3d::UNIT_Z, 1e-15);
    m.RotXYZ(-kPi / 4, 0.4, 3 * kPi / 4);
    // The reverse product of RotZYX: the turn about z acts first and the one about x last.
    EXPECT_TRUE(m.EpsilonEquals(Rx(-kPi / 4) * Ry(0.4) * Rz(3 * kPi / 4), 1e-15));
}

TEST(TensaMatrix3, ToEulerAnglesZYXRoundTrips)
{
    const struct {
        double x, y, z;
    } cases[] = {
        {0, 0, 0},         {0.3, 0.2, 0.1},  {-0.3, -0.2, -0.1},  {3.1, 1.5, -3.1},
        {-3.1, -1.5, 3.1}, {2.0, -0.7, 1.0}, {1e-9, 1e-9, -1e-9}, {-1.0, 0.0, 2.5},
    };
    // The pitch stays within ±π/2 and the other angles within ±π. Outside these ranges another set
    // of angles describes the same rotation, and the input would not come back.
    for (const auto& c : cases) {
        Matrix3d m;
        m.RotZYX(c.x, c.y, c.z);
        // Starting at 9, which no case expects, shows that the outputs are really written.
        double x = 9, y = 9, z = 9;
        EXPECT_TRUE(m.ToEulerAnglesZYX(x, y, z));
        EXPECT_NEAR(x, c.x, 1e-12);
        EXPECT_NEAR(y, c.y, 1e-12);
        EXPECT_NEAR(z, c.z, 1e-12);

        Matrix3f f;
        f.RotZYX(float(c.x), float(c.y), float(c.z));
        float fx, fy, fz;
        f.ToEulerAnglesZYX(fx, fy, fz);
        // At a pitch of 1.5 the entries that give roll and yaw are scaled by cos 1.5, about 0.07,
        // so float rounding weighs more there.
        EXPECT_NEAR(fx, c.x, 1e-4);
        EXPECT_NEAR(fy, c.y, 1e-4);
        EXPECT_NEAR(fz, c.z, 1e-4);
    }
}

// In float, asin(-m20) loses half the digits near +-pi/2 and m20 rounds to
// exactly -+1 within 3.5e-4 rad of it; the pitch from atan2 keeps them.
TEST(TensaMatrix3, ToEulerAnglesNearGimbalLockInFloat)
{
    // The offset is the distance from the vertical, in radians.
    for (double off : {1e-3, 3e-4, 1e-4, 1e-5}) {
        for (double sign : {1.0, -1.0}) {
            const double x = 0.7, y = sign * (kPi / 2 - off), z = -1.2;
            SCOPED_TRACE(y);
            Matrix3f f;
            f.RotZYX(float(x), float(y), float(z));
            float fx = 9, fy = 9, fz = 9;
            EXPECT_TRUE(f.ToEulerAnglesZYX(fx, fy, fz));
            EXPECT_NEAR(fy, y, 2e-6);
            // Roll and yaw each come from two entries that share the factor cos(pitch), about 1e-5
            // at the closest. The factor cancels in their ratio, so the angles keep float
            // precision although the entries are tiny.
            EXPECT_NEAR(fx, x, 2e-6);
            EXPECT_NEAR(fz, z, 2e-6);

            Matrix3d d;
            d.RotZYX(x, y, z);
            double dx, dy, dz;
            EXPECT_TRUE(d.ToEulerAnglesZYX(dx, dy, dz));
            EXPECT_NEAR(dy, y, 1e-14);
            EXPECT_NEAR(dx, x, 1e-12);
            EXPECT_NEAR(dz, z, 1e-12);
        }
    }
}

TEST(TensaMatrix3, ToEulerAnglesAtGimbalLockStillRebuildsTheRotation)
{
    for (double pitch : {kPi / 2, -kPi / 2}) {
        Matrix3d m(Rz(0.4) * Ry(pitch) * Rx(1.1));
        double x, y, z;
        // Roll and yaw now turn about the same line, and only their difference (pitch up) or sum
        // (pitch down) is fixed: 1.1 − 0.4 = 0.7 or 1.1 + 0.4 = 1.5. The call returns false, and
        // the inputs 0.4 and 1.1 are not expected back.
        EXPECT_FALSE(m.ToEulerAnglesZYX(x, y, z));
        EXPECT_EQ(y, pitch);
        Matrix3d back;
        // Whichever split of roll and yaw was chosen, the angles must still give the same
        // rotation.
        back.RotZYX(x, y, z);
        EXPECT_TRUE(back.EpsilonEquals(m, 1e-12));
    }
}

TEST(TensaMatrix3, ArbAxisFollowsTheArbitraryAxisRule)
{
    // Columns object x, object y, normal. Near the z axis (|Nx| and |Ny| below
    // 1/64) object x is Wy × N, otherwise Wz × N; object y is N × Ax.
    const double nz = 1 / std::sqrt(1.0001), nx = 0.01 * nz;
    const double mz = 1 / std::sqrt(1.0004), mx = 0.02 * mz;
    struct Case {
        Vector3d n;
        Vector3d ax, ay, az;
    };
    // The normal need not have unit length: (0, 0, 5) gives the same frame as (0, 0, 1), and a
    // zero normal gives the identity. For (0.02, 0, 1), Wz × N points along (0, 1, 0), and N × Ax
    // is then (−mz, 0, mx).
    const std::vector<Case> cases = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},         {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},       {{0.01, 0, 1}, {nz, 0, -nx}, {0, 1, 0}, {nx, 0, nz}},
        {{0.02, 0, 1}, {0, 1, 0}, {-mz, 0, mx}, {mx, 0, mz}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        Matrix3d m;
        m.ArbAxis(c.n);
        ExpectNear(m.GetColumn(0), c.ax, 1e-15);
        ExpectNear(m.GetColumn(1), c.ay, 1e-15);
        ExpectNear(m.GetColumn(2), c.az, 1e-15);
        Matrix3f f;
        f.ArbAxis(Vector3f(c.n));
        ExpectNear(f.GetColumn(0), Vector3f(c.ax), 1e-7);
        ExpectNear(f.GetColumn(1), Vector3f(c.ay), 1e-7);
    }
    // Object and world coordinates: world = M·object, object = Mᵀ·world.
    Matrix3d m;
    m.ArbAxis(Vector3d(0.3, -0.4, 0.5));
    // Determinant 1 means a rotation without mirroring, which is why the transpose can serve as
    // the inverse below.
    EXPECT_NEAR(m.Determinant(), 1.0, 1e-15);
    const Vector3d p(1, 2, 3);
    ExpectNear(m.TransposeTimes(m * p), p, 1e-15);
}

TEST(TensaMatrix3, InvertDeterminantAndIdentity)
{
    const Matrix3d a(1, 2, 0, 0, 1, 0, 0, 0, 4);
    EXPECT_EQ(a.Determinant(), 4.0);
    Matrix3d inv;
    ASSERT_TRUE(inv.Invert(a));
    // The shear of 2 is undone by −2 and the scale of 4 by 0.25, all exact in binary.
    EXPECT_EQ(inv, Matrix3d(1, -2, 0, 0, 1, 0, 0, 0, 0.25));
    EXPECT_TRUE((a * inv).IsIdentity());

    // Singular: false, and the matrix stays as it was.
    Matrix3d s(1, 2, 3, 2, 4, 6, 0, 0, 1);
    // The second row is twice the first, so the determinant is 0.
    EXPECT_FALSE(s.Invert());
    EXPECT_EQ(s, Matrix3d(1, 2, 3, 2, 4, 6, 0, 0, 1));
    Matrix3f zeroScale(2, 0, 0, 0, 0, 0, 0, 0, 2);
    EXPECT_FALSE(zeroScale.Invert());

    Matrix3d id;
    EXPECT_TRUE(id.IsIdentity());
    // Even a deviation this small counts: IsIdentity compares exactly, without a tolerance.
    id.m[1][2] = 1e-300;
    EXPECT_FALSE(id.IsIdentity());
}

TEST(TensaMatrix3, ProductsKeepTheirOrder)
{
    const Matrix3d shear(1, 2, 0, 0, 1, 0, 0, 0, 1);
    const Matrix3d scale(2, 0, 0, 0, 1, 0, 0, 0, 1);
    const Matrix3d shearScale(2, 2, 0, 0, 1, 0, 0, 0, 1); // shear·scale
    const Matrix3d scaleShear(2, 4, 0, 0, 1, 0, 0, 0, 1); // scale·shear
    Matrix3d m;
    // Mul stores first·second, MulLeft puts its argument on the left of the current matrix and
    // MulRight on the right. The top rows (2, 2) and (2, 4) tell the two orders apart.
    EXPECT_EQ(m.Mul(shear, scale), shearScale);
    m = scale;
    EXPECT_EQ(m.MulLeft(shear), shearScale);
    m = scale;
    EXPECT_EQ(m.MulRight(shear), scaleShear);
    Matrix3d t;
    EXPECT_EQ(t.Transpose(shear), Matrix3d(1, 0, 0, 2, 1, 0, 0, 0, 1));
}

TEST(TensaMatrix3, EpsilonEqualsAndConversion)
{
    const Matrix3d a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    Matrix3d b = a;
    b.m[2][1] += 0.5;
    // The bound itself still counts as equal: the difference is exactly 0.5.
    EXPECT_TRUE(a.EpsilonEquals(b, 0.5));
    EXPECT_FALSE(a.EpsilonEquals(b, 0.4));
    Matrix3f f;
    f.Set(Matrix3d(0.1, 0, 0, 0, 1, 0, 0, 0, 1));
    // Narrowing rounds to the nearest float, the same value the literal 0.1f has.
    EXPECT_EQ(f.m[0][0], 0.1f);
}

TEST(TensaMatrix3, RotationFromAxisAngle)
{
    Matrix3d m;
    // The axis has length 2, yet the result is a plain quarter turn, so its length does not scale
    // the rotation.
    m.Set(AxisAngle4d(0, 0, 2, kPi / 2));
    EXPECT_TRUE(m.EpsilonEquals(Matrix3d(0, -1, 0, 1, 0, 0, 0, 0, 1), 1e-15));
    m.Set(AxisAngle4d(1, 0, 0, kPi));
    EXPECT_TRUE(m.EpsilonEquals(Matrix3d(1, 0, 0, 0, -1, 0, 0, 0, -1), 1e-15));
}

TEST(TensaMatrix2, RotIsCounterClockwise)
{
    Matrix2f r;
    r.Rot(static_cast<float>(kPi / 2));
    // A positive quarter turn takes x onto y. The float tolerance is needed because the cosine of
    // a rounded π/2 is not quite 0.
    const Vector2f v = r * Vector2f(1, 0);
    EXPECT_NEAR(v.x, 0.0f, 1e-7);
    EXPECT_NEAR(v.y, 1.0f, 1e-7);
    // (cos a·x − sin a·y, sin a·x + cos a·y)
    Matrix2d d;
    d.Rot(0.5);
    const Vector2d w = d * Vector2d(2, 3);
    EXPECT_NEAR(w.x, std::cos(0.5) * 2 - std::sin(0.5) * 3, 1e-15);
    EXPECT_NEAR(w.y, std::sin(0.5) * 2 + std::cos(0.5) * 3, 1e-15);
}
