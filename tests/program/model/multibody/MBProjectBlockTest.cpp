#include "tests/program/model/multibody/MBTestSupport.h"

#include "platform/fw/MessageService.h"
#include "program/core/ProjectRead.h"
#include "tests/support/Bytes.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

namespace {

using test_support::Le32;
using test_support::LeDouble;

std::string Str(const std::string& s)
{
    return Le32(static_cast<uint32_t>(s.size())) + s;
}

class MBProjectBlock : public MBTest {
protected:
    // Reads the block from bytes; false when it failed the open. The bytes
    // left after it are returned in rest.
    bool Read(const std::string& bytes, int32_t version, uint64_t& rest)
    {
        folder.Write("block.bin", bytes);
        Zeichna::CBinInputFile f(0x10000);
        EXPECT_TRUE(f.Open(folder.Wide("block.bin"), fw::CFile::modeRead));
        try {
            system.ReadFromProFile(f, version);
        } catch (const ProjectOpenFailed&) {
            return false;
        }
        rest = f.GetRemaining();
        return true;
    }

    std::string Written(int32_t version)
    {
        {
            Zeichna::CBinOutputFile f(0x4000, 0x40000);
            EXPECT_TRUE(f.Open(folder.Wide("out.bin"), fw::CFile::modeCreate | fw::CFile::modeWrite));
            system.WriteToProFile(f, version);
            f.Close();
        }
        return folder.Read("out.bin");
    }

    test_support::TempFolder folder;
    fw::ScopedRecordingMessages messages;
};

// A body record of the layout before subsystem numbers and element names.
std::string OldBody(int32_t index, const std::string& name)
{
    std::string b = Le32(uint32_t(index)) + Str(name);
    for (int k = 0; k < 6; ++k) b += Le32(100);
    b += LeDouble(70);
    for (int k = 0; k < 9; ++k) b += LeDouble(k % 4 == 0 ? 2 : 0);
    b += LeDouble(1e5) + LeDouble(0.2) + LeDouble(0.6) + LeDouble(0.5); // stiffness, hysteresis, frictions
    b += LeDouble(0.1) + LeDouble(0.2) + LeDouble(0.3) + LeDouble(2);
    b += std::string(12 * 8, '\0');
    return b;
}

std::string OldJoint(int32_t first, int32_t second)
{
    return Le32(0) + Le32(uint32_t(first)) + Le32(uint32_t(second)) + LeDouble(0.4) + std::string(6 * 8, '\0') +
           std::string(9 * 8, '\0') + Le32(0) + Le32(0) + Le32(0);
}

// Below the element histories a joint that names no body still goes, and a
// stored Index gives way to the list position.
TEST_F(MBProjectBlock, OldBlockDropsAJointWithoutItsBody)
{
    std::string b = Le32(2) + LeDouble(0.002) + Le32(1);
    b += OldBody(0, "head") + OldBody(500, "neck");
    b += Le32(2) + OldJoint(0, 7) + OldJoint(0, 1);
    b += Le32(0);                               // the pair 0-1 switched off
    b += Le32(0) + Le32(0) + Le32(1) + Le32(0); // two bodies without states
    const std::string after = "after";
    uint64_t rest = 0;
    ASSERT_TRUE(Read(b + after, 0x1313137a, rest));
    EXPECT_EQ(rest, after.size());
    ASSERT_EQ(system.m_Bodies.size(), 2u);
    EXPECT_EQ(system.Body(1).Index, 1);
    EXPECT_EQ(system.Body(1).m_strName, L"neck");
    ASSERT_EQ(system.m_Joints.size(), 1u);
    EXPECT_EQ(system.m_Joints[0]->m_strName, L"Joint 02");
    EXPECT_EQ(system.m_Joints[0]->m_pBody2, &system.Body(1));
    EXPECT_FALSE(system.IsContactEnabled(0, 1));
    EXPECT_TRUE(system.m_nFlags & CMBSystem::kFlagOccupant);
    EXPECT_EQ(system.m_JointBlockPositions, (std::vector<int32_t>{1}));
}

// The block itself holds no joint types or limits: without the chunk's
// records a joint comes back as a ball joint without limits.
TEST_F(MBProjectBlock, TypesAndLimitsComeOnlyWithTheirRecords)
{
    Add({0, 0, 0});
    Add({1, 0, 0});
    CMBJoint& j = Join(0, 1, {1, 0, 0}, {0, 0, 0}, CMBJointType::HINGE_Z);
    j.m_dLoLimit = -0.5;
    j.m_dHiLimit = 0.5;
    const std::string bytes = Written(kProVersionCurrent);
    system.Clear();
    uint64_t rest = 1;
    ASSERT_TRUE(Read(bytes, kProVersionCurrent, rest));
    EXPECT_EQ(rest, 0u);
    ASSERT_EQ(system.m_Joints.size(), 1u);
    EXPECT_EQ(system.m_Joints[0]->m_nType, CMBJointType::BALL_SOCKET);
    EXPECT_EQ(system.m_Joints[0]->m_dLoLimit, -1e30);
    EXPECT_EQ(system.m_Joints[0]->m_dHiLimit, 1e30);
    EXPECT_EQ(Written(kProVersionCurrent).size(), bytes.size());
}

} // namespace
