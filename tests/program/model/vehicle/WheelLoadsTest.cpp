#include "tests/program/model/vehicle/CarTestSupport.h"
#include "program/model/vehicle/CarDynamics.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

using WheelLoads = CarTest;

// Starts the car at its loaded centre-of-gravity height, as the vehicle initialisation does.
void StandOnFlatGround(CCar& car)
{
    car.UserToModel();
    car.InitRandbedigung();
    car.UserToModel();
}

TEST_F(WheelLoads, CarAtRestCarriesItsStaticLoads)
{
    CCar& car = g_Cars[0];
    MakeCar(car);
    StandOnFlatGround(car);
    ASSERT_EQ(car.WheelCount(), 4);
    EXPECT_DOUBLE_EQ(car.GetCOGPos().z, 0.55);
    // Axles at 1.215 m and -1.485 m around the centre of gravity: the lever rule
    // gives the front axle 1200·9.81·1.485 / 2.7.
    EXPECT_NEAR(car.m_dStaticLoad[0], 1200 * 9.81 * 1.485 / 2.7 / 2, 1e-9);
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(car.m_WheelState[i].travel, 0.0, 1e-12);
        // The damper still sees the settling of the first call over a rate time of 1e6 s.
        EXPECT_NEAR(car.m_WheelState[i].fz, car.m_dStaticLoad[i], 1e-2);
        EXPECT_EQ(car.m_GroundNormal[i], Tensa::Vector3d(0, 0, 1));
        EXPECT_NEAR(car.m_GroundPoint[i].z, 0.0, 1e-12);
        sum += car.m_WheelState[i].fz;
    }
    EXPECT_NEAR(sum, 1200 * 9.81, 0.05);
    EXPECT_EQ(car.m_bNoGroundContact, 0);
    // Stiffness from a static deflection of 0.15 m, damping 0.75 s/m times the load.
    EXPECT_NEAR(car.m_WheelData[0].stiffness, car.m_dStaticLoad[0] / 0.15, 1e-9);
    EXPECT_NEAR(car.m_WheelData[0].damping, car.m_dStaticLoad[0] * 0.75, 1e-9);
}

TEST_F(WheelLoads, CarOnItsSideHasNoGroundContact)
{
    CCar& car = g_Cars[0];
    MakeCar(car);
    StandOnFlatGround(car);
    car.m_AxleData.startPhi.x = kPi / 2;
    car.UserToModel();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(car.m_WheelState[i].fz, 0.0);
        EXPECT_NEAR(car.m_WheelState[i].travel, car.m_dStaticLoad[i] / car.m_WheelData[i].stiffness, 1e-12);
    }
    EXPECT_EQ(car.m_bNoGroundContact, 1);
}

// One wheel at a given depth below the plane: travel u = -depth.
struct SingleWheel {
    CCar& car;
    explicit SingleWheel(CCar& c, double c0, double f0) : car(c)
    {
        car.m_nWheels = 2;
        car.m_dMass = 1000;
        car.m_WheelData[0].stiffness = car.m_WheelData[1].stiffness = c0;
        car.m_dStaticLoad[0] = car.m_dStaticLoad[1] = f0;
    }
    void PlaceAt(double z)
    {
        car.GetDynParams().SetPos(0, 0, z);
        car.m_WheelState[0].travel = car.m_WheelState[1].travel = 0.0;
        car.NewFz(0.123);
    }
};

TEST_F(WheelLoads, SpringLawAndLimits)
{
    CCar& car = g_Cars[0];
    SingleWheel wheel(car, 10000.0, 2000.0);
    car.m_dTravelLimit = 0.1;

    // The ground 0.5 m away: the spring would pull, the wheel hangs at F0 / c with no load.
    wheel.PlaceAt(0.5);
    EXPECT_DOUBLE_EQ(car.m_WheelState[0].travel, 0.2);
    EXPECT_NEAR(car.m_WheelState[0].fz, 0.0, 1e-9);

    // Compression of 0.05 m (within the limit): F0 + c·0.05 before the damper;
    // the rate time is 1 s when the step changed and the step itself afterwards.
    wheel.PlaceAt(-0.05);
    const double kd = car.m_WheelData[0].damping;
    EXPECT_EQ(kd, 0.0);
    EXPECT_NEAR(car.m_WheelState[0].fz, 2000 + 500, 1e-9);

    // 0.3 m of compression, 0.2 m beyond the limit: 2c·(u + h) − c·h.
    wheel.PlaceAt(-0.3);
    EXPECT_NEAR(car.m_WheelState[0].fz, 2000 - (2 * 10000 * (-0.3 + 0.1) - 10000 * 0.1), 1e-9);

    // The load never passes mass·9.81·20.
    wheel.PlaceAt(-100.0);
    EXPECT_DOUBLE_EQ(car.m_WheelState[0].fz, 1000 * 9.81 * 20);
}

