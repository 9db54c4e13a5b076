/*
 * Checks the forces, moments and accelerations that spring-dampers and joints put on bodies
 * against values worked out by hand. Most tests build a small scene, call InitSimulation to fix
 * the rest state, displace or spin a body directly, then run DetectContacts followed by a single
 * force pass, so that one law is seen alone. Two tests go through Step instead, to cover what
 * builds up over internal time steps.
 */
#include "program/model/multibody/MBSystem.h"
#include "tests/program/model/multibody/MBTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two bodies 1 m apart on x joined by a spring-damper between their centres;
// body 1 held still by an infinite mass stand-in (a huge mass).
class MBForces : public MBTest {
protected:
    CMBSpringDamper& Pair()
    {
        Add({});
        Add({1, 0, 0}, 1e12);
        CMBSpringDamper& s = Spring(0, 1);
        s.m_dD1 = s.m_dD2 = 0;
        // The start length of 1 m is taken here, so elongations in the tests are the distance less
        // 1: body 1 at 1.15 means 0.15 m.
        system.InitSimulation(0);
        return s;
    }

    // The force on body 0 along +x (towards body 1) after moving body 1 to x.
    double PullAt(CMBSpringDamper& s, double x)
    {
        system.Body(1).m_Pos.x = x;
        system.DetectContacts();
        system.CalcSpringDamperForces();
        return s.m_Force.x;
    }
};

} // namespace

