/*
 * Builds a small multibody system in the global g_pMBSystem, saves it with SaveProject, resets the
 * program, opens the file again and compares what came back. Bodies have to be added before the
 * joints that use them, because AddJoint looks them up by index at that moment. Expected values
 * are fixed numbers or are copied before the reset, since OpenProject fills the same global again.
 * The cases are a full round trip, a joint whose body does not exist, and files patched to hold
 * NaN or infinity.
 */
#include "tests/program/project/ProjectRandomiser.h"

#include "program/model/multibody/MBSystem.h"
#include "program/project/ProjectSections.h"
#include "tests/support/Bytes.h"

#include <cmath>
#include <limits>

namespace {

class MultibodyProject : public RandomProjectTest {
protected:
    void Reset()
    {
        ResetProject();
        ResetSections();
    }

    // The mass is set before CalcInertia so that the inertia belongs to it; a caller that changes
    // m_dMass afterwards keeps the inertia computed for 5.
    CMultiBodyElement& AddBody(double x)
    {
        CMultiBodyElement& b = *g_pMBSystem->AddBody();
        b.m_dMass = 5;
        b.CalcInertia();
        b.SetInitPos({x, 0, 0.5});
        return b;
    }

    // An index outside the body list gives a null pointer instead of an invalid access, which lets
    // a test build a joint with a missing body. JointPos2 needs both bodies: for bodies at x = 0
    // and x = 1 it becomes (-1, 0, 0).
    CMBJoint& AddJoint(int first, int second)
    {
        CMBSystem& mb = *g_pMBSystem;
        CMBJoint& j = *mb.AddJoint();
        j.m_nBody1 = first;
        j.m_nBody2 = second;
        const auto link = [&](int i) { return i >= 0 && size_t(i) < mb.BodyCount() ? &mb.Body(size_t(i)) : nullptr; };
        j.m_pBody1 = link(first);
        j.m_pBody2 = link(second);
        if (j.HasBodies()) j.JointPos2 = j.m_pBody1->m_InitPos - j.m_pBody2->m_InitPos;
        return j;
    }
};

// Every stored state, force record and joint setting comes back.
TEST_F(MultibodyProject, ResultsTypesAndLimitsComeBack)
{
    AddBody(0);
    AddBody(1);
    for (size_t i = 0; i < 2; ++i) {
        CMultiBodyElement& b = g_pMBSystem->Body(i);
        for (int k = 0; k < 3; ++k) {
            CMBBodyState s;
            // Steps of 1/4 and 1/8 are exact in binary, so times can be compared with EXPECT_EQ.
            // Body 0 gets 0, 0.25 and 0.5, body 1 gets 0.125, 0.375 and 0.625; the last is the
            // latest time expected after opening.
            s.m_dTime = 0.25 * k + 0.125 * double(i);
            s.m_Pos = {1.0 + k, 2.0 * double(i), 0.5};
            s.m_Phi = {0.125 * k, -0.25, 0.5};
            s.m_Vel = {3, 4, 5};
            s.m_Omega = {0.5, 0, double(k)};
            s.m_Acc = {-1, 0, 9.81};
            s.m_AngAcc = {0, 2, 0};
            s.m_nContact = k % 2;
            s.m_ContactForce = {10.0 * k, 0, 1};
            s.m_dEnergy = 100.0 + k;
            b.m_History.push_back(s);
        }
    }
    CMBJoint& j = AddJoint(0, 1);
    j.m_nType = CMBJointType::HINGE_Z;
    j.m_dLoLimit = -0.5;
    j.m_dHiLimit = 0.5;
    // The closing 99 marks a value that is not kept for joints: it is expected back as 0.
    j.m_History = {{0.25, 1, 2, 3, 4, 5, 6, 99}, {0.5, 7, 8, 9, 10, 11, 12, 99}};
    CMBSpringDamper& s = *g_pMBSystem->AddSpringDamper();
    s.m_nBody1 = 1;
    // Only the first end has a body; -1 stands for no body, and the record must still come back
    // whole, including its last value 0.125.
    s.m_nBody2 = -1;
    s.m_pBody1 = &g_pMBSystem->Body(1);
    s.m_History = {{0.25, 1, 2, 3, 4, 5, 6, 0.125}};
    ASSERT_EQ(SaveProject(Path("mb.pro"), kProOpSave, 0), 0);
    // Taken before Reset, which would otherwise leave nothing to compare the opened states with.
    const CMBSystem saved = g_pMBSystem->Snapshot();

    Reset();
    ASSERT_EQ(OpenProject(Path("mb.pro")), 0);
    CMBSystem& mb = *g_pMBSystem;
    EXPECT_TRUE(mb.IsActive());
    EXPECT_EQ(mb.m_dLatestTime, 0.625);
    ASSERT_EQ(mb.m_Bodies.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const CMultiBodyElement& b = mb.Body(i);
        ASSERT_EQ(b.GetHistoryCount(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            const CMBBodyState& a = saved.Body(i).m_History[k];
            const CMBBodyState& r = b.m_History[k];
            EXPECT_EQ(r.m_dTime, a.m_dTime);
            EXPECT_EQ(r.m_Pos, a.m_Pos);
            EXPECT_EQ(r.m_Phi, a.m_Phi);
            EXPECT_EQ(r.m_Vel, a.m_Vel);
            EXPECT_EQ(r.m_Omega, a.m_Omega);
            EXPECT_EQ(r.m_Acc, a.m_Acc);
            EXPECT_EQ(r.m_AngAcc, a.m_AngAcc);
            EXPECT_EQ(r.m_nContact, a.m_nContact);
            EXPECT_EQ(r.m_ContactForce, a.m_ContactForce);
            EXPECT_EQ(r.m_dEnergy, a.m_dEnergy);
            Tensa::Matrix3d m;
            m.RotZYX(a.m_Phi.x, a.m_Phi.y, a.m_Phi.z);
            Tensa::Quat4d q;
            q.Set(m);
            // A quaternion and its negative describe the same rotation, so the absolute value of
            // the dot product is compared with 1.
            EXPECT_NEAR(std::fabs(r.m_Quat.Dot(q)), 1.0, 1e-12) << "made from the angles";
        }
        EXPECT_EQ(b.m_Pos, saved.Body(i).m_History.back().m_Pos) << "stands in its last state";
    }
    ASSERT_EQ(mb.m_Joints.size(), 1u);
    const CMBJoint& rj = *mb.m_Joints[0];
    EXPECT_EQ(rj.m_nType, CMBJointType::HINGE_Z);
    EXPECT_EQ(rj.m_dLoLimit, -0.5);
    EXPECT_EQ(rj.m_dHiLimit, 0.5);
    ASSERT_EQ(rj.m_History.size(), 2u);
    EXPECT_EQ(rj.m_History[1], (CMBElementRecord{0.5, 7, 8, 9, 10, 11, 12, 0}));
    ASSERT_EQ(mb.m_SpringDampers.size(), 1u);
    EXPECT_EQ(mb.m_SpringDampers[0]->m_History, saved.m_SpringDampers[0]->m_History);
}

// A joint that names no body goes, in every version; the joint records of
// the settings chunk still reach the joints they were written for.
TEST_F(MultibodyProject, AJointWithoutItsBodyIsDroppedAndTheOthersKeepTheirRecords)
{
    for (int i = 0; i < 3; ++i) AddBody(i);
    // The odd index must not survive: after opening, a body's Index is its place in the list, here
    // 2.
    g_pMBSystem->Body(2).Index = 500;
    // Only bodies 0 to 2 exist, so index 7 leaves m_pBody2 null. This joint stands first and has
    // two records, so a reader that matched settings by the position after dropping would give the
    // hinge the wrong ones.
    CMBJoint& lost = AddJoint(0, 7);
    lost.m_History = {{0.25, 1, 2, 3, 4, 5, 6, 0}, {0.5, 1, 2, 3, 4, 5, 6, 0}};
    CMBJoint& hinge = AddJoint(1, 2);
    hinge.m_nType = CMBJointType::HINGE_Z;
    hinge.m_dLoLimit = -0.5;
    hinge.m_dHiLimit = 0.5;
    // Stored behind the multibody block: it reads back wrong if dropping the joint leaves the
    // reader at the wrong place.
    g_dTimeStep = 0.0125;
    ASSERT_EQ(SaveProject(Path("lost.pro"), kProOpSave, 0), 0);

    Reset();
    ASSERT_EQ(OpenProject(Path("lost.pro")), 0);
    const CMBSystem& mb = *g_pMBSystem;
    ASSERT_EQ(mb.m_Joints.size(), 1u);
    EXPECT_EQ(mb.m_Joints[0]->m_nType, CMBJointType::HINGE_Z);
    EXPECT_EQ(mb.m_Joints[0]->m_dLoLimit, -0.5);
    EXPECT_EQ(mb.m_Joints[0]->m_dHiLimit, 0.5);
    EXPECT_EQ(mb.Body(2).Index, 2);
    EXPECT_EQ(g_dTimeStep, 0.0125) << "what follows the block";
    EXPECT_TRUE(mb.m_JointBlockPositions.empty());
}

// A number of the block, of the joint records or of the occupant's seat and
// times that is no number makes the file damaged: the open fails with its
// message and leaves the project reset.
TEST_F(MultibodyProject, ANumberThatIsNoNumberRefusesTheFile)
{
    CMultiBodyElement& first = AddBody(0);
    first.m_dMass = 5.0625;
    CMBBodyState s;
    s.m_dTime = 0.25;
    s.m_dEnergy = 1234.5;
    first.m_History.push_back(s);
    AddBody(1);
    CMBJoint& j = AddJoint(0, 1);
    j.m_dHiLimit = 0.4375;
    j.m_History = {{0.25, 777.25, 2, 3, 4, 5, 6, 0}};
    g_pMBSystem->m_SeatOffset[1] = 0.3125;
    g_pMBSystem->m_dOccupantEndTime = 0.8125;
    ASSERT_EQ(SaveProject(Path("mb.pro"), kProOpSave, 0), 0);
    const std::string good = Bytes("mb.pro");
    Reset();
    // State right after a reset, against which every refused open is compared.
    const std::string reset = Fingerprint();

    // Finds a number by its eight little-endian bytes. A second match would make it unclear which
    // field gets patched, so the marker values must be unique in the file.
    const auto once = [&](double v) {
        const std::string bytes = test_support::LeDouble(v);
        const size_t at = good.find(bytes);
        EXPECT_NE(at, std::string::npos);
        EXPECT_EQ(good.find(bytes, at + 1), std::string::npos) << v << " stands once in the file";
        return at;
    };
    const double none[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    // In order: body mass, state energy, joint record value, upper joint limit, seat offset and
    // occupant end time.
    for (const double stored : {5.0625, 1234.5, 777.25, 0.4375, 0.3125, 0.8125}) {
        SCOPED_TRACE(stored);
        const size_t at = once(stored);
        ASSERT_NE(at, std::string::npos);
        for (const double v : none) {
            std::string bytes = good;
            // Eight bytes replace eight, so all other offsets stay valid and only the number
            // itself can cause the refusal.
            bytes.replace(at, 8, test_support::LeDouble(v));
            ExpectOpenRefused(bytes, reset);
        }
    }
    // The unpatched file still opens after all the refusals, so they came from the patched
    // numbers.
    ASSERT_EQ(OpenProject(Path("mb.pro")), 0);
    EXPECT_EQ(g_pMBSystem->Body(0).m_dMass, 5.0625);
}

} // namespace
