/*
 * Writes rule bases to files and reads them back, including files that are hand-made, cut off or
 * inconsistent. ReadFromFile empties the base first, then takes the file keyword by keyword, and
 * links all rules once at the end. Its result therefore speaks only for the reading: 0 means a
 * missing file, a refused version or a broken block, while rules that name unknown terms still
 * give 1 and show up as message boxes and an unlinked base. Whatever the base held before the call
 * is gone in either case.
 */
#include "fuzzy/ExpertSystem.h"
#include "platform/fw/MessageService.h"
#include "tests/fuzzy/FuzzyTestUtil.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using fuzzy_test::BuildSmallBase;
using fuzzy_test::InferOut;
using test_support::ReadFile;
using test_support::TempFolder;
using test_support::WriteFile;

namespace {

class InspectableBase : public ExpertSystem {
public:
    // Returns null when the variable or the term is missing, which lets tests check that a broken
    // block left nothing behind.
    const MSTerm* Term(const std::wstring& var, const std::wstring& term) const
    {
        const MembershipFkt* v = GetMSFkt(var);
        return v ? v->GetTerm(term) : nullptr;
    }
    bool Linked() const { return m_linked != 0; }
};

// The lines after INPUTS and OUTPUTS are empty because adding terms does not fill in the name
// lists. Only the four x values of a term are stored, with six decimals; heights have no place in
// this layout.
const char kSmallBaseFile[] = "FZY-DEFINITION-FILE\r\n101\r\nINPUTS\r\n\r\nOUTPUTS\r\n\r\n"
                              "MEMBERSHIPFUNCTION\r\nIN NEG -2.000000 -1.000000 -1.000000 0.000000\r\n"
                              "MEMBERSHIPFUNCTION\r\nIN ZERO -1.000000 0.000000 0.000000 1.000000\r\n"
                              "MEMBERSHIPFUNCTION\r\nIN POS 0.000000 1.000000 1.000000 2.000000\r\n"
                              "MEMBERSHIPFUNCTION\r\nOUT DOWN -20.000000 -10.000000 -10.000000 0.000000\r\n"
                              "MEMBERSHIPFUNCTION\r\nOUT ZERO -5.000000 0.000000 0.000000 5.000000\r\n"
                              "MEMBERSHIPFUNCTION\r\nOUT UP 0.000000 10.000000 10.000000 20.000000\r\n"
                              "RULE\r\n1\r\nIF IN = NEG THEN OUT = DOWN\r\n"
                              "RULE\r\n2\r\nIF IN = ZERO THEN OUT = ZERO\r\n"
                              "RULE\r\n3\r\nIF IN = POS THEN OUT = UP\r\n";

} // namespace

TEST(FuzzyFile, WritesTheVersion101Layout)
{
    TempFolder dir;
    ExpertSystem es;
    BuildSmallBase(es);
    ASSERT_EQ(es.WriteToFile((dir / "a.fzy").wstring()), 1);
    // Compared byte for byte, line ends included, so any change to number format, order or
    // spelling shows up here.
    EXPECT_EQ(ReadFile(dir / "a.fzy"), kSmallBaseFile);
}

TEST(FuzzyFile, ReadBackGivesTheSameBase)
{
    TempFolder dir;
    ExpertSystem es;
    BuildSmallBase(es);
    // A rule name may contain blanks because it has a line of its own in the file.
    es.AddRule(L"TWO PREMISES", L"if in = pos and in = zero then out = zero");
    es.AddRule(L"NO PREMISE", L"then out = down");
    ASSERT_EQ(es.WriteToFile((dir / "a.fzy").wstring()), 1);

    InspectableBase back;
    // This variable must disappear: reading replaces the contents, so the count below is 2 and not
    // 3.
    back.AddMSFkt(L"stale", L"t", 0, 1, 2, 3, 0, 1, 1, 0);
    fw::ScopedRecordingMessages messages;
    ASSERT_EQ(back.ReadFromFile((dir / "a.fzy").wstring()), 1);
    EXPECT_TRUE(messages.service.shown.empty());
    EXPECT_TRUE(back.Linked());
    EXPECT_EQ(back.GetNrOfMSFkts(), 2);
    EXPECT_EQ(back.GetNrOfRules(), 5);
    ASSERT_EQ(back.WriteToFile((dir / "b.fzy").wstring()), 1);
    // Writing the base that was read must reproduce the first file, which would expose any detail
    // lost on the way in.
    EXPECT_EQ(ReadFile(dir / "a.fzy"), ReadFile(dir / "b.fzy"));
    for (double in : {-1.5, -0.3, 0.0, 0.7, 1.9}) EXPECT_DOUBLE_EQ(InferOut(back, in), InferOut(es, in)) << in;
}

