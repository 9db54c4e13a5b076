/*
 * Checks the rule base from single terms up to the inferred output, against values worked out by
 * hand. Terms go in before the rules that name them, because AddRule tries to link the base at
 * once and reports through the message service what it cannot resolve. A base that is not linked
 * refuses SetInput and GetOutput; in a linked one Infere passes the strength of the premises on to
 * the output terms, and GetOutput returns the mean of their centroids weighted by activation.
 * Tests that need centroids, activations or the link state read them through a subclass that opens
 * protected members.
 */
#include "fuzzy/ExpertSystem.h"
#include "platform/fw/MessageService.h"
#include "tests/fuzzy/FuzzyTestUtil.h"

#include <cmath>
#include <gtest/gtest.h>

using fuzzy_test::BuildSmallBase;
using fuzzy_test::InferOut;

namespace {

// Opens the protected parts for inspection.
class InspectableBase : public ExpertSystem {
public:
    using ExpertSystem::ExpertSystem;
    const MembershipFkt* Var(const std::wstring& name) const { return GetMSFkt(name); }
    // Gives null for an unknown variable instead of dereferencing it. Both names are passed on as
    // they are, so callers use the upper-case spelling in which the base holds them.
    const MSTerm* Term(const std::wstring& var, const std::wstring& term) const
    {
        const MembershipFkt* v = GetMSFkt(var);
        return v ? v->GetTerm(term) : nullptr;
    }
    const std::vector<std::unique_ptr<Rule>>& Rules() const { return m_rules; }
    bool Linked() const { return m_linked != 0; }
};

} // namespace

TEST(ExpertSystem, CentroidOfTrapezoid)
{
    InspectableBase es;
    // Pieces: rise 0..2 (area 1, centroid 4/3), top 2..4 (area 2, centroid 3),
    // fall 4..10 (area 3, centroid 6): 25.3333 / 6.
    es.AddMSFkt(L"v", L"t", 0, 2, 4, 10, 0, 1, 1, 0);
    EXPECT_NEAR(es.Term(L"V", L"T")->centroid, (4.0 / 3 + 6 + 18) / 6, 1e-12);
    // A zero-width polyline has no area.
    es.AddMSFkt(L"v", L"p", 3, 3, 3, 3, 0, 1, 1, 0);
    // The result is 0 and not the position 3: with no area to divide by, the centroid falls back
    // to 0.
    EXPECT_EQ(es.Term(L"V", L"P")->centroid, 0.0);
}

TEST(ExpertSystem, NamesHeldInUpperCaseAndBoundsFromTerms)
{
    InspectableBase es;
    es.AddMSFkt(L"Speed", L"slow", -3, -1, 1, 2, 0, 1, 1, 0);
    es.AddMSFkt(L"SPEED", L"fast", 1, 4, 6, 8, 0, 1, 1, 0);
    ASSERT_NE(es.Var(L"SPEED"), nullptr);
    EXPECT_EQ(es.GetNrOfMSFkts(), 1);
    // The bounds are the lowest first point and the highest last point over both terms, -3 from
    // SLOW and 8 from FAST, each moved inwards by 1e-5.
    EXPECT_DOUBLE_EQ(es.Var(L"SPEED")->lower, -3 + 1e-5);
    EXPECT_DOUBLE_EQ(es.Var(L"SPEED")->upper, 8 - 1e-5);
    // Replacing a term's points keeps its place and moves the bounds.
    es.AddMSFkt(L"speed", L"SLOW", -6, -1, 1, 2, 0, 1, 1, 0);
    EXPECT_EQ(es.Var(L"SPEED")->terms.front()->name, L"SLOW");
    EXPECT_DOUBLE_EQ(es.Var(L"SPEED")->lower, -6 + 1e-5);
}

