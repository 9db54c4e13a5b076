#include "program/model/multibody/MBElementEdits.h"

#include "tests/program/model/multibody/MBTestSupport.h"

#include <gtest/gtest.h>

class MBElementEdits : public MBTest {
protected:
    // Bodies 1 "A" and 2 "B" in System 40000, 3 "C" in 30000.
    MBElementEdits()
    {
        const wchar_t* names[] = {L"A", L"B", L"C"};
        const Tensa::Vector3d places[] = {{0, 0, 1}, {3, 0, 1}, {0, 5, 1}};
        for (int i = 0; i < 3; ++i) {
            CMultiBodyElement& b = Add(places[i]);
            b.m_strName = names[i];
            b.System = i < 2 ? 40000 : 30000;
        }
    }
};

TEST_F(MBElementEdits, ListsCountOverTheWholeListAndFollowTheFirstBody)
{
    auto bodies = MBBodyEntries(system, 30000, 2);
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0].text, L"3 - C");
    EXPECT_EQ(bodies[0].data, 2);
    EXPECT_EQ(bodies[1].text, L"Vehicle 1");
    EXPECT_EQ(bodies[1].data, -1);
    EXPECT_EQ(bodies[2].text, L"Vehicle 2");
    EXPECT_EQ(bodies[2].data, -2);
    EXPECT_EQ(MBBodyEntries(system, -1, 0).size(), 3u);

    Join(2, 0, {}, {});
    Join(0, 1, {}, {});
    system.AddJoint()->m_nBody1 = -1; // lost its bodies
    auto joints = MBJointEntries(system, 40000);
    ASSERT_EQ(joints.size(), 1u);
    EXPECT_EQ(joints[0].text, L"2 - (A - B)");
    EXPECT_EQ(joints[0].data, 1);
    joints = MBJointEntries(system, -1);
    ASSERT_EQ(joints.size(), 3u);
    EXPECT_EQ(joints[0].text, L"1 - (C - A)");
    EXPECT_EQ(joints[2].text, L"3 - ( - )");

    Spring(1, -2);
    Spring(1, 0);
    auto springs = MBSpringDamperEntries(system, 40000);
    ASSERT_EQ(springs.size(), 2u);
    EXPECT_EQ(springs[0].text, L"1 - (B - Vehicle)");
    EXPECT_EQ(springs[1].text, L"2 - (B - A)");
    EXPECT_TRUE(MBSpringDamperEntries(system, 30000).empty());
}

TEST_F(MBElementEdits, AJointStoresItsValuesAndBodiesByIndex)
{
    CMBJoint& j = Join(0, 1, {}, {});
    MBJointValues v = MBGetJointValues(j);
    v.name = L"knee";
    v.stiffness = 572.957795;
    v.type = int32_t(CMBJointType::HINGE_Y);
    v.body2 = 2;
    MBStoreJointValues(system, j, v);
    EXPECT_EQ(j.m_strName, L"knee");
    EXPECT_EQ(j.m_nType, CMBJointType::HINGE_Y);
    EXPECT_EQ(j.m_pBody2, &system.Body(2));
    EXPECT_EQ(MBJointEntries(system, -1)[0].text, L"1 - (A - C)");

    // A combo without a selection leaves the joint without that body.
    v.body1 = -1;
    v.body2 = 7;
    MBStoreJointValues(system, j, v);
    EXPECT_EQ(j.m_nBody1, -1);
    EXPECT_EQ(j.m_pBody1, nullptr);
    EXPECT_EQ(j.m_nBody2, 7);
    EXPECT_EQ(j.m_pBody2, nullptr);
    EXPECT_FALSE(j.HasBodies());
}

TEST_F(MBElementEdits, ASavedSpringDamperIsLinearAndMayEndOnAVehicle)
{
    CMBSpringDamper& s = Spring(0, 1);
    s.m_dC1 = 500;
    s.m_dC2 = 9000;
    s.m_dD1 = 40;
    s.m_dD2 = 7;
    s.m_RotC1 = {1, 2, 3};
    s.m_RotC2 = {9, 9, 9};
    s.m_RotD1 = {4, 5, 6};
    MBSpringDamperValues v = MBGetSpringDamperValues(s);
    EXPECT_EQ(v.stiffness, 500);
    EXPECT_EQ(v.damping, 40);
    v.body2 = -2; // the second vehicle
    MBStoreSpringDamperValues(system, s, v);
    EXPECT_EQ(s.m_dC2, 500);
    EXPECT_EQ(s.m_dD2, 40);
    EXPECT_EQ(s.m_RotC2.z, 3);
    EXPECT_EQ(s.m_RotD2.y, 5);
    EXPECT_EQ(s.m_nBody2, -2);
    EXPECT_EQ(s.m_pBody2, nullptr);
    EXPECT_EQ(s.m_pBody1, &system.Body(0));
    EXPECT_EQ(MBSpringDamperEntries(system, -1)[0].text, L"1 - (A - Vehicle)");
}

TEST_F(MBElementEdits, AnEnteredPointMovesTheSecondBodyUntilThePointsMeet)
{
    Join(0, 1, {0.5, 0, 0}, {-0.5, 0, 0});
    system.AssembleJoints(true);
    EXPECT_NEAR(system.Body(1).m_InitPos.x, 1.0, 1e-12);
    MBSetJointPoint(system, 0, 1, 0, -2.0);
    MBSetJointPoint(system, 0, 1, 2, 0.25);
    EXPECT_NEAR(system.Body(1).m_InitPos.x, 2.5, 1e-12);
    EXPECT_NEAR(system.Body(1).m_InitPos.z, 0.75, 1e-12);
    EXPECT_NEAR(system.Body(0).m_InitPos.x, 0.0, 1e-12);
    MBSetJointPoint(system, 3, 1, 0, 9.0); // no such joint

    Spring(0, 2);
    MBSetSpringDamperPoint(system, 0, 0, 1, 1.0);
    EXPECT_NEAR(system.m_SpringDampers[0]->m_dInitLength, 4.0, 1e-12);
}

TEST_F(MBElementEdits, DeletingAnEntryPicksItsNeighbourWithTheIndicesClosed)
{
    const std::vector<MBListEntry> list = {{L"", 1}, {L"", 4}, {L"", 6}};
    struct Case {
        int position, entry, element;
    } cases[] = {
        {0, 0, 3}, // the next entry takes the place; its element moved down
        {1, 1, 5},
        {2, 1, 4}, // the last goes: the one before, below the deleted one
        {3, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const MBListPick pick = MBPickAfterDelete(list, c.position);
        EXPECT_EQ(pick.entry, c.entry);
        EXPECT_EQ(pick.element, c.element);
    }
    EXPECT_EQ(MBPickAfterDelete({{L"", 2}}, 0).element, -1);
}
