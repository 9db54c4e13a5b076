/*
 * Checks a crush-energy calculation from crash-test data to speeds. CalcRurov3Stiffness turns the
 * test's speed, mass, width and crush into A, B and G, stored in the same record; CalcRurov3Energy
 * sums them over a crush profile into the energy Ed and derives EBS, k, EES and v. Stiffness must
 * therefore be recalculated after an input changes and before an energy is taken. Expected values
 * come from closed formulas or from feeding the test's own crush back in.
 */
#include "program/model/collision/Rurov3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// vt 56 km/h, b0 12 km/h, Lt 1.5 m, mt 1500 kg, six points of 0.5 m.
CRurov3Test UniformTest()
{
    CRurov3Test t;
    t.Reset();
    t.vt = 56.0;
    t.Lt = 1.5;
    t.mt = 1500.0;
    // Choice 2 averages all six points; 0 takes the first two and 1 the first four. Reset has to
    // come first, since it supplies the b0 of 12 km/h that the stiffness needs.
    t.pointChoice = 2;
    for (double& c : t.C) c = 0.5;
    CalcRurov3Stiffness(t);
    return t;
}

// Only the size of c is passed on, so l must hold at least as many positions as c has crush
// values.
Rurov3EnergyResult Energy(const CRurov3Test& t, std::initializer_list<double> c, std::initializer_list<double> l,
                          double direction, double mass, int mode, double k, double v)
{
    return CalcRurov3Energy(t.A, t.B, t.G, c.begin(), l.begin(), static_cast<int>(c.size()), direction, mass, mode, k,
                            v);
}

} // namespace

TEST(Rurov3, UniformTestCrushGivesBackTheTestEnergy)
{
    const CRurov3Test t = UniformTest();
    EXPECT_DOUBLE_EQ(t.Cavg, 0.5);
    // b1 = (56 − 12) / 3.6 / 0.5 = 24.44 per second. With b0 = 3.333 m/s, A = 1500 · 3.333 · 24.44
    // / 1.5, B = 1500 · 24.44² / 1.5 and G = A² / (2B).
    EXPECT_NEAR(t.b1, 24.444444, 1e-6);
    EXPECT_NEAR(t.A, 81481.48, 0.01);
    EXPECT_NEAR(t.B, 597530.86, 0.01);
    EXPECT_NEAR(t.G, 5555.56, 0.01);
    // Lt (B c + A)^2 / (2B) is the test's kinetic energy.
    const double kinetic = 0.5 * 1500.0 * std::pow(56.0 / 3.6, 2);
    EXPECT_NEAR(t.Lt * std::pow(t.B * 0.5 + t.A, 2) / (2 * t.B), kinetic, 1e-6);

    const Rurov3EnergyResult e = Energy(t, {0.5, 0.5}, {0.0, 1.5}, 0.0, 1500.0, 1, 0.1, 4.0 / 3.6);
    EXPECT_NEAR(e.Ed, 181481.48, 0.01);
    EXPECT_NEAR(e.Ed, kinetic, 1e-6);
    EXPECT_NEAR(e.EBS * 3.6, 56.0, 1e-9);
    // In mode 1 v is the input, so k = v / EBS = 4 / 56. EES then follows as √(56² − 4²) = 55.86
    // km/h.
    EXPECT_NEAR(e.k, 1.0 / 14.0, 1e-12);
    EXPECT_NEAR(e.EES * 3.6, 55.86, 0.005);
    EXPECT_DOUBLE_EQ(e.v, 4.0 / 3.6);
}

