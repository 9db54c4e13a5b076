#include "platform/tensa/AxisAngle4.h"
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Quat4.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

using namespace Tensa;
constexpr double kPi = std::numbers::pi;

namespace {

// Quaternions q and -q are one rotation.
void ExpectSameRotation(const Quat4d& a, const Quat4d& b, double eps)
{
    const double s = a.Dot(b) < 0 ? -1 : 1;
    EXPECT_NEAR(a.x, s * b.x, eps);
    EXPECT_NEAR(a.y, s * b.y, eps);
    EXPECT_NEAR(a.z, s * b.z, eps);
    EXPECT_NEAR(a.w, s * b.w, eps);
}

} // namespace

TEST(TensaQuat4, MatrixConversionBothWays)
{
    const double h = std::sqrt(0.5);
    // Rotation by a about a unit axis u: (u·sin(a/2), cos(a/2)). The half turns
    // have trace -1 and take the other branches of the conversion.
    struct Case {
        Matrix3d m;
        Quat4d q;
    };
    const std::vector<Case> cases = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 1}},   {{0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, h, h}},
        {{1, 0, 0, 0, -1, 0, 0, 0, -1}, {1, 0, 0, 0}}, {{-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 1, 0, 0}},
        {{-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 1, 0}}, {{0, 1, 0, 0, 0, 1, 1, 0, 0}, {-0.5, -0.5, -0.5, 0.5}},
    };
    for (const auto& c : cases) {
        Quat4d q;
        q.Set(c.m);
        ExpectSameRotation(q, c.q, 1e-15);
        Matrix3d m;
        m.Set(c.q);
        EXPECT_TRUE(m.EpsilonEquals(c.m, 1e-15));
    }
    // Through angles, in float from a double matrix.
    Matrix3d r;
    r.RotZYX(0.3, -0.4, 2.0);
    Quat4f f;
    f.Set(r);
    Matrix3d back;
    back.Set(f);
    EXPECT_TRUE(back.EpsilonEquals(r, 1e-6));
    Quat4d viaAxis;
    viaAxis.Set(AxisAngle4d(0, 0, 3, kPi / 2));
    ExpectSameRotation(viaAxis, {0, 0, h, h}, 1e-15);
}

TEST(TensaQuat4, ProductsInverseAndEquality)
{
    Quat4d qz, qx;
    qz.Set(AxisAngle4d(0, 0, 1, 0.7));
    qx.Set(AxisAngle4d(1, 0, 0, -0.2));
    Matrix3d mz, mx, m;
    mz.Set(qz);
    mx.Set(qx);
    // q·p turns by p first, as the matrix product does.
    Quat4d q = qz;
    q.Mul(qx);
    m.Set(q);
    EXPECT_TRUE(m.EpsilonEquals(mz * mx, 1e-15));
    q = qx;
    q.MulLeft(qz);
    m.Set(q);
    EXPECT_TRUE(m.EpsilonEquals(mz * mx, 1e-15));
    Quat4d inv;
    inv.Invert(qz);
    q.Mul(qz, inv);
    ExpectSameRotation(q, Quat4d(), 1e-15);
    EXPECT_TRUE(qz.Equals(qz));
    Quat4d almost = qz;
    almost.w = std::nextafter(almost.w, 2.0);
    EXPECT_FALSE(qz.Equals(almost));
    Quat4d zero(0, 0, 0, 0);
    EXPECT_FALSE(zero.Normalize());
    Quat4d two(0, 0, 0, 2);
    EXPECT_TRUE(two.Normalize());
    EXPECT_TRUE(two.Equals(Quat4d()));
}

TEST(TensaQuat4, InterpolateRunsFromFirstToSecond)
{
    const Quat4d a;
    Quat4d b;
    b.Set(AxisAngle4d(0, 0, 1, kPi / 2));
    Quat4d q;
    EXPECT_TRUE(q.Interpolate(a, b, 0).Equals(a));
    EXPECT_TRUE(q.Interpolate(a, b, 1).Equals(b));
    // Halfway: the quarter turn halved, (0, 0, sin 22.5°, cos 22.5°).
    const Quat4d half(0, 0, std::sin(kPi / 8), std::cos(kPi / 8));
    ExpectSameRotation(q.Interpolate(a, b, 0.5), half, 1e-15);
    // The sign of the second does not change the path.
    const Quat4d minusB(-b.x, -b.y, -b.z, -b.w);
    ExpectSameRotation(q.Interpolate(a, minusB, 0.5), half, 1e-15);
    // Nearly equal rotations stay finite.
    Quat4d c;
    c.Set(AxisAngle4d(0, 0, 1, 1e-9));
    q.Interpolate(a, c, 0.5);
    EXPECT_TRUE(q.Normalize());
    EXPECT_NEAR(q.z, 0.25e-9, 1e-18);
}
