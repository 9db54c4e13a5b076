/*
 * Tests one body of the multibody model, from its shape and inertia through integration and stored
 * history to edits of its initial state and copying. Most cases build a default body, set a few
 * fields directly and compare the result with a value worked out by hand. The history tests fill
 * the body through AppendState and then look states up by time, which either blends two neighbours
 * or falls back to the current state.
 */
#include "program/model/multibody/MultiBodyElement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A body with one stored state per given time; position x equals the time.
CMultiBodyElement BodyWithStates(std::initializer_list<double> times)
{
    CMultiBodyElement b;
    for (const double t : times) {
        b.m_dTime = t;
        b.m_Pos = {t, 0, 0};
        b.AppendState();
    }
    return b;
}

} // namespace

TEST(MultiBodyElement, ShapeSettersClampAndTellOnlyRealChanges)
{
    CMultiBodyElement b;
    // Filling one array by hand makes the cache non-empty, so Empty() later shows whether a setter
    // dropped it.
    b.m_Tessellation.pointsA.resize(3);
    b.SetSemiAxisA(0);
    EXPECT_EQ(b.m_dA, 0.001);
    // The radius is the length of the semi-axis vector: the other two axes are 1, hence the 2
    // under the root.
    EXPECT_DOUBLE_EQ(b.m_dRadius, std::sqrt(2 + 0.001 * 0.001));
    EXPECT_TRUE(b.m_Tessellation.Empty());

    b.SetExponent(0.5);
    EXPECT_EQ(b.m_dN, 1.0);
    b.m_Tessellation.normalsB.resize(2);
    b.SetExponent(1);
    EXPECT_FALSE(b.m_Tessellation.Empty()) << "an unchanged exponent keeps the cache";
    // All four values equal the stored ones after clamping. NaN differs from every number, so
    // comparing before clamping would report a change and drop the cache.
    b.SetShape(0.001, 1, 1, std::nan(""));
    EXPECT_FALSE(b.m_Tessellation.Empty()) << "NaN clamps to the same floor";
    EXPECT_EQ(b.m_dN, 1.0);
}

TEST(MultiBodyElement, InertiaCoefficientFollowsTheIntegerPartOfTheExponent)
{
    // The fraction is cut off, not rounded: 2.9 still takes the coefficient of 2, and 8.99 that of
    // 8. An exponent of 1 shares the 0.4 of 2, the factor of a solid sphere.
    const struct {
        double n, inertia;
    } cases[] = {{2, 0.4}, {2.9, 0.4}, {3.5, 2 * 0.2481}, {8.99, 2 * 0.3119}, {10, 0.666666}, {1, 0.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        CMultiBodyElement b;
        b.SetExponent(c.n);
        b.CalcInertia();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.m_Inertia.m[k][k], c.inertia, 1e-12);
        EXPECT_EQ(b.m_Inertia.m[0][1], 0.0);
        // The tensor is diagonal, so each inverse entry is a plain reciprocal, such as 1 / 0.4 =
        // 2.5.
        EXPECT_NEAR(b.m_InvInertia.m[2][2], 1 / c.inertia, 1e-9);
    }
}

TEST(MultiBodyElement, SmallAngleChangesAreIgnored)
{
    CMultiBodyElement b;
    b.SetPhiZ(0.00005);
    EXPECT_EQ(b.m_InitPhi.z, 0.0);
    EXPECT_TRUE(b.m_InitQuat.Equals(Tensa::Quat4d()));
    b.SetPhiZ(0.0002);
    EXPECT_NEAR(b.m_InitPhi.z, 0.0002, 1e-12);
    // A quaternion holds the sine of half the angle, so 0.0002 rad appears as sin(0.0001).
    EXPECT_NEAR(b.m_InitQuat.z, std::sin(0.0001), 1e-12);
    EXPECT_NEAR(b.m_Quat.z, b.m_InitQuat.z, 1e-15) << "the current state follows";
}

