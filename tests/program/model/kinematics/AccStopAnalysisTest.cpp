/*
 * Checks the solving of a pure acceleration phase and of a manoeuvre made of acceleration,
 * reaction, braking threshold and full braking, against values worked out by hand. The tests fill
 * an input, analyse it, and compare the numbers and the report text. Several then store the result
 * into a vehicle's record to check which field lands at which index. The analysis tells three
 * outcomes apart: nothing reported, reported without a solution, and solved. Calculations are in
 * metres and seconds, while the text shows speeds in km/h.
 */
#include "program/model/kinematics/AccStopAnalysis.h"

#include "program/model/kinematics/CarKinParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The piece after the last CR LF is kept even if it is empty. The exact line counts below
// therefore also prove that a report does not end with a line break.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// From 10 m/s with 2 m/s² for 3 s: v1 = 10 + 2·3 = 16 m/s, s = 10·3 + 2·9/2 = 39 m.
TEST(PureAcceleration, AnyThreeOfFiveGiveTheOtherTwo)
{
    const double v0 = 10, aa = 2, t = 3, v1 = 16, s = 39;
    int sets = 0;
    // The five bits stand for the five quantities. Of the 32 subsets 10 have three members, and
    // the count at the end guards against a loop that tests nothing.
    for (int mask = 0; mask < 32; ++mask) {
        if (__builtin_popcount(mask) != 3) continue;
        ++sets;
        AccStopInput in;
        in.pureAcc = true;
        in.givenV0 = mask & 1, in.givenAa = mask & 2, in.givenS = mask & 4, in.givenV1 = mask & 8,
        in.givenT = mask & 16;
        // Quantities that are not given are set to 0, so a correct value in the result must have
        // been calculated and not copied.
        in.v0 = in.givenV0 ? v0 : 0;
        in.aa = in.givenAa ? aa : 0;
        in.s = in.givenS ? s : 0;
        in.v1 = in.givenV1 ? v1 : 0;
        in.tr = in.givenT ? t : 0;
        // Names the failing subset: 7 is v0, aa and s, and 28 is s, v1 and t.
        SCOPED_TRACE(mask);
        const AccStopAnalysis a = AnalyseAccStop(in, false);
        ASSERT_TRUE(a.reported);
        ASSERT_TRUE(a.solved);
        const AccStopInput& o = a.result.values;
        EXPECT_NEAR(o.v0, v0, 1e-9);
        EXPECT_NEAR(o.aa, aa, 1e-9);
        EXPECT_NEAR(o.s, s, 1e-9);
        EXPECT_NEAR(o.v1, v1, 1e-9);
        // In this mode `tr` carries the time of the whole phase, so it has to agree with `t`.
        EXPECT_NEAR(o.tr, t, 1e-9);
        EXPECT_NEAR(a.result.t, t, 1e-9);
        // Without a speed limit there is just one phase, so the partial distances stay 0.
        EXPECT_EQ(a.result.sa, 0);
        EXPECT_EQ(a.result.sb, 0);
    }
    EXPECT_EQ(sets, 10);
}

TEST(PureAcceleration, OtherThanThreeGivenDoesNothing)
{
    for (int count : {0, 2, 4, 5}) {
        AccStopInput in;
        in.pureAcc = true;
        // All five values are filled in and fit together, so the number of flags alone decides
        // whether anything is calculated.
        in.v0 = 10, in.aa = 2, in.s = 39, in.v1 = 16, in.tr = 3;
        bool* flags[] = {&in.givenV0, &in.givenAa, &in.givenS, &in.givenV1, &in.givenT};
        for (int i = 0; i < count; ++i) *flags[i] = true;
        const AccStopAnalysis a = AnalyseAccStop(in, false);
        EXPECT_FALSE(a.reported) << count;
        EXPECT_TRUE(a.text.empty());
        CarKinParams k;
        // The 7 is a marker: storing an analysis that reported nothing must leave the record as it
        // was.
        k.accStopValues[2] = 7;
        StoreAccStop(k, in, a);
        EXPECT_EQ(k.accStopValues[2], 7);
    }
}