TEST(ExpertSystem, InferenceMinMaxAndCentroidMean)
{
    ExpertSystem es;
    BuildSmallBase(es);
    // 0.25: ZERO 0.75, POS 0.25 -> (0 * 0.75 + 10 * 0.25) / 1.
    EXPECT_NEAR(InferOut(es, 0.25), 2.5, 1e-12);
    // NEG and ZERO are both 0.5 here: (-10 * 0.5 + 0 * 0.5) / 1 = -5.
    EXPECT_NEAR(InferOut(es, -0.5), -5.0, 1e-12);
    // Clamped into the outermost terms: at the very end POS is nearly 0.
    EXPECT_NEAR(InferOut(es, 1), 10.0, 1e-12);
    // 100 is pulled back to 2 - 1e-5, where POS is about 1e-5. The weight cancels out, 10 * 1e-5 /
    // 1e-5, but dividing such small numbers costs precision, hence the wider tolerance.
    EXPECT_NEAR(InferOut(es, 100), 10.0, 1e-9);
    EXPECT_NEAR(InferOut(es, -100), -10.0, 1e-9);
    // The same inputs give the same output again.
    es.SetInput(L"in", 0.25);
    double a = 0, b = 0;
    es.Infere();
    es.GetOutput(L"OUT", &a);
    // The second run gets no new SetInput: the input has to survive Infere, and nothing may pile
    // up between runs, so the results are compared exactly.
    es.Infere();
    es.GetOutput(L"OUT", &b);
    EXPECT_EQ(a, b);
}

TEST(ExpertSystem, MembershipAtTheEnds)
{
    InspectableBase es;
    es.AddMSFkt(L"x", L"tri", 0, 1, 1, 2, 0, 1, 1, 0);
    es.AddMSFkt(L"x", L"left", 0, 0, 1, 2, 0, 1, 1, 0);
    es.AddMSFkt(L"y", L"t", 0, 1, 1, 2, 0, 1, 1, 0);
    // The rule is needed although no output is read, since SetInput is refused until a rule has
    // linked the base.
    es.AddRule(L"r", L"if x = tri and x = left then y = t");
    ASSERT_TRUE(es.Linked());
    es.SetInput(L"x", 1);
    es.Infere();
    EXPECT_DOUBLE_EQ(es.Term(L"X", L"TRI")->activation, 1.0); // the peak closes the first segment
    // At the lowest x1 the input is raised by 1e-5 and lies inside.
    es.SetInput(L"x", 0);
    es.Infere();
    // LEFT rises from 0 to 1 at the single point x = 0. The raised input 1e-5 is already past that
    // edge and on the flat top, so it gets the full 1; TRI has only climbed to 1e-5 there.
    EXPECT_DOUBLE_EQ(es.Term(L"X", L"LEFT")->activation, 1.0);
    EXPECT_NEAR(es.Term(L"X", L"TRI")->activation, 1e-5, 1e-12);
}

TEST(ExpertSystem, OutputWithoutActivatedTermIsZero)
{
    ExpertSystem es;
    es.AddMSFkt(L"in", L"a", 0, 1, 2, 3, 0, 1, 1, 0);
    es.AddMSFkt(L"in", L"b", 5, 6, 7, 8, 0, 1, 1, 0);
    es.AddMSFkt(L"out", L"x", 10, 11, 12, 13, 0, 1, 1, 0);
    es.AddRule(L"1", L"if in = a then out = x");
    // At 6 the term B is fully active, but no rule uses it, and A ends at 3. X therefore gets no
    // activation and the weights sum to 0; the call still succeeds and writes 0, not the centroid
    // of X.
    es.SetInput(L"in", 6);
    es.Infere();
    double out = -1;
    EXPECT_EQ(es.GetOutput(L"out", &out), 1);
    EXPECT_EQ(out, 0.0);
}

TEST(ExpertSystem, RuleTextsThatParseAlike)
{
    // Case, brackets, a leading number label and the stray words "or not" and "and" make no
    // difference. In the last text the first conclusion, x = y, leaves no trace; the one after the
    // second THEN counts.
    const wchar_t* texts[] = {
        L"IF DIST = LNEG THEN LENK = LNEG",
        L"if dist = lneg then lenk = lneg",
        L"(if) (dist = lneg) then (lenk = lneg)",
        L" 0: if dist = lneg or not then lenk = lneg",
        L"and dist = lneg then x = y then lenk = lneg",
    };
    for (const wchar_t* text : texts) {
        InspectableBase es;
        es.AddMSFkt(L"dist", L"lneg", -10, -10, -5, -3, 0, 1, 1, 0);
        es.AddMSFkt(L"lenk", L"lneg", -50, -50, -40, -30, 0, 1, 1, 0);
        fw::ScopedRecordingMessages messages;
        EXPECT_EQ(es.AddRule(L"r", text), 1) << text;
        EXPECT_TRUE(messages.service.shown.empty()) << text;
        EXPECT_EQ(es.Rules().back()->Describe(), L"r : IF (DIST = LNEG) THEN (LENK = LNEG)") << text;
    }
}