TEST(MultiBodyElement, IntegrateForwardAndBackward)
{
    CMultiBodyElement b;
    b.m_Acc = {0, 0, -9.81};
    b.Integrate(0.001, false);
    EXPECT_NEAR(b.m_Vel.z, -0.00981, 1e-15);
    EXPECT_NEAR(b.m_Pos.z, -9.81e-6, 1e-18) << "position moves with the new velocity";
    // Kinetic plus potential energy for unit mass: about 4.81e-5 - 9.62e-5 = -4.81e-5, negative
    // because the body has dropped below zero height.
    EXPECT_NEAR(b.m_dEnergy, 0.5 * 0.00981 * 0.00981 - 9.81 * 9.81e-6, 1e-15);

    CMultiBodyElement c;
    c.m_Vel = {1, 0, 0};
    c.m_Omega = {0, 0, 2};
    c.m_AngAcc = {1, 1, 1};
    c.m_Acc = {5, 5, 5};
    c.m_dTime = 1;
    // The backward step moves with the unchanged velocity, 1 * -0.005, and ignores the
    // accelerations. It also clears the spin and leaves the orientation unturned.
    c.Integrate(-0.005, true);
    EXPECT_DOUBLE_EQ(c.m_Pos.x, -0.005);
    EXPECT_EQ(c.m_Vel, Tensa::Vector3d(1, 0, 0));
    EXPECT_EQ(c.m_Omega, Tensa::Vector3d());
    EXPECT_TRUE(c.m_Quat.Equals(Tensa::Quat4d()));
    EXPECT_DOUBLE_EQ(c.m_dTime, 0.995);
}

TEST(MultiBodyElement, IntegrationTurnsAboutTheBodyAxis)
{
    // A body turned 90 degrees about z spinning about its own x axis turns
    // about world y.
    CMultiBodyElement b;
    b.SetPhiZ(M_PI / 2);
    b.m_Omega = {1, 0, 0};
    // 1000 steps of 0.0001 s at 1 rad/s turn the body by 0.1 rad. Were the spin taken about world
    // x, the z axis would tip along y instead of x.
    for (int k = 0; k < 1000; ++k) b.Integrate(0.0001, false);
    Tensa::Vector3d z(0, 0, 1);
    b.LocalToWorld(z);
    EXPECT_NEAR(z.x, std::sin(0.1), 1e-4);
    EXPECT_NEAR(z.y, 0, 1e-9);
}

