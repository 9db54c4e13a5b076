#include "tests/program/model/vehicle/CarTestSupport.h"

#include "program/core/ProgramState.h"
#include "program/model/vehicle/CarDynamics.h"

#include <cmath>
#include <numbers>

namespace {

class MeanValues : public CarTest {
protected:
    MeanValues() : car(g_Cars[0])
    {
        MakeCar(car);
        car.m_nWheels = 4;
        car.m_dCogHeight = 0.55;
        for (int i = 0; i < 4; ++i) {
            car.m_dStaticLoad[i] = f;
            car.m_Sim.mu[i] = 0.8;
        }
        car.m_dWheelX[0] = car.m_dWheelX[1] = 1.2;
        car.m_dWheelX[2] = car.m_dWheelX[3] = -1.5;
        car.m_dWheelY[0] = 0.75;
        car.m_dWheelY[1] = -0.75;
        g_dDefMue = 0.8;
    }
    ~MeanValues() override { g_dDefMue = 0.8; }

    CCar& car;
    const double f = 3000.0;
};

TEST_F(MeanValues, AccelerationIsHeldByFriction)
{
    EXPECT_EQ(car.CalcMeanAcc(), 0.0);
    // Front wheels at half their load: no cap binds, so the load transfer does not count.
    car.m_Sim.level[0] = car.m_Sim.level[1] = -0.5;
    EXPECT_NEAR(car.CalcMeanAcc(), -2 * 0.5 * f * 9.81 / (4 * f), 1e-12);
    // Driving is not limited by the transfer: a level beyond friction counts as the friction.
    car.m_Sim.level[0] = car.m_Sim.level[1] = 1.5;
    EXPECT_NEAR(car.CalcMeanAcc(), 2 * 0.8 * f * 9.81 / (4 * f), 1e-12);

    // Rear braking unloads the rear axle: A = 0.4 (1 - 2 A h / L) at the fixed point.
    car.m_Sim.level[0] = car.m_Sim.level[1] = 0.0;
    car.m_Sim.level[2] = car.m_Sim.level[3] = -0.8;
    const double k = 0.55 / 2.7;
    EXPECT_NEAR(car.CalcMeanAcc(), -9.81 * 0.4 / (1 + 0.8 * k), 1e-3);

    // One axle, and three axles weighted by load.
    car.m_AxleData.axles = 1;
    EXPECT_NEAR(car.CalcMeanAcc(), 0.0, 1e-12);
    car.m_AxleData.axles = 3;
    car.m_nWheels = 6;
    car.m_dStaticLoad[4] = car.m_dStaticLoad[5] = 2 * f;
    car.m_Sim.level[4] = car.m_Sim.level[5] = -1.0;
    car.m_Sim.mu[4] = car.m_Sim.mu[5] = 0.5;
    EXPECT_NEAR(car.CalcMeanAcc(), -(2 * 0.8 * f + 2 * 0.5 * 2 * f) * 9.81 / (8 * f), 1e-12);
    car.m_AxleData.axles = 0;
    EXPECT_EQ(car.CalcMeanAcc(), 0.0);
}

TEST_F(MeanValues, WetFrictionLawSetsTheFirstWheels)
{
    car.m_Sim.wetK = 0.5;
    car.m_Sim.wetN = 1.0;
    car.GetDynParams().SetVel({10, 0, 0});
    for (int i = 0; i < 4; ++i) car.m_Sim.level[i] = -1.0;
    // Every wheel locked at the law's friction, whatever the load transfer.
    const double mu = 2 * 0.5 / (10.0 * 1.0 * 9.81);
    EXPECT_NEAR(car.CalcMeanAcc(), -mu * 9.81, 1e-12);
    EXPECT_DOUBLE_EQ(car.m_Sim.mu[5], mu);
    car.GetDynParams().SetVel({0, 0, 0});
    car.CalcMeanAcc();
    EXPECT_EQ(car.m_Sim.mu[0], 0.8);
    car.m_Sim.wetN = 0.0; // no law: the default friction
    car.GetDynParams().SetVel({3, 0, 0});
    car.CalcMeanAcc();
    EXPECT_EQ(car.m_Sim.mu[0], 0.8);
}

TEST_F(MeanValues, TurningRadiusFromTheSteeredWheels)
{
    EXPECT_EQ(car.CalcMeanCurv(), 0.0);
    const double d = 0.1, l = 2.7;
    car.m_Sim.steer[0] = car.m_Sim.steer[1] = d;
    // Mean of the rear axle's radius l / tan d and the front axle's l / sin d.
    EXPECT_NEAR(car.CalcMeanCurv(), (l / std::tan(d) + l / std::sin(d)) / 2, 1e-9);
    car.m_Sim.steer[0] = car.m_Sim.steer[1] = -d;
    EXPECT_NEAR(car.CalcMeanCurv(), -(l / std::tan(d) + l / std::sin(d)) / 2, 1e-9);
    car.m_AxleData.axles = 1;
    EXPECT_EQ(car.CalcMeanCurv(), 0.0);
}

TEST_F(MeanValues, AckermannAnglesOfTheFrontPair)
{
    const double b = 2.7, c = 1.5;
    double left[2] = {0.1, 0.1};
    car.UpdateLenkungAcker(left);
    EXPECT_DOUBLE_EQ(left[1], 0.1);
    EXPECT_DOUBLE_EQ(left[0], std::atan(b / (b / std::tan(0.1) - c)));
    double right[2] = {-0.1, -0.3};
    car.UpdateLenkungAcker(right);
    EXPECT_DOUBLE_EQ(right[0], -0.1);
    EXPECT_DOUBLE_EQ(right[1], -std::atan(b / (b / std::tan(0.1) - c)));
    // Beyond atan(b / c) the inner wheel stands across.
    double sharp[2] = {-1.2, -1.2};
    car.UpdateLenkungAcker(sharp);
    EXPECT_DOUBLE_EQ(sharp[1], -std::numbers::pi / 2);
    double trailer[2] = {0.1, 0.1};
    car.m_nType = 5;
    car.UpdateLenkungAcker(trailer);
    EXPECT_EQ(trailer[0], 0.1);
}

} // namespace
