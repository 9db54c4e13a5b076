/*
 * Tests the solver that completes an approach of eight values from the five that are given. Worked
 * approaches serve as reference: a test opens some values, solves, and compares both the values
 * meant for display and those meant for the record, which differ when a result is refused. Further
 * cases cover sets that cannot be solved, braking distances that are too long, damaged numbers and
 * a divisor of zero, each with the outcome expected for it.
 */
#include "program/model/kinematics/PreImpactSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// v0 = 20 m/s, tr = 1 s, ts = 0.2 s, a = −7 m/s², tb = 1.5 s; by hand:
// vb = 20 − 0.7 = 19.3, v1 = 19.3 − 10.5 = 8.8, sb = 28.95 − 7.875 = 21.075,
// sr = 20, ss = 4 − 0.07 = 3.93, s = 45.005.
std::array<double, PreValueCount> Approach()
{
    std::array<double, PreValueCount> v{};
    v[PreA] = -7;
    v[PreS] = 45.005;
    v[PreSb] = 21.075;
    v[PreTb] = 1.5;
    v[PreTr] = 1;
    v[PreTs] = 0.2;
    v[PreV0] = 20;
    v[PreV1] = 8.8;
    return v;
}

// Only the flags decide what counts as given. The other entries keep the numbers of the approach,
// so a test that wants to show that they are ignored must overwrite them.
PreImpactInput Given(std::initializer_list<PreImpactValue> given, std::array<double, PreValueCount> v = Approach())
{
    PreImpactInput in;
    in.values = v;
    for (PreImpactValue g : given) in.given[g] = true;
    return in;
}

// Indexed by PreImpactValue, so the order must follow that enumeration.
const char* const names[PreValueCount] = {"a", "s", "sb", "tb", "tr", "ts", "v0", "v1"};

// tr appears only in the distance relation, so with s open as well there is one equation for two
// unknowns. Likewise v0 and ts can be separated only through that relation, which is used up when
// tr or s is open too.
bool Undetermined(const bool open[PreValueCount])
{
    if (open[PreS] && open[PreTr]) return true;
    return open[PreV0] && open[PreTs] && (open[PreTr] || open[PreS]);
}

// An approach from its base values by the relations.
std::array<double, PreValueCount> FromBase(double v0, double tr, double ts, double a, double tb)
{
    // Builds the three dependent values from the five base values, so the reference cases agree
    // with each other to rounding. For 15, 0.8, 0.3, −5, 2 this gives vb = 14.25, v1 = 4.25, sb =
    // 18.5 and s = 12 + 4.3875 + 18.5 = 34.8875.
    std::array<double, PreValueCount> v{};
    // Half of a·ts: over the threshold time the speed falls by only half of what full deceleration
    // would take off.
    const double vb = v0 + a * ts / 2;
    v[PreA] = a;
    v[PreTb] = tb;
    v[PreTr] = tr;
    v[PreTs] = ts;
    v[PreV0] = v0;
    v[PreV1] = vb + a * tb;
    v[PreSb] = vb * tb + a * tb * tb / 2;
    v[PreS] = v0 * tr + v0 * ts + a * ts * ts / 4 + v[PreSb];
    return v;
}

