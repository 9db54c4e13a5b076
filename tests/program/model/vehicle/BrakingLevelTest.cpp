/*
 * Checks how a demanded deceleration becomes braking levels on four wheels, and how the stability
 * control brakes a single front wheel against unwanted yaw. The tests prepare the global
 * g_Cars[0], call SetActBrakingLevel or StabilityControl and read the outcome from m_Sim.level,
 * where braking is negative. The stability control also keeps the time and levels of its last
 * decision in the car, so a test that wants a fresh decision first moves that time far into the
 * past.
 */
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "program/model/vehicle/CarDynamics.h"

#include <algorithm>
#include <cmath>

namespace {

using BrakingLevel = CarTest;

// Returns a reference to the global g_Cars[0], so a second call hands back the same car, not a
// separate one. MakeCar fills the car before UserToModel and InitBrakeForceDist work on it.
CCar& FourWheeler()
{
    CCar& car = g_Cars[0];
    g_nCars = 1;
    CarTest::MakeCar(car);
    car.UserToModel();
    car.InitBrakeForceDist();
    for (int i = 0; i < 4; ++i) car.m_Sim.mu[i] = 1.0;
    return car;
}

TEST_F(BrakingLevel, PositiveDemandChangesNothing)
{
    CCar& car = FourWheeler();
    for (int i = 0; i < 4; ++i) car.m_Sim.level[i] = 0.1 * i;
    car.SetActBrakingLevel(2.0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(car.m_Sim.level[i], 0.1 * i);
}

TEST_F(BrakingLevel, WithoutCentreOfGravityHeightEveryWheelBrakesAlike)
{
    CCar& car = FourWheeler();
    car.m_AxleData.cogHeight = 0.0;
    // Half of 9.81 m/s² is 4.905, hence the level -0.5 on each wheel.
    car.SetActBrakingLevel(-4.905);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(car.m_Sim.level[i], -0.5);
}

TEST_F(BrakingLevel, WeightedLevelsReachTheDeceleration)
{
    CCar& car = FourWheeler();
    ASSERT_EQ(car.WheelCount(), 4);
    car.SetActBrakingLevel(-5.0);
    EXPECT_EQ(car.m_Sim.level[0], car.m_Sim.level[1]);
    EXPECT_EQ(car.m_Sim.level[2], car.m_Sim.level[3]);
    EXPECT_LT(car.m_Sim.level[0], 0.0);
    EXPECT_LT(car.m_Sim.level[2], 0.0);
    // The way back: levels turn into positive percentages, -0.5 into 50 for instance, and the
    // deceleration computed from them must be the 5 m/s² asked for.
    CNewSeq50 phase;
    phase.type = SeqType::Braking;
    for (int i = 0; i < 4; ++i) phase.values[i] = -car.m_Sim.level[i] * 100.0;
    EXPECT_NEAR(std::fabs(car.GetSeqBrakingAccIntensity(phase)), 5.0, 0.001);
}

TEST_F(BrakingLevel, ZeroStaticLoadsGiveNoLevelInsteadOfNaN)
{
    CCar& car = FourWheeler();
    for (int i = 0; i < 4; ++i) car.m_dStaticLoad[i] = 0.0;
    car.SetActBrakingLevel(-5.0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(car.m_Sim.level[i], 0.0) << i;
}

// A car driving straight at 20 m/s with the stability control on.
CCar& EspCar(double yawRate, double mu)
{
    CCar& car = FourWheeler();
    car.m_bESP = 1;
    // With the last decision this far back, the next StabilityControl call decides anew instead of
    // repeating stored levels.
    car.m_dEspLastTime = -1e30;
    for (int i = 0; i < 4; ++i) {
        car.m_Sim.mu[i] = mu;
        car.m_Sim.level[i] = 0.0;
        car.m_Sim.steer[i] = 0.0;
    }
    car.GetDynParams().SetVel(20.0, 0.0, 0.0);
    car.GetDynParams().SetAVel(Tensa::Vector3d(0.0, 0.0, yawRate));
    return car;
}

TEST_F(BrakingLevel, StabilityControlBrakesOneWheelAgainstTheYaw)
{
    // Straight wheels want no yaw: the error is the yaw rate, the gain 0.6.
    const struct {
        double yawRate, mu;
        int wheel;
        double level;
    } cases[] = {
        {0.5, 1.0, 1, -0.3}, {-0.5, 1.0, 0, -0.3}, {2.0, 1.0, 1, -0.8}, {-2.0, 0.5, 0, -0.5}, {0.05, 1.0, -1, 0.0},
    };
    // An error of 0.5 gives 0.5 · 0.6 = 0.3. An error of 2.0 would give 1.2 but stops at 0.8 on
    // friction 1.0 and at 0.5 on friction 0.5. An error of 0.05 stays inside the dead band, so no
    // wheel brakes (wheel -1).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yawRate);
        CCar& car = EspCar(c.yawRate, c.mu);
        car.StabilityControl();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(car.m_Sim.level[i], i == c.wheel ? c.level : 0.0, 1e-12) << i;
            EXPECT_EQ(car.m_dEspLevel[i], car.m_Sim.level[i]);
        }
        EXPECT_EQ(car.m_dEspLastTime, car.GetLocalTime());
    }
}

TEST_F(BrakingLevel, StabilityControlTargetFollowsTheSteering)
{
    // A left turn: the target is v / max(R_min, R), R_min = v² / (mu · 4 m/s²).
    CCar& car = EspCar(0.0, 1.0);
    car.m_Sim.steer[0] = car.m_Sim.steer[1] = 0.05;
    // At 20 m/s and friction 1.0 the smallest radius is 400 / 4 = 100 m, so the target yaw rate
    // cannot exceed 0.2 rad/s.
    const double radius = 0.5 * std::fabs(car.CalcWendekreis(0.05, 0.0));
    const double target = 20.0 / std::max(400.0 / 4.0, radius);
    car.GetAVel().z = target;
    car.StabilityControl();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(car.m_Sim.level[i], 0.0);
    // On a slippery road the same yaw rate is too much: the outer front wheel brakes.
    for (int i = 0; i < 4; ++i) car.m_Sim.mu[i] = 0.2;
    // The local time has not moved since the first call; without this the second call would fall
    // into the same control interval.
    car.m_dEspLastTime = -1e30;
    car.StabilityControl();
    const double excess = target - 20.0 / std::max(400.0 / (0.2 * 4.0), radius);
    ASSERT_GT(excess, car.m_dEspDeadBand);
    EXPECT_NEAR(car.m_Sim.level[1], -std::min(excess * 0.6, 0.2), 1e-12);
    EXPECT_EQ(car.m_Sim.level[0], 0.0);
}

TEST_F(BrakingLevel, BetweenDecisionsTheControlsBrakingStays)
{
    CCar& car = EspCar(0.5, 1.0);
    car.StabilityControl();
    // A phase releases the brakes within the control interval.
    car.m_Sim.level[1] = 0.0;
    car.m_Sim.level[2] = -0.4;
    // Still inside the interval: wheel 1 gets back the stored -0.3, while wheel 2, which the
    // control did not brake, keeps its -0.4.
    car.m_dLocalTime = 0.02;
    car.StabilityControl();
    EXPECT_NEAR(car.m_Sim.level[1], -0.3, 1e-12);
    EXPECT_EQ(car.m_Sim.level[2], -0.4);
    EXPECT_EQ(car.m_Sim.level[0], 0.0);
}

TEST_F(BrakingLevel, StabilityControlOffDoesNothing)
{
    CCar& car = EspCar(2.0, 1.0);
    car.m_bESP = 0;
    car.StabilityControl();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(car.m_Sim.level[i], 0.0);
}

} // namespace
