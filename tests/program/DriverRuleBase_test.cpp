/*
 * Pins down the results of the default driver rules and the reading of the driver settings.
 * DriverRules opens up the expert system for inspection, and its Steer sets both inputs, infers
 * and reads the steering output. One table of steering results is checked on a fresh build, after
 * a second build and after a trip through a rule file, so a change to the terms, the rules or the
 * weighting shows in several tests. Others compare the sample-file mode with direct inference and
 * turn profile text into controller gains.
 */
#include "program/model/manoeuvres/DriverRuleBase.h"

#include "fuzzy/ExpertSystem.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace {

// Derives from ExpertSystem so that the tests can look up its variables, terms and rules. The
// returned pointers belong to the system and must not outlive it.
class DriverRules : public ExpertSystem {
public:
    const MembershipFkt* Var(const wchar_t* name) const { return GetMSFkt(name); }
    const MSTerm* Term(const wchar_t* var, const wchar_t* term) const
    {
        const MembershipFkt* v = GetMSFkt(var);
        return v ? v->GetTerm(term) : nullptr;
    }
    const std::vector<std::unique_ptr<Rule>>& Rules() const { return m_rules; }

    // Returns NaN when an input is refused. EXPECT_NEAR fails on NaN, so a refused input cannot
    // pass for a steering value of 0.
    double Steer(double alpha, double dist)
    {
        double lenk = std::nan("");
        if (SetInput(L"alpha", alpha) && SetInput(L"dist", dist)) {
            Infere();
            GetOutput(L"lenk", &lenk);
        }
        return lenk;
    }
};

using test_support::ReadFile;
using test_support::TempFolder;

// The steering examples worked out with the default rules.
const struct {
    // lenk is the mean of the output terms' centroids, weighted by the activations noted beside
    // each row. For alpha 100 and dist -4 that is (0.777778 * -25 + 0.5 * -42.222222) / 1.277778 =
    // -31.739130. In the last row LPOS and LNEG are equally strong and cancel out.
    double alpha, dist, lenk;
} kSteering[] = {
    {0, 0, 0},             // rules 3 and 10, both 1
    {0, 1.5, 8.333333},    // ZERO 1, MPOS 0.5
    {30, 0, -10},          // ZERO 1, MNEG 0.666667
    {100, -4, -31.739130}, // MNEG 0.777778, LNEG 0.5
    {180, 10, 0},          // LPOS and LNEG both 1
};

} // namespace

TEST(DriverRuleBase, SteeringExamples)
{
    DriverRules rules;
    fw::ScopedRecordingMessages messages;
    AddDefaultDriverRules(rules);
    EXPECT_TRUE(messages.service.shown.empty());
    EXPECT_EQ(rules.GetNrOfMSFkts(), 3);
    EXPECT_EQ(rules.GetNrOfRules(), 10);
    for (const auto& c : kSteering) EXPECT_NEAR(rules.Steer(c.alpha, c.dist), c.lenk, 5e-7) << c.alpha << " " << c.dist;
}

TEST(DriverRuleBase, SecondBuildOnlyAddsRules)
{
    DriverRules rules;
    AddDefaultDriverRules(rules);
    // Lower-case names address the existing DIST and ZERO, since the count of variables stays at 3
    // instead of gaining a fourth.
    rules.AddMSFkt(L"dist", L"zero", -7, 0, 0, 7, 0, 1, 1, 0);
    AddDefaultDriverRules(rules);
    EXPECT_EQ(rules.GetNrOfMSFkts(), 3);
    EXPECT_EQ(rules.Var(L"LENK")->terms.size(), 7u);
    // The default corner of -2 stands at the end, not the -7 passed in above, and ZERO keeps its
    // place as the third term.
    EXPECT_EQ(rules.Term(L"DIST", L"ZERO")->x[0], -2.0);
    EXPECT_EQ(rules.Var(L"DIST")->terms[2]->name, L"ZERO");
    // Rules are not checked for duplicates, so the ten defaults are present twice. Steering stays
    // the same, as the loop below shows.
    EXPECT_EQ(rules.GetNrOfRules(), 20);
    for (const auto& c : kSteering) EXPECT_NEAR(rules.Steer(c.alpha, c.dist), c.lenk, 5e-7) << c.alpha << " " << c.dist;
}

