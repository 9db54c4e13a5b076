/*
 * Tests the bookkeeping of CMBSystem rather than its motion: adding, removing and copying bodies,
 * and the joints, spring-dampers and contact pairs that refer to them. Elements hold both an index
 * and a pointer to a body, and the two have to stay in step when the list changes. The remaining
 * tests read values out of the system, such as group numbers, the attached vehicle, the seat
 * point, and reference positions and velocities taken from stored or initial states.
 */
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/RunResultsLink.h"
#include "tests/program/model/multibody/MBTestSupport.h"

#include <gtest/gtest.h>

using MBSystemContainer = MBTest;

TEST_F(MBSystemContainer, RemovingABodyDropsItsElementsAndRenumbers)
{
    for (int k = 0; k < 3; ++k) Add({double(k), 0, 0});
    Join(0, 1, {}, {});
    Join(1, 2, {}, {});
    Spring(2, -1);
    Spring(0, 1);
    // Both joints and the second spring use body 1 and go with it. The first spring stays: its
    // body index 2 becomes 1, its pointer follows, and the negative vehicle index is left alone.
    system.RemoveBody(1);
    EXPECT_TRUE(system.m_Joints.empty());
    ASSERT_EQ(system.m_SpringDampers.size(), 1u);
    EXPECT_EQ(system.m_SpringDampers[0]->m_nBody1, 1);
    EXPECT_EQ(system.m_SpringDampers[0]->m_nBody2, -1);
    EXPECT_EQ(system.m_SpringDampers[0]->m_pBody1, &system.Body(1));
    ASSERT_EQ(system.BodyCount(), 2u);
    EXPECT_EQ(system.Body(1).Index, 1);
    EXPECT_EQ(system.Body(1).m_InitPos.x, 2);

    // Indices outside the list are ignored.
    system.RemoveBody(5);
    system.RemoveBody(-1);
    EXPECT_EQ(system.BodyCount(), 2u);
}

