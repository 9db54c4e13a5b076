/*
 * Runs FuzzyDCL over small sample files that hold the number of inputs, the number of outputs, a
 * line of column names and then labelled rows. With mode 0 it learns: the first rows become
 * cluster vectors, later rows pull the nearest one towards them, and each vector is turned into a
 * rule that is added to the base. With mode 1 the rows are inferred with the rules already there
 * and the outputs are logged. Both modes leave their results in the protocol, which most checks
 * compare as text.
 */
#include "fuzzy/ExpertSystem.h"
#include "platform/fw/MessageService.h"
#include "tests/fuzzy/FuzzyTestUtil.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

using fuzzy_test::BuildSmallBase;
using fuzzy_test::InferOut;
using test_support::TempFolder;
using test_support::WriteFile;

namespace {

// Kept in the unnamed namespace, so classes of the same name in other test sources do not clash
// with it.
class InspectableBase : public ExpertSystem {
public:
    const std::vector<std::unique_ptr<Rule>>& Rules() const { return m_rules; }
    bool Linked() const { return m_linked != 0; }
};

// Labels are 9 characters: eight and the separator.
const char kSamples[] = "1\n1\nROW\tIN\tOUT\n"
                        "SAMPLE01\t-1\t-10\n"
                        "SAMPLE02\t0\t0\n"
                        "SAMPLE03\t1\t10\n"
                        "SAMPLE04\t0.9\t8\n";

// Builds the expected log line for a row whose value is not written out by hand; row 1 with -5
// gives "  1 \t    -5.000 \r\n". Copying char by char into the wide string is enough because the
// format yields only ASCII.
std::wstring TestModeLine(int row, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%3d \t%10.3f \r\n", row, value);
    return std::wstring(text, text + std::strlen(text));
}

} // namespace

TEST(FuzzyDCL, LearningMakesRulesFromClusterVectors)
{
    TempFolder dir;
    WriteFile(dir / "s.txt", kSamples);
    InspectableBase es;
    BuildSmallBase(es);
    fw::ScopedRecordingMessages messages;
    ASSERT_EQ(es.FuzzyDCL((dir / "s.txt").c_str(), 0, 3, 1), 1);
    EXPECT_TRUE(messages.service.shown.empty());

    // Rows 1 to 3 become the vectors; row 4 pulls (1, 10) a tenth of the way
    // to (0.9, 8): (0.99, 9.8). Best terms: -1 NEG, 0 ZERO, 0.99 POS (0.99
    // against ZERO's 0.01); -10 DOWN, 0 ZERO, 9.8 UP.
    const std::wstring dashes(32, L'-');
    // The progress line counts vectors from 1 and the table from 0, so "Vector    3" and row 2 are
    // the same vector. Only row 4 was learned; the rows that set up the vectors do not raise
    // LearnCnt.
    EXPECT_EQ(es.GetProtocol(), L"Name   0: IN\r\nName   1: OUT\r\n"
                                L"    0 Vector    3 learned\r\n" +
                                    dashes + L"\r\nTestvectors:\r\n" + dashes + L"\r\n" +
                                    L"  0: LearnCnt:     0     -1.000    -10.000 \r\n"
                                    L"  1: LearnCnt:     0      0.000      0.000 \r\n"
                                    L"  2: LearnCnt:     1      0.990      9.800 \r\n" +
                                    dashes + L"\r\n" +
                                    L" 0: if IN = NEG then OUT = DOWN\r\n"
                                    L" 1: if IN = ZERO then OUT = ZERO\r\n"
                                    L" 2: if IN = POS then OUT = UP\r\n");
    ASSERT_EQ(es.GetNrOfRules(), 6);
    // Learned rules are appended behind the three existing ones and take the vector number as
    // their name.
    EXPECT_EQ(es.Rules()[3]->Describe(), L"0 : IF (IN = NEG) THEN (OUT = DOWN)");
    EXPECT_EQ(es.Rules()[5]->Describe(), L"2 : IF (IN = POS) THEN (OUT = UP)");
    EXPECT_TRUE(es.Linked());
}

TEST(FuzzyDCL, EveryLearningPassAddsItsRules)
{
    TempFolder dir;
    WriteFile(dir / "s.txt", kSamples);
    ExpertSystem es;
    BuildSmallBase(es);
    ASSERT_EQ(es.FuzzyDCL((dir / "s.txt").c_str(), 0, 2, 3), 1);
    // Three passes add two rules each to the three present. Rules are not compared with earlier
    // ones, so repeated passes let the base grow.
    EXPECT_EQ(es.GetNrOfRules(), 3 + 3 * 2);
}

