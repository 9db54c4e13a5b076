/*
 * Checks the two tyre models wheel by wheel, and then the WheelForces step that drives them for a
 * whole car. Tests of a single tyre take TyreCar, choose the force mode with SetMode and call the
 * model directly with velocities, load, friction and a requested force; the results are read from
 * m_WheelState. Tests of the whole car take RollingCar and let WheelForces choose the mode from
 * the wheel levels. The expected values are worked out from the load, friction and radius
 * constants below, so changing one of them shifts the limits in many tests.
 */
#include "tests/program/model/vehicle/CarTestSupport.h"

#include "program/model/vehicle/DefaultTyreModel.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/TMEasyTyreModel.h"

#include <cmath>
#include <numbers>

namespace {

// Load and friction together give a friction limit of 4000 x 0.8 = 3200 N. The radius must match
// the one SetAllWheelsDefaultValues gives, because the expected wheel speeds are computed as v /
// kRadius.
constexpr double kFz = 4000.0;
constexpr double kMu = 0.8;
constexpr double kRadius = 0.31;

using TyreModels = CarTest;

// One wheel of a car with default tyres on axle 0.
CCar& TyreCar()
{
    CCar& car = g_Cars[0];
    car.SetAllWheelsDefaultValues();
    car.m_dMass = 1500.0;
    return car;
}

void SetMode(CCar& car, WheelForceMode mode)
{
    // WheelForces sets these flags itself, so only tests that call a tyre model directly need
    // this, and they need it before the call.
    car.m_Sim.forceFlags = static_cast<uint16_t>(mode);
}

TEST_F(TyreModels, DefaultTyreLocksWhenBrakedBeyondFriction)
{
    CCar& car = TyreCar();
    SetMode(car, WheelForceMode::Brake);
    // An odd starting value, so that the zero below shows the model wrote the spin. The requested
    // 6400 N is twice the friction limit: the wheel locks and the force stays at -3200 N.
    car.m_WheelState[0].spin = 99.0;
    car.DefaultTireModel(0, 20.0, 0.0, 0.0, kFz, kMu, 2 * kFz * kMu, 0.01, 0);
    EXPECT_EQ(car.m_WheelState[0].spin, 0.0);
    EXPECT_DOUBLE_EQ(car.m_WheelState[0].fx, -kFz * kMu);
    EXPECT_EQ(car.m_WheelState[0].fy, 0.0);
}

TEST_F(TyreModels, DefaultTyreSpinsWhenDrivenBeyondFriction)
{
    CCar& car = TyreCar();
    SetMode(car, WheelForceMode::Drive);
    // A small slip angle: the drive force takes the whole friction circle.
    car.DefaultTireModel(0, 20.0, 0.5, 0.0, kFz, kMu, 2 * kFz * kMu, 0.01, 0);
    EXPECT_DOUBLE_EQ(car.m_WheelState[0].fx, kFz * kMu);
    EXPECT_EQ(car.m_WheelState[0].fy, 0.0);
    // A spinning wheel is set to twice its rolling speed: 2 x 20 / 0.31 is about 129 rad/s, which
    // turns it by about 1.29 rad in the 0.01 s step.
    EXPECT_DOUBLE_EQ(car.m_WheelState[0].spin, 2 * 20.0 / kRadius);
    EXPECT_DOUBLE_EQ(car.m_WheelState[0].phi, 2 * 20.0 / kRadius * 0.01);

    car.m_bDriveForwards = 0;
    car.DefaultTireModel(0, 20.0, 0.5, 0.0, kFz, kMu, 2 * kFz * kMu, 0.01, 0);
    EXPECT_DOUBLE_EQ(car.m_WheelState[0].fx, -kFz * kMu);
}

TEST_F(TyreModels, DefaultTyreSlipAngleAtStandstillUsesItsOwnQuarterTurn)
{
    // The comparison is exact on purpose of telling the rounded constant apart: atan2 would return
    // 1.5707963267948966 and fail here. At standstill the sign is opposite to that of the lateral
    // velocity.
    EXPECT_EQ(DefaultTyreSlipAngle(0.0, 1.0, 0.0), -1.570796327);
    EXPECT_EQ(DefaultTyreSlipAngle(0.0, -1.0, 0.0), 1.570796327);
    EXPECT_DOUBLE_EQ(DefaultTyreSlipAngle(1.0, 1.0, 0.2), 0.2 - std::atan2(1.0, 1.0));

    // Far beyond the maximum slip angle of 10 degrees the lateral force is mu·Fz, against vy.
    CCar& car = TyreCar();
    SetMode(car, WheelForceMode::Drive);
    car.DefaultTireModel(0, 0.0, 1.0, 0.0, kFz, kMu, 0.0, 0.01, 0);
    EXPECT_DOUBLE_EQ(car.m_WheelState[0].fy, -kMu * kFz);
}

TEST_F(TyreModels, DefaultTyreInABackwardRunTurnsItsWheelAndLateralForceRound)
{
    CCar& car = TyreCar();
    SetMode(car, WheelForceMode::Drive);
    g_dSimDirection = -1.0;
    car.DefaultTireModel(0, 10.0, 1.0, 0.0, kFz, kMu, 0.0, 0.01, 0);
    // Within the friction circle: k = sin(-atan(0.1)) / (10 degrees in radians).
    const double k = std::sin(-std::atan2(1.0, 10.0)) / (10.0 * std::numbers::pi / 180.0);
    EXPECT_NEAR(car.m_WheelState[0].fy, -k * kFz, 1e-9);
    EXPECT_DOUBLE_EQ(car.m_WheelState[0].spin, -10.0 / kRadius);
}

TEST_F(TyreModels, DefaultTyreBrakeForceFadesAtWalkingPaceAndBelow)
{
    CCar& car = TyreCar();
    SetMode(car, WheelForceMode::Brake);
    // At 0.01 m/s the force is scaled by 40 x 0.01 = 0.4, so 1000 N become 400 N. The sign follows
    // the velocity, and without the fading the force would jump by 2000 N between creeping
    // forwards and backwards.
    car.DefaultTireModel(0, 0.01, 0.0, 0.0, kFz, kMu, 1000.0, 0.01, 0);
    EXPECT_NEAR(car.m_WheelState[0].fx, -1000.0 * 40 * 0.01, 1e-9);
    car.DefaultTireModel(0, -0.01, 0.0, 0.0, kFz, kMu, 1000.0, 0.01, 0);
    EXPECT_NEAR(car.m_WheelState[0].fx, 1000.0 * 40 * 0.01, 1e-9);
}

TEST_F(TyreModels, DefaultTyreAntiLockHoldsItsForcesBetweenUpdates)
{
    CCar& car = TyreCar();
    SetMode(car, WheelForceMode::AntiLockBrake);
    // Over the friction circle at 20 m/s: the update decides once.
    car.DefaultTireModel(0, 20.0, 2.0, 0.0, kFz, kMu, 2 * kFz * kMu, 0.01, 1);
    const double fx = car.m_WheelState[0].fx, fy = car.m_WheelState[0].fy;
    EXPECT_LT(fx, 0.0);
    EXPECT_LE(std::hypot(fx, fy), kFz * kMu + 1e-6);
    // The last argument is 0, so this is no update. Velocity, friction and requested force all
    // differ from the call before, yet both forces must come back unchanged.
    car.DefaultTireModel(0, 15.0, -3.0, 0.1, kFz, 0.5, 3 * kFz * kMu, 0.01, 0);
    EXPECT_EQ(car.m_WheelState[0].fx, fx);
    EXPECT_EQ(car.m_WheelState[0].fy, fy);
}

// Longitudinal characteristic at mu = 1, Fz = 4000 N with the default coefficients.
double PureLongForce(const CCar& car, double s, const TMEasyParams* params = nullptr)
{
    double fx = 0, fy = 0;
    // No lateral share is passed in, so the lateral force must be exactly zero and the result
    // depends on the slip s alone.
    car.CalcLongLatForce(0, s, kFz, 1.0, 0.0, 1.0, &fx, &fy, 0.0, kRadius, 0.0, 0.0, params);
    EXPECT_EQ(fy, 0.0);
    return fx;
}

TEST_F(TyreModels, TMEasyCharacteristicThroughItsThreeRanges)
{
    CCar& car = TyreCar();
    const double sigma = 0.1 / 0.21;
    const double atSmallSlip = 15 * 4000 * 0.1 / (1 + sigma * (sigma + 15 * 0.21 / 1.1 - 2));
    // Between the maximum and sliding: the cubic blend, here at its middle.
    const double midway = 4400 - 400 * 0.5 * 0.5 * (3 - 2 * 0.5);
    const struct {
        double s, force;
    } cases[] = {{0.0, 0.0}, {0.1, atSmallSlip}, {0.21, 4400.0}, {0.355, midway}, {0.5, 4000.0}, {0.9, 4000.0}};
    // These are the default values written out, so passing them must give the same forces as
    // passing no parameters.
    TMEasyParams params;
    params.fx0p[0] = 15.0;
    params.fxMax[0] = 1.1;
    params.fxSlip[0] = 1.0;
    params.sxSlip[0] = 0.5;
    params.sxMax[0] = 0.21;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_NEAR(PureLongForce(car, c.s), c.force, 1e-9);
        EXPECT_NEAR(PureLongForce(car, c.s, &params), c.force, 1e-9);
    }
    EXPECT_NEAR(atSmallSlip, 3662.975, 1e-3);
}

