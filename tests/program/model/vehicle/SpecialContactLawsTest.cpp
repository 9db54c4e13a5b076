#include "tests/program/model/vehicle/CarTestSupport.h"
#include "program/model/vehicle/CarDynamics.h"

#include <cmath>

namespace {

using SpecialContactLaws = CarTest;

constexpr double kFz = 4000.0, kStatic = 3500.0, kMu = 0.8, kDt = 0.01;

// Four wheels at x = 1.2 / -1.5 m, y = ±0.75 m, each with load kFz.
CCar& ContactCar(int slot, uint16_t type)
{
    g_nCars = static_cast<int16_t>(std::max<int>(g_nCars, slot + 1));
    CCar& car = g_Cars[slot];
    CarTest::MakeCar(car);
    car.m_nType = type;
    car.m_nWheels = 4;
    car.m_dMass = 1200.0;
    const double x[4] = {1.2, 1.2, -1.5, -1.5}, y[4] = {0.75, -0.75, 0.75, -0.75};
    for (int i = 0; i < 4; ++i) {
        car.m_dWheelX[i] = x[i];
        car.m_dWheelY[i] = y[i];
        car.m_WheelState[i].fz = kFz;
        car.m_dStaticLoad[i] = kStatic;
        car.m_Sim.mu[i] = kMu;
    }
    return car;
}

TEST_F(SpecialContactLaws, GuideFactorAndFrameSpring)
{
    const struct {
        double dev, k;
    } guide[] = {{0.5, 0.005},
                 {-0.5, -0.005},
                 {0.99, 0.0099},
                 {1.0, 0.01},
                 {5.0, 1.21},
                 {-5.0, -1.21},
                 {14.99, 0.3 * 13.99 + 0.01},
                 {15.0, 0.0},
                 {-40.0, 0.0}};
    for (const auto& c : guide) EXPECT_NEAR(RailGuideFactor(c.dev), c.k, 1e-12) << c.dev;

    const struct {
        double d, f;
    } spring[] = {{0.019, 19.0}, {0.021, 3100.0}, {-0.021, -3100.0}, {0.0, 0.0}, {-0.01, -10.0}};
    for (const auto& c : spring) EXPECT_NEAR(ReferenceFrameSpring(c.d), c.f, 1e-9) << c.d;
}

// A tram on a straight rail along the x axis, its centre off the rail by dy.
CCar& Tram(double dy, double vx, double vy)
{
    CCar& tram = ContactCar(0, 9);
    tram.AddTrackPoint({-100, 0});
    tram.AddTrackPoint({0, 0});
    tram.AddTrackPoint({500, 0});
    tram.GetDynParams().SetPosXY(0.0, dy);
    tram.GetDynParams().SetVel(vx, vy, 0.0);
    return tram;
}

TEST_F(SpecialContactLaws, RailPushesAWheelBackOntoItsLine)
{
    // 0.5 cm left of the rail: both wheels of an axle are 0.5 cm off their
    // lines; k = -0.005 on the left wheel, +0.005 on the right one, and the
    // change from the empty guide memory adds 0.005 x the static load.
    CCar& tram = Tram(0.005, 10.0, 0.0);
    tram.WheelForces(kDt);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(tram.m_WheelState[i].fy, -0.005 * (kFz + kStatic), 1e-6) << i;
        EXPECT_EQ(tram.m_WheelState[i].fx, 0.0);
    }
    // The memory now holds k: no change term.
    tram.WheelForces(kDt);
    EXPECT_NEAR(tram.m_WheelState[0].fy, -0.005 * kFz, 1e-6);

    // A new run starts from an empty memory again.
    tram.InitStartPosNewSim();
    tram.WheelForces(kDt);
    EXPECT_NEAR(tram.m_WheelState[0].fy, -0.005 * (kFz + kStatic), 1e-6);
}

