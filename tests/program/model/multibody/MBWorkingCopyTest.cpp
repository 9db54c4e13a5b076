/*
 * Tests the working copy that pages edit in place of the program's system. The fixture points the
 * global at a two-body system and records redraws and handed-out copies through callbacks. The
 * first Commit only creates the copy; after that, pages set bits in a mask, and the notice that
 * clears the last bit writes the copy back and hands out a fresh one.
 */
#include "program/model/multibody/MBWorkingCopy.h"

#include "tests/program/model/multibody/MBTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

class MBWorkingCopyTest : public MBTest {
protected:
    // Two joined bodies in the program's system.
    MBWorkingCopyTest() : saved(g_pMBSystem)
    {
        Add({0, 0, 1});
        Add({2, 0, 1});
        Join(0, 1, {1, 0, 0}, {-1, 0, 0});
        g_pMBSystem = &system;
    }
    // Puts the global back so that later tests do not inherit this fixture's system.
    ~MBWorkingCopyTest() override { g_pMBSystem = saved; }

    MBWorkingCopy MakeCopy()
    {
        // Both callbacks capture the fixture, so the working copy must not outlive it.
        return MBWorkingCopy([this] { ++redraws; }, [this](CMBSystem* s) { handed.push_back(s); });
    }

    CMBSystem* const saved;
    int redraws = 0;
    std::vector<CMBSystem*> handed;
};

TEST_F(MBWorkingCopyTest, TheFirstCommitOnlyMakesTheCopy)
{
    MBWorkingCopy copy = MakeCopy();
    copy.Commit();
    ASSERT_NE(copy.Get(), nullptr);
    EXPECT_NE(copy.Get(), &system);
    EXPECT_EQ(copy.Get()->BodyCount(), 2u);
    EXPECT_NE(&copy.Get()->Body(0), &system.Body(0));
    EXPECT_EQ(copy.CommitCount(), 0);
    EXPECT_EQ(redraws, 0);
    EXPECT_FALSE(system.m_bReinit);
    EXPECT_EQ(handed, std::vector<CMBSystem*>{copy.Get()});

    // An edit of the copy stays there.
    copy.Get()->RemoveBody(1);
    EXPECT_EQ(system.BodyCount(), 2u);
    EXPECT_EQ(system.m_Joints.size(), 1u);
}

TEST_F(MBWorkingCopyTest, CommitsOnceWhenTheLastChangedPageIsApplied)
{
    MBWorkingCopy copy = MakeCopy();
    copy.Commit();
    // The commit below hands out a fresh copy, so later checks call Get() again instead of using
    // this pointer.
    CMBSystem* const first = copy.Get();
    first->Body(0).m_strName = L"head";
    copy.PageChanged(0);
    copy.PageChanged(2);
    // Pages 0 and 2 set bits 1 and 4, which add up to 5.
    EXPECT_EQ(copy.ChangedMask(), 5u);
    // Pages without changes and the first changed page commit nothing.
    copy.PageUnchanged(1);
    copy.PageUnchanged(0);
    EXPECT_EQ(copy.CommitCount(), 0);
    EXPECT_EQ(system.Body(0).m_strName, L"");
    copy.PageUnchanged(2);
    EXPECT_EQ(copy.CommitCount(), 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(g_pMBSystem, &system);
    EXPECT_EQ(system.Body(0).m_strName, L"head");
    EXPECT_TRUE(system.m_bReinit);
    // A fresh copy of the committed system goes to the pages.
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed.back(), copy.Get());
    EXPECT_EQ(copy.Get()->Body(0).m_strName, L"head");
    EXPECT_NE(&copy.Get()->Body(0), &system.Body(0));

    // Notices with an empty mask commit nothing.
    for (int page = 0; page < 6; ++page) copy.PageUnchanged(page);
    EXPECT_EQ(copy.CommitCount(), 1);
    EXPECT_EQ(redraws, 1);
}

TEST_F(MBWorkingCopyTest, JointsThatLostABodyAreNotCommitted)
{
    MBWorkingCopy copy = MakeCopy();
    copy.Commit();
    CMBSystem& edited = *copy.Get();
    // What the joints page stores for a body combo without a selection.
    CMBJoint& loose = *edited.AddJoint();
    loose.m_nBody1 = 0;
    loose.m_pBody1 = &edited.Body(0);
    // With -1 the second end has no body, so the commit drops this joint.
    loose.m_nBody2 = -1;
    edited.m_Joints.front()->m_strName = L"kept";
    copy.PageChanged(1);
    copy.PageUnchanged(1);
    ASSERT_EQ(system.m_Joints.size(), 1u);
    EXPECT_EQ(system.m_Joints.front()->m_strName, L"kept");
    // The joint must point at the system's own body, not at the one in the copy.
    EXPECT_EQ(system.m_Joints.front()->m_pBody2, &system.Body(1));
    EXPECT_EQ(copy.Get()->m_Joints.size(), 1u);
}