TEST(Rurov3, AverageCrushByPointChoiceAndThresholds)
{
    CRurov3Test t = UniformTest();
    const double c[6] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    std::copy(std::begin(c), std::end(c), t.C);
    t.pointChoice = 0;
    CalcRurov3Stiffness(t);
    // The end points count half, and the sum is divided by the number of gaps: (0.1 + 0.2) / 2 =
    // 0.15 for two points. A choice outside the known ones, here 7, is handled as six points.
    EXPECT_DOUBLE_EQ(t.Cavg, 0.15);
    t.pointChoice = 1;
    CalcRurov3Stiffness(t);
    EXPECT_DOUBLE_EQ(t.Cavg, ((0.1 + 0.4) / 2 + 0.2 + 0.3) / 3);
    t.pointChoice = 7;
    CalcRurov3Stiffness(t);
    EXPECT_DOUBLE_EQ(t.Cavg, ((0.1 + 0.6) / 2 + 0.2 + 0.3 + 0.4 + 0.5) / 5);

    struct Case {
        const char* name;
        double vt, Lt, crush;
    };
    // Each case leaves one divisor or speed difference without a usable value. All three stiffness
    // values must then be 0, not infinite or negative, so that a later energy is 0 as well.
    const Case zero[] = {
        {"test speed at the threshold", 12.0, 1.5, 0.5},
        {"no crush", 56.0, 1.5, 0.0009},
        {"no width", 56.0, 0.001, 0.5},
    };
    for (const Case& z : zero) {
        SCOPED_TRACE(z.name);
        CRurov3Test u = UniformTest();
        u.vt = z.vt;
        u.Lt = z.Lt;
        for (double& v : u.C) v = z.crush;
        CalcRurov3Stiffness(u);
        EXPECT_EQ(u.A, 0.0);
        EXPECT_EQ(u.B, 0.0);
        EXPECT_EQ(u.G, 0.0);
        EXPECT_EQ(Energy(u, {0.0, 0.4, 0.1}, {0.0, 0.7, 1.4}, 20.0, 1200.0, 1, 0.1, 1.0).Ed, 0.0);
    }

    CRurov3Test g;
    // G is A² / (2B), here 9 / 4 = 2.25. A B as small as 1e-6 counts as zero and gives 0 in place
    // of a huge quotient.
    g.A = 3.0;
    g.B = 1e-6;
    CalcRurov3G(g);
    EXPECT_EQ(g.G, 0.0);
    g.B = 2.0;
    CalcRurov3G(g);
    EXPECT_DOUBLE_EQ(g.G, 2.25);
}