TEST(FuzzyFile, ReaderVariants)
{
    const std::string terms = "MEMBERSHIPFUNCTION\nIN POS 0 1 1 2\nMEMBERSHIPFUNCTION\nOUT UP 0 10 10 20\n";
    const std::string rule = "RULE\n1\nIF IN = POS THEN OUT = UP\n";
    // Each case describes the same base, IN with POS and OUT with UP plus one rule, so one set of
    // checks serves them all. The first line with the magic word may be missing, unknown lines are
    // skipped, and underscores vanish from names and rule texts alike, so that both still match.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"version 100", "FZY-DEFINITION-FILE\n100\n" + terms + rule},
        {"no magic line", terms + rule},
        {"notes and blank lines", "FZY-DEFINITION-FILE\n101\nINPUTS\nIN\nOUTPUTS\nOUT\n\nnote\n" + terms + "\n" + rule},
        {"underscores dropped", "MEMBERSHIPFUNCTION\nI_N P_OS 0 1 1 2\n"
                                "MEMBERSHIPFUNCTION\nOUT UP 0 10 10 20\n"
                                "RULE\n1\nif i_n = pos then out = up\n"},
        {"tabs and lower case",
         "membershipfunction\nin\tpos\t0\t1\t1\t2\nMEMBERSHIPFUNCTION\nOUT UP 0 10 10 20\n" + rule},
        {"plus signs", "MEMBERSHIPFUNCTION\nIN POS +0 +1 1 2\nMEMBERSHIPFUNCTION\nOUT UP 0 +1E1 10 2e+1\n" + rule},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        WriteFile(dir / "r.fzy", c.bytes);
        InspectableBase es;
        fw::ScopedRecordingMessages messages;
        ASSERT_EQ(es.ReadFromFile((dir / "r.fzy").wstring()), 1) << c.what;
        EXPECT_TRUE(messages.service.shown.empty()) << c.what;
        const MSTerm* pos = es.Term(L"IN", L"POS");
        const MSTerm* up = es.Term(L"OUT", L"UP");
        // Stops the test before the pointers are used if a variant lost one of its terms.
        ASSERT_TRUE(pos && up) << c.what;
        EXPECT_EQ(pos->x[1], 1.0) << c.what;
        EXPECT_EQ(up->x[1], 10.0) << c.what;
        // For the case with plus signs this shows that exponents are understood: 2e+1 is read as
        // 20, just as +1E1 gives the 10 above.
        EXPECT_EQ(up->x[3], 20.0) << c.what;
        // The file holds no heights, so the reader itself has to supply the flat top of 1.
        EXPECT_EQ(up->y[1], 1.0) << c.what;
        EXPECT_EQ(es.GetNrOfRules(), 1) << c.what;
        // UP is the only output term, so its centroid 10 comes out whatever the activation of POS,
        // here 0.5.
        EXPECT_NEAR(InferOut(es, 0.5), 10.0, 1e-12) << c.what;
    }
}