TEST_F(WheelLoads, DamperRateTimeIsOneSecondAfterAStepChange)
{
    CCar& car = g_Cars[0];
    SingleWheel wheel(car, 10000.0, 2000.0);
    car.m_WheelData[0].damping = 100.0;
    car.GetDynParams().SetPos(0, 0, 0);
    car.NewFz(0.5); // remembers 0.5
    car.m_WheelState[0].travel = 0.01;
    car.NewFz(0.25); // changed step: r = (0 − 0.01) / 1 s
    EXPECT_NEAR(car.m_WheelState[0].fz, 2000 - 100 * -0.01, 1e-9);
    car.m_WheelState[0].travel = 0.01;
    car.NewFz(0.25); // same step: r = −0.01 / 0.25
    EXPECT_NEAR(car.m_WheelState[0].fz, 2000 - 100 * -0.04, 1e-9);
}

TEST_F(WheelLoads, SoftSoilSinkageAndFriction)
{
    CCar& car = g_Cars[0];
    SingleWheel wheel(car, 10000.0, 2000.0);
    SlopePolygon* soil = g_SlopePolygons.AddFlatPolygon(0.0);
    for (const auto& [x, y] : {std::pair{-10.0, -10.0}, {10.0, -10.0}, {10.0, 10.0}, {-10.0, 10.0}})
        soil->AddPoint(x, y);
    soil->m_bSoftSoil = 1;
    soil->m_dK = 2000.0;
    soil->m_dN = 1.0;
    soil->m_dZ0 = 0.02;
    soil->m_dMueMin = 0.3;
    soil->m_dMueMax = 0.6;
    soil->m_dFrictionLength = 2.0;

    // z0·(load / k)^(1 / n) = 0.02 at the static load; the step changed, so the
    // sinkage moves at most 0.6944444 m and reaches its target at once.
    car.GetDynParams().SetPos(0, 0, 0);
    car.NewFz(0.7);
    EXPECT_EQ(car.m_bOnSlopePolygon[0], 1);
    EXPECT_NEAR(car.m_dSoilSinkage[0], 0.02, 1e-12);
    EXPECT_NEAR(car.m_WheelState[0].travel, 0.02, 1e-12);

    car.m_SoilEntry[0] = car.m_GroundPoint[0] - Tensa::Vector3d(2.0, 0, 0);
    car.CalcSoftSoilFriction(0, soil);
    EXPECT_NEAR(car.m_Sim.mu[0], 0.3 + 0.3 * (1 - std::exp(-1.0)), 1e-12);

    EXPECT_EQ(car.CalcSoftSoilDeflection(-1.0, 0, soil), 0.0);
    EXPECT_EQ(car.CalcSoftSoilDeflection(100.0, 0, nullptr), 0.0);

    // Off the polygon the entry point follows the contact point.
    car.GetDynParams().SetPos(50, 0, 0);
    car.NewFz(0.7);
    EXPECT_EQ(car.m_bOnSlopePolygon[0], 0);
    EXPECT_EQ(car.m_SoilEntry[0], car.m_GroundPoint[0]);
}

TEST_F(WheelLoads, GroundMotionRowStaysInTheTable)
{
    CCar& car = g_Cars[0];
    SingleWheel wheel(car, 10000.0, 2000.0);
    // A raised polygon around the wheel; the ground moves it 100 m away
    // in every row but the first.
    SlopePolygon* raised = g_SlopePolygons.AddPolygon(0.0, 0.0, 0.0, Tensa::Vector3d(0, 0, 1), 0.1);
    for (const auto& [x, y] : {std::pair{-5.0, -5.0}, {5.0, -5.0}, {5.0, 5.0}, {-5.0, 5.0}}) raised->AddPoint(x, y);
    static double motion[10000][3];
    for (auto& row : motion) row[2] = 100.0;
    motion[0][2] = 0.0;
    g_pGroundMotion = motion;

    struct Case {
        double time;
        int onPolygon;
    };
    const Case cases[] = {
        {-1.0, 1},                                     // before the table: row 0
        {std::numeric_limits<double>::quiet_NaN(), 1}, // no number: row 0 as well
        {5.0, 0},                                      // row 5000
        {50.0, 0},                                     // after the table: row 9999
    };
    for (const Case& c : cases) {
        car.m_dLocalTime = c.time;
        car.GetDynParams().SetPos(0, 0, 0);
        car.NewFz(0.01);
        EXPECT_EQ(car.m_bOnSlopePolygon[0], c.onPolygon) << c.time;
    }
    g_pGroundMotion = nullptr;
}

