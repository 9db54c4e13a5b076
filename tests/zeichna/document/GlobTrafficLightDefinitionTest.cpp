/*
 * Checks how the global list of traffic light plans is stored as a binary section and read back.
 * The tests fill the list, write it to a file in a temporary folder and compare the bytes with a
 * layout put together by hand, or they write such bytes themselves and read them into the list.
 * Since the list is shared by the whole process, the fixture resets it around each test. Damaged
 * sections must be refused as a whole, with the list left as it was.
 */
#include "zeichna/document/GlobTrafficLightDefinition.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include "zeichna/survey/DxfTrafficLight.h"

#include <limits>

namespace {

using namespace test_support;
using Zeichna::CBinInputFile;
using Zeichna::CBinOutputFile;
using Zeichna::CDxfTrafficLight;
using Zeichna::CKZVChunk;
using Zeichna::CTrafficLightDef;
using Zeichna::CTrafficLightUnit;

// Builds a plan in memory; each phase is given as start, end and state, the order in which the
// fields are also stored.
CTrafficLightUnit Plan(const wchar_t* name, std::initializer_list<CTrafficLightDef> phases)
{
    CTrafficLightUnit plan;
    plan.m_strName = name;
    for (const auto& p : phases) plan.m_Phases.PushBack(p);
    return plan;
}

// The reset before a test guards against plans left by other code, and the one after it keeps this
// test's plans from leaking onward.
class TrafficLightSection : public ::testing::Test {
protected:
    void SetUp() override { CDxfTrafficLight::ResetGlobTrafficLightDefinition(); }
    void TearDown() override { CDxfTrafficLight::ResetGlobTrafficLightDefinition(); }

    std::string Write(const char* name)
    {
        CBinOutputFile out;
        out.Open(m_dir.Wide(name));
        EXPECT_EQ(1, WriteGlobTrafficLightDefinition(&out));
        // The file is closed before it is read back, so that all written bytes have reached it.
        out.Close();
        return ReadFile(m_dir.Path(name));
    }

    // Reads the section at the start of the file; the stream ends behind it.
    int Read(const char* name, bool append)
    {
        CBinInputFile in;
        EXPECT_TRUE(in.Open(m_dir.Wide(name)));
        CKZVChunk header;
        // The header is consumed here because the reading function expects it to have been read
        // already and takes it as an argument.
        EXPECT_EQ(1, header.ReadChunkHeader(&in));
        EXPECT_EQ(44, header.GetChunkID());
        const int result = ReadGlobTrafficLightDefinition(&in, header, append);
        header.GotoNextChunk(&in);
        // The section starts at byte 0, so its size is also the position just behind it.
        EXPECT_EQ(static_cast<uint64_t>(header.GetSize()), in.GetPosition());
        return result;
    }

    // Returns the list itself, not a copy: what a test adds here is what gets written, and what is
    // read shows up here.
    static std::vector<CTrafficLightUnit>& Plans() { return CDxfTrafficLight::GetGlobTrafficLights(); }