TEST_F(MBSystemContainer, ContactMatrixFollowsRemovedBodies)
{
    struct Case {
        int removed;
        std::vector<std::vector<uint8_t>> rows;
        bool firstTwoTouch;
    };
    // Row i holds the pairs of body i with later bodies, so pair (i, j) sits at j - i - 1. In {1,
    // 0} body 0 touches body 1 but not body 2. Removing body 1 drops the first entry and the old
    // body 2 inherits the 0; removing body 2 drops the last. A pair without an entry counts as
    // touching, which is what an added body gets.
    const Case cases[] = {{1, {{0}}, false}, {2, {{1}}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        CMBSystem s;
        for (int k = 0; k < 3; ++k) s.AddBody();
        s.SetContact(0, 2, false);
        ASSERT_EQ(s.m_ContactMatrix, (std::vector<std::vector<uint8_t>>{{1, 0}}));
        s.RemoveBody(c.removed);
        EXPECT_EQ(s.m_ContactMatrix, c.rows);
        s.AddBody();
        EXPECT_EQ(s.IsContactEnabled(0, 1), c.firstTwoTouch);
        EXPECT_TRUE(s.IsContactEnabled(0, 2)) << "the added body touches body 0";
    }
}

TEST_F(MBSystemContainer, ContactIndicesOutsideTheListAreIgnored)
{
    for (int k = 0; k < 3; ++k) system.AddBody();
    // Enabling a pair that has no entry changes nothing, so the matrix stays empty.
    system.SetContact(2, 0, true);
    EXPECT_TRUE(system.m_ContactMatrix.empty());
    system.SetContact(-1, 2, false);
    system.SetContact(1, 3, false);
    EXPECT_TRUE(system.m_ContactMatrix.empty());
    // A body never touches itself, and this is decided even for an index outside the list; other
    // pairs with such an index read as touching.
    EXPECT_FALSE(system.IsContactEnabled(3, 3));
    EXPECT_TRUE(system.IsContactEnabled(-1, 2));
    EXPECT_TRUE(system.IsContactEnabled(7, 2));
    // The order of the two indices does not matter: this is stored under row 1, and row 0 stays
    // empty.
    system.SetContact(2, 1, false);
    EXPECT_FALSE(system.IsContactEnabled(1, 2));
    EXPECT_TRUE(system.IsContactEnabled(0, 1));
    EXPECT_EQ(system.m_ContactMatrix, (std::vector<std::vector<uint8_t>>{{}, {0}}));
}

TEST_F(MBSystemContainer, CopyRelinksByIndexAndDropsUnlinkableJoints)
{
    for (int k = 0; k < 4; ++k) Add({double(k), 0, 0});
    Join(0, 3, {}, {});
    // Index 5 has no body among the four, so the copy cannot link this joint and leaves it out.
    CMBJoint& lost = *system.AddJoint();
    lost.m_nBody1 = 0;
    lost.m_nBody2 = 5;
    lost.m_pBody1 = &system.Body(0);
    // A vehicle end has no body pointer. The copy keeps such a spring with its index -2, unlike
    // the joint above.
    Spring(1, -2);
    system.SetContact(1, 2, false);
    system.m_bReinit = true;

    const CMBSystem copy(system);
    ASSERT_EQ(copy.m_Joints.size(), 1u);
    // The pointers have to lead into the copy's own bodies, not back to the source.
    EXPECT_EQ(copy.m_Joints[0]->m_pBody2, &copy.Body(3));
    ASSERT_EQ(copy.m_SpringDampers.size(), 1u);
    EXPECT_EQ(copy.m_SpringDampers[0]->m_pBody1, &copy.Body(1));
    EXPECT_EQ(copy.m_SpringDampers[0]->m_pBody2, nullptr);
    EXPECT_EQ(copy.m_SpringDampers[0]->m_nBody2, -2);
    EXPECT_FALSE(copy.IsContactEnabled(1, 2));
    EXPECT_TRUE(copy.m_bReinit);
    EXPECT_EQ(copy.m_nSolverSize, 0);
}

TEST_F(MBSystemContainer, ClearEmptiesVehicleLoadsAndMakesTheSystemActive)
{
    struct Group : MBResourceGroup {
        void Clear() override { ++cleared; }
        int cleared = 0;
    } group;
    Add({});
    system.m_p3DResources = &group;
    system.SetActive(false);
    system.m_nFlags = CMBSystem::kFlagOccupant;
    // The loads sit in the global vehicle table, outside the system, yet Clear has to empty them
    // too.
    ContactList::Add(g_Cars[4].m_MBContactForces, {}, {1, 0, 0});
    system.Clear();
    EXPECT_TRUE(g_Cars[4].m_MBContactForces.Empty());
    EXPECT_EQ(system.BodyCount(), 0u);
    EXPECT_TRUE(system.IsActive());
    EXPECT_EQ(system.m_nFlags, 0u);
    EXPECT_EQ(group.cleared, 1);
}

TEST_F(MBSystemContainer, SubsystemsAndVehicleAttachment)
{
    for (const int32_t id : {30000, 10000, 30000}) Add({}).System = id;
    std::vector<int32_t> ids;
    EXPECT_EQ(system.GetSubsystemIds(ids), 2);
    // The numbers come out in ascending order, without the repeated 30000.
    EXPECT_EQ(ids, (std::vector<int32_t>{10000, 30000}));

    system.SelectSubsystem(30000, true);
    EXPECT_EQ(system.Body(0).m_nSelected + system.Body(1).m_nSelected + system.Body(2).m_nSelected, 2);

    EXPECT_EQ(system.GetSpringDamperVehicle(), -1);
    Spring(-1, -7); // no first body: not attached
    // -3 stands for vehicle -(-3 + 1) = 2. Choosing vehicle 5 writes -(5 + 1) = -6 here and leaves
    // the unattached spring at -7.
    Spring(0, -3);
    EXPECT_EQ(system.GetSpringDamperVehicle(), 2);
    system.SetSpringDamperVehicle(5);
    EXPECT_EQ(system.m_SpringDampers[1]->m_nBody2, -6);
    EXPECT_EQ(system.m_SpringDampers[0]->m_nBody2, -7);

    float l = 0, t = 0, r = 0, b = 0;
    EXPECT_FALSE(CMBSystem().GetExtentRect(l, t, r, b));
}

TEST_F(MBSystemContainer, SeatReferenceFromTheThirdAndFourthVehicleSprings)
{
    CMultiBodyElement& pelvis = Add({1, 0, 0.5});
    Tensa::Vector3d seat;
    // The first two springs sit at the body's centre and do not enter the result. Three are too
    // few for a seat point.
    for (int k = 0; k < 3; ++k) Spring(0, -1, {0, k == 2 ? 0.2 : 0.0, 0});
    EXPECT_FALSE(system.GetSeatReferencePoint(seat));
    Spring(0, -1, {0.1, -0.4, 0});
    pelvis.SetPhiZ(M_PI / 2); // the points turn with the initial orientation
    ASSERT_TRUE(system.GetSeatReferencePoint(seat));
    // Third: (1 - 0.2, 0, 0.5); fourth: (1 + 0.4, 0.1, 0.5).
    EXPECT_NEAR(seat.x, 0.8, 1e-12);
    EXPECT_NEAR(seat.y, 0.05, 1e-12);
    EXPECT_NEAR(seat.z, 0.5, 1e-12);
}

TEST_F(MBSystemContainer, ReferenceValuesAtTheDisplayTimeOrFromTheInitialState)
{
    struct Link : RunResultsLink {
        double DisplayTime() const override { return 0.5; }
    } link;
    // The link is local, so the previous one is kept and put back at the end.
    RunResultsLink* const previous = SetRunResultsLink(&link);
    CMultiBodyElement& first = Add({1, 2, 3});
    CMultiBodyElement& second = Add({4, 5, 6});
    second.System = 7;
    second.SetInitVelocity({9, 0, 0});
    // Stores states at 0 s and 1 s. The display time 0.5 lies halfway, so x = 5 and the y velocity
    // 1 are interpolated.
    for (const double t : {0.0, 1.0}) {
        first.m_dTime = t;
        first.m_Pos = {10 * t, 0, 0};
        first.m_Vel = {0, 2 * t, 0};
        first.AppendState();
    }
    Tensa::Vector3d v;
    system.GetRefPosition(v, true, false);
    EXPECT_DOUBLE_EQ(v.x, 5);
    system.GetRefVelocity(v, true, -1);
    EXPECT_DOUBLE_EQ(v.y, 1);
    // With no body selected the output is overwritten with zero, not left at its earlier value.
    system.GetRefPosition(v, false, true);
    EXPECT_EQ(v, Tensa::Vector3d()) << "nothing selected";
    second.m_nSelected = 1;
    system.GetRefPosition(v, false, true);
    EXPECT_EQ(v, Tensa::Vector3d(4, 5, 6));
    system.GetRefVelocity(v, false, 7);
    EXPECT_EQ(v, Tensa::Vector3d(9, 0, 0));
    system.GetRefVelocity(v, false, 8);
    EXPECT_EQ(v, Tensa::Vector3d());
    SetRunResultsLink(previous);
}