TEST_F(SpecialContactLaws, DerailedWheelSlidesAndAStandingTramHolds)
{
    // 20 cm off: pure sliding against the wheel's velocity.
    CCar& tram = Tram(0.2, 8.0, 6.0);
    tram.WheelForces(kDt);
    EXPECT_NEAR(tram.m_WheelState[0].fx, -kFz * kMu * 0.8, 1e-9);
    EXPECT_NEAR(tram.m_WheelState[0].fy, -kFz * kMu * 0.6, 1e-9);

    // At rest: lateral friction, the memory left alone.
    Reset();
    CCar& standing = Tram(0.005, 0.0, 0.0);
    standing.WheelForces(kDt);
    EXPECT_DOUBLE_EQ(standing.m_WheelState[0].fy, -kFz * kMu);
    standing.GetDynParams().SetVel(10.0, 0.0, 0.0);
    standing.WheelForces(kDt);
    EXPECT_NEAR(standing.m_WheelState[0].fy, -0.005 * (kFz + kStatic), 1e-6);

    // A lead vehicle without a path: the forces of the last step stay.
    Reset();
    CCar& lost = ContactCar(0, 9);
    lost.m_WheelState[2].fy = 123.0;
    lost.WheelForces(kDt);
    EXPECT_EQ(lost.m_WheelState[2].fy, 123.0);
}

TEST_F(SpecialContactLaws, OccupantRubsOnTheGroundOrOnItsHost)
{
    CCar& occupant = ContactCar(1, 8);
    occupant.GetDynParams().SetPosXY(100.0, 0.0);
    occupant.GetDynParams().SetVel(0.1, 0.0, 0.0);
    occupant.m_WheelState[3].fz = -5.0;
    occupant.m_WheelState[3].fx = 7.0;

    // Outside every vehicle: the wheel friction; 0.1 m/s slides with half of it.
    ContactCar(0, 0);
    occupant.WheelForces(kDt);
    EXPECT_NEAR(occupant.m_WheelState[0].fx, -kFz * kMu * 0.5, 1e-9);
    EXPECT_NEAR(occupant.m_WheelState[0].fy, 0.0, 1e-12);
    EXPECT_EQ(occupant.m_WheelState[3].fz, 0.0);
    EXPECT_EQ(occupant.m_WheelState[3].fx, 0.0);

    // Inside vehicle 0, which stands: friction 2.0 whatever the wheels say.
    g_Cars[0].GetDynParams().SetPosXY(100.0, 0.0);
    occupant.WheelForces(kDt);
    EXPECT_NEAR(occupant.m_WheelState[0].fx, -2.0 * kFz * 0.5, 1e-9);
    // Moving with the host: nothing.
    g_Cars[0].GetDynParams().SetVel(0.1, 0.0, 0.0);
    occupant.WheelForces(kDt);
    EXPECT_EQ(occupant.m_WheelState[0].fx, 0.0);
}

TEST_F(SpecialContactLaws, TrailerHeldInItsReferenceFrame)
{
    g_nMabaMode = 2;
    ContactCar(0, 0);
    CCar& trailer = ContactCar(1, 5);
    // The frame lies 1.9 cm ahead of the trailer along x.
    trailer.m_RefFramePos[0] = 0.019;
    trailer.WheelForces(kDt);
    EXPECT_NEAR(trailer.m_WheelState[0].fx, 19.0, 1e-9);
    EXPECT_NEAR(trailer.m_WheelState[0].fy, 0.0, 1e-12);

    // Later, 2.1 cm: the spring jumps, the damper works on the change.
    trailer.m_dLocalTime = 0.1;
    trailer.m_RefFramePos[0] = 0.021;
    trailer.WheelForces(kDt);
    EXPECT_NEAR(trailer.m_WheelState[0].fx, 3100.0 - 0.002 / kDt * 10000.0, 1e-6);

    // Vehicle 0 or a vehicle without the mode bit uses its tyres.
    g_nMabaMode = 0;
    trailer.m_WheelState[0].fx = 55.0;
    trailer.GetDynParams().SetVel(0.0, 0.0, 0.0);
    trailer.WheelForces(kDt);
    EXPECT_NE(trailer.m_WheelState[0].fx, 55.0);
}

TEST_F(SpecialContactLaws, WheelOffsetTurnsTheLateralPartByTheSteeringAngle)
{
    CCar& car = ContactCar(0, 0);
    car.GetDynParams().SetPhi(0, 0, 0.5);
    car.m_Sim.steer[0] = 0.2;
    Tensa::Vector2d out;
    GetWheelOffsetWorld(0, 0, out);
    EXPECT_NEAR(out.x, std::cos(0.5) * 1.2 - std::sin(0.7) * 0.75, 1e-12);
    EXPECT_NEAR(out.y, std::sin(0.5) * 1.2 + std::cos(0.7) * 0.75, 1e-12);
    GetWheelOffsetWorld(0, 6, out);
    EXPECT_EQ(out, Tensa::Vector2d());
}

} // namespace
