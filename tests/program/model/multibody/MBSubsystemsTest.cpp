/*
 * Checks how a CMBSystem answers and acts for the bodies that share one System number. The fixture
 * builds two such groups in the shared system, and the tests then count, move, turn or speed up
 * one group and check that the other stays put. Where one value has to stand for a group, it comes
 * from the group's first body; the number -1 addresses the whole system.
 */
#include "tests/program/model/multibody/MBTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectNear(const Tensa::Vector3d& a, const Tensa::Vector3d& b, double tolerance = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

} // namespace

class MBSubsystems : public MBTest {
protected:
    // Bodies 0 and 1 form subsystem 30000 (body 1 two metres ahead of body 0),
    // body 2 alone is 40000.
    MBSubsystems()
    {
        for (const Tensa::Vector3d& p : {Tensa::Vector3d(0, 0, 1), Tensa::Vector3d(2, 0, 1)}) Add(p).System = 30000;
        CMultiBodyElement& other = Add({10, 0, 1});
        other.SetShape(1, 0.5, 0.5, 2);
        other.SetInitPhi({0, 0, M_PI / 2});
        other.System = 40000;
    }
};

TEST_F(MBSubsystems, CountsElementsByTheirFirstBody)
{
    Join(0, 1, {}, {});
    // This joint counts for 40000, the group of its first body 2, although its second end is in
    // 30000.
    Join(2, 0, {}, {});
    // A joint without a first body belongs to no group, so it shows up in the total for -1 alone:
    // three joints there, against one in each group.
    CMBJoint& loose = *system.AddJoint();
    loose.m_nBody1 = -1;
    Spring(1, -1);
    struct Case {
        int32_t system;
        int bodies, joints, springDampers;
    };
    for (const Case& c : {Case{-1, 3, 3, 1}, Case{30000, 2, 1, 1}, Case{40000, 1, 1, 0}, Case{5, 0, 0, 0}}) {
        SCOPED_TRACE(c.system);
        EXPECT_EQ(system.GetBodyCount(c.system), c.bodies);
        EXPECT_EQ(system.GetJointCount(c.system), c.joints);
        EXPECT_EQ(system.GetSpringDamperCount(c.system), c.springDampers);
    }
}

TEST_F(MBSubsystems, TheMinimumCornerTakesEachBodysTurnedBox)
{
    // Body 2 turned by 90°: its long axis runs along y.
    ExpectNear(system.GetSubsystemMinCorner(40000), {9.5, -1, 0.5});
    // The bodies keep their default shape, which reaches 1 m from the centre: (0, 0, 1) less 1 on
    // each axis.
    ExpectNear(system.GetSubsystemMinCorner(30000), {-1, -1, 0});
    ExpectNear(system.GetSubsystemMinCorner(-1), {-1, -1, 0});
    // A number without bodies gives the zero vector.
    ExpectNear(system.GetSubsystemMinCorner(7), {0, 0, 0});
}

TEST_F(MBSubsystems, MovingPutsTheCornerAtThePointAndLeavesOtherSubsystems)
{
    // The old corner is (-1, -1, 0), so the shift is (6, 7, 0.5), and both bodies take it as a
    // whole.
    system.MoveSubsystemTo(30000, {5, 6, 0.5});
    ExpectNear(system.GetSubsystemMinCorner(30000), {5, 6, 0.5});
    ExpectNear(system.Body(0).m_InitPos, {6, 7, 1.5});
    ExpectNear(system.Body(1).m_InitPos, {8, 7, 1.5});
    ExpectNear(system.Body(1).m_Pos, {8, 7, 1.5}); // reset to the initial state
    ExpectNear(system.Body(2).m_InitPos, {10, 0, 1});
}

TEST_F(MBSubsystems, TurningKeepsTheShapeAboutTheFirstBody)
{
    system.Body(0).SetInitPhi({0, 0, 0.3});
    system.Body(1).SetInitPhi({0, 0, 0.3});
    // Sets the pair up as if already turned by 0.3 rad. The angles given next are absolute, so the
    // turn is π/2 - 0.3 and body 1 ends exactly 2 m along y.
    system.Body(1).SetInitPos({2 * std::cos(0.3), 2 * std::sin(0.3), 1});
    system.RotateSubsystemTo(30000, {0, 0, M_PI / 2});
    ExpectNear(system.GetSubsystemInitAngles(30000), {0, 0, M_PI / 2});
    ExpectNear(system.Body(0).m_InitPos, {0, 0, 1});
    ExpectNear(system.Body(1).m_InitPos, {0, 2, 1});
    ExpectNear(system.Body(1).m_InitPhi, {0, 0, M_PI / 2});
    ExpectNear(system.Body(2).m_InitPhi, {0, 0, M_PI / 2});
    ExpectNear(system.Body(2).m_InitPos, {10, 0, 1});

    // A pitch of -90° stands the pair on end.
    system.RotateSubsystemTo(30000, {0, -M_PI / 2, M_PI / 2});
    ExpectNear(system.Body(1).m_InitPos, {0, 0, 3});
}

TEST_F(MBSubsystems, VelocityAndAnglesComeFromTheFirstBody)
{
    system.SetSubsystemVelocity(30000, {3, 0, 0});
    ExpectNear(system.Body(0).m_InitVel, {3, 0, 0});
    ExpectNear(system.Body(1).m_Vel, {3, 0, 0});
    ExpectNear(system.Body(2).m_InitVel, {0, 0, 0});
    // Makes the two bodies differ, so that the getters can be seen to read body 0.
    system.Body(1).SetInitVelocity({9, 9, 9});
    ExpectNear(system.GetSubsystemInitVelocity(30000), {3, 0, 0});
    ExpectNear(system.GetSubsystemInitVelocity(-1), {3, 0, 0});
    ExpectNear(system.GetSubsystemInitAngles(40000), {0, 0, M_PI / 2});
    ExpectNear(system.GetSubsystemInitVelocity(8), {0, 0, 0});
    ExpectNear(system.GetSubsystemInitAngles(8), {0, 0, 0});
}
