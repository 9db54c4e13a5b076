#include "program/model/vehicledata/SightLines.h"

#include "program/model/vehicle/Car.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

TEST(SightLineVector, EraseMovesTheFollowingLinesDown)
{
    CSightLineVector lines;
    for (int k = 0; k < 3; ++k) lines.Insert({k, k + 1, {double(k), 0, 0}, {}});
    EXPECT_FALSE(lines.Erase(3));
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines.Erase(1));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].car1, 0);
    EXPECT_EQ(lines[1].car1, 2);
    EXPECT_EQ(lines[1].point1.x, 2.0);
    // A fresh record is all zero.
    const CSightLine fresh;
    EXPECT_EQ(fresh.car1 | fresh.car2, 0);
    EXPECT_EQ(fresh.point1.x + fresh.point1.y + fresh.point1.z + fresh.point2.x + fresh.point2.y + fresh.point2.z, 0.0);
}

class SightPoint : public CarTest {};

// A vehicle at (10, 5) heading 90°: the world point 2 m north of it lies
// 2 m ahead on its axis; the height stays what it was.
TEST_F(SightPoint, ComesFromTheWorldPointInTheVehiclesFrame)
{
    CCar& car = g_Cars[0];
    car.GetDynParams().SetPos(10.0, 5.0, 0.0);
    car.GetDynParams().SetPhi(0.0, 0.0, std::numbers::pi / 2);
    const Tensa::Vector3d p = SightPointUnder(car, 10.0, 7.0, 1.25);
    EXPECT_NEAR(p.x, 2.0, 1e-12);
    EXPECT_NEAR(p.y, 0.0, 1e-12);
    EXPECT_EQ(p.z, 1.25);
    // The vehicle moved: the transform follows.
    car.GetDynParams().SetPos(0.0, 0.0, 0.0);
    EXPECT_NEAR(SightPointUnder(car, 0.0, -3.0, 0.0).x, -3.0, 1e-12);
}

} // namespace