// v0 = 10, aa = 2, s = 39 reach 16 m/s; the limit 14 m/s is reached after
// ta = 2 s over 24 m, the remaining 15 m take 15/14 s.
TEST(PureAcceleration, RunsOnAtTheSpeedLimit)
{
    AccStopInput in;
    in.pureAcc = true;
    // Without the limit v1 would be √(10² + 2·2·39) = √256 = 16 m/s, which is above 14, so the
    // phase is split in two.
    in.givenV0 = in.givenAa = in.givenS = true;
    in.v0 = 10, in.aa = 2, in.s = 39;
    in.vmaxGiven = true, in.vmax = 14;
    const AccStopAnalysis a = AnalyseAccStop(in, false);
    ASSERT_TRUE(a.solved);
    EXPECT_NEAR(a.result.ta, 2, 1e-9);
    EXPECT_NEAR(a.result.tc, 15.0 / 14, 1e-9);
    EXPECT_NEAR(a.result.t, 2 + 15.0 / 14, 1e-9);
    EXPECT_NEAR(a.result.sc, 15, 1e-9);
    // The speed returned is the limit itself and not the 16 m/s of the unlimited phase.
    EXPECT_NEAR(a.result.values.v1, 14, 1e-12);
    const auto lines = Lines(a.text);
    ASSERT_EQ(lines.size(), 4u);
    // The text gives speeds in km/h: 14 m/s · 3.6 = 50.4.
    EXPECT_EQ(lines[0], L"v0, v1: \t36.0 \t50.4 \t\tkm/h");
    EXPECT_EQ(lines[1], L"aa: \t2.00 \t\t\tm/s²");
    EXPECT_EQ(lines[2], L"t, ta, tc: \t3.07 \t2.00 \t1.07 \ts");
    EXPECT_EQ(lines[3], L"s, sa, sc: \t39.00 \t24.00 \t15.00 \tm");

    CarKinParams k;
    StoreAccStop(k, in, a);
    EXPECT_NEAR(k.accStopValues[5], 2 + 15.0 / 14, 1e-9); // TA holds the whole time
    EXPECT_NEAR(k.accStopValues[7], 2 + 15.0 / 14, 1e-9); // so does the t field
    EXPECT_NEAR(k.accStopValues[15], 15.0 / 14, 1e-9);    // TK
    EXPECT_NEAR(k.accStopValues[18], 15, 1e-9);           // SK
    EXPECT_EQ(k.accStopFlags[0], 1);
    EXPECT_EQ(k.accStopFlags[2], 1);
    EXPECT_EQ(k.accStopFlags[6], 0);
}

TEST(PureAcceleration, RootsThatDoNotExist)
{
    // v1 = 5 m/s cannot be reached from rest within 39 m at 2 m/s²: a start
    // from rest over 25/4 m.
    AccStopInput in;
    in.pureAcc = true;
    in.givenAa = in.givenS = in.givenV1 = true;
    // The start speed would need v0² = 5² − 2·2·39 = −131, which has no root. The given distance
    // is therefore replaced by 25/4 = 6.25 m, and the time is 5/2 = 2.5 s.
    in.aa = 2, in.s = 39, in.v1 = 5;
    AccStopAnalysis a = AnalyseAccStop(in, false);
    ASSERT_TRUE(a.solved);
    EXPECT_NEAR(a.result.values.s, 6.25, 1e-12);
    EXPECT_NEAR(a.result.t, 2.5, 1e-12);
    EXPECT_EQ(a.result.values.v0, 0);
    const auto lines = Lines(a.text);
    ASSERT_EQ(lines.size(), 4u);
    // With a single phase the lines show only the totals, without the ta, tc, sa and sc columns of
    // the limited case.
    EXPECT_EQ(lines[2], L"t: \t2.50 \t\ts");
    EXPECT_EQ(lines[3], L"s: \t6.25 \t\tm");

    // Braking at 2 m/s² from 10 m/s stops after 25 m, short of 39 m.
    in = {};
    in.pureAcc = true;
    in.givenV0 = in.givenAa = in.givenS = true;
    // The end speed would need v1² = 10² − 2·2·39 = −56. The phase therefore ends at standstill,
    // after 100/4 = 25 m and 10/2 = 5 s, and the given distance gives way again.
    in.v0 = 10, in.aa = -2, in.s = 39;
    a = AnalyseAccStop(in, false);
    ASSERT_TRUE(a.solved);
    EXPECT_NEAR(a.result.values.s, 25, 1e-12);
    EXPECT_NEAR(a.result.t, 5, 1e-12);
    EXPECT_NEAR(a.result.values.v1, 0, 1e-12);
}