TEST(FuzzyFile, Version101HeaderGoesIntoTheNameLines)
{
    TempFolder dir;
    WriteFile(dir / "r.fzy", "FZY-DEFINITION-FILE\r\n101\r\nINPUTS\r\nalpha dist\r\nOUTPUTS\r\nlenk\r\n");
    ExpertSystem es;
    ASSERT_EQ(es.ReadFromFile((dir / "r.fzy").wstring()), 1);
    // The counts come from the words in the name lines, not from terms: this file defines none and
    // is still read with success.
    EXPECT_EQ(es.GetNrOfInputs(), 2);
    EXPECT_EQ(es.GetNrOfOutputs(), 1);
    wchar_t word[ExpertSystem::kWordBufferSize];
    es.GetInputStr(1, word);
    EXPECT_STREQ(word, L"DIST");
    es.GetOutputStr(0, word);
    EXPECT_STREQ(word, L"LENK");
    // Reading also logs the names, one to a line and in upper case, although the file has them in
    // lower case.
    EXPECT_EQ(es.GetProtocol(), L"2 Inputs:\r\nALPHA\r\nDIST\r\n1 Outputs:\r\nLENK\r\n");
}

TEST(FuzzyFile, MalformedFilesKeepWhatWasReadBefore)
{
    const std::string good = "MEMBERSHIPFUNCTION\nIN POS 0 1 1 2\nMEMBERSHIPFUNCTION\nOUT UP 0 10 10 20\n"
                             "RULE\n1\nIF IN = POS THEN OUT = UP\n";
    // Broken parts follow a complete base, so 2 variables and 1 rule mean that everything up to
    // the fault was kept. Reading stops there: in the first case the good rule 2 behind the bad
    // term line is not taken over. A last line without a line feed is not used; for a rule text
    // that is an error, for a term line the result stays 1.
    const struct {
        const char* what;
        std::string bytes;
        int result;
        int variables;
        int rules;
    } cases[] = {
        {"term line with two numbers", good + "MEMBERSHIPFUNCTION\nOUT DOWN -1 0\nRULE\n2\nTHEN OUT = UP\n", 0, 2, 1},
        {"term line with one name", good + "MEMBERSHIPFUNCTION\nOUT\n", 0, 2, 1},
        {"rule text is the last line without a line feed", good + "RULE\n2\nTHEN OUT = UP", 0, 2, 1},
        {"rule without its text", good + "RULE\n2\n", 0, 2, 1},
        {"unterminated last term line", good + "MEMBERSHIPFUNCTION\nOUT DOWN -20 -10 -10 0", 1, 2, 1},
        {"other version", "FZY-DEFINITION-FILE\n102\n" + good, 0, 0, 0},
        {"version without digits", "FZY-DEFINITION-FILE\nX\n" + good, 0, 0, 0},
        {"empty file", "", 1, 0, 0},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        WriteFile(dir / "r.fzy", c.bytes);
        InspectableBase es;
        // The base starts with three variables and three rules, so none of the expected counts
        // could come from leftovers. With a refused version nothing is read, and the base ends up
        // empty.
        BuildSmallBase(es);
        es.AddMSFkt(L"third", L"t", 0, 1, 2, 3, 0, 1, 1, 0);
        fw::ScopedRecordingMessages messages;
        EXPECT_EQ(es.ReadFromFile((dir / "r.fzy").wstring()), c.result) << c.what;
        EXPECT_EQ(es.GetNrOfMSFkts(), c.variables) << c.what;
        EXPECT_EQ(es.GetNrOfRules(), c.rules) << c.what;
        // DOWN was there before the call and appears in some broken blocks, so this covers both
        // the emptying and the rule that a faulty term is not added in part.
        EXPECT_EQ(es.Term(L"OUT", L"DOWN"), nullptr) << c.what;
        EXPECT_TRUE(messages.service.shown.empty()) << c.what;
    }
}

TEST(FuzzyFile, MissingFileEmptiesTheBase)
{
    TempFolder dir;
    ExpertSystem es;
    BuildSmallBase(es);
    // The base is emptied even though there is nothing to read, so a caller who wants to keep it
    // has to copy it first.
    EXPECT_EQ(es.ReadFromFile((dir / "none.fzy").wstring()), 0);
    EXPECT_EQ(es.GetNrOfMSFkts(), 0);
    EXPECT_EQ(es.GetNrOfRules(), 0);
    // Missing folders are not created; writing fails with 0.
    EXPECT_EQ(es.WriteToFile((dir / "no" / "such" / "folder.fzy").wstring()), 0);
}

