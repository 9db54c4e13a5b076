/*
 * Follows a pre-impact calculation from five given values to the report text and the car's record.
 * AnalysePreImpact solves the approach, runs the stopping model where the result allows it and
 * builds the text; StorePreImpact then writes input flags and results into a CarKinParams. The
 * tests compare the text line by line in both label variants, and check which record slots are
 * written, zeroed or kept when a calculation succeeds, is rejected or does not run at all.
 */
#include "program/model/kinematics/PreImpactReport.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "program/core/AppHelpers.h"
#include "program/model/kinematics/CarKinParams.h"
#include "tests/support/SourcePaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The shipped English strings, for the error text.
class PreImpactReport : public ::testing::Test {
protected:
    // The language directory is set before the file is loaded from it. A fatal gtest assertion
    // cannot be used in a constructor, so the outcome is stored and SetUp asserts it, which skips
    // the test body if the strings are not there.
    PreImpactReport()
    {
        m_app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        m_loaded = m_app.GetResourceHandler().SetLangFile(L"eng64.dll") == 1;
    }
    void SetUp() override { ASSERT_TRUE(m_loaded) << "eng64.lng did not load"; }

    KZVLib::CKZVWinApp m_app;
    bool m_loaded = false;
};

// The approach of the solver's tests: v0 = 20 m/s, tr = 1 s, ts = 0.2 s,
// a = −7 m/s², tb = 1.5 s; vb = 19.3, v1 = 8.8, sb = 21.075, s = 45.005.
PreImpactInput FiveGiven()
{
    // The values stand in the order a, s, sb, tb, tr, ts, v0, v1. The zeros for s, sb and v1 are
    // placeholders, since those three are not marked as given.
    PreImpactInput in;
    in.values = {-7, 0, 0, 1.5, 1, 0.2, 20, 0};
    for (PreImpactValue g : {PreA, PreTb, PreTr, PreTs, PreV0}) in.given[g] = true;
    return in;
}

// Splits at CR LF and keeps the rest after the last break, even an empty one. A report ending in a
// line break would therefore count seven lines, not six.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

TEST_F(PreImpactReport, LinesInBothLabelVariants)
{
    const double v0p = 50 / 3.6;
    const PreImpactAnalysis eng = AnalysePreImpact(FiveGiven(), v0p, false);
    ASSERT_EQ(eng.result, 1);
    ASSERT_TRUE(eng.stopModelRan);
    const auto e = Lines(eng.text);
    ASSERT_EQ(e.size(), 6u);
    // Speeds are solved in m/s and printed in km/h: 20 · 3.6 = 72.0, 19.3 · 3.6 = 69.48 and 8.8 ·
    // 3.6 = 31.68, each rounded to one decimal.
    EXPECT_EQ(e[0], L"v0, vb, v1: \t72.0 \t69.5 \t31.7 \t\tkm/h");
    EXPECT_EQ(e[1], L"ab: \t-7.00 \t\t\t\tm/s²");
    EXPECT_EQ(e[2], L"t, tr, tl, tb: \t2.70 \t1.00 \t0.20 \t1.50 \ts");
    // sb = 21.075 may round either way in its last digit
    EXPECT_EQ(e[3].rfind(L"s, sr, sl, sb: \t45.01 \t20.00 \t3.93 \t21.0", 0), 0u);
    EXPECT_EQ(e[3].substr(e[3].size() - 3), L" \tm");
    // rfind with position 0 can match only at the start, so this is a prefix test; the figures
    // after it are left open.
    EXPECT_EQ(e[4].rfind(L"aa, atr, av, as: \t", 0), 0u);
    EXPECT_NE(e[4].find(L"\tm/s², s, km/h, m"), std::wstring::npos);
    EXPECT_EQ(e[5].rfind(L"v0',v1' \t50.00 \t", 0), 0u);

    // the stopping model runs on the solved approach without the zero-distance guard
    const StopKinematicsResult stop = ComputeStopKinematics({0.2, 20, 1, 45.005, -7, v0p}, false);
    // EXPECT_EQ allows doubles no tolerance, so the analysis has to pass on the same approach,
    // down to the effect of rounding.
    EXPECT_EQ(eng.stop.sv, stop.sv);
    EXPECT_EQ(eng.stop.v1p, stop.v1p);

    // The other label set changes the wording of the lines between the first and the last; the
    // speed lines at both ends must stay identical.
    const auto g = Lines(AnalysePreImpact(FiveGiven(), v0p, true).text);
    ASSERT_EQ(g.size(), 6u);
    EXPECT_EQ(g[1], L"a: \t-7.00 \t\t\t\tm/s²");
    EXPECT_EQ(g[2].rfind(L"t, tr, ts, tb: ", 0), 0u);
    EXPECT_EQ(g[3].rfind(L"s, sr, ss, sb: ", 0), 0u);
    EXPECT_EQ(g[4].rfind(L"av, trv, vv, sv: \t", 0), 0u);
    EXPECT_EQ(g[0], e[0]);
    EXPECT_EQ(g[5], e[5]);
}