TEST(DriverRuleBase, CentroidsBoundsAndDescriptions)
{
    DriverRules rules;
    AddDefaultDriverRules(rules);
    const struct {
        const wchar_t* var;
        const wchar_t* term;
        double centroid;
    } centroids[] = {
        {L"ALPHA", L"LPOS", 145},      {L"ALPHA", L"MPOS", 67.5},    {L"ALPHA", L"LNEG", -145},
        {L"DIST", L"LPOS", 6.972222},  {L"DIST", L"MPOS", 2.666667}, {L"DIST", L"MNEG", -2.666667},
        {L"LENK", L"LPOS", 42.222222}, {L"LENK", L"SPOS", 10},       {L"LENK", L"LNEG", -42.222222},
    };
    // The centroid is that of the area under the trapezoid. ALPHA LPOS rises from 90 to 135 and
    // stays at 1 until 180: (22.5 * 120 + 45 * 157.5) / 67.5 = 145.
    for (const auto& c : centroids) {
        ASSERT_NE(rules.Term(c.var, c.term), nullptr) << c.var << c.term;
        EXPECT_NEAR(rules.Term(c.var, c.term)->centroid, c.centroid, 5e-7) << c.var << c.term;
    }
    // The bounds lie 0.00001 inside the outermost corners, here -180.
    EXPECT_DOUBLE_EQ(rules.Var(L"ALPHA")->lower, -179.99999);
    EXPECT_DOUBLE_EQ(rules.Var(L"DIST")->upper, 9.99999);
    EXPECT_DOUBLE_EQ(rules.Var(L"LENK")->upper, 49.99999);
    // The index counts from 0 and the printed number from 1. A negative heading steers positive,
    // the mirror of the 30 degree example.
    EXPECT_EQ(rules.Rules()[6]->Describe(), L"7 : IF (ALPHA = MNEG) THEN (LENK = MPOS)");

    // At the lowest alpha the leftmost term is fully on through its second segment.
    rules.Steer(-180, 0);
    // Activations stay on the terms after inference, so they can be read here. The input of -180
    // is just below the lower bound, yet the term is fully on.
    EXPECT_DOUBLE_EQ(rules.Term(L"ALPHA", L"LNEG")->activation, 1.0);
}

TEST(DriverRuleBase, RuleFileRoundTrip)
{
    TempFolder dir;
    DriverRules rules;
    AddDefaultDriverRules(rules);
    ASSERT_EQ(rules.WriteToFile((dir / "driver1.fzy").wstring()), 1);
    const std::string bytes = ReadFile(dir / "driver1.fzy");
    // Searching backwards from position 0 can only match there, so this tests that the file starts
    // with the text, CRLF line ends included.
    EXPECT_EQ(bytes.rfind("FZY-DEFINITION-FILE\r\n101\r\nINPUTS\r\n\r\nOUTPUTS\r\n\r\n"
                          "MEMBERSHIPFUNCTION\r\nALPHA LPOS 90.000000 135.000000 180.000000 180.000000\r\n",
                          0),
              0u);
    EXPECT_NE(bytes.find("RULE\r\n10\r\nIF ALPHA = ZERO THEN LENK = ZERO\r\n"), std::string::npos);

    DriverRules back;
    fw::ScopedRecordingMessages messages;
    ASSERT_EQ(back.ReadFromFile((dir / "driver1.fzy").wstring()), 1);
    EXPECT_TRUE(messages.service.shown.empty());
    ASSERT_EQ(back.WriteToFile((dir / "again.fzy").wstring()), 1);
    // Writing the system that was read back must give the same bytes, so nothing the format holds
    // is lost or reordered on the way.
    EXPECT_EQ(ReadFile(dir / "again.fzy"), bytes);
    for (const auto& c : kSteering) EXPECT_NEAR(back.Steer(c.alpha, c.dist), c.lenk, 5e-7);
}