// With no acceleration the phase is one of constant speed: 39 m at 10 m/s
// take 3.9 s, whichever of v0 or v1 is given.
TEST(PureAcceleration, NoAccelerationIsConstantSpeed)
{
    // The formula for distance from two speeds divides by the acceleration, so 0 needs a case of
    // its own. The speed that was not given must come back equal to the other one.
    for (bool v0Given : {true, false}) {
        AccStopInput in;
        in.pureAcc = true;
        in.givenAa = in.givenS = true;
        (v0Given ? in.givenV0 : in.givenV1) = true;
        (v0Given ? in.v0 : in.v1) = 10;
        in.s = 39;
        const AccStopAnalysis a = AnalyseAccStop(in, false);
        ASSERT_TRUE(a.solved);
        EXPECT_NEAR(a.result.t, 3.9, 1e-12) << v0Given;
        EXPECT_NEAR(a.result.values.v0, 10, 1e-12);
        EXPECT_NEAR(a.result.values.v1, 10, 1e-12);
    }
}

// A `vmax` of 0 or less means no speed limit. The remaining values are the same for all callers,
// so only the limit, the end speed and the distance vary.
AccStopInput AccThenStop(double vmax, double v1, double s)
{
    AccStopInput in;
    in.v0 = 10, in.aa = 2, in.tr = 1, in.ts = 0.2, in.ab = 8, in.v1 = v1, in.s = s;
    in.vmaxGiven = vmax > 0, in.vmax = vmax;
    return in;
}

// Forward: ta = 3 s to vr = 16, sa = 39; reaction to vs = 18, sr = 17;
// threshold to vb = 18 − 0.8 = 17.2, ss = 3.6 − 0.08 = 3.52; 1.5 s of full
// braking to 5.2 m/s over 25.8 − 9 = 16.8 m; s = 76.32 m.
TEST(AccelerationAndStopping, FindsTheAccelerationAndBrakingTimes)
{
    const AccStopAnalysis a = AnalyseAccStop(AccThenStop(0, 5.2, 76.32), false);
    ASSERT_TRUE(a.solved);
    const AccStopResult& r = a.result;
    // The vehicle goes on accelerating during the reaction, from 16 to 16 + 2·1 = 18 m/s. The
    // threshold counts as half the full deceleration for all of its 0.2 s: 4·0.2 = 0.8 m/s are
    // lost, and the way is shorter by 4·0.2²/2 = 0.08 m.
    const std::vector<std::pair<double, double>> expected = {{r.ta, 3},    {r.tb, 1.5}, {r.vr, 16}, {r.vs, 18},
                                                             {r.vb, 17.2}, {r.sa, 39},  {r.sr, 17}, {r.ss, 3.52},
                                                             {r.sb, 16.8}, {r.tc, 0},   {r.sc, 0}};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i].first, expected[i].second, 1e-6) << i;
    const auto lines = Lines(a.text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], L"v0, vr, vl, vb, v1: \t36.0 \t57.6 \t64.8 \t61.9 \t18.7 \t\tkm/h");
    EXPECT_EQ(lines[1], L"aa, ab: \t2.00 \t8.00 \t\t\t\t\tm/s²");
    EXPECT_EQ(lines[2], L"t, ta, tr, tl, tb: \t5.70 \t3.00 \t1.00 \t0.20 \t1.50 \t\ts");
    EXPECT_EQ(lines[3], L"s, sa, sr, sl, sb: \t76.32 \t39.00 \t17.00 \t3.52 \t16.80 \t\tm");

    // The language flag changes only the labels, such as vl to vs and sl to ss; the numbers stay
    // the same.
    const auto german = Lines(AnalyseAccStop(AccThenStop(0, 5.2, 76.32), true).text);
    ASSERT_EQ(german.size(), 4u);
    EXPECT_EQ(german[0], L"v0, vr, vs, vb, v1: \t36.0 \t57.6 \t64.8 \t61.9 \t18.7 \t\tkm/h");
    EXPECT_EQ(german[2], L"t, ta, tr, ts, tb: \t5.70 \t3.00 \t1.00 \t0.20 \t1.50 \t\ts");
    EXPECT_EQ(german[3], L"s, sa, sr, ss, sb: \t76.32 \t39.00 \t17.00 \t3.52 \t16.80 \t\tm");

    CarKinParams k;
    StoreAccStop(k, AccThenStop(0, 5.2, 76.32), a);
    // Nearly every entry has a value of its own, so two swapped fields would show. The order
    // begins with aa, ab, s, sa, sb, ta, tb, tr, ts, v0 and v1. Index 7 holds the reaction time
    // here, but the whole time in a pure acceleration.
    const double stored[] = {2, 8, 76.32, 39, 16.8, 3, 1.5, 1, 0.2, 10, 5.2, 0, 16, 18, 17.2, 0, 17, 3.52, 0};
    for (int i = 0; i < 19; ++i) EXPECT_NEAR(k.accStopValues[i], stored[i], 1e-6) << i;
    EXPECT_EQ(k.accStopFlags[2], 0);
}

