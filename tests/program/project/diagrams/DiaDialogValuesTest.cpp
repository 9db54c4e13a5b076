/*
 * Tests the conversions between the program's data and the values in the diagram dialogs: mirror
 * flags and offsets of a vehicle, export steps in the shown length unit, and vehicle colours
 * handed to curves.
 */
#include "program/project/diagrams/DiaDialogValues.h"

#include "program/core/AppHelpers.h"
#include "program/model/vehicle/Car.h"

#include <gtest/gtest.h>

namespace {

TEST(DiaDialogValues, MirrorsShowSetOnlyAtMinusOneAndGoBackAsPlusOrMinusOne)
{
    CCar car;
    car.m_dDiaMirror[0] = -0.5;
    car.m_dDiaMirror[1] = -1.0;
    car.m_dDiaMirror[2] = 1.0;
    car.m_dWayOffset = 4;
    car.m_dTimeOffset = 5;
    car.m_dDiaOffset2 = 6;
    DiaOffsetValues v = GetDiaOffsetValues(car);
    EXPECT_EQ(v.wayMirrored, 0);
    EXPECT_EQ(v.timeMirrored, 1);
    EXPECT_EQ(v.speedMirrored, 0);
    EXPECT_EQ(v.wayWayOffset, 4);
    EXPECT_EQ(v.wayTimeOffset, 5);
    EXPECT_EQ(v.speedWayOffset, 6);
    v.speedMirrored = 1;
    // Writes all three mirrors and not just the changed one: the stray -0.5 was shown as not set
    // and becomes 1.0.
    SetDiaOffsetValues(car, v);
    EXPECT_EQ(car.m_dDiaMirror[0], 1.0);
    EXPECT_EQ(car.m_dDiaMirror[1], -1.0);
    EXPECT_EQ(car.m_dDiaMirror[2], -1.0);
    EXPECT_EQ(car.m_dDiaMirror[3], 1.0); // not the dialog's
}

TEST(DiaDialogValues, ExportStepShowsDistancesInTheLengthUnit)
{
    const double metric = g_m2Ft;
    g_m2Ft = 1.0 / 0.3048;
    // 0.5 m is 1.6404 ft, shown as 1.64; with 1 as the second argument the step passes unchanged.
    EXPECT_DOUBLE_EQ(DiaExportStepShown(0.5, 0), 1.64);
    EXPECT_DOUBLE_EQ(DiaExportStepShown(0.5, 1), 0.5);
    EXPECT_DOUBLE_EQ(DiaExportStepFromShown(1.64, 0), 1.64 * 0.3048);
    EXPECT_DOUBLE_EQ(DiaExportStepFromShown(0.25, 1), 0.25);
    g_m2Ft = metric;
}

TEST(DiaDialogValues, VehicleColoursRepeatEveryThirtyTwoSlots)
{
    for (int i = 0; i < kCarTableSize; ++i) g_Cars[i].m_Colors[0] = 1000u + static_cast<uint32_t>(i);
    uint32_t colors[kDiaCurveColorCount] = {};
    TakeVehicleColors(colors);
    EXPECT_EQ(colors[0], 1000u);
    EXPECT_EQ(colors[31], 1031u);
    EXPECT_EQ(colors[32], 1000u);
    // 199 % 32 is 7, which gives 1007.
    EXPECT_EQ(colors[199], 1000u + 199 % 32);
    EXPECT_EQ(DiaCurveColorIndex(230), 30);
    for (CCar& car : g_Cars) car.m_Colors[0] = 0;
}

} // namespace