TEST_F(TyreModels, TMEasySlipSensitivityFollowsTheCharacteristicsSlope)
{
    // A wheel rolling without slip at 10 m/s: the sensitivity is -1/omega.
    CCar& car = TyreCar();
    const double omega = 10.0 / kRadius, h = 1e-6;
    // One slip from each range: rising, falling and sliding. At 0.7 the force is constant, so both
    // slope and sensitivity are zero there.
    for (const double s : {0.1, 0.3, 0.7}) {
        SCOPED_TRACE(s);
        const double slope = (PureLongForce(car, s + h) - PureLongForce(car, s - h)) / (2 * h);
        double fx, fy;
        const double p = car.CalcLongLatForce(0, s, kFz, 1.0, 0.0, 1.0, &fx, &fy, omega, kRadius, 10.0, 0.0, nullptr);
        EXPECT_NEAR(p, -slope / omega, 1e-3);
    }
}

TEST_F(TyreModels, TMEasySubStepsFollowMassOverInertia)
{
    // The results fit mass over inertia divided by 1000, held between 25 and 50: 750 gives 0.75
    // and is raised to 25, 60000 gives 60 and is cut to 50, and 40000 gives 40 as it is.
    EXPECT_EQ(TMEasySubSteps(1500.0, 2.0), 25);
    EXPECT_EQ(TMEasySubSteps(60000.0, 1.0), 50);
    EXPECT_EQ(TMEasySubSteps(40000.0, 1.0), 40);
}

