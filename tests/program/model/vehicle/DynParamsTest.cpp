#include "program/model/vehicle/DynParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(DynParams, NewObjectHasAllFormsValid)
{
    DynParams d;
    EXPECT_EQ(d.GetFlags(), 15);
    EXPECT_EQ(d.GetPhi(), Tensa::Vector3d(0, 0, 0));
    EXPECT_TRUE(d.GetQuat().Equals(Tensa::Quat4d(0, 0, 0, 1)));
    EXPECT_EQ(d.GetFlags(), 15);
}

TEST(DynParams, SetPhiKeepsFlagsWithinToleranceAndLeavesOnlyEulerAnglesBeyondIt)
{
    DynParams d;
    d.SetPhi(5e-7, 0, 0);
    EXPECT_EQ(d.GetFlags(), 15);
    EXPECT_EQ(d.GetPhi().x, 0.0);
    d.SetPhi(0, 2e-6, 0);
    EXPECT_EQ(d.GetFlags(), DynParams::kPhiValid);
    // The next matrix comes from the Euler angles.
    const Tensa::Matrix3d& m = d.GetLocalToWorldTransform().matrix;
    EXPECT_NEAR(m(2, 0), -std::sin(2e-6), 1e-15);
    EXPECT_EQ(d.GetFlags(), DynParams::kPhiValid | DynParams::kLocalToWorldValid);
}

// A start pose or a stored record: the angles as given, also within the
// tolerance, and the next matrix from them rather than from a quaternion.
TEST(DynParams, SetPhiExactlyTakesAnglesWithinTheTolerance)
{
    const double half = 2.5e-7; // a yaw of 5e-7 rad as quaternion
    DynParams d;
    d.SetQuat(Tensa::Quat4d(0, 0, std::sin(half), std::cos(half)));
    d.GetPhi();
    d.SetPhiExactly(Tensa::Vector3d(0, 0, 0));
    EXPECT_EQ(d.GetFlags(), DynParams::kPhiValid);
    EXPECT_EQ(d.GetPhi(), Tensa::Vector3d(0, 0, 0));
    EXPECT_EQ(d.GetLocalToWorldTransform().matrix(1, 0), 0.0);
    d.SetPhiExactly(Tensa::Vector3d(0, 0, 3e-9));
    EXPECT_EQ(d.GetPhi().z, 3e-9);
}

TEST(DynParams, SettersCompareWithTheCurrentPoseNotAStaleForm)
{
    const double half = 0.25; // a yaw of 0.5 rad as quaternion
    const Tensa::Quat4d yaw(0, 0, std::sin(half), std::cos(half));

    // The Euler angles still read 0 from construction while the quaternion is the source.
    DynParams a;
    a.SetQuat(yaw);
    a.SetPhi(0, 0, 0);
    EXPECT_EQ(a.GetFlags(), DynParams::kPhiValid);
    EXPECT_TRUE(a.GetLocalToWorldTransform().matrix.EpsilonEquals(Tensa::Matrix3d(), 1e-15));

    // One angle set keeps the others of the present pose.
    DynParams b;
    b.SetQuat(yaw);
    b.SetPhiX(0.1);
    EXPECT_NEAR(b.GetPhi().x, 0.1, 1e-15);
    EXPECT_NEAR(b.GetPhi().z, 0.5, 1e-12);

    // The identity quaternion still sits in the cache after the angles took over.
    DynParams c;
    c.SetPhi(0, 0, 0.5);
    c.SetQuat(Tensa::Quat4d(0, 0, 0, 1));
    EXPECT_EQ(c.GetFlags(), DynParams::kQuatValid);
    EXPECT_NEAR(c.GetPhi().z, 0.0, 1e-15);
}

TEST(DynParams, SetPosCountsNaNAsChange)
{
    DynParams d;
    d.SetPos(0, 0, 0);
    EXPECT_EQ(d.GetFlags(), 15);
    d.SetPos(0, std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_EQ(d.GetFlags() & DynParams::kWorldToLocalValid, 0);
    d.GetWorldToLocalTransform();
    d.SetPos(0, std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_EQ(d.GetFlags() & DynParams::kWorldToLocalValid, 0);
}

TEST(DynParams, IntegrateWithoutRotationMovesByNewVelocity)
{
    DynParams d;
    d.SetPos(1, 2, 3);
    d.SetVel(1, -2, 0.5);
    d.SetAcc({0.5, 1, -9.81});
    const double dt = 0.01;
    d.Integrate(dt, false);
    // (v + a·dt)·dt
    EXPECT_NEAR(d.GetPos().x, 1 + (1 + 0.5 * dt) * dt, 1e-15);
    EXPECT_NEAR(d.GetPos().y, 2 + (-2 + 1 * dt) * dt, 1e-15);
    EXPECT_NEAR(d.GetPos().z, 3 + (0.5 - 9.81 * dt) * dt, 1e-15);
    EXPECT_EQ(d.GetFlags(), DynParams::kPhiValid);
    EXPECT_EQ(d.GetPhi(), Tensa::Vector3d(0, 0, 0));
}

TEST(DynParams, IntegrateYawRateTurnsEulerAnglesAndQuaternion)
{
    DynParams euler;
    euler.SetAVel({0, 0, 1.0});
    euler.Integrate(0.1, false);
    EXPECT_NEAR(euler.GetPhi().z, 0.1, 1e-15);

    DynParams quat;
    quat.SetAVel({0, 0, 1.0});
    quat.Integrate(0.1, true);
    EXPECT_EQ(quat.GetFlags(), DynParams::kQuatValid);
    // One Euler step of dq/dt = ½·q⊗(ω, 0) from the identity, then normalised: angle 2·atan(0.05).
    EXPECT_NEAR(quat.GetPhi().z, 2 * std::atan(0.05), 1e-12);
}

TEST(DynParams, PitchAtNinetyDegreesDoesNotDivideByZero)
{
    DynParams d;
    d.SetPhi(0, kPi / 2, 0);
    d.SetAVel({0, 0, 1.0});
    d.Integrate(0.01, false);
    EXPECT_TRUE(std::isfinite(d.GetPhi().z));
}

TEST(DynParams, LocalVelocityOfYawedBody)
{
    DynParams d;
    d.SetPhi(0, 0, kPi / 2);
    d.SetVel(0, 1, 0);
    Tensa::Vector3d local;
    d.GetLocVel(local);
    EXPECT_NEAR(local.x, 1.0, 1e-12);
    EXPECT_NEAR(local.y, 0.0, 1e-12);
    d.SetAVel({0, 1, 0});
    Tensa::Vector3d world;
    d.GetAbsAVel(world);
    EXPECT_NEAR(world.x, -1.0, 1e-12);
}

TEST(DynParams, QuaternionSourceReadsBackThroughMatrix)
{
    DynParams d;
    // Rotation of 3/4 pi about y: a pitch beyond 90 degrees.
    const double half = 0.375 * kPi;
    d.SetQuat({0, std::sin(half), 0, std::cos(half)});
    EXPECT_EQ(d.GetFlags(), DynParams::kQuatValid);
    const Tensa::Vector3d phi = d.GetPhi();
    EXPECT_LE(std::fabs(phi.y), kPi / 2 + 1e-12);
    Tensa::Matrix3d rebuilt;
    rebuilt.RotZYX(phi.x, phi.y, phi.z);
    EXPECT_TRUE(rebuilt.EpsilonEquals(d.GetLocalToWorldTransform().matrix, 1e-12));
}

} // namespace