TEST_F(WheelLoads, SpringRatesFromStaticLoads)
{
    CCar& car = g_Cars[0];
    for (int i = 0; i < kMaxWheels; ++i) car.m_dStaticLoad[i] = 100.0 * (i + 1);
    car.UpdateCarElasti(0.0);
    EXPECT_DOUBLE_EQ(car.m_WheelData[39].stiffness, 4000.0 / 0.2);
    car.UpdateCarDaempf(0.0);
    EXPECT_DOUBLE_EQ(car.m_WheelData[1].damping, 200.0 * 0.5);

    CCar& trailer = g_Cars[1];
    trailer.m_nType = 7;
    trailer.m_AxleData.axles = 2;
    trailer.m_dStaticLoad[0] = trailer.m_dStaticLoad[1] = 3000.0;
    trailer.m_dStaticLoad[2] = trailer.m_dStaticLoad[3] = 1000.0;
    trailer.UpdateCarElasti(0.1);
    EXPECT_DOUBLE_EQ(trailer.m_WheelData[30].stiffness, 8000.0 / (4 * 0.1));
    trailer.m_AxleData.axles = 0;
    trailer.UpdateCarElasti(0.1);
    EXPECT_EQ(trailer.m_WheelData[0].stiffness, 0.0);
}

TEST_F(WheelLoads, TrailerOnItsHitchPassesTheHitchLoad)
{
    g_nCars = 2;
    CCar& truck = g_Cars[0];
    MakeCar(truck);
    truck.m_nTowedTrailer = 1;
    CCar& trailer = g_Cars[1];
    trailer.m_nType = 5;
    trailer.m_nTowingVehicle = 0;
    trailer.m_AxleData.axles = 1;
    trailer.m_AxleData.axleDist[0] = 0.0;
    trailer.m_AxleData.emptyMass = 500.0;
    trailer.m_AxleData.cogPos = 0.0;
    trailer.m_dDrawbarLength = 2.0;
    trailer.UserToModel();
    // Axle under the centre of gravity, hitch 2 m ahead: the axle carries everything.
    double force = -1, lever = -1;
    trailer.GetSupportForces(force, lever, 1);
    EXPECT_NEAR(force, 0.0, 1e-9);
    EXPECT_NEAR(trailer.m_dStaticLoad[0], 500 * 9.81 / 2, 1e-9);

    // Axle 0.5 m behind the centre of gravity, hitch 1.5 m ahead of it: the
    // hitch carries 0.5 / 2 of the weight.
    trailer.m_dWheelX[0] = trailer.m_dWheelX[1] = -0.5;
    trailer.GetSupportForces(force, lever, 1);
    EXPECT_NEAR(force, 500 * 9.81 * 0.25, 1e-9);
    EXPECT_NEAR(trailer.m_dStaticLoad[0], 500 * 9.81 * 0.75 / 2, 1e-9);
    EXPECT_NEAR(lever, truck.m_dWheelX[0] + truck.m_dFrontOverhang - truck.m_dLength, 1e-12);

    // The trailer keeps the loads its towing vehicle gave it.
    truck.UserToModel();
    const double kept = trailer.m_dStaticLoad[0];
    trailer.UserToModel();
    EXPECT_DOUBLE_EQ(trailer.m_dStaticLoad[0], kept);

    double alone = -1;
    g_Cars[2].GetSupportForces(alone, lever, 1);
    EXPECT_EQ(alone, 0.0);
}

TEST_F(WheelLoads, PitchAngleAndGravity)
{
    CCar& car = g_Cars[0];
    MakeCar(car);
    StandOnFlatGround(car);
    EXPECT_NEAR(car.GetInitialPitchAngle(0.0), 0.0, 1e-9);
    // With a = -1 each front wheel loses and each rear wheel gains ½·m·h/d;
    // the angle is atan2(ΔFf/c0 − ΔFr/c2, d).
    const double shift = 0.5 * 1200 * 1.0 * 0.55 / 2.7;
    const double c0 = car.m_WheelData[0].stiffness, c2 = car.m_WheelData[2].stiffness;
    EXPECT_NEAR(car.GetInitialPitchAngle(-1.0), std::atan2(-shift / c0 - shift / c2, 2.7), 1e-12);
    car.Gravity();
    EXPECT_DOUBLE_EQ(car.GetDynParams().GetAcc().z, -9.81);
}

} // namespace

TEST_F(WheelLoads, StaticDeflectionStaysWithinHalfAMetre)
{
    const struct {
        const char* name;
        int wheel;
        double load, stiffness, deflection; // [N], [N/m], [m]
    } cases[] = {
        {"load over stiffness", 0, 3000, 30000, 0.1},  {"negative stiffness", 1, 3000, -30000, 0},
        {"stiffness at 0.001", 2, 3000, 0.001, 0},     {"stiffness just above 0.001", 3, 1e-5, 0.0011, 1e-5 / 0.0011},
        {"too soft for the load", 4, 3000, 1000, 0.5}, {"wheel beyond the table", kMaxWheels, 3000, 30000, 0},
        {"negative wheel", -1, 3000, 30000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCar car;
        if (c.wheel >= 0 && c.wheel < kMaxWheels) {
            car.m_dStaticLoad[c.wheel] = c.load;
            car.m_WheelData[c.wheel].stiffness = c.stiffness;
        }
        EXPECT_DOUBLE_EQ(car.GetDxStatic(c.wheel), c.deflection);
    }
}