TEST(MultiBodyElement, HistoryLookup)
{
    CMultiBodyElement b = BodyWithStates({0.0, 0.010});
    // Moves the current state away from the stored ones, so an x of 7 shows that the lookup fell
    // back to it. Times outside the history otherwise give the nearest end, as 0.02 gives 0.010.
    b.m_Pos = {7, 7, 7};
    CMBBodyState s;
    const struct {
        double t, x;
        bool fromHistory;
    } cases[] = {{0.0025, 0.0025, true}, {0.02, 0.010, true}, {-1, 0.0, true}, {-1e10, 7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(b.GetStateAtTime(c.t, s), c.fromHistory);
        EXPECT_NEAR(s.m_Pos.x, c.x, 1e-15);
    }
    EXPECT_NEAR(s.m_dTime, 0.010, 1e-15) << "the current state's own time";

    const CMultiBodyElement close = BodyWithStates({1.0, 1.0 + 1e-7});
    ASSERT_TRUE(close.GetStateAtTime(1.0 + 5e-8, s));
    EXPECT_EQ(s.m_Pos.x, 1.0) << "states closer than 1e-6 s give the earlier one";

    const CMultiBodyElement single = BodyWithStates({2.0});
    // One stored state is not enough for a lookup, even at exactly its time.
    EXPECT_FALSE(single.GetStateAtTime(2.0, s));
}

TEST(MultiBodyElement, HistoryStaysStrictlyIncreasing)
{
    CMultiBodyElement b = BodyWithStates({1.0, 2.0, 2.0, 1.5, 0.5, 3.0});
    // Six appends leave four states: the second 2.0 adds none, 1.5 falls inside the stored range
    // and is dropped, while 0.5 lies before the first state and goes to the front.
    ASSERT_EQ(b.m_History.size(), 4u);
    const double times[] = {0.5, 1.0, 2.0, 3.0};
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(b.m_History[k].m_dTime, times[k]);
}

TEST(MultiBodyElement, InterpolationBlendsAndKeepsContact)
{
    CMBBodyState a, b, s;
    b.m_dTime = 1;
    b.m_Vel = {4, 0, 0};
    b.m_Quat = {0, 0, std::sin(0.5), std::cos(0.5)}; // 1 rad about z
    a.m_nContact = 1;
    Tensa::Matrix3d m;
    // Halfway between the states, velocity 4 becomes 2 and the turn of 1 rad becomes 0.5 rad.
    // Contact is not averaged: it stays 1 although only the first state sets it.
    s.Interpolate(a, b, 0.5, &m);
    EXPECT_EQ(s.m_nContact, 1);
    EXPECT_DOUBLE_EQ(s.m_Vel.x, 2);
    EXPECT_NEAR(s.m_Phi.z, 0.5, 1e-12) << "angles come from the blended orientation";
    EXPECT_NEAR(m.m[1][0], std::sin(0.5), 1e-12);
}

TEST(MultiBodyElement, InitialStateEditorsMoveTheCurrentStateToo)
{
    CMultiBodyElement b;
    b.SetInitPos({1, 2, 3});
    b.SetInitVelocity({0, 1, 0});
    b.MoveInitPos({1, 0, 0});
    EXPECT_EQ(b.m_Pos, Tensa::Vector3d(2, 2, 3));
    EXPECT_EQ(b.m_Vel, Tensa::Vector3d(0, 1, 0));

    // A quarter turn about z through the origin.
    const Tensa::Quat4d q(0, 0, std::sqrt(0.5), std::sqrt(0.5));
    b.RotateInitAbout(q, {0, 0, 0});
    // The quarter turn takes (x, y) to (-y, x), so (2, 2) becomes (-2, 2), and z stays 3.
    EXPECT_NEAR(b.m_InitPos.x, -2, 1e-12);
    EXPECT_NEAR(b.m_InitPos.y, 2, 1e-12);
    EXPECT_NEAR(b.m_InitPhi.z, M_PI / 2, 1e-12);
    EXPECT_NEAR(b.m_Phi.z, M_PI / 2, 1e-12);

    Tensa::AffineTransformation3d t;
    t.SetTranslation({0, 0, 1});
    // Turning back by the same angle cancels the rotation above. The shift runs along the turning
    // axis, so it only lifts z from 3 to 4.
    t.RotateZ(-M_PI / 2);
    b.TransformInit(t);
    EXPECT_NEAR(b.m_InitPos.x, 2, 1e-12);
    EXPECT_NEAR(b.m_InitPos.y, 2, 1e-12);
    EXPECT_NEAR(b.m_InitPos.z, 4, 1e-12);
    EXPECT_NEAR(b.m_InitPhi.z, 0, 1e-12);
}

TEST(MultiBodyElement, PointAccelerationAddsTheTurningTerms)
{
    CMultiBodyElement b;
    Tensa::Vector3d a;
    // Spinning at 2 rad/s about z: a point 0.5 m out on x sees 2 m/s² inwards.
    b.PointAcceleration({0.5, 0, 0}, {0, 0, -1}, {0, 0, 3}, {0, 0, 2}, a);
    EXPECT_DOUBLE_EQ(a.x, -2);
    // The angular acceleration adds 3 * 0.5 = 1.5 across the arm, while z keeps the -1 passed in
    // as linear acceleration.
    EXPECT_DOUBLE_EQ(a.y, 1.5);
    EXPECT_DOUBLE_EQ(a.z, -1);
}

TEST(MultiBodyElement, CopyKeepsTheUsersDataAndStartsTheRunDataEmpty)
{
    CMultiBodyElement b = BodyWithStates({0, 1});
    b.m_strName = L"head";
    b.m_dMass = 4;
    b.m_nContact = 1;
    b.m_Acc = {1, 1, 1};
    b.m_Tessellation.pointsA.resize(1);
    // Copying is not memberwise: contact, accelerations, history and the cached mesh start afresh.
    const CMultiBodyElement c(b);
    EXPECT_EQ(c.m_strName, L"head");
    EXPECT_EQ(c.m_dMass, 4);
    EXPECT_EQ(c.m_nContact, 0);
    EXPECT_TRUE(c.m_History.empty());
    EXPECT_TRUE(c.m_Tessellation.Empty());
    EXPECT_EQ(c.m_Acc, Tensa::Vector3d());
}

TEST(MultiBodyElement, QuatRotateTurnsAVector)
{
    // The components are ordered x, y, z, w; sine and cosine of 45° make a 90° turn about z.
    const Tensa::Quat4d q(0, 0, std::sqrt(0.5), std::sqrt(0.5));
    Tensa::Vector3d v(1, 0, 0);
    QuatRotate(q, v);
    EXPECT_NEAR(v.x, 0, 1e-15);
    EXPECT_NEAR(v.y, 1, 1e-15);
}
