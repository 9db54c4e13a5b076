#include "program/model/terrain/RoadList.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <cmath>

namespace {

using namespace model_test;

class KinematicModel : public CarTest {
protected:
    KinematicModel() { g_nSimModel = 1; }
};

TEST_F(KinematicModel, BrakesStraightToTheStoppingDistance)
{
    const double v0 = 20.0, mu = 0.8;
    CCar& car = RunCar(0, v0, {StartPhase(), LevelPhase(100.0, 100.0)});
    const double x0 = car.GetCOGPos().x;
    int calls = 0, result = 0;
    while (result == 0 && calls < 10000) {
        result = car.modelkin(kDt, 10);
        ++calls;
    }
    ASSERT_EQ(result, 4);
    // The braked speed falls by μ g per step, the position follows with the new speed.
    const double braking = v0 * v0 / (2 * mu * kG);
    EXPECT_NEAR(car.GetCOGPos().x - x0, braking, 0.3);
    EXPECT_LE(car.GetDynParams().GetVel().Length(), 0.1 / 3.6);
    EXPECT_NEAR(car.GetCOGPos().y, 0.0, 1e-9);
    EXPECT_NEAR(car.GetOrient().z, 0.0, 1e-12);
    // Stopping jumps the clock to the end of the requested steps.
    EXPECT_NEAR(car.GetLocalTime(), calls * 10 * kDt, 1e-9);
    // Wheels that carry the deceleration roll with the vehicle.
    EXPECT_NEAR(car.m_WheelState[0].fx, -mu * car.m_WheelState[0].fz, 1e-6 * (1 + car.m_WheelState[0].fz));
}

TEST_F(KinematicModel, BelowTheStopThresholdReturns4WithTheTimeJump)
{
    CCar& car = RunCar(0, 0.02, {StartPhase(), LevelPhase(100.0, 100.0)});
    car.m_dLocalTime = 0.6;
    const double x0 = car.GetCOGPos().x;
    EXPECT_EQ(car.modelkin(kDt, 10), 4);
    EXPECT_NEAR(car.GetLocalTime(), 0.6 + 10 * kDt, 1e-12);
    // Only the step in which the criterion held moved the vehicle.
    EXPECT_LT(car.GetCOGPos().x - x0, 0.02 * kDt + 1e-12);
}

TEST_F(KinematicModel, SteeredVehicleFollowsItsCircle)
{
    const double v = 10.0, delta = 0.1;
    CCar& car = RunCar(0, v, {StartPhase(), LevelPhase(0.0, 1000.0)});
    for (int i = 0; i < 2; ++i) car.modelkin(kDt, 1); // into the coasting phase
    // The phase holds its steering angles.
    car.GetActSeq()->seq.steerAtBegin[0] = car.GetActSeq()->seq.steerAtBegin[1] = delta;
    const double L = car.m_dWheelX[0] - car.m_dWheelX[2];
    // Mean of the front and rear wheels' distances to the pole of the two axles.
    const double rho = (L / std::sin(delta) * std::cos(delta) + L / std::sin(delta)) / 2;
    const Tensa::Vector3d p0 = car.GetCOGPos();
    const double psi0 = car.GetOrient().z;
    const Tensa::Vector2d centre(p0.x - rho * std::sin(psi0), p0.y + rho * std::cos(psi0));
    const double speed0 = car.GetDynParams().GetVel().Length();
    for (int i = 0; i < 200; ++i) {
        car.modelkin(kDt, 1);
        const Tensa::Vector3d& p = car.GetCOGPos();
        ASSERT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), rho, 0.02) << "step " << i;
    }
    // One second on the circle: the course turned by v t / ρ.
    EXPECT_NEAR(car.GetDynParams().GetVel().Length(), speed0, 1e-9);
    const Tensa::Vector3d& vel = car.GetDynParams().GetVel();
    EXPECT_NEAR(std::atan2(vel.y, vel.x), psi0 + speed0 * 1.0 / rho, 1e-6);
}

TEST_F(KinematicModel, WheelsRollOnlyWhileTheirFrictionCarriesTheDeceleration)
{
    // Half braking asks for 0.5 g; a wheel rolls while μ 9.81 0.95 >= |a|.
    struct Case {
        const char* name;
        double mu;
        bool rolls;
    } const cases[] = {{"dry road rolls", 0.8, true}, {"ice slides", 0.3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_nSimModel = 1;
        g_dDefMue = c.mu;
        CCar& car = RunCar(0, 20.0, {StartPhase(), LevelPhase(50.0, 100.0)});
        car.m_dTireRadius[0] = car.m_dTireRadius[1] = 0.3;
        for (int i = 0; i < 3; ++i) car.modelkin(kDt, 1);
        car.m_WheelState[0].spin = 12.0;
        car.m_WheelState[0].phi = 1.5;
        car.modelkin(kDt, 1);
        const double v = car.GetDynParams().GetVel().Length();
        if (c.rolls) {
            EXPECT_NEAR(car.m_WheelState[0].spin, v / 0.3, 1e-9);
            EXPECT_NEAR(car.m_WheelState[0].phi, 1.5 + v / 0.3 * kDt, 1e-9);
        } else {
            EXPECT_EQ(car.m_WheelState[0].spin, 12.0);
            EXPECT_EQ(car.m_WheelState[0].phi, 1.5);
        }
    }
}

TEST_F(KinematicModel, PathVehicleEndsWithItsFollowPointOnThePath)
{
    CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    car.AddTrackPoint({-100, 0});
    car.AddTrackPoint({0, 0});
    car.AddTrackPoint({500, 0});
    car.GetDynParams().SetPosXY(0.0, 0.4);
    car.GetDynParams().SetPhi(0, 0, 0.2);
    car.GetDynParams().SetVel(10 * std::cos(0.2), 10 * std::sin(0.2), 0);
    car.modelkin(kDt, 5);
    Tensa::Vector2d offset;
    car.CalcFollowPoint(offset);
    EXPECT_NEAR(car.GetCOGPos().y + offset.y, 0.0, 1e-9);
    EXPECT_NEAR(car.GetOrient().z, 0.0, 1e-9);
    EXPECT_NEAR(car.GetDynParams().GetVel().y, 0.0, 1e-9);
    EXPECT_GT(car.GetDynParams().GetVel().x, 9.9);

    // Slow: the speed is kept and turned onto the path's tangent.
    car.GetDynParams().SetVel(0.03, 0.04, 0.0);
    car.modelkin(kDt, 1);
    EXPECT_NEAR(car.GetDynParams().GetVel().x, 0.05, 1e-9);
    EXPECT_NEAR(car.GetDynParams().GetVel().y, 0.0, 1e-12);
}

TEST_F(KinematicModel, EachCallSetsTheVehicleOnTheTerrain)
{
    // A 10 % plane rising along x under the whole vehicle: nose up.
    RoadList roads;
    Tensa::Vector3d corners[4] = {{-50, -50, -5}, {50, -50, 5}, {50, 50, 5}, {-50, 50, -5}};
    ASSERT_NE(g_SlopePolygons.AddPolygonFromPoints(0.8, corners, 4, 1), nullptr);
    CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    car.modelkin(kDt, 3);
    EXPECT_NEAR(car.GetDynParams().GetPhi().y, -std::atan(0.1), 1e-6);
}

} // namespace
