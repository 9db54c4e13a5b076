/*
 * Checks the calculations behind the drive train figures: top speed per gear, drive type, and the
 * steps and scales of the engine diagram's axes. They are plain functions that take their input as
 * arguments, so a test needs at most one car and one engine record. Input without a usable answer
 * gives an empty optional or a bounded number.
 */
#include "program/model/vehicledata/DriveTrainSheetData.h"

#include "program/model/vehicle/Car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Speeds come in m/s and are shown as whole km/h, since "%.lf" means no decimals. An empty
// optional becomes an empty string, so "no speed" can stand in the same comparisons.
std::string KmH(const std::optional<double>& v)
{
    if (!v) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.lf", *v * 3.6);
    return text;
}

TEST(DriveTrainSheetData, TopSpeedPerGearUsesTheDrivenAxle)
{
    auto car = std::make_unique<CCar>();
    car->SetAllWheelsDefaultValues();
    CarEngineData e;
    const char* expected[] = {"54", "91", "137", "187", "228"};
    for (int g = 1; g <= 5; ++g) EXPECT_EQ(KmH(GearTopSpeed(e, g, DrivenAxleRadius(*car, 0))), expected[g - 1]);
    EXPECT_EQ(KmH(GearTopSpeed(e, 6, 0.31)), "") << "beyond the gearbox";

    // Only radius 1 changes, from 0.31 to 0.35. A share of 0.0 uses it, and 54 grows by 0.35 /
    // 0.31 to 61; a share of 1.0 uses the other axle and stays at 54.
    car->m_dTireRadius[1] = 0.35;
    EXPECT_EQ(KmH(GearTopSpeed(e, 1, DrivenAxleRadius(*car, 0.0))), "61");
    EXPECT_EQ(KmH(GearTopSpeed(e, 1, DrivenAxleRadius(*car, 1.0))), "54");
    e.ratio[2] = 0;
    EXPECT_EQ(KmH(GearTopSpeed(e, 2, 0.31)), "");
    // ratio[0] is no gear of its own but enters the speed of gear 1, so a 0 there leaves no speed
    // although ratio[1] is intact.
    e.ratio[0] = 0;
    EXPECT_EQ(KmH(GearTopSpeed(e, 1, 0.31)), "");
}

TEST(DriveTrainSheetData, FewerGearsSetTheOthersToOne)
{
    CarEngineData e;
    e.gearCount = 3;
    // Gears up to the count keep their ratio; those above it, up to 16, get 1.0 and not 0, which
    // would give no speed.
    ResetUnusedGears(e);
    EXPECT_DOUBLE_EQ(e.ratio[3], 1.66);
    for (int g = 4; g <= 16; ++g) EXPECT_DOUBLE_EQ(e.ratio[g], 1.0) << g;
}

TEST(DriveTrainSheetData, DriveTypeAndFrontShare)
{
    const struct {
        double share;
        int index;
    } cases[] = {{0.3, 3}, {0.5, 2}, {0.0, 1}, {1.0, 0}, {0.7, 0}, {0.295, 3}};
    for (const auto& c : cases) EXPECT_EQ(DriveTypeOfFrontShare(c.share), c.index) << c.share;
    EXPECT_DOUBLE_EQ(FrontShareOfDriveType(1), 0.0);
    EXPECT_DOUBLE_EQ(FrontShareOfDriveType(3), 0.3);
}

TEST(DriveTrainSheetData, AxisSteps)
{
    // The top is the next multiple of 2500, and an exact multiple stays: 5000 remains, 5001 gives
    // 7500.
    EXPECT_EQ(SpeedAxisTop(6600), 7500);
    EXPECT_EQ(SpeedAxisTop(5000), 5000);
    EXPECT_EQ(SpeedAxisTop(5001), 7500);
    const struct {
        double torque;
        // A fifth of the torque is rounded up to tens: 150 / 5 = 30, but 151 / 5 = 30.2 gives 40.
        // The step is at least 10, and a huge torque is capped so that the result fits an int.
        int step;
    } cases[] = {{150, 30}, {151, 40}, {1, 10}, {0.5, 10}, {0, 10}, {1e300, 20000010}};
    for (const auto& c : cases) EXPECT_EQ(TorqueAxisStep(c.torque, 1.0), c.step) << c.torque;
    // The flat curve still gives a finite scale: 5 steps of 10 N·m over 100 pixels.
    EXPECT_DOUBLE_EQ(TorqueScale(100, 0, 1.0), -2.0);
    // The scale uses the rounded axis top, 300 / 7500 = 0.04, and not the 6600 itself.
    EXPECT_DOUBLE_EQ(RpmScale(300, 6600), 0.04);
}

TEST(DriveTrainSheetData, EngineSpeedLabelFollowsTheLanguageFile)
{
    // Case does not matter, but the language has to begin the file name: xger64.dll gets the
    // general label.
    EXPECT_EQ(EngineSpeedAxisLabel(L"GER64.DLL"), L"n (U/min)");
    EXPECT_EQ(EngineSpeedAxisLabel(L"hun64.dll"), L"n (U/min)");
    EXPECT_EQ(EngineSpeedAxisLabel(L"eng64.dll"), L"n (rpm)");
    EXPECT_EQ(EngineSpeedAxisLabel(L"xger64.dll"), L"n (rpm)");
}

} // namespace
