#include "program/model/multibody/MBElements.h"

#include <gtest/gtest.h>

TEST(MBElements, NewSpringDamperDefaults)
{
    const CMBSpringDamper s;
    EXPECT_EQ(s.m_dC1, 1000);
    EXPECT_EQ(s.m_dC2, 1000);
    EXPECT_EQ(s.m_dD1, 100);
    EXPECT_EQ(s.m_dD2, 100);
    EXPECT_EQ(s.m_dX1, 0);
    EXPECT_EQ(s.m_dX2, 0);
    EXPECT_EQ(s.m_dMaxForce, 1e9);
    EXPECT_EQ(s.m_dInitForce, 0);
    EXPECT_EQ(s.m_nBody1, -1);
    EXPECT_EQ(s.m_nBody2, -1);
}

TEST(MBElements, TypeFromLockedAxes)
{
    const struct {
        CMBJointType before;
        bool x, y, z;
        CMBJointType after;
    } cases[] = {
        {CMBJointType::HINGE_Z, false, true, false, CMBJointType::HINGE_Z},
        {CMBJointType::HINGE_Z, false, true, true, CMBJointType::HINGE_X},
        {CMBJointType::FIXED, false, false, false, CMBJointType::BALL_SOCKET},
        {CMBJointType::BALL_SOCKET, true, true, true, CMBJointType::FIXED},
        {CMBJointType::BALL_SOCKET, true, false, true, CMBJointType::HINGE_Y},
        {CMBJointType::BALL_SOCKET, true, true, false, CMBJointType::HINGE_Z},
        {CMBJointType::PISTON, true, false, false, CMBJointType::PISTON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.before) << c.x << c.y << c.z);
        CMBJoint j;
        j.m_nType = c.before;
        j.SetTypeFromLockedAxes(c.x, c.y, c.z);
        EXPECT_EQ(j.GetType(), c.after);
    }
}

TEST(MBElements, LockQueriesAndNames)
{
    CMBJoint j;
    for (int t = 0; t <= 14; ++t) {
        SCOPED_TRACE(t);
        j.m_nType = static_cast<CMBJointType>(t);
        // FIXED 2, HINGE_X 3, HINGE_Y 4, HINGE_Z 5
        const bool x = t == 2 || t == 4 || t == 5;
        const bool y = t == 2 || t == 3 || t == 5;
        const bool z = t == 2 || t == 3 || t == 4;
        EXPECT_EQ(j.IsRotXLocked(), x);
        EXPECT_EQ(j.IsRotYLocked(), y);
        EXPECT_EQ(j.IsRotZLocked(), z);
        EXPECT_EQ(j.GetTypeName().empty(), t == 0 || t == 14);
    }
    j.m_nType = CMBJointType::TRANS_X;
    EXPECT_EQ(j.GetTypeName(), "TRANS_X");
    j.m_nType = CMBJointType::PRJOINT;
    EXPECT_EQ(j.GetTypeName(), "PRJOINT");
}

TEST(MBElements, HistoriesOnlyGrowInTime)
{
    CMBJoint j;
    j.m_ReactionForce = {1, 2, 3};
    j.StoreHistory(0.5);
    j.StoreHistory(0.5);
    j.StoreHistory(0.4);
    ASSERT_EQ(j.GetHistorySize(), 1u);
    EXPECT_EQ(j.m_History[0], (CMBElementRecord{0.5, 1, 2, 3, 0, 0, 0, 0}));

    CMBSpringDamper s;
    s.m_dLength = 1.25;
    s.m_dInitLength = 1.0;
    s.m_Moment = {0, 0, 4};
    s.StoreHistory(0);
    s.StoreHistory(0);
    s.StoreHistory(1);
    ASSERT_EQ(s.GetHistorySize(), 2u);
    EXPECT_EQ(s.m_History[1], (CMBElementRecord{1, 0, 0, 0, 0, 0, 4, 0.25}));
}

TEST(MBElements, CopiesAreUnlinked)
{
    CMultiBodyElement b;
    CMBJoint j;
    j.m_pBody1 = j.m_pBody2 = &b;
    j.m_nBody1 = 3;
    j.m_nType = CMBJointType::HINGE_X;
    j.m_dStiffness = 5;
    j.StoreHistory(0);
    const CMBJoint jc(j);
    EXPECT_EQ(jc.m_pBody1, nullptr);
    EXPECT_EQ(jc.m_nBody1, -1);
    EXPECT_EQ(jc.m_nType, CMBJointType::HINGE_X);
    EXPECT_EQ(jc.m_dStiffness, 5);
    EXPECT_EQ(jc.GetHistorySize(), 0u);

    CMBSpringDamper s;
    s.m_pBody1 = &b;
    s.m_nBody2 = -3;
    s.m_dC2 = 7;
    s.m_nBroken = 1;
    s.StoreHistory(0);
    const CMBSpringDamper sc(s);
    EXPECT_EQ(sc.m_pBody1, nullptr);
    EXPECT_EQ(sc.m_nBody2, -1);
    EXPECT_EQ(sc.m_dC2, 7);
    EXPECT_EQ(sc.m_nBroken, 1);
    EXPECT_EQ(sc.GetHistorySize(), 0u);
}