TEST_F(TyreModels, TMEasyBrakeNeverTurnsTheWheelBackwards)
{
    CCar& car = TyreCar();
    car.m_nTyreModel = 1;
    SetMode(car, WheelForceMode::Brake);
    car.m_WheelState[0].spin = 20.0 / kRadius;
    for (int step = 0; step < 50; ++step) {
        car.TMEasyTireModel(0, 20.0, 0.0, 0.0, kFz, kMu, 3 * kFz, 0.01, 0);
        // The brake asks for 12000 N, far more than friction can return, so the wheel slows
        // quickly. It stops at 0.001 rad/s instead of passing through zero, and in the backward
        // run below at -0.001.
        EXPECT_GE(car.m_WheelState[0].spin, 0.001);
    }
    EXPECT_EQ(car.m_WheelState[0].spin, 0.001);
    EXPECT_LT(car.m_WheelState[0].fx, -0.9 * kFz * kMu);

    car.m_WheelState[0].spin = -1.0;
    car.TMEasyTireModel(0, -5.0, 0.0, 0.0, kFz, kMu, 3 * kFz, 0.01, 0);
    EXPECT_LE(car.m_WheelState[0].spin, -0.001);
}

TEST_F(TyreModels, TMEasyDriveSpinIsLimited)
{
    CCar& car = TyreCar();
    SetMode(car, WheelForceMode::Drive);
    for (const double v : {0.0, 0.5, 10.0}) {
        SCOPED_TRACE(v);
        car.m_WheelState[0] = CarWheelState();
        car.m_WheelState[0].spin = v / kRadius;
        for (int step = 0; step < 100; ++step) {
            car.TMEasyTireModel(0, v, 0.0, 0.0, kFz, kMu, 5 * kFz, 0.01, 0);
            // The limit is twice the rolling speed but at least one turn per second. At 0 and 0.5
            // m/s the 2 pi rad/s applies, since 2 x 0.5 / 0.31 is only 3.2; at 10 m/s it is about
            // 64.5 rad/s.
            EXPECT_LE(std::fabs(car.m_WheelState[0].spin), std::max(2 * v / kRadius, 2 * std::numbers::pi) + 1e-9);
        }
        EXPECT_GT(car.m_WheelState[0].fx, 0.0);
    }
}

TEST_F(TyreModels, TMEasyRollingWheelTakesNoForce)
{
    CCar& car = TyreCar();
    SetMode(car, WheelForceMode::Drive);
    // At v / r the slip is zero, so with no drive force there is nothing to change the spin, and
    // the wheel turns by about 0.32 rad in the step.
    car.m_WheelState[0].spin = 10.0 / kRadius;
    car.TMEasyTireModel(0, 10.0, 0.0, 0.0, kFz, kMu, 0.0, 0.01, 0);
    EXPECT_NEAR(car.m_WheelState[0].fx, 0.0, 1e-6);
    EXPECT_NEAR(car.m_WheelState[0].spin, 10.0 / kRadius, 1e-9);
    EXPECT_NEAR(car.m_WheelState[0].phi, 10.0 / kRadius * 0.01, 1e-9);
}