// Two rules reach UP, with 0.25 through POS and with 1 from the rule without premises. The larger
// one counts; adding them up would give 12.5 / 2 = 6.25 instead.
TEST(ExpertSystem, RuleWithoutPremisesFiresFully)
{
    ExpertSystem es;
    BuildSmallBase(es);
    ASSERT_EQ(es.AddRule(L"always", L"THEN out = up"), 1);
    // 0.25: ZERO 0.75, POS 0.25 and UP 1 -> (0 * 0.75 + 10 * 1) / 1.75.
    EXPECT_NEAR(InferOut(es, 0.25), 10 / 1.75, 1e-12);
}

// Repeated terms replace the earlier ones, so there are still two variables, while repeated rules
// are appended. The output stays the same because equal activations for a term are not added up.
TEST(ExpertSystem, DuplicateRulesChangeNothing)
{
    ExpertSystem es;
    BuildSmallBase(es);
    const double before = InferOut(es, 0.3);
    BuildSmallBase(es);
    EXPECT_EQ(es.GetNrOfRules(), 6);
    EXPECT_EQ(es.GetNrOfMSFkts(), 2);
    EXPECT_DOUBLE_EQ(InferOut(es, 0.3), before);
}

TEST(ExpertSystem, BrokenRuleIsReportedAndBlocksTheBase)
{
    ExpertSystem es;
    BuildSmallBase(es);
    // The owner of the boxes is set by a free function, not for one base, so it is cleared again
    // below before es goes out of scope.
    SetFuzzyParent(&es);
    fw::ScopedRecordingMessages messages;
    EXPECT_EQ(es.AddRule(L"7", L"if in = neg then out = sideways"), 0);
    // Linking shows one box that spells out the broken rule and then a closing one that holds just
    // the general text.
    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_EQ(messages.service.shown[0].text, L"7 : IF (IN = NEG) THEN (OUT = SIDEWAYS)");
    EXPECT_EQ(messages.service.shown[0].caption, L"Konsistenzfehler");
    EXPECT_EQ(messages.service.shown[0].type, fw::MB_OK);
    EXPECT_EQ(messages.service.shown[0].owner, &es);
    EXPECT_EQ(messages.service.shown[1].text, L"Konsistenzfehler");
    SetFuzzyParent(nullptr);

    // A return of 0 from AddRule does not mean the rule was dropped: it stays as number 3 and
    // keeps the whole base from running, the three good rules included.
    EXPECT_EQ(es.GetNrOfRules(), 4);
    double out = 7;
    EXPECT_EQ(es.SetInput(L"in", 0.5), 0);
    EXPECT_EQ(es.GetOutput(L"out", &out), 0);
    // GetOutput writes 0 even when it refuses, so the 7 does not survive.
    EXPECT_EQ(out, 0.0);

    // Removing it alone does not link the base; the next good rule does.
    EXPECT_EQ(es.DeleteRule(3), 1);
    EXPECT_EQ(es.SetInput(L"in", 0.5), 0);
    messages.service.shown.clear();
    EXPECT_EQ(es.AddRule(L"3", L"if in = pos then out = up"), 1);
    EXPECT_TRUE(messages.service.shown.empty());
    EXPECT_NEAR(InferOut(es, 0.5), 5.0, 1e-12);
}

TEST(ExpertSystem, EqualsSignWithoutBlanksBreaksTheRule)
{
    InspectableBase es;
    BuildSmallBase(es);
    fw::ScopedRecordingMessages messages;
    EXPECT_EQ(es.AddRule(L"x", L"if in=neg then out = down"), 0);
    // Words are split at blanks, so "IN=NEG" as a whole becomes the variable name and the term
    // stays empty.
    EXPECT_EQ(messages.service.shown.at(0).text, L"x : IF (IN=NEG = ) THEN (OUT = DOWN)");
}

TEST(ExpertSystem, DeleteRuleOutsideRemovesNothing)
{
    ExpertSystem es;
    BuildSmallBase(es);
    // 3 is one past the last rule. DeleteRule returns 1 here too, so its result does not tell
    // whether a rule was removed.
    EXPECT_EQ(es.DeleteRule(3), 1);
    EXPECT_EQ(es.DeleteRule(-1), 1);
    EXPECT_EQ(es.GetNrOfRules(), 3);
    EXPECT_EQ(es.DeleteRule(0), 1);
    EXPECT_EQ(es.GetNrOfRules(), 2);
}

