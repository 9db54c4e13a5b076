/*
 * Checks how a braking deceleration becomes a vehicle's starting pitch angle. LoadPitchPairs reads
 * the stored deceleration of each vehicle in the global table and pairs it with its pitch;
 * ApplyPitchPairs writes such pairs back to the vehicles. The fixture puts two active vehicles
 * into g_Cars, and the tests then alter single fields.
 */
#include "program/model/vehicledata/PitchAngle.h"

#include "program/model/vehicle/Car.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class PitchAngleTest : public CarTest {
protected:
    PitchAngleTest()
    {
        g_nCars = 2;
        for (int c = 0; c < 2; ++c) {
            CCar& car = g_Cars[c];
            MakeCar(car);
            car.m_dMass = 1200.0;
            car.m_dCogHeight = 0.55;
            car.m_AxleData.loadedCogPos = 45.0;
            car.m_SimStatus = CCar::Active;
        }
    }
};

TEST_F(PitchAngleTest, StoredDecelerationGivesThePitch)
{
    g_Cars[0].m_dPitchDecel = 6.0;
    g_Cars[1].m_dPitchDecel = std::numeric_limits<double>::quiet_NaN(); // nothing usable stored
    const PitchPairs pairs = LoadPitchPairs();
    ASSERT_EQ(pairs.count, 2);
    EXPECT_EQ(pairs.pair[0].decel, 6.0);
    EXPECT_EQ(pairs.pair[0].pitch, g_Cars[0].GetInitialPitchAngle(6.0));
    // Without a braking phase after the start point: no deceleration.
    EXPECT_EQ(pairs.pair[1].decel, 0.0);
    EXPECT_EQ(pairs.pair[1].pitch, g_Cars[1].GetInitialPitchAngle(0.0));

    g_Cars[0].m_AxleData.cogHeight = 0.0;
    // Without a centre of gravity height there is no pitch, whatever the deceleration.
    EXPECT_EQ(PitchForDeceleration(0, 6.0), 0.0);
    // Index 5 lies beyond the two vehicles in use and gives zero as well.
    EXPECT_EQ(PitchForDeceleration(5, 6.0), 0.0);
}

TEST_F(PitchAngleTest, OnlyActiveVehiclesAtTheirStartTakeThePitch)
{
    PitchPairs pairs;
    pairs.count = 2;
    pairs.pair[0] = {6.0, -0.02};
    pairs.pair[1] = {5.0, -0.01};
    // The deactivated vehicle must keep its own start angle of 0.005 and gain neither deceleration
    // nor pitch, although a pair is present for it.
    g_Cars[1].m_SimStatus = CCar::Deactivated;
    g_Cars[1].m_AxleData.startPhi.y = 0.005;
    ApplyPitchPairs(pairs);
    EXPECT_EQ(g_Cars[0].m_AxleData.startPhi.y, -0.02);
    EXPECT_EQ(g_Cars[0].m_dPitchDecel, 6.0);
    EXPECT_EQ(g_Cars[0].m_dPitchAngle, -0.02);
    EXPECT_EQ(g_Cars[1].m_AxleData.startPhi.y, 0.005);
    EXPECT_EQ(g_Cars[1].m_dPitchDecel, 0.0);
    EXPECT_EQ(g_Cars[1].m_dPitchAngle, 0.0);
}

} // namespace