// vmax = 15: ta = 2.5 s over 31.25 m; braking starts at w = 15 − 0.8 = 14.2,
// tb = 8/8 = 1 s over 10.2 m, ss = 3 − 0.08 = 2.92; 89.37 − 31.25 − 2.92 −
// 10.2 = 45 m leave 15 m of reaction and 30 m (2 s) at the limit.
TEST(AccelerationAndStopping, SpeedLimitAddsAConstantPhase)
{
    const AccStopAnalysis a = AnalyseAccStop(AccThenStop(15, 6.2, 89.37), false);
    ASSERT_TRUE(a.solved);
    const AccStopResult& r = a.result;
    EXPECT_NEAR(r.ta, 2.5, 1e-9);
    EXPECT_NEAR(r.tc, 2, 1e-9);
    EXPECT_NEAR(r.tb, 1, 1e-9);
    EXPECT_NEAR(r.sc, 30, 1e-9);
    EXPECT_NEAR(r.sr, 15, 1e-9);
    EXPECT_NEAR(r.vb, 14.2, 1e-9);
    const auto lines = Lines(a.text);
    // A speed limit adds a line of its own after the speeds, so the later lines move down by one.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], L"vmax: \t54.0 \t\t\t\t\t\tkm/h");
    // The phases add up to the total: 2.5 + 2 + 1 + 0.2 + 1 = 6.7 s.
    EXPECT_EQ(lines[3], L"t, ta, tc, tr, tl, tb: \t6.70 \t2.50 \t2.00 \t1.00 \t0.20 \t1.00 \ts");
    EXPECT_EQ(lines[4], L"s, sa, sc, sr, sl, sb: \t89.37 \t31.25 \t30.00 \t15.00 \t2.92 \t10.20 \tm");
    const auto german = Lines(AnalyseAccStop(AccThenStop(15, 6.2, 89.37), true).text);
    ASSERT_EQ(german.size(), 5u);
    EXPECT_EQ(german[3], L"t, ta, tk, tr, ts, tb: \t6.70 \t2.50 \t2.00 \t1.00 \t0.20 \t1.00 \ts");
    EXPECT_EQ(german[4], L"s, sa, sk, sr, ss, sb: \t89.37 \t31.25 \t30.00 \t15.00 \t2.92 \t10.20 \tm");

    // Above 14.2 m/s full braking is never reached: the threshold ends at v1
    // after 2·(15 − 14.9)/8 = 0.025 s; the record keeps the entered ts.
    const AccStopInput fast = AccThenStop(15, 14.9, 89.37);
    const AccStopAnalysis b = AnalyseAccStop(fast, false);
    ASSERT_TRUE(b.solved);
    EXPECT_EQ(b.result.tb, 0);
    EXPECT_EQ(b.result.sb, 0);
    // The result carries the shortened threshold time: at the mean deceleration of 4 m/s² the loss
    // of 0.1 m/s takes 0.025 s.
    EXPECT_NEAR(b.result.values.ts, 0.025, 1e-12);
    CarKinParams k;
    StoreAccStop(k, fast, b);
    // The threshold time is taken from the input and not from the result, so the user's entry is
    // not overwritten by the shortened one.
    EXPECT_EQ(k.accStopValues[8], 0.2);
}