TEST_F(PreImpactReport, GermanLabelsByLibraryName)
{
    // Upper and lower case are treated alike, but the whole name has to match: one trailing blank
    // is enough to miss.
    EXPECT_TRUE(UsesGermanLabels(L"ger64.dll"));
    EXPECT_TRUE(UsesGermanLabels(L"GER64.DLL"));
    EXPECT_FALSE(UsesGermanLabels(L"eng64.dll"));
    EXPECT_FALSE(UsesGermanLabels(L"ger64.dll "));
    EXPECT_FALSE(UsesGermanLabels(L""));
}

TEST_F(PreImpactReport, RecordKeepsTheApproachAndTheFlags)
{
    CarKinParams record;
    // Slots 3 and 4 belong to sr and ss, which cannot be given. Starting from 7 shows that the
    // store writes 0 there.
    record.preFlags[3] = record.preFlags[4] = 7;
    const PreImpactInput in = FiveGiven();
    const PreImpactAnalysis a = AnalysePreImpact(in, 50 / 3.6, false);
    StorePreImpact(record, in, a);
    // Record order: a, s, sb, sr, ss, tb, tr, ts, v0, v1, then the five answers of the stopping
    // model. It differs from the order of the input, which has no sr and ss.
    const double expected[15] = {-7, 45.005, 21.075,    20,         3.93,      1.5,       1,         0.2,
                                 20, 8.8,    a.stop.av, a.stop.trv, a.stop.vv, a.stop.sv, a.stop.v1p};
    for (int i = 0; i < 15; ++i) EXPECT_NEAR(record.preValues[i], expected[i], 1e-9) << i;
    const int32_t flags[10] = {1, 0, 0, 0, 0, 1, 1, 1, 1, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(record.preFlags[i], flags[i]) << i;
}

TEST_F(PreImpactReport, RejectedResultsKeepTheAvoidanceFigures)
{
    CarKinParams record;
    // A recognisable filling, so that a slot written with 0 can be told from one not touched.
    for (double& d : record.preValues) d = 5;

    // sb 0.11 m beyond the stopping distance from vb: the error text, zeros for the solved values
    PreImpactInput tooLong = FiveGiven();
    // sb takes the place of tb, which keeps the count at the five values a run needs.
    tooLong.given[PreTb] = false;
    tooLong.given[PreSb] = true;
    tooLong.values[PreSb] = 19.3 * 19.3 / 14 + 0.11;
    const PreImpactAnalysis err = AnalysePreImpact(tooLong, 50 / 3.6, false);
    // An error still counts as result 1, because there is a text to show and a record to change; 0
    // means that nothing was calculated.
    EXPECT_EQ(err.result, 1);
    EXPECT_FALSE(err.stopModelRan);
    EXPECT_EQ(err.text, L"The braking distance is longer than the stopping distance from the speed at the start of "
                        L"full braking.");
    StorePreImpact(record, tooLong, err);
    // The slots of s, sr, ss, tb and v1, the values that were not given. Slots 10 to 14 keep their
    // 5 because the stopping model did not run.
    for (int i : {1, 3, 4, 5, 9}) EXPECT_EQ(record.preValues[i], 0) << i;
    for (int i = 10; i < 15; ++i) EXPECT_EQ(record.preValues[i], 5) << i;

    // four given values: nothing happens
    CarKinParams untouched = record;
    PreImpactInput four = FiveGiven();
    four.given[PreV0] = false;
    const PreImpactAnalysis none = AnalysePreImpact(four, 50 / 3.6, false);
    EXPECT_EQ(none.result, 0);
    EXPECT_TRUE(none.text.empty());
    StorePreImpact(record, four, none);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(record.preValues[i], untouched.preValues[i]) << i;
}

TEST_F(PreImpactReport, DamagedColumnsReachNoRecord)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        PreImpactValue value;
        double bad;
        double v0p;
    };
    const Case cases[] = {
        {"NaN speed", PreV0, nan, 14},
        {"infinite time", PreTb, inf, 14},
        {"huge speed", PreV0, 1e308, 14},
        {"huge time", PreTr, 1e308, 14},
        {"negative time", PreTs, -3, 14},
        {"NaN permitted speed", PreV0, 20, nan},
        {"huge permitted speed", PreV0, 20, 1e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreImpactInput in = FiveGiven();
        // The two permitted-speed cases write back the 20 already there, so in them only v0p is
        // damaged.
        in.values[c.value] = c.bad;
        CarKinParams record;
        const PreImpactAnalysis a = AnalysePreImpact(in, c.v0p, false);
        StorePreImpact(record, in, a);
        for (double x : record.preValues) EXPECT_TRUE(std::isfinite(x));
        // Whether a damaged value is refused or calculated is left open. If it is refused, the
        // fresh record must still be all zeros; otherwise finite numbers are enough.
        if (a.result == 0) {
            EXPECT_TRUE(a.text.empty());
            for (double x : record.preValues) EXPECT_EQ(x, 0);
        }
    }
}

} // namespace
