/*
 * Checks how calculated quantities pass to display units and back. Rurov3Exchange rounds a value
 * in its display unit and writes the rounded amount back, so later calculations use what is shown;
 * Rurov3Shown only returns the shown number, and Rurov3Taken limits an entered one. The same cases
 * run with metric and imperial factors.
 */
#include "program/model/collision/Rurov3.h"
#include "program/model/collision/Rurov3Units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Q = Rurov3Quantity;

// The shown value carries exactly `decimals` decimals at most.
bool HasDecimals(double shown, int decimals)
{
    // The tolerance absorbs the binary error of decimal fractions: 0.88 times 100 need not be
    // exactly 88.
    const double scaled = shown * std::pow(10.0, decimals);
    return std::fabs(scaled - std::round(scaled)) < 1e-6;
}

Rurov3UnitFactors Imperial()
{
    Rurov3UnitFactors u;
    u.mps2Vel = 2.236997452308457;
    u.m2In = 39.37007874015748;
    u.kg2Lb = 2.2046226218487757;
    u.N2Lbf = 0.2248089430997105;
    u.J2Ftlb = 0.7373170989084934;
    u.imperial = true;
    return u;
}

} // namespace

TEST(Rurov3Units, ShownValuesKeepTheirDecimalsAndReadBackAsShown)
{
    CRurov3Test t;
    t.Reset();
    t.vt = 56.0;
    t.Lt = 1.5;
    t.mt = 1500.0;
    t.pointChoice = 2;
    // More digits than are displayed, so the rounding really changes the average crush.
    for (double& c : t.C) c = 0.5123456;
    CalcRurov3Stiffness(t);

    // Default-constructed factors serve as the metric set.
    for (const Rurov3UnitFactors& units : {Rurov3UnitFactors(), Imperial()}) {
        SCOPED_TRACE(units.imperial ? "imperial" : "metric");
        struct Case {
            const char* name;
            Q q;
            double* value;
            int decimals;
        };
        const Case cases[] = {
            {"A", Q::StiffnessA, &t.A, 1},   {"B", Q::StiffnessB, &t.B, 1},       {"G", Q::StiffnessG, &t.G, 1},
            {"Lt", Q::TestLength, &t.Lt, 3}, {"Cavg", Q::TestLength, &t.Cavg, 3}, {"b1", Q::Slope, &t.b1, 2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Exchange overwrites its argument. Working on a copy keeps t at full precision for
            // the imperial pass.
            double value = *c.value;
            const double shown = Rurov3Exchange(c.q, value, units);
            EXPECT_TRUE(HasDecimals(shown, c.decimals)) << shown;
            const Rurov3Display d = Rurov3DisplayOf(c.q, units);
            EXPECT_DOUBLE_EQ(value, shown / d.factor);
            // Shown a second time, the value no longer changes.
            double again = value;
            // Dividing by the factor and multiplying again must not tip the value into the next
            // rounding step, or it would drift with each display.
            EXPECT_DOUBLE_EQ(Rurov3Exchange(c.q, again, units), shown);
            EXPECT_DOUBLE_EQ(again, value);
        }
    }
}

TEST(Rurov3Units, ImperialTextsEnergyAndLimits)
{
    const Rurov3UnitFactors metric;
    const Rurov3UnitFactors imperial = Imperial();
    EXPECT_EQ(Rurov3UnitText(Q::Slope, metric), L"km/h / cm");
    EXPECT_EQ(Rurov3UnitText(Q::Slope, imperial), L"mph/in");
    EXPECT_EQ(Rurov3UnitText(Q::Energy, imperial), L"ft-lb");

    // b1 of the uniform test is 0.88 km/h per cm.
    EXPECT_DOUBLE_EQ(Rurov3Shown(Q::Slope, 24.444444, metric), 0.88);

    double ed = 181481.48;
    // Energies are rounded to whole units, and the .48 J is lost from the stored value as well.
    EXPECT_EQ(Rurov3Exchange(Q::Energy, ed, metric), 181481.0);
    EXPECT_EQ(ed, 181481.0);
    double edImperial = 181481.48;
    const double footPounds = Rurov3Exchange(Q::Energy, edImperial, imperial);
    // 133809.4 ft-lb is shown as 133809; the stored joules are then that whole number converted
    // back.
    EXPECT_EQ(footPounds, std::floor(181481.48 * 0.7373170989084934 + 0.5));
    EXPECT_DOUBLE_EQ(edImperial, footPounds / 0.7373170989084934);

    // Test speeds are already held in km/h, so the metric factor is 1 and not 3.6.
    EXPECT_DOUBLE_EQ(Rurov3Shown(Q::TestSpeed, 12.0, metric), 12.0);

    // Profile values stay within 0..1000 in the display unit, the direction within -45..45.
    EXPECT_EQ(Rurov3Taken(Q::Profile, 1500.0, metric), 1000.0);
    EXPECT_EQ(Rurov3Taken(Q::Profile, -2.0, metric), 0.0);
    // 1500 m is about 59055 in, which is cut to 1000 in and stored as 25.4 m: the limit applies
    // after conversion, so it differs in metres between unit systems.
    EXPECT_DOUBLE_EQ(Rurov3Taken(Q::Profile, 1500.0, imperial), 1000.0 / imperial.m2In);
    EXPECT_EQ(Rurov3Taken(Q::Direction, 60.0, metric), 45.0);
    // A direction within the limits passes through unrounded.
    EXPECT_EQ(Rurov3Taken(Q::Direction, -12.345, metric), -12.345);
}