// No acceleration: 2 s at 15 m/s (30 m), 15 m of reaction, threshold to
// 14.2 m/s over 3 − 0.08 = 2.92 m, 1 s of braking to 6.2 m/s over 10.2 m.
TEST(AccelerationAndStopping, ConstantSpeedBeforeTheReaction)
{
    AccStopInput in;
    // The distance is the sum of the four parts: 30 + 15 + 2.92 + 10.2 = 58.12 m.
    in.v0 = 15, in.aa = 0, in.tr = 1, in.ts = 0.2, in.ab = 8, in.v1 = 6.2, in.s = 58.12;
    const AccStopAnalysis a = AnalyseAccStop(in, false);
    ASSERT_TRUE(a.solved);
    // Without acceleration the constant run is returned as `ta` and `sa`, the fields that
    // otherwise belong to the acceleration phase.
    EXPECT_NEAR(a.result.ta, 2, 1e-9);
    EXPECT_NEAR(a.result.tb, 1, 1e-9);
    EXPECT_NEAR(a.result.sa, 30, 1e-9);
}

TEST(AccelerationAndStopping, InconsistentInputIsReportedWithZeros)
{
    struct Case {
        const char* name;
        AccStopInput in;
    };
    // The reaction alone takes at least 10 m at 10 m/s, so 5 m leave no room for the other phases.
    AccStopInput tooShort = AccThenStop(0, 5.2, 5); // negative acceleration time
    AccStopInput noBraking = AccThenStop(0, 5.2, 76.32);
    noBraking.aa = 0, noBraking.ab = 0; // neither form applies
    for (const Case& c : {Case{"too short", tooShort}, Case{"no braking", noBraking}}) {
        SCOPED_TRACE(c.name);
        const AccStopAnalysis a = AnalyseAccStop(c.in, false);
        // Such input is still reported, with a text and with zeros for the calculated parts. This
        // differs from input for which nothing is reported at all.
        ASSERT_TRUE(a.reported);
        EXPECT_FALSE(a.solved);
        EXPECT_EQ(a.result.ta, 0);
        EXPECT_EQ(a.result.tb, 0);
        EXPECT_EQ(a.result.sa, 0);
        EXPECT_EQ(a.result.sb, 0);
        EXPECT_FALSE(a.text.empty());
    }
}

// Blocks from files and the profile: nothing non-finite reaches the record.
TEST(AccelerationAndStopping, DamagedValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Every field takes each bad value once in both modes, 2·7·8 = 112 inputs in all. The three
    // given flags are set so that the pure acceleration has the three quantities it needs.
    for (bool pure : {false, true})
        for (double bad : {nan, inf, -inf, 1e308, -1e308, -5.0, 0.0})
            for (int field = 0; field < 8; ++field) {
                AccStopInput in = AccThenStop(15, 6.2, 89.37);
                in.pureAcc = pure;
                in.givenV0 = in.givenAa = in.givenS = true;
                double* values[] = {&in.v0, &in.aa, &in.ab, &in.tr, &in.ts, &in.s, &in.v1, &in.vmax};
                *values[field] = bad;
                const AccStopAnalysis a = AnalyseAccStop(in, false);
                // Non-finite input is refused in whichever field it stands, even one like ab that
                // a pure acceleration does not use. A finite 1e308 may pass this test and still
                // overflow when squared, so the stored record is checked as well.
                if (!std::isfinite(bad)) {
                    EXPECT_FALSE(a.reported);
                }
                CarKinParams k;
                StoreAccStop(k, in, a);
                for (double x : k.accStopValues) ASSERT_TRUE(std::isfinite(x)) << pure << " " << bad << " " << field;
            }
}

} // namespace