// A four-wheeled car at 10 m/s straight ahead on flat ground, each wheel carrying kFz.
CCar& RollingCar()
{
    CCar& car = TyreCar();
    CarTest::MakeCar(car);
    car.m_nWheels = 4;
    const double x[4] = {1.2, 1.2, -1.5, -1.5}, y[4] = {0.75, -0.75, 0.75, -0.75};
    for (int i = 0; i < 4; ++i) {
        car.m_dWheelX[i] = x[i];
        car.m_dWheelY[i] = y[i];
        car.m_WheelState[i].fz = kFz;
        car.m_dStaticLoad[i] = kFz;
        car.m_Sim.mu[i] = kMu;
    }
    car.m_AxleData.absCycleTime = 0.1;
    car.GetDynParams().SetVel(10.0, 0.0, 0.0);
    return car;
}

TEST_F(TyreModels, WheelForcesChooseTheModeAndDissipateBrakingWork)
{
    g_nCars = 1;
    CCar& car = RollingCar();
    // A negative level brakes and is a share of the wheel load: -0.25 x 4000 gives -1000 N, well
    // inside friction.
    for (int i = 0; i < 4; ++i) car.m_Sim.level[i] = -0.25;
    car.WheelForces(0.01);
    EXPECT_EQ(car.m_Sim.forceFlags, 2);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(car.m_WheelState[i].fx, -0.25 * kFz);
    // Each wheel brakes with 1000 N at 10 m/s for 0.01 s.
    EXPECT_NEAR(car.m_dDissEnergy, 4 * 1000.0 * 10.0 * 0.01, 1e-9);

    car.m_bABS = 1;
    car.WheelForces(0.01);
    EXPECT_EQ(car.m_Sim.forceFlags, 1024);
    // One driven wheel is enough to put the whole car in drive mode, although the other three
    // still brake and the anti-lock flag is still set.
    car.m_Sim.level[3] = 0.1;
    car.WheelForces(0.01);
    EXPECT_EQ(car.m_Sim.forceFlags, 1);
}

TEST_F(TyreModels, AntiLockClockUpdatesOncePerCycle)
{
    g_nCars = 1;
    CCar& car = RollingCar();
    car.m_dAbsTimer = 0.0;
    const double dts[] = {0.06, 0.06, 0.06};
    // The cycle is 0.1 s. The second call reaches 0.12 s and sets the clock to zero; the 0.02 s of
    // excess is dropped, not carried over, so the third call ends at 0.06 again.
    const double timers[] = {0.06, 0.0, 0.06};
    for (int k = 0; k < 3; ++k) {
        car.WheelForces(dts[k]);
        EXPECT_NEAR(car.m_dAbsTimer, timers[k], 1e-12);
    }
}

TEST_F(TyreModels, WetRoadWithExponentTwoIgnoresSpeed)
{
    g_nCars = 1;
    CCar& car = RollingCar();
    car.m_Sim.wetN = 2.0;
    const struct {
        double c, mu;
    } cases[] = {{2.943, 0.3}, {9.81, 0.8}};
    for (const auto& c : cases) {
        car.m_Sim.wetK = c.c;
        car.WheelForces(0.01);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(car.m_Sim.mu[i], c.mu, 1e-12);
    }
}

TEST_F(TyreModels, WheelsStartRollingWithoutSlip)
{
    CCar& car = TyreCar();
    car.m_dTireRadius[1] = 0.4;
    car.m_dTireRadius[2] = 0.0;
    // Velocity (6, 8) is 10 m/s along the car's own heading, so the whole of it is rolling speed.
    // Wheels 2 and 3 use the radius of axle 1, and the zero radius of axle 2 is taken as 0.01 m,
    // which avoids a division by zero.
    car.m_AxleData.startVel = Tensa::Vector3d(6.0, 8.0, 0.0);
    car.m_AxleData.startPhi = Tensa::Vector3d(0.0, 0.0, std::atan2(8.0, 6.0));
    car.m_WheelState[3].fx = 5.0;
    car.InitPhiOmegaWheels();
    EXPECT_NEAR(car.m_WheelState[0].spin, 10.0 / kRadius, 1e-9);
    EXPECT_NEAR(car.m_WheelState[3].spin, 10.0 / 0.4, 1e-9);
    EXPECT_NEAR(car.m_WheelState[4].spin, 10.0 / 0.01, 1e-9);
    EXPECT_EQ(car.m_WheelState[3].fx, 0.0);
}

TEST_F(TyreModels, TyreWidthCountsTwinTyres)
{
    CarWheelData wheel;
    CCar::SetTyreDefaults(wheel);
    EXPECT_DOUBLE_EQ(GetTyreWidth(wheel), 0.185);
    wheel.twinTires = 1;
    // Two tyres of 0.185 m and 0.3 m on top make 0.67 m.
    EXPECT_DOUBLE_EQ(GetTyreWidth(wheel), 2 * 0.185 + 0.3);
}

} // namespace
