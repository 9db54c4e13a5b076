/*
 * Checks the conversion between wind values as they are shown for editing and as the program keeps
 * them. Direction in degrees and speed pass through StoreWindSettings into the global vector
 * g_vWindVel and come back through LoadWindSettings, using the global unit factors that the
 * fixture sets. The coefficients of a vehicle pass through an array of values, and only the
 * entries marked as changed are written back.
 */
#include "program/model/vehicledata/WindParams.h"

#include "program/core/AppHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class WindParamsTest : public ::testing::Test {
protected:
    // One stored speed unit shows as 3.6, so a missing conversion cannot go unnoticed as it would
    // with a factor of 1.
    WindParamsTest()
    {
        g_Mps2Vel = 3.6;
        g_Vel2Mps = 1 / 3.6;
    }
    ~WindParamsTest() override
    {
        // These globals outlive the test, so they are set to neutral values for whatever runs
        // next.
        g_Mps2Vel = g_Vel2Mps = 1.0;
        g_vWindVel = Tensa::Vector3d(0, 0, 0);
        g_bAirDrag = 0;
        g_dWindTStart = g_dWindTEnd = 0;
    }
};

TEST_F(WindParamsTest, DirectionAndSpeedRoundTripThroughTheWindVector)
{
    WindSettings s;
    s.direction = 90;
    s.speed = 20;
    s.tStart = 1.5;
    s.tEnd = 4;
    s.check = 1;
    StoreWindSettings(s);
    // At 90 degrees the wind points along y with 20 / 3.6 = 5.5556.
    EXPECT_NEAR(g_vWindVel.x, std::cos(M_PI / 2) * 20 / 3.6, 1e-12);
    EXPECT_NEAR(g_vWindVel.y, 5.5555555555555555, 1e-12);
    EXPECT_EQ(g_vWindVel.z, 0.0);
    EXPECT_EQ(g_bAirDrag, 1);
    const WindSettings back = LoadWindSettings();
    EXPECT_EQ(back.direction, 90.0);
    EXPECT_NEAR(back.speed, 20.0, 1e-12);
    EXPECT_EQ(back.tStart, 1.5);
    EXPECT_EQ(back.tEnd, 4.0);
}

TEST_F(WindParamsTest, DirectionIsRoundedToTwoDecimalsAndZeroForNoWind)
{
    struct Case {
        double x, y, direction, speed;
    };
    // Negative zeros have a case of their own because atan2(-0.0, -0.0) is -180 degrees, while no
    // wind has to show 0.
    const Case cases[] = {
        {0, 0, 0, 0},
        {-0.0, -0.0, 0, 0},
        {-1, 0, 180, 3.6},
        {1, -1, -45, std::sqrt(2.0) * 3.6},
        {std::cos(0.5), std::sin(0.5), 28.65, 3.6}, // 28.6479 degrees
    };
    for (const Case& c : cases) {
        g_vWindVel = Tensa::Vector3d(c.x, c.y, 0);
        const WindSettings s = LoadWindSettings();
        EXPECT_DOUBLE_EQ(s.direction, c.direction) << c.x << ", " << c.y;
        EXPECT_NEAR(s.speed, c.speed, 1e-12) << c.x << ", " << c.y;
    }
}

TEST_F(WindParamsTest, PointsOfApplicationShowInPercentAndOnlyChangedValuesAreStored)
{
    CarWindParams params;
    params.cf = 0.7;
    params.kfy = 0.25;
    params.krz = 0.4;
    // 0.123 × 100 / 100 is not 0.123 again.
    params.kry = 0.123;
    params.entries.resize(3);
    WindCarValues values = LoadCarWindValues(params);
    EXPECT_EQ(values[0], 0.7);
    // Entries 4 and 10 are percentages, so 0.25 shows as 25; entry 0 shows as stored.
    EXPECT_EQ(values[4], 25.0);
    EXPECT_EQ(values[10], 40.0);
    // If the way back were exact, an unwanted write to kry would not be noticed below.
    ASSERT_NE(values[6] / 100.0, 0.123);
    // Nothing changed: nothing is written, the force table stays.
    const CarWindParams before = params;
    StoreCarWindValues(params, values, WindCarChanges{});
    EXPECT_EQ(params.entries.size(), 3u);
    EXPECT_EQ(params.kry, 0.123);
    EXPECT_EQ(params.kfy, 0.25);
    values[4] = 50;
    values[1] = 1.3;
    values[0] = 9; // not marked: stays
    WindCarChanges changed{};
    // Entry 4 goes back as 50 / 100 = 0.5, entry 1 as 1.3 without scaling.
    changed[4] = changed[1] = true;
    StoreCarWindValues(params, values, changed);
    EXPECT_EQ(params.kfy, 0.5);
    EXPECT_EQ(params.cs, 1.3);
    EXPECT_EQ(params.cf, before.cf);
    EXPECT_EQ(params.kry, 0.123);
    EXPECT_EQ(params.krz, before.krz);
    EXPECT_EQ(params.entries.size(), 3u);
}

} // namespace