TEST(PreImpactSolver, EveryDeterminedSetReproducesTheApproach)
{
    struct Case {
        const char* name;
        std::array<double, PreValueCount> approach;
        double tolerance;
    };
    // The last approach has vb = 10 − 0.8 = 9.2 and tb = 9.2 / 8 = 1.15, which makes v1 exactly
    // the point of standstill.
    const Case cases[] = {
        {"worked approach", Approach(), 1e-9},
        {"slower, longer threshold", FromBase(15, 0.8, 0.3, -5, 2), 1e-9},
        // v1 = 0: the braking-time equations have a double root, whose square
        // root turns round-off of 1e-15 into some 1e-7
        {"ends at rest", FromBase(10, 1, 0.2, -8, 9.2 / 8), 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& approach = c.approach;
        const double sr = approach[PreV0] * approach[PreTr];
        const double ss = approach[PreV0] * approach[PreTs] + approach[PreA] * approach[PreTs] * approach[PreTs] / 4;
        int solvable = 0, undetermined = 0;
        // With i < j < k each of the 56 ways to leave three of eight values open comes up once.
        for (int i = 0; i < PreValueCount; ++i)
            for (int j = i + 1; j < PreValueCount; ++j)
                for (int k = j + 1; k < PreValueCount; ++k) {
                    bool open[PreValueCount] = {};
                    open[i] = open[j] = open[k] = true;
                    PreImpactInput in;
                    for (int n = 0; n < PreValueCount; ++n) {
                        in.given[n] = !open[n];
                        // what the bar holds in an open value must not matter
                        in.values[n] = open[n] ? 99 : approach[n];
                    }
                    SCOPED_TRACE(std::string("open ") + names[i] + ", " + names[j] + ", " + names[k]);
                    const PreImpactSolution r = SolvePreImpact(in);
                    if (Undetermined(open)) {
                        ++undetermined;
                        // Which refusal is returned depends on the set and is pinned down in the
                        // next test; here it matters only that no result is reported and that the
                        // open values go to the record as 0.
                        EXPECT_NE(r.outcome, PreImpactOutcome::Reported);
                        EXPECT_EQ(r.recordValues[i], 0);
                        EXPECT_EQ(r.recordValues[j], 0);
                        EXPECT_EQ(r.recordValues[k], 0);
                        continue;
                    }
                    ++solvable;
                    ASSERT_EQ(r.outcome, PreImpactOutcome::Reported);
                    for (int n = 0; n < PreValueCount; ++n) {
                        // For a reported result, display and record values must both agree with
                        // the approach, the given values included.
                        EXPECT_NEAR(r.values[n], approach[n], c.tolerance) << names[n];
                        EXPECT_NEAR(r.recordValues[n], approach[n], c.tolerance) << names[n];
                    }
                    EXPECT_NEAR(r.sr, sr, c.tolerance);
                    EXPECT_NEAR(r.ss, ss, c.tolerance);
                }
        // Guards the loop and Undetermined itself. s and tr open leave six choices for the third
        // value, and v0 with ts adds two more sets, so 8 of 56 are undetermined and 48 remain.
        EXPECT_EQ(solvable, 48);
        EXPECT_EQ(undetermined, 8);
    }
}

TEST(PreImpactSolver, UndeterminedSetsAndTheBrakingDistanceCheck)
{
    struct Case {
        const char* name;
        PreImpactInput in;
        PreImpactOutcome outcome;
    };
    // The four sets show three different refusals. What they share is checked below: a value that
    // was not given is 0 in the record, whatever the outcome.
    const Case cases[] = {
        // with v0 and ts open vb is 0, so any given sb is too long
        {"v0, tr, ts open", Given({PreA, PreS, PreSb, PreTb, PreV1}), PreImpactOutcome::Error},
        {"v0, ts, s open", Given({PreA, PreSb, PreTb, PreTr, PreV1}), PreImpactOutcome::Error},
        {"s, tr, v1 open", Given({PreA, PreSb, PreTb, PreTs, PreV0}), PreImpactOutcome::Invalid},
        {"s, tr, a open", Given({PreSb, PreTb, PreTs, PreV0, PreV1}), PreImpactOutcome::StoredAsIs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreImpactSolution r = SolvePreImpact(c.in);
        EXPECT_EQ(r.outcome, c.outcome);
        for (int n = 0; n < PreValueCount; ++n) {
            if (!c.in.given[n]) {
                EXPECT_EQ(r.recordValues[n], 0) << names[n];
            }
        }
    }
}

// Too many values are refused just like too few; the solver does not pick five out of six.
TEST(PreImpactSolver, OnlyFiveGivenValuesRun)
{
    EXPECT_EQ(SolvePreImpact(Given({PreA, PreS, PreSb, PreTb})).outcome, PreImpactOutcome::Incomplete);
    EXPECT_EQ(SolvePreImpact(Given({PreA, PreS, PreSb, PreTb, PreTr, PreTs})).outcome, PreImpactOutcome::Incomplete);
}

// v1 = 25 lies above v0 = 20, so the car would speed up: 5 = a · (0.1 + 1.5) gives a = 3.125. The
// sign makes the result invalid, and the derived values stay out of the record.
TEST(PreImpactSolver, PositiveDecelerationIsInvalid)
{
    auto v = Approach();
    v[PreV1] = 25;
    const PreImpactSolution r = SolvePreImpact(Given({PreV0, PreTr, PreTs, PreTb, PreV1}, v));
    EXPECT_EQ(r.outcome, PreImpactOutcome::Invalid);
    EXPECT_NEAR(r.values[PreA], 3.125, 1e-12); // the bar still shows it
    EXPECT_EQ(r.recordValues[PreA], 0);
    EXPECT_EQ(r.recordValues[PreS], 0);
    EXPECT_EQ(r.recordValues[PreSb], 0);
    EXPECT_EQ(r.recordSr, 0);
    EXPECT_EQ(r.recordSs, 0);
}

TEST(PreImpactSolver, BrakingDistanceBeyondTheStoppingDistance)
{
    // Up to 0.1 m more than this is still accepted. The first case stays 1e-9 below that limit so
    // that rounding cannot tip it over; the second lies clearly beyond it.
    const double stop = 19.3 * 19.3 / 14; // vb²/(2·|a|) = 26.606
    struct Case {
        double sb;
        PreImpactOutcome outcome;
    };
    for (const Case& c :
         {Case{stop + 0.1 - 1e-9, PreImpactOutcome::Reported}, Case{stop + 0.11, PreImpactOutcome::Error}}) {
        SCOPED_TRACE(c.sb);
        auto v = Approach();
        v[PreSb] = c.sb;
        const PreImpactSolution r = SolvePreImpact(Given({PreV0, PreTr, PreTs, PreA, PreSb}, v));
        EXPECT_EQ(r.outcome, c.outcome);
        // no real braking time exists: the discriminant's magnitude still gives one
        EXPECT_TRUE(std::isfinite(r.values[PreTb]));
        // At 0.11 m too much, vb² + 2·a·sb is −14 · 0.11 = −1.54. The root of its magnitude, about
        // 1.24, is smaller than vb = 19.3, so the time comes out positive with either sign of the
        // root.
        EXPECT_GT(r.values[PreTb], 0);
    }
}

TEST(PreImpactSolver, DamagedValuesChangeNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 1e308 is itself finite, but a square of it overflows to infinity, so testing the input for
    // finiteness does not cover this case.
    for (double bad : {std::nan(""), inf, -inf, 1e308}) {
        SCOPED_TRACE(bad);
        auto v = Approach();
        v[PreV0] = bad;
        const PreImpactSolution r = SolvePreImpact(Given({PreV0, PreTr, PreTs, PreA, PreTb}, v));
        // After Degenerate or Incomplete the record values are not examined. With any other
        // outcome they have to be finite, and in no case may the result count as reported.
        if (r.outcome != PreImpactOutcome::Degenerate && r.outcome != PreImpactOutcome::Incomplete) {
            for (double x : r.recordValues) EXPECT_TRUE(std::isfinite(x));
        }
        EXPECT_NE(r.outcome, PreImpactOutcome::Reported);
    }
}

TEST(PreImpactSolver, VanishingDivisorStops)
{
    // a = 2·(v1·tb − sb)/tb² with tb = 0
    auto v = Approach();
    // With the usual 1.5 this set is solvable: 2 · (13.2 − 21.075) / 2.25 = −7. At 0 the divisor
    // tb² vanishes, and the solver has to stop instead of passing on an infinite a.
    v[PreTb] = 0;
    EXPECT_EQ(SolvePreImpact(Given({PreSb, PreTb, PreTr, PreTs, PreV1}, v)).outcome, PreImpactOutcome::Degenerate);
}

} // namespace