TEST(DriverRuleBase, SampleTestModeMatchesDirectInference)
{
    TempFolder dir;
    const double rows[][2] = {{0, 0}, {0, 1.5}, {30, 0}, {100, -4}, {-60, 2.5}, {12.5, -0.75}};
    std::string samples = "2\n1\nSAMPLE\tALPHA\tDIST\tLENK\n";
    for (const auto& r : rows) {
        char line[64];
        // r refers to the array element itself, so its address minus rows is the row number.
        std::snprintf(line, sizeof line, "ROW%05d\t%g\t%g\t0\n", static_cast<int>(&r - rows), r[0], r[1]);
        samples += line;
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // FuzzyDCL opens it.
    std::ofstream(dir / "samples.txt", std::ios::binary) << samples;

    DriverRules rules;
    AddDefaultDriverRules(rules);
    ASSERT_EQ(rules.FuzzyDCL((dir / "samples.txt").c_str(), 1, 0, 1), 1);
    std::wstring expected = L"Name   0: ALPHA\r\nName   1: DIST\r\nName   2: LENK\r\n";
    // A second system does the direct inference, so the two results share no state.
    DriverRules direct;
    AddDefaultDriverRules(direct);
    for (const auto& r : rows) {
        char line[64];
        std::snprintf(line, sizeof line, "%3d \t%10.3f \r\n", static_cast<int>(&r - rows), direct.Steer(r[0], r[1]));
        expected += std::wstring(line, line + std::strlen(line));
    }
    EXPECT_EQ(rules.GetProtocol(), expected);
    // Proves that the expected text holds a real steering value, the one for alpha 100 and dist
    // -4, and not just NaN on each row.
    EXPECT_NE(expected.find(L"-31.739"), std::wstring::npos);
}

TEST(DriverRuleBase, ProfileSettings)
{
    fw::Profile empty;
    const DriverModelSettings d = ReadDriverModelSettings(empty);
    EXPECT_EQ(d.driverModel, 0);
    EXPECT_EQ(d.heading.p, 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the default text was parsed.
    EXPECT_TRUE(std::signbit(d.heading.p)); // the default text is "-0"
    EXPECT_EQ(d.heading.i, 0.0);
    EXPECT_EQ(d.heading.d, 0.0);
    EXPECT_EQ(d.distance.p, 40.0);
    EXPECT_EQ(d.distance.i, 0.0);
    EXPECT_EQ(d.distance.d, 0.0);

    fw::Profile set;
    set.WriteInt(L"DRIVERMODEL", L"DRIVERMODEL", 2);
    set.WriteString(L"DRIVERMODEL", L"P_PHI", L"1.25");
    // Text without a leading number reads as 0. Otherwise reading stops at the first character
    // that does not fit: "-0.5e1x" gives -5 and "12,5" gives 12.
    set.WriteString(L"DRIVERMODEL", L"I_PHI", L"abc");
    set.WriteString(L"DRIVERMODEL", L"D_PHI", L"-0.5e1x");
    set.WriteString(L"DRIVERMODEL", L"P_DIST", L"12,5");
    const DriverModelSettings s = ReadDriverModelSettings(set);
    EXPECT_EQ(s.driverModel, 2);
    EXPECT_EQ(s.heading.p, 1.25);
    EXPECT_EQ(s.heading.i, 0.0);
    EXPECT_EQ(s.heading.d, -5.0);
    EXPECT_EQ(s.distance.p, 12.0); // numbers are read in the C locale
    EXPECT_EQ(s.distance.i, 0.0);
}