TEST_F(MBForces, BilinearSpringLaw)
{
    // Stiffness is m_dC1 up to the elongation x1 and c2 beyond it: at 1.15 the pull is 1000 × 0.1
    // + 5000 × 0.05 = 350 N, mirrored in compression unless strainOnly is set. maxForce stays far
    // above these loads so that nothing breaks.
    const struct {
        const char* name;
        double x1, c2, initForce, maxForce, at, pull;
        int strainOnly;
    } cases[] = {
        {"stretched", 0.1, 5000, 0, 1e9, 1.15, 350, 0},
        {"compressed", 0.1, 5000, 0, 1e9, 0.85, -350, 0},
        {"compressed, strain only", 0.1, 5000, 0, 1e9, 0.85, 0, 1},
        {"stretched, strain only", 0.1, 5000, 0, 1e9, 1.15, 350, 1},
        {"pre-load at rest", 0.1, 1000, 100, 1e9, 1.0, 100, 0},
        {"linear beyond a zero knee", 0, 2000, 0, 1e9, 1.1, 200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system.Clear();
        CMBSpringDamper& s = Pair();
        s.m_dC1 = 1000;
        s.m_dX1 = c.x1;
        s.m_dC2 = c.c2;
        s.m_dInitForce = c.initForce;
        s.m_dMaxForce = c.maxForce;
        s.m_nStrainOnly = c.strainOnly;
        EXPECT_NEAR(PullAt(s, c.at), c.pull, 1e-9);
        EXPECT_NEAR(system.Body(0).m_Acc.x, c.pull, 1e-9) << "1 kg: acceleration equals the force";
        EXPECT_NEAR(system.Body(0).m_ForceAcc.x, c.pull, 1e-9);
    }
}

TEST_F(MBForces, BrokenSpringCarriesNothingUntilTheNextStart)
{
    CMBSpringDamper& s = Pair();
    s.m_dC1 = 1000;
    s.m_dX1 = 0.1;
    s.m_dC2 = 5000;
    s.m_dMaxForce = 300;
    // The law would give 350 N here, above the 300 N limit, so the spring breaks in this very pass
    // and carries nothing.
    EXPECT_EQ(PullAt(s, 1.15), 0.0);
    EXPECT_EQ(s.m_nBroken, 1);
    EXPECT_EQ(s.m_dLength, 0.0);
    EXPECT_EQ(PullAt(s, 1.05), 0.0);
    system.Body(0).m_dTime = 1;
    system.StoreTimeStep();
    ASSERT_EQ(s.GetHistorySize(), 2u);
    EXPECT_NEAR(s.m_History.back()[7], 0.05, 1e-12) << "the elongation follows the points";
    system.InitSimulation(0);
    EXPECT_EQ(s.m_nBroken, 0);
    // 1000 × 0.05 = 50 N shows that the restart also went back to the 1 m start length, not the
    // 1.05 m where body 1 was left.
    EXPECT_NEAR(PullAt(s, 1.05), 50, 1e-9);
}

TEST_F(MBForces, DamperRateUsesTheInternalStep)
{
    CMBSpringDamper& s = Pair();
    s.m_dC1 = s.m_dC2 = 0;
    s.m_dD1 = 100;
    s.m_dX2 = 1;
    s.m_dD2 = 10;
    // Lengthening by 2 mm in one 1 ms step: 2 m/s, 100 × 1 + 10 × 1 = 110 N.
    EXPECT_NEAR(PullAt(s, 1.002), 110, 1e-6);
    // The rate is taken against the length of the previous pass, so this line depends on the one
    // before: 1.002 to 1.001 in 1 ms.
    EXPECT_NEAR(PullAt(s, 1.001), -100, 1e-6) << "shortening at 1 m/s";
}

TEST_F(MBForces, CoincidingAnchorsGiveNoForce)
{
    CMBSpringDamper& s = Pair();
    s.m_dInitForce = 100;
    // With no distance there is no direction to pull in, so even the pre-load must vanish instead
    // of causing a division by zero.
    const double pull = PullAt(s, 0.0);
    EXPECT_EQ(pull, 0.0);
    EXPECT_FALSE(std::isnan(system.Body(0).m_Acc.x));
}

TEST_F(MBForces, MomentIsTheLeverTimesTheForce)
{
    CMultiBodyElement& b = Add({});
    Add({0, 0, 2}, 1e12);
    CMBSpringDamper& s = Spring(0, 1, {1, 0, 0}, {});
    s.m_dD1 = s.m_dD2 = 0;
    system.InitSimulation(0);
    system.Body(1).m_Pos.z = 2.5;
    system.DetectContacts();
    system.CalcSpringDamperForces();
    const Tensa::Vector3d f = s.m_Force;
    EXPECT_GT(f.z, 0);
    // The lever (1, 0, 0) makes the y moment equal to -f.z, so an upward pull turns the body about
    // negative y.
    const Tensa::Vector3d m = Tensa::Vector3d(1, 0, 0).Cross(f);
    EXPECT_NEAR(s.m_Moment.y, m.y, 1e-9);
    EXPECT_NEAR(b.m_TorqueAcc.y, m.y, 1e-9);
    EXPECT_NEAR(b.m_AngAcc.y, m.y / b.m_Inertia.m[1][1], 1e-9);
}

TEST_F(MBForces, VehicleEndLeavesOneRecordPerInternalStep)
{
    g_Cars[0].m_DynParams.SetPos(0, 0, 3);
    Add({});
    // A negative second index names a vehicle: -1 is g_Cars[0], while -40 has no vehicle behind
    // it, so that spring starts out broken.
    CMBSpringDamper& s = Spring(0, -1);
    s.m_dInitForce = 100; // pulls the body up towards the vehicle
    CMBSpringDamper& outside = Spring(0, -40);
    system.InitSimulation(0);
    EXPECT_EQ(outside.m_nBroken, 1);
    system.Step(0.005, false);
    const auto& loads = g_Cars[0].m_MBContactForces;
    ASSERT_EQ(loads.Size(), 5u);
    for (const ContactRecord& r : loads) {
        EXPECT_LT(r.force.z, 0) << "the vehicle is pulled down";
        EXPECT_NEAR(r.point.z, 0, 1e-12) << "lever arm from the vehicle's centre of gravity";
    }
    EXPECT_NEAR(loads[4].force.z, -s.m_Force.z, 1e-12);
    EXPECT_EQ(outside.m_Force, Tensa::Vector3d());
}

TEST_F(MBForces, JointStiffnessPullsBackTheRelativeTurn)
{
    // 10 × 0.1 rad gives 1. The tiny stiffness would give 0.000005, well above the 1e-9 tolerance,
    // so the expected zero means it counts as no stiffness at all.
    const struct {
        double k, torque;
    } cases[] = {{10, 1}, {0.00005, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        system.Clear();
        CMultiBodyElement& a = Add({});
        CMultiBodyElement& b = Add({1, 0, 0});
        CMBJoint& j = Join(0, 1, {0.5, 0, 0}, {-0.5, 0, 0});
        j.m_dStiffness = c.k;
        system.InitSimulation(0);
        // A quaternion holds half the angle, so 0.05 here is a turn of 0.1 rad about z.
        b.m_Quat = {0, 0, std::sin(0.05), std::cos(0.05)};
        b.UpdateRotation(true);
        system.DetectContacts();
        system.CalcJointStiffnessTorques();
        EXPECT_NEAR(a.m_TorqueAcc.z, c.torque, 1e-9);
        EXPECT_NEAR(b.m_TorqueAcc.z, -c.torque, 1e-9);
        EXPECT_NEAR(j.m_ReactionTorque.z, c.torque, 1e-9);
        EXPECT_NEAR(a.m_AngAcc.z, c.torque / a.m_Inertia.m[2][2], 1e-9);
    }
}

TEST_F(MBForces, JointFrictionRampsUpToItsLimit)
{
    // With a limit of 2 the torque grows with the relative speed, 2 × 0.5 = 1, and is held at 2
    // for 3 rad/s.
    const struct {
        double speed, torque;
    } cases[] = {{0.5, 1}, {3, 2}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        system.Clear();
        CMultiBodyElement& a = Add({});
        CMultiBodyElement& b = Add({1, 0, 0});
        CMBJoint& j = Join(0, 1, {0.5, 0, 0}, {-0.5, 0, 0});
        j.m_dFriction = 2;
        system.InitSimulation(0);
        b.m_Omega = {0, 0, c.speed};
        system.DetectContacts();
        system.CalcJointFriction();
        EXPECT_NEAR(a.m_AngAcc.z * a.m_Inertia.m[2][2], c.torque, 1e-9);
        EXPECT_NEAR(b.m_AngAcc.z * b.m_Inertia.m[2][2], -c.torque, 1e-9);
        EXPECT_EQ(a.m_TorqueAcc, Tensa::Vector3d()) << "the accumulators stay";
        EXPECT_EQ(j.m_ReactionTorque, Tensa::Vector3d());
    }
}

TEST_F(MBForces, ElementsWithoutBodiesArePassedOver)
{
    Add({});
    // This joint is given no bodies, and the spring has its vehicle index at the first end; both
    // must be skipped, leaving plain free fall.
    CMBJoint& j = *system.AddJoint();
    j.m_dStiffness = 10;
    j.m_dFriction = 2;
    Spring(-1, 0);
    system.InitSimulation(0);
    EXPECT_EQ(system.m_SpringDampers[0]->m_nBroken, 1);
    system.Step(0.002, false);
    EXPECT_NEAR(system.Body(0).m_Vel.z, -9.81 * 0.002, 1e-12);
    EXPECT_EQ(system.Body(0).m_Omega, Tensa::Vector3d());
}