TEST(FuzzyFile, RuleBeforeItsTermsIsLinkedAfterReading)
{
    TempFolder dir;
    WriteFile(dir / "r.fzy", "RULE\n1\nIF IN = POS THEN OUT = UP\n"
                             "MEMBERSHIPFUNCTION\nIN POS 0 1 1 2\nMEMBERSHIPFUNCTION\nOUT UP 0 10 10 20\n");
    InspectableBase es;
    fw::ScopedRecordingMessages messages;
    // AddRule on its own would report this rule, since its terms are not known yet. The reader
    // puts linking off until the whole file is in, so the order of blocks does not matter.
    EXPECT_EQ(es.ReadFromFile((dir / "r.fzy").wstring()), 1);
    EXPECT_TRUE(messages.service.shown.empty());
    EXPECT_TRUE(es.Linked());
}

TEST(FuzzyFile, UnresolvedRuleAfterReadingUnlinksTheBase)
{
    TempFolder dir;
    // No term of OUT is defined, so the rule can be read but not resolved.
    WriteFile(dir / "r.fzy", "MEMBERSHIPFUNCTION\nIN POS 0 1 1 2\nRULE\n1\nIF IN = POS THEN OUT = UP\nnote\n");
    InspectableBase es;
    fw::ScopedRecordingMessages messages;
    EXPECT_EQ(es.ReadFromFile((dir / "r.fzy").wstring()), 1);
    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_EQ(messages.service.shown[0].text, L"1 : IF (IN = POS) THEN (OUT = UP)");
    EXPECT_EQ(messages.service.shown[0].caption, L"Konsistenzfehler");
    EXPECT_EQ(messages.service.shown[1].text, L"Konsistenzfehler");
    EXPECT_FALSE(es.Linked());
}

// Linking after every rule would show about N*N/2 boxes, each modal.
TEST(FuzzyFile, ManyBrokenRulesShowOneBoxEach)
{
    TempFolder dir;
    std::string bytes = "MEMBERSHIPFUNCTION\nIN POS 0 1 1 2\n";
    const int rules = 1000;
    for (int i = 0; i < rules; ++i) bytes += "RULE\nR" + std::to_string(i) + "\nIF IN = POS THEN OUT = UP\n";
    WriteFile(dir / "r.fzy", bytes);
    InspectableBase es;
    fw::ScopedRecordingMessages messages;
    EXPECT_EQ(es.ReadFromFile((dir / "r.fzy").wstring()), 1);
    EXPECT_EQ(es.GetNrOfRules(), rules);
    // 1000 boxes for the rules and one closing box. Linking after every rule would bring 1 + 2 +
    // ... + 1000 = 500500 for the rules alone. The size is asserted because the checks below index
    // into the list.
    ASSERT_EQ(messages.service.shown.size(), static_cast<std::size_t>(rules + 1));
    // The boxes follow the order of the rules in the file, so the last rule is the last one named.
    EXPECT_EQ(messages.service.shown[rules - 1].text, L"R999 : IF (IN = POS) THEN (OUT = UP)");
    EXPECT_EQ(messages.service.shown[rules].text, L"Konsistenzfehler");
    EXPECT_FALSE(es.Linked());
}

TEST(FuzzyFile, LongNamesAreCut)
{
    TempFolder dir;
    const std::string longName(300, 'V');
    // What is cut from the name must not spill over into the next word, or T and the numbers would
    // shift. The magic word at the end, with no version after it, does not make the reading fail.
    WriteFile(dir / "r.fzy", "MEMBERSHIPFUNCTION\n" + longName +
                                 " T 0 1 2 3\n"
                                 "FZY-DEFINITION-FILE\n");
    InspectableBase es;
    ASSERT_EQ(es.ReadFromFile((dir / "r.fzy").wstring()), 1);
    EXPECT_NE(es.Term(std::wstring(ExpertSystem::kMaxNameLength, L'V'), L"T"), nullptr);
    EXPECT_EQ(es.GetNrOfMSFkts(), 1);
}