TEST(FuzzyDCL, TestModeLogsTheInferredOutputs)
{
    TempFolder dir;
    WriteFile(dir / "s.txt", "1\n1\nROW IN OUT\n"
                             "ROW00001 0.25 0\n"
                             "ROW00002 -0.5\n"
                             "ROW00003 7\n"
                             "ROW00004 0.3");
    ExpertSystem es;
    BuildSmallBase(es);
    // A copy taken before the run supplies the expected value for the input 7, independent of what
    // FuzzyDCL does to es.
    ExpertSystem direct(es);
    // The vector count 5 and the pass count 4 have no effect in this mode: each complete row is
    // logged once.
    ASSERT_EQ(es.FuzzyDCL((dir / "s.txt").c_str(), 1, 5, 4), 1);
    // 0.25 -> 2.5 and -0.5 -> -5 by hand; the last row has no line feed.
    EXPECT_EQ(es.GetProtocol(), L"Name   0: IN\r\nName   1: OUT\r\n"
                                L"  0 \t     2.500 \r\n"
                                L"  1 \t    -5.000 \r\n" +
                                    TestModeLine(2, InferOut(direct, 7)));
    EXPECT_EQ(es.GetNrOfRules(), 3);
}

TEST(FuzzyDCL, RefusesCountsBeyondTheWorkingStorage)
{
    // 15 + 6 and 21 + 0 both ask for 21 columns, so the sum matters and not just each count. The
    // pairs with -1 add up to a harmless 1, so the sign has to be checked for each count.
    const char* headers[] = {"15\n6\n", "-1\n2\n", "2\n-1\n", "21\n0\n"};
    for (const char* header : headers) {
        TempFolder dir;
        WriteFile(dir / "s.txt", kSamples);
        ExpertSystem es;
        BuildSmallBase(es);
        // Fills the protocol first, so that the comparison below can show that a refused file
        // leaves it alone, along with the rules.
        ASSERT_EQ(es.FuzzyDCL((dir / "s.txt").c_str(), 1, 1, 1), 1);
        const std::wstring before = es.GetProtocol();
        WriteFile(dir / "s.txt", std::string(header) + "ROW A B\nSAMPLE01 1 2\n");
        EXPECT_EQ(es.FuzzyDCL((dir / "s.txt").c_str(), 0, 2, 1), 0) << header;
        EXPECT_EQ(es.GetProtocol(), before) << header;
        EXPECT_EQ(es.GetNrOfRules(), 3) << header;
    }
}

TEST(FuzzyDCL, ShortRowsAndWideHeadersReadSafely)
{
    TempFolder dir;
    std::string header = "ROW IN OUT";
    for (int i = 0; i < 30; ++i) header += " EXTRA" + std::to_string(i);
    // X, the empty line and SHORT count as rows of zeros. X sets up the vector, the next two leave
    // it at (0, 0), and the last row moves it a tenth of the way to (1, 10). Names and values
    // beyond the two columns are ignored.
    WriteFile(dir / "s.txt", "1\n1\n" + header + "\nX\n\nSHORT\nSAMPLE01 1 10 5 5 5\n");
    ExpertSystem es;
    BuildSmallBase(es);
    ASSERT_EQ(es.FuzzyDCL((dir / "s.txt").c_str(), 0, 1, 1), 1);
    // Rows without values read as zeros: the vector ends at (0.1, 1).
    EXPECT_NE(es.GetProtocol().find(L"  0: LearnCnt:     3      0.100      1.000 \r\n"), std::wstring::npos);
}

TEST(FuzzyDCL, MissingFileAndUnknownNames)
{
    TempFolder dir;
    ExpertSystem es;
    BuildSmallBase(es);
    EXPECT_EQ(es.FuzzyDCL((dir / "none.txt").c_str(), 0, 1, 1), 0);
    EXPECT_EQ(es.FuzzyDCL(nullptr, 0, 1, 1), 0);

    WriteFile(dir / "s.txt", "1\n1\nROW NOPE OUT\nSAMPLE01 1 10\n");
    fw::ScopedRecordingMessages messages;
    // The result 1 says that the file was processed, not that the learned rules could be linked.
    ASSERT_EQ(es.FuzzyDCL((dir / "s.txt").c_str(), 0, 1, 1), 1);
    // No term can be chosen for an unknown variable, which leaves a gap after the equals sign.
    EXPECT_NE(es.GetProtocol().find(L" 0: if NOPE =  then OUT = UP\r\n"), std::wstring::npos);
    ASSERT_FALSE(messages.service.shown.empty());
    // The empty term lets "=" take the next word: the rule cannot link.
    EXPECT_EQ(messages.service.shown.front().text, L"0 : IF (NOPE = UP) THEN ( = )");
}
