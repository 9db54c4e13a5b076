/*
 * Checks the two halves of the sensor position logic without a dialog: copying between g_Cars and
 * a working copy, and turning a picked world point into vehicle coordinates.
 */
#include "program/windows/frame/SensorPositions.h"

#include "program/model/vehicle/Car.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

class SensorPositionsTest : public CarTest {};

TEST_F(SensorPositionsTest, WorkingCopyHoldsTheVehiclesInUseOnly)
{
    g_nCars = 2;
    g_Cars[1].m_dAfterRollover[0] = 0.5;
    g_Cars[1].m_dAfterRollover[2] = -0.2;
    // With g_nCars at 2 this vehicle is not in use: loading leaves its slot at 0, and storing must
    // not overwrite the 9 with the slot's 4.
    g_Cars[2].m_dAfterRollover[1] = 9;
    SensorPositions p = LoadSensorPositions();
    EXPECT_EQ(p.pos[1][0], 0.5);
    EXPECT_EQ(p.pos[1][2], -0.2);
    EXPECT_EQ(p.pos[2][1], 0.0);
    p.pos[0][1] = 1.5;
    p.pos[2][1] = 4;
    StoreSensorPositions(p);
    EXPECT_EQ(g_Cars[0].m_dAfterRollover[1], 1.5);
    EXPECT_EQ(g_Cars[2].m_dAfterRollover[1], 9.0);
}

TEST_F(SensorPositionsTest, PickedWorldPointBecomesTheVehicleFramePointAndZStays)
{
    CCar& car = g_Cars[0];
    car.GetDynParams().SetPos(10, 20, 0.5);
    car.GetDynParams().SetPhi(0, 0, std::numbers::pi / 2);
    // X and Y are the world point, x and y the expected result. For (11, 23) the offset from the
    // car is (1, 3); turned back by 90 degrees it becomes x = 3, y = -1.
    struct Case {
        double X, Y, x, y;
    };
    // Yaw 90°: the vehicle's x axis points along world Y.
    const Case cases[] = {{10, 20, 0, 0}, {10, 22, 2, 0}, {9, 20, 0, 1}, {11, 23, 3, -1}};
    for (const Case& c : cases) {
        // Starting x and y at 7 exposes a coordinate that was not written, as no case expects 7.
        std::array<double, 3> pos{7, 7, 0.3};
        PickSensorPosition(car, c.X, c.Y, pos);
        EXPECT_NEAR(pos[0], c.x, 1e-12) << c.X << ", " << c.Y;
        EXPECT_NEAR(pos[1], c.y, 1e-12) << c.X << ", " << c.Y;
        EXPECT_EQ(pos[2], 0.3);
    }
}

} // namespace
