/*
 * Checks the free functions behind the option pages without opening a window: the mappings between
 * a stored setting and its list entry, the rules that enable controls, and the helpers that apply
 * a unit or a friction value. Most conversions are tried in both directions and with values
 * outside the lists, so a stored value that matches no entry still has a defined result. The tests
 * that need cars build their own, and the one that changes the global velocity factors puts them
 * back.
 */
#include "program/windows/frame/OptionPages.h"

#include "program/core/AppHelpers.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <tuple>

namespace {

using namespace OptionPages;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(OptionPages, MaximumComputingTimeBothWays)
{
    struct Case {
        double tmax;
        int index;
        double back;
    };
    // The way back gives the listed value, not the stored one: 2.5 falls to entry 1 and returns as
    // 2, 7 falls to entry 4 and returns as 5. Entry 8 stands for -1, which 0 also becomes.
    for (const Case c : {Case{-1, 8, -1},
                         {0, 8, -1},
                         {1, 0, 1},
                         {2.5, 1, 2},
                         {5, 4, 5},
                         {7, 4, 5},
                         {10, 5, 10},
                         {15, 6, 15},
                         {20, 7, 20},
                         // Damaged profile values show an entry of the list.
                         {kNaN, 8, -1},
                         {kInf, 7, 20},
                         {-kInf, 8, -1},
                         {25, 7, 20},
                         {1e300, 7, 20}}) {
        SCOPED_TRACE(c.tmax);
        EXPECT_EQ(TMaxToIndex(c.tmax), c.index);
        EXPECT_EQ(IndexToTMax(TMaxToIndex(c.tmax)), c.back);
    }
}

TEST(OptionPages, SimulationCombos)
{
    EXPECT_EQ(PenetrationToIndex(0.045), 3);
    EXPECT_DOUBLE_EQ(IndexToPenetration(3), 0.045);
    EXPECT_EQ(PenetrationToIndex(kNaN), 0);
    EXPECT_EQ(PenetrationToIndex(9), 4);
    // Entry n stands for (n + 1) * 0.005, so entry 2 is 0.015. A larger step such as 1.0 stays on
    // entry 2, while NaN and negative steps go to entry 0.
    for (auto [step, index] : {std::pair{0.005, 0}, {0.01, 1}, {0.015, 2}, {1.0, 2}, {kNaN, 0}, {-3.0, 0}}) {
        EXPECT_EQ(IntegrStepToIndex(step), index) << step;
        EXPECT_DOUBLE_EQ(IndexToIntegrStep(index), (index + 1) * 0.005);
    }
    // An interval that is not listed, such as 7 or -1, goes to the middle entry, which stores 4.
    for (auto [inter, index] : {std::pair{1, 0}, {20, 2}, {7, 1}, {-1, 1}}) {
        EXPECT_EQ(SaveInterToIndex(inter), index) << inter;
    }
    EXPECT_EQ(IndexToSaveInter(1), 4);
    EXPECT_EQ(IndexToSaveInter(0), 1);
    EXPECT_EQ(IndexToSaveInter(2), 20);
}

TEST(OptionPages, SecondaryCollisionGroup)
{
    // The first argument switches the group on, the second treats the collision as primary, and
    // the third picks restitution over separation velocity. With the first off, nothing is enabled
    // whatever the others say.
    SecondaryCollisionEnables e = SecondaryCollisionRules(false, false, true);
    EXPECT_FALSE(e.asPrimary || e.radios || e.restitution || e.separation);
    e = SecondaryCollisionRules(true, false, true);
    EXPECT_TRUE(e.asPrimary && e.radios && e.restitution);
    EXPECT_FALSE(e.separation);
    e = SecondaryCollisionRules(true, false, false);
    EXPECT_TRUE(e.separation);
    EXPECT_FALSE(e.restitution);
    // Treating the collision as primary leaves just its own check enabled, so it can be switched
    // off again.
    e = SecondaryCollisionRules(true, true, true);
    EXPECT_TRUE(e.asPrimary);
    EXPECT_FALSE(e.radios || e.restitution || e.separation);
}

TEST(OptionPages, SaveCombos)
{
    // A depth between two entries takes the lower one: 25 goes to entry 10 and comes back as 20.
    // Depths outside the list end at 1 or 50.
    for (auto [steps, index, back] :
         {std::tuple{25, 10, 20}, {50, 13, 50}, {10, 9, 10}, {1, 0, 1}, {10000, 13, 50}, {0, 0, 1}, {-5, 0, 1}}) {
        SCOPED_TRACE(steps);
        EXPECT_EQ(UndoDepthToIndex(steps), index);
        EXPECT_EQ(IndexToUndoDepth(index), back);
    }
    for (auto [minutes, index] : {std::pair{10, 6}, {3, 3}, {0, 0}, {-1, 0}, {99, 6}}) {
        EXPECT_EQ(AutoSaveToIndex(minutes), index) << minutes;
    }
    EXPECT_EQ(IndexToAutoSave(0), 0);
    EXPECT_EQ(IndexToAutoSave(6), 10);
    EXPECT_EQ(IndexToAutoSave(4), 4);
}

TEST(OptionPages, VelocityUnitsAndTheirFactors)
{
    VelocityUnit v = VelocityUnitFromIndex(3);
    EXPECT_EQ(v.unit, 3);
    // The two factors are reciprocals: 1 / 0.304 is 3.2894736842105265. They are compared exactly,
    // so a rounded constant would fail here.
    EXPECT_EQ(v.mps2Vel, 3.2894736842105265);
    EXPECT_EQ(v.vel2Mps, 0.304);
    v = VelocityUnitFromIndex(1);
    EXPECT_EQ(v.mps2Vel, 2.236997452308457);
    EXPECT_EQ(v.vel2Mps, 0.4470277777777778);
    for (const int off : {7, -1, 99}) {
        v = VelocityUnitFromIndex(off);
        EXPECT_EQ(v.unit, 0);
        EXPECT_EQ(v.mps2Vel, 3.6);
    }
    EXPECT_EQ(VelocityUnitToIndex(99), 0);
    EXPECT_EQ(VelocityUnitToIndex(2), 2);
    // The stored angular unit counts from 1 and the list from 0, hence the shift by one.
    EXPECT_EQ(AngVelUnitToIndex(1), 0);
    EXPECT_EQ(AngVelUnitToIndex(2), 1);
    EXPECT_EQ(IndexToAngVelUnit(1), 2);
    EXPECT_EQ(IndexToAngVelUnit(0), 1);
}

TEST(OptionPages, UnitsAndLanguageOfTheDefaultsPage)
{
    // ApplyVelocityUnit writes both global factors, so they are kept here and restored below for
    // the tests that follow.
    const double mps2Vel = g_Mps2Vel, vel2Mps = g_Vel2Mps;
    EXPECT_EQ(ApplyVelocityUnit(3), 3);
    EXPECT_EQ(g_Mps2Vel, 3.2894736842105265);
    EXPECT_EQ(g_Vel2Mps, 0.304);
    EXPECT_EQ(ApplyVelocityUnit(7), 0);
    EXPECT_EQ(g_Mps2Vel, 3.6);
    g_Mps2Vel = mps2Vel;
    g_Vel2Mps = vel2Mps;

    // The language names are compared without regard to case but in full, so a name with one more
    // character counts as a change. A different velocity unit is enough by itself.
    EXPECT_FALSE(ToolWindowsMustClose(L"eng64.lng", L"ENG64.LNG", 0, 0));
    EXPECT_TRUE(ToolWindowsMustClose(L"eng64.lng", L"ger64.lng", 0, 0));
    EXPECT_TRUE(ToolWindowsMustClose(L"eng64.lng", L"eng64.lng", 0, 1));
    EXPECT_TRUE(ToolWindowsMustClose(L"eng64.lng", L"eng64.lng2", 0, 0));

    // 0.5 m in inches, and back as the profile keeps it.
    EXPECT_EQ(FormatCogHeight(0.5, 1 / 0.0254), L"19.685");
    EXPECT_EQ(FormatCogHeight(0.5, 1), L"0.500");
    EXPECT_EQ(FormatCogHeight(kNaN, 1), L"0.000");
}

TEST(OptionPages, CentreOfGravityHeightText)
{
    EXPECT_EQ(ParseCogHeight("0.5"), 0.5);
    EXPECT_EQ(ParseCogHeight("0.0"), 0.0);
    // Text that parses to no finite number gives 0. 1e999 is well formed but too large for a
    // double.
    for (const char* damaged : {"abc", "nan", "inf", "-inf", "1e999", ""})
        EXPECT_EQ(ParseCogHeight(damaged), 0) << damaged;
}

TEST(OptionPages, DefaultFrictionReachesTheWheelsOnlyWhenChanged)
{
    auto cars = std::make_unique<CCar[]>(2);
    cars[0].m_nWheels = 4;
    cars[1].m_nWheels = 2;
    for (int c = 0; c < 2; ++c)
        for (int w = 0; w < kMaxWheels; ++w) cars[c].m_Sim.mu[w] = 0.8;
    // One wheel differs from the old default, which shows whether its own value survives.
    cars[0].m_Sim.mu[1] = 0.5;

    // Unchanged: a wheel's own value stays.
    EXPECT_FALSE(ApplyDefaultFriction(cars.get(), 2, 0.8, 0.8));
    EXPECT_EQ(cars[0].m_Sim.mu[1], 0.5);

    // Changed: every wheel of every vehicle, also the one with its own value.
    EXPECT_TRUE(ApplyDefaultFriction(cars.get(), 2, 0.8, 0.7));
    for (int w = 0; w < 4; ++w) EXPECT_EQ(cars[0].m_Sim.mu[w], 0.7);
    for (int w = 0; w < 2; ++w) EXPECT_EQ(cars[1].m_Sim.mu[w], 0.7);
    EXPECT_EQ(cars[1].m_Sim.mu[2], 0.8); // beyond the wheel count

    // A new default that is no number is refused, and the wheels keep their last value.
    EXPECT_FALSE(ApplyDefaultFriction(cars.get(), 2, 0.7, kNaN));
    EXPECT_EQ(cars[0].m_Sim.mu[0], 0.7);
}

TEST(OptionPages, MabaModeAndEnables)
{
    // The second check gives 0x4, the first and third together 0x3, and all four 0xF.
    EXPECT_EQ(MabaModeFromChecks(false, true, false, false), 0x4);
    EXPECT_EQ(MabaModeFromChecks(true, true, true, true), 0xF);
    EXPECT_EQ(MabaModeFromChecks(true, false, true, false), 0x3);
    // The displacement limit needs both arguments, whereas the dependent controls follow the first
    // alone.
    EXPECT_TRUE(MabaRules(true, true).maxDisplacement);
    EXPECT_FALSE(MabaRules(true, false).maxDisplacement);
    EXPECT_FALSE(MabaRules(false, true).maxDisplacement);
    EXPECT_FALSE(MabaRules(false, true).dependent);
    EXPECT_TRUE(MabaRules(true, false).dependent);
}

TEST(OptionPages, ColourSlots)
{
    // Two wheels make an axle and an odd one is dropped: 5 / 2 is 2. Counts below zero or above
    // kMaxWheels are limited, so an axle index stays inside the wheel arrays.
    EXPECT_EQ(WheelAxles(5), 2);
    EXPECT_EQ(WheelAxles(1), 0);
    EXPECT_EQ(WheelAxles(-3), 0);
    EXPECT_EQ(WheelAxles(255), kMaxWheels / 2);
    EXPECT_EQ(ColourSlotForVehicle(-1), 0);
    EXPECT_EQ(ColourSlotForVehicle(31), 31);
    // There are 32 slots, 0 to 31. An index outside them falls back to slot 0.
    EXPECT_EQ(ColourSlotForVehicle(32), 0);
    // Just the value 1 counts as on; 2 is nonzero and still off.
    EXPECT_FALSE(StoredSwitchOn(2));
    EXPECT_TRUE(StoredSwitchOn(1));
    EXPECT_EQ(EmptySlotLabel(2), L"- 3 -");
    EXPECT_EQ(EmptySlotLabel(31), L"- 32 -");
}

} // namespace