TEST(Rurov3, EnergyAndSplitCases)
{
    const CRurov3Test t = UniformTest();
    const double A = t.A, B = t.B, G = t.G;
    const double c = 0.3, w = 1.2;
    struct Case {
        const char* name;
        // Brace-initialising the array below keeps the lists' backing arrays alive as long as the
        // array itself. A Case copied out of it would not extend them.
        std::initializer_list<double> C, L;
        double direction, mass;
        int mode;
        double k, v;
        double Ed, k_, EES; // NaN: not checked
    };
    const double nan = std::nan("");
    // The force A + B c integrated over the crush, plus G, times the width. For crush rising
    // linearly from zero the mean of c² is c² / 3 and the mean of c is c / 2, which gives the B /
    // 6 and A / 2 of the third case.
    const double flat = (B * c * c / 2 + A * c + G) * w;
    const Case cases[] = {
        {"equal crush", {c, c}, {0.0, w}, 0, 1000, 1, 0.1, 0.0, flat, 0.0, nan},
        {"crush differing below 1e-5 takes the first", {c, c + 9e-6}, {0.0, w}, 0, 1000, 1, 0.1, 0.0, flat, 0.0, nan},
        {"linear from zero", {0.0, c}, {0.0, w}, 0, 1000, 1, 0.1, 0.0, (B * c * c / 6 + A * c / 2 + G) * w, 0.0, nan},
        {"decreasing position", {c, c}, {w, 0.0}, 0, 1000, 1, 0.1, 0.0, -flat, nan, nan},
        {"45 degrees doubles", {c, c}, {0.0, w}, 45, 1000, 1, 0.1, 0.0, 2 * flat, 0.0, nan},
        {"k above 1 in mode 0", {c, c}, {0.0, w}, 0, 1000, 0, 1.5, 0.0, flat, 1.0, 0.0},
        {"negative k in mode 0", {c, c}, {0.0, w}, 0, 1000, 0, -0.5, 0.0, flat, 0.0, nan},
        {"v above EBS in mode 1", {c, c}, {0.0, w}, 0, 1000, 1, 0.1, 100.0, flat, 1.0, 0.0},
        {"no mass, mode 1", {c, c}, {0.0, w}, 0, 0.01, 1, 0.5, 0.05, flat, 0.5, 0.0},
        {"no mass, mode 1, k limited", {c, c}, {0.0, w}, 0, 0.0, 1, 0.5, 4.0 / 3.6, flat, 1.0, 0.0},
        {"one point has no segment", {c}, {0.0}, 0, 1000, 1, 0.1, 0.0, 0.0, 0.0, 0.0},
    };
    for (const Case& x : cases) {
        SCOPED_TRACE(x.name);
        const Rurov3EnergyResult e = Energy(t, x.C, x.L, x.direction, x.mass, x.mode, x.k, x.v);
        // The tolerance is relative for large energies but never below 1e-6 J, so the case
        // expecting zero can still pass.
        EXPECT_NEAR(e.Ed, x.Ed, 1e-6 * std::max(1.0, std::fabs(x.Ed)));
        if (!std::isnan(x.k_)) {
            EXPECT_NEAR(e.k, x.k_, 1e-12);
        }
        if (!std::isnan(x.EES)) {
            EXPECT_NEAR(e.EES, x.EES, 1e-9);
        }
        if (x.mass <= 0.01) {
            EXPECT_EQ(e.EBS, 0.0);
        }
        // Mode 0 derives v from the limited k, while mode 1 returns v as given even where k was
        // cut to 1.
        EXPECT_DOUBLE_EQ(e.v, x.mode == 0 ? e.EBS * e.k : x.v);
    }

    // Below 0.1 m/s the divisor is 0.1: EBS of 0.05 m/s and v of 0.02 give k = 0.2.
    const double ed = 0.5 * 1000.0 * 0.05 * 0.05;
    // With A and B zero, G alone acts over 1 m of width, so Ed is exactly ed = 1.25 J and EBS =
    // √(2 · 1.25 / 1000) = 0.05 m/s.
    const Rurov3EnergyResult slow =
        CalcRurov3Energy(0.0, 0.0, ed, std::data({0.0, 0.0}), std::data({0.0, 1.0}), 2, 0.0, 1000.0, 1, 0.0, 0.02);
    EXPECT_NEAR(slow.EBS, 0.05, 1e-12);
    EXPECT_NEAR(slow.k, 0.2, 1e-12);
}

TEST(Rurov3, Defaults)
{
    CRurov3Data d;
    d.test.vt = 50;
    d.C[3] = 1;
    d.count = 7;
    d.splitMode = 0;
    d.Ed = 5;
    d.Reset();
    EXPECT_EQ(d.test.b0, 12.0);
    EXPECT_EQ(d.count, 2);
    EXPECT_EQ(d.splitMode, 1);
    EXPECT_EQ(d.k, 0.1);
    EXPECT_EQ(d.v, 4.0 / 3.6);
    EXPECT_EQ(d.test.vt, 0.0);
    EXPECT_EQ(d.C[3], 0.0);
    EXPECT_EQ(d.Ed, 0.0);

    CRurov3Test t;
    t.vt = 9;
    t.Reset();
    EXPECT_EQ(t.b0, 12.0);
    EXPECT_EQ(t.vt, 0.0);
    // Clear differs from Reset in leaving b0 at 0 too, so a cleared record has no speed threshold.
    t.Clear();
    EXPECT_EQ(t.b0, 0.0);
}