    TempFolder m_dir;
};

TEST_F(TrafficLightSection, EmptyListIsSixteenBytes)
{
    // Four fields of 4 bytes each. The third is the size, which counts the 12 header bytes as well
    // as the plan count, so even an empty list gives 16.
    EXPECT_EQ(Le32(44) + Le32(0) + Le32(16) + Le32(0), Write("e.bin"));
}

TEST_F(TrafficLightSection, OnePlanLayoutAndReadingBack)
{
    Plans().push_back(Plan(L"Nr 1", {{0, 11, 0}, {11, 12, 5}}));
    const std::string bytes = Write("p.bin");
    // 12 + 4 + (4 + 4) + 4 + 2 x 12
    const std::string expected = Le32(44) + Le32(0) + Le32(52) + Le32(1) + Le32(4) + "Nr 1" + Le32(2) + LeFloat(0) +
                                 LeFloat(11) + Le32(0) + LeFloat(11) + LeFloat(12) + Le32(5);
    EXPECT_EQ(expected, bytes);

    // Without appending, reading replaces the list, so this extra plan has to disappear.
    Plans().push_back(Plan(L"other", {}));
    EXPECT_EQ(1, Read("p.bin", false));
    ASSERT_EQ(1u, Plans().size());
    EXPECT_EQ(L"Nr 1", Plans()[0].m_strName);
    ASSERT_EQ(2u, Plans()[0].m_Phases.Size());
    EXPECT_EQ(11.0f, Plans()[0].m_Phases[1].m_fStart);
    EXPECT_EQ(5, Plans()[0].m_Phases[1].m_nState);

    EXPECT_EQ(1, Read("p.bin", true));
    ASSERT_EQ(2u, Plans().size());
    EXPECT_EQ(L"Nr 1", Plans()[1].m_strName);
    // Appending doubles the list: written again, the section holds the plan twice.
    const std::string plan = bytes.substr(16);
    EXPECT_EQ(Le32(44) + Le32(0) + Le32(16 + 2 * 36) + Le32(2) + plan + plan, Write("q.bin"));
}

TEST_F(TrafficLightSection, NoPlansStored)
{
    // A negative count is treated like zero: the read succeeds, keeps the list when appending and
    // empties it otherwise.
    for (int32_t n : {0, -3}) {
        WriteFile(m_dir.Path("n.bin"), Le32(44) + Le32(0) + Le32(16) + Le32(n));
        Plans().push_back(Plan(L"kept", {}));
        EXPECT_EQ(1, Read("n.bin", true));
        EXPECT_EQ(1u, Plans().size());
        EXPECT_EQ(1, Read("n.bin", false));
        EXPECT_TRUE(Plans().empty());
    }
}

// Counts past the section and phase times that are no number.
TEST_F(TrafficLightSection, CountsPastTheSectionLeaveTheListUnchanged)
{
    const std::string plan = Le32(4) + "Nr 1" + Le32(1) + LeFloat(0) + LeFloat(1) + Le32(2);
    // Without an explicit size the header tells the truth, 12 plus the body length. Passing a size
    // lets a case contradict its body.
    auto section = [](const std::string& body, int32_t size = -1) {
        return Le32(44) + Le32(0) + Le32(size >= 0 ? size : static_cast<int32_t>(12 + body.size())) + body;
    };
    // Each case breaks one value. The phase count 0x7FFFFFFF times 12 bytes does not fit in 32
    // bits, so a bounds check must not multiply in that width. In the shortened section the size
    // of 28 ends right after the phase count, although the file itself goes on.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"plan count", section(Le32(1000000000) + plan)},
        {"second plan missing", section(Le32(2) + plan)},
        {"phase count", section(Le32(1) + Le32(4) + "Nr 1" + Le32(0x7FFFFFFF) + std::string(12, '\0'))},
        {"name length", section(Le32(1) + Le32(0x7FFFFFF0) + "Nr 1" + Le32(0))},
        // The phases lie behind the end the header gives: the next section's bytes.
        {"section shorter than its body", section(Le32(1) + plan, 12 + 4 + 12) + std::string(12, '\0')},
        {"start no number", section(Le32(1) + Le32(0) + Le32(1) + LeFloat(std::numeric_limits<float>::quiet_NaN()) +
                                    LeFloat(1) + Le32(2))},
        {"end endless",
         section(Le32(1) + Le32(0) + Le32(1) + LeFloat(0) + LeFloat(std::numeric_limits<float>::infinity()) + Le32(2))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(m_dir.Path("d.bin"), c.bytes);
        Plans().clear();
        // Appending is off below, so a successful read would replace this plan. Finding it
        // afterwards proves that the list is touched only once the whole section has been
        // accepted.
        Plans().push_back(Plan(L"kept", {{1, 2, 3}}));
        CBinInputFile in;
        ASSERT_TRUE(in.Open(m_dir.Wide("d.bin")));
        CKZVChunk header;
        ASSERT_EQ(1, header.ReadChunkHeader(&in));
        // The result 0 reports the refusal, in contrast to the 1 returned for a section with no
        // plans.
        EXPECT_EQ(0, ReadGlobTrafficLightDefinition(&in, header, false));
        ASSERT_EQ(1u, Plans().size());
        EXPECT_EQ(L"kept", Plans()[0].m_strName);
    }
}

} // namespace