TEST(ExpertSystem, UnknownVariableAndUnlinkedBase)
{
    ExpertSystem es;
    es.AddMSFkt(L"in", L"a", 0, 1, 2, 3, 0, 1, 1, 0);
    EXPECT_EQ(es.SetInput(L"in", 1), 0); // no rule linked yet
    BuildSmallBase(es);
    EXPECT_EQ(es.SetInput(L"nothing", 1), 0);
    double out = 3;
    EXPECT_EQ(es.GetOutput(L"nothing", &out), 0);
    EXPECT_EQ(out, 0.0);
    // A null target is allowed and turns the call into a mere check that the output exists.
    EXPECT_EQ(es.GetOutput(L"out", nullptr), 1);
}

TEST(ExpertSystem, CopyIsDeepAndLinkedToItsOwnTerms)
{
    auto original = std::make_unique<ExpertSystem>();
    BuildSmallBase(*original);
    ExpertSystem copy(*original);
    ExpertSystem assigned;
    assigned.AddMSFkt(L"other", L"t", 0, 1, 2, 3, 0, 1, 1, 0);
    assigned = *original;
    // Moves the centroid of UP from 10 to 20 in the original alone: at 0.5 it now gives 20 * 0.5 =
    // 10, while both copies must stay at 5.
    original->AddMSFkt(L"out", L"up", 0, 20, 20, 40, 0, 1, 1, 0);
    EXPECT_NEAR(InferOut(*original, 0.5), 10.0, 1e-12);
    // The original is destroyed before the copies run, so rules still tied to its terms would work
    // on freed memory.
    original.reset();
    EXPECT_NEAR(InferOut(copy, 0.5), 5.0, 1e-12);
    EXPECT_NEAR(InferOut(assigned, 0.5), 5.0, 1e-12);
    // Two variables and not three: assignment replaces OTHER and does not merge.
    EXPECT_EQ(assigned.GetNrOfMSFkts(), 2);
    assigned = assigned;
    EXPECT_NEAR(InferOut(assigned, -0.5), -5.0, 1e-12);
}

TEST(ExpertSystem, WordsOfNameLines)
{
    EXPECT_EQ(ExpertSystem::GetWordCnt(L""), 0);
    EXPECT_EQ(ExpertSystem::GetWordCnt(L"A"), 1);
    // Each blank starts a new word, so two blanks in a row enclose an empty one. GetWord numbers
    // words the same way: index 1 is empty and index 2 is B.
    EXPECT_EQ(ExpertSystem::GetWordCnt(L"A  B"), 3);

    wchar_t buffer[ExpertSystem::kWordBufferSize];
    const struct {
        const wchar_t* line;
        int index;
        const wchar_t* word;
    } cases[] = {
        {L"ALPHA DIST", 0, L"ALPHA"},
        {L"ALPHA DIST", 1, L"DIST"},
        {L"A  B", 1, L""},
        {L"A  B", 2, L"B"},
        {L"A B", 5, L""},
        {L"A B", -1, L""},
    };
    // The buffer is shared by the cases, so an expected empty word also shows that the word of the
    // case before was cleared.
    for (const auto& c : cases) {
        ExpertSystem::GetWord(c.line, c.index, buffer);
        EXPECT_STREQ(buffer, c.word) << c.line << " " << c.index;
    }
}

TEST(ExpertSystem, WordCopiesStayInsideTheBuffer)
{
    const std::wstring longWord(300, L'N');
    // The four extra characters hold a marker that reveals a write past the size GetWord assumes
    // by default.
    wchar_t buffer[ExpertSystem::kWordBufferSize + 4];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    ExpertSystem::GetWord(longWord + L" B", 0, buffer);
    EXPECT_EQ(std::wstring(buffer), longWord.substr(0, ExpertSystem::kWordBufferSize - 1));
    EXPECT_EQ(buffer[ExpertSystem::kWordBufferSize], L'#');

    wchar_t small[4];
    ExpertSystem::GetWord(L"ABCDEF", 0, small, 4);
    // The size includes the terminator, which leaves room for three characters.
    EXPECT_STREQ(small, L"ABC");
}

// Even for the existing rule 0 the call returns 0 and leaves the caller's buffer untouched.
TEST(ExpertSystem, GetRuleOffersNothing)
{
    ExpertSystem es;
    BuildSmallBase(es);
    char text[8] = "keep";
    EXPECT_EQ(es.GetRule(0, text), 0);
    EXPECT_STREQ(text, "keep");
}
