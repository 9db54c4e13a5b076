#include "program/model/vehicle/RunResultsLink.h"
#include "program/model/vehicle/CarPicking.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <cmath>
#include <numbers>

namespace {

using PathFollowing = CarTest;
constexpr double kPi = std::numbers::pi;

TEST_F(PathFollowing, WindowIsClosedAtBothEndsAndEndsAtTheFirstCollision)
{
    CarTrackParams p;
    p.tStart = 1.0;
    p.tEnd = 2.0;
    EXPECT_TRUE(p.IsActive(1.0));
    EXPECT_TRUE(p.IsActive(2.0));
    EXPECT_FALSE(p.IsActive(2.0001));
    // Without a stored collision only the window counts.
    p.endAtCollision = true;
    EXPECT_TRUE(p.IsActive(1.5));

    struct OneCollision : RunResultsLink {
        bool FirstCollisionTime(double& t) const override { return t = 1.2, true; }
    } results;
    SetRunResultsLink(&results);
    EXPECT_TRUE(p.IsActive(1.2));
    EXPECT_FALSE(p.IsActive(1.3));
    p.endAtCollision = false;
    EXPECT_TRUE(p.IsActive(1.3));
    SetRunResultsLink(nullptr);
}

TEST_F(PathFollowing, PidIntegratesByTrapezoidsAndDropsTheDerivativeAtOneTime)
{
    CPIDCtrl pid;
    pid.coeff[0] = 1.0;
    pid.coeff[1] = 2.0;
    pid.coeff[2] = 3.0;
    // From time 0 and error 0: integral (0 + 1) / 2 x 0.1, derivative (1 - 0) / 0.1.
    EXPECT_DOUBLE_EQ(pid.Step(1.0, 0.1), 2.0 * 0.05 + 1.0 + 3.0 * 10.0);
    EXPECT_DOUBLE_EQ(pid.Step(1.0, 0.1), 2.0 * 0.05 + 1.0);
    pid.Reset();
    EXPECT_EQ(pid.coeff[2], 3.0);
    EXPECT_EQ(pid.integral, 0.0);

    CPIDCtrl p;
    p.coeff[0] = 40.0;
    EXPECT_DOUBLE_EQ(p.Step(-0.3, 0.01), -12.0);
    EXPECT_DOUBLE_EQ(p.Step(0.5, 0.02), 20.0);
}

TEST_F(PathFollowing, FollowPointAndDirectionOfTravel)
{
    CCar& car = g_Cars[0];
    g_nCars = 1;
    car.m_TrackParams.x = 2.0;
    car.m_TrackParams.y = 1.0;
    car.GetDynParams().SetPhi(0, 0, kPi / 2);
    Tensa::Vector2d f;
    car.CalcFollowPoint(f);
    EXPECT_NEAR(f.x, -1.0, 1e-12);
    EXPECT_NEAR(f.y, 2.0, 1e-12);

    // Moving the vehicle by its offset puts the follow point where the centre was.
    car.GetDynParams().SetPosXY(10.0, 20.0);
    ShiftCarByFollowOffset(0, 1.0);
    EXPECT_NEAR(car.GetCOGPos().x, 11.0, 1e-12);
    EXPECT_NEAR(car.GetCOGPos().y, 18.0, 1e-12);

    // The follow path is built on the first query.
    car.AddTrackPoint({0, 0});
    car.AddTrackPoint({50, 0});
    car.AddTrackPoint({100, 0});
    const struct {
        double yaw, heading;
    } cases[] = {{kPi / 2, 0.0}, {100 * kPi / 180, -kPi}, {-100 * kPi / 180, -kPi}, {0.2, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        car.GetDynParams().SetPhi(0, 0, c.yaw);
        Tensa::Vector2d point;
        double heading = 99.0;
        car.FindNstInterPoint({30, 5}, point, &heading);
        EXPECT_NEAR(point.x, 30.0, 1e-9);
        EXPECT_NEAR(point.y, 0.0, 1e-12);
        EXPECT_NEAR(heading, c.heading, 1e-12);
    }
}

// A vehicle standing in its start position, body from x = -2 to 2 and y = -1 to 1 about its centre.
CCar& PickCar(int slot, double x, double y, double length = 4.0)
{
    g_nCars = static_cast<int16_t>(std::max<int>(g_nCars, slot + 1));
    CCar& car = g_Cars[slot];
    car.m_dWheelX[0] = length / 2 - 0.5;
    car.m_dFrontOverhang = 0.5;
    car.m_dLength = length;
    car.m_dWidth = 2.0;
    car.GetDynParams().SetPosXY(x, y);
    return car;
}

TEST_F(PathFollowing, PickCarAtFindsTheNearestBodyPoint)
{
    PickCar(0, 0, 0);
    PickCar(1, 0, 0);
    double distance = 0;
    int kind = -1, subsystem = 5;
    // Two vehicles in one place: the lower index wins; a corner 0.2 m away.
    EXPECT_EQ(PickCarAt({2.0f, 1.2f}, 0, distance, kind, &subsystem), 0);
    EXPECT_NEAR(distance, 0.2, 1e-6);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(subsystem, -1);
    // Near the centre of gravity.
    EXPECT_EQ(PickCarAt({0.1f, 0.0f}, 0, distance, kind), 0);
    EXPECT_EQ(kind, 1);
    // Outside the body enlarged by 1.25.
    EXPECT_EQ(PickCarAt({2.0f, 1.3f}, 0, distance, kind), -1);
    // A switched-off vehicle is not picked.
    g_Cars[0].SetSimStatus(CCar::SwitchedOff);
    EXPECT_EQ(PickCarAt({2.0f, 1.2f}, 0, distance, kind), 1);
}

TEST_F(PathFollowing, PickCarAtNeedsABodyPointWithinTwentyMetres)
{
    // 100 m long: (30, 0) is inside the body but 20.02 m from the front corners.
    PickCar(0, 0, 0, 100.0);
    double distance = 0;
    int kind = -1;
    EXPECT_EQ(PickCarAt({30.0f, 0.0f}, 0, distance, kind), -1);
    EXPECT_NEAR(distance, std::hypot(20.0, 1.0), 1e-5);
    EXPECT_EQ(PickCarAt({31.0f, 0.0f}, 0, distance, kind), 0);
}

TEST_F(PathFollowing, PickCarAtInATargetPosition)
{
    CCar& car = PickCar(0, 0, 0);
    // The second intermediate position is kind 4 (kind 2 is the first).
    car.SetTargetPos({50.0, 10.0, 0.0}, {0.0, 0.0, kPi / 2}, kTargetIntermediate, 1);
    car.m_AxleData.startPos = Tensa::Vector3d(-30.0, 0.0, 0.0);
    double distance = 0;
    int kind = -1;
    // Turned by 90°: the front-left corner lies at (49, 12).
    EXPECT_EQ(PickCarAt({49.0f, 12.3f}, 4, distance, kind), 0);
    EXPECT_NEAR(distance, 0.3, 1e-5);
    EXPECT_EQ(PickCarAt({49.0f, 12.3f}, 2, distance, kind), -1);
    EXPECT_EQ(PickCarAt({49.0f, 12.3f}, 1, distance, kind), -1);
    // A target not yet valid is picked where the entered start is.
    EXPECT_EQ(PickCarAt({-30.1f, 0.0f}, 1, distance, kind), 0);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(PickCarAt({-30.1f, 0.0f}, 4, distance, kind), -1);
}

} // namespace
