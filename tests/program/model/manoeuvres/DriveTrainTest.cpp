#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using DriveTrain = ManoeuvreTest;

TEST_F(DriveTrain, DefaultTorqueCurveGivesTheRatedPower)
{
    const CarEngineData e;
    EXPECT_NEAR(e.TorqueAt(5500) * 5500 / 7025.9, 102.0, 1e-9);
    // 6600 1/min: points 0 to 13 (0 to 6500 1/min) follow the shape of engine type 0.
    EXPECT_NEAR(e.curve[0], 0.73 * e.torqueScale, 1e-9);
    // The last point takes the last shape value; point 1 lies at 20/13 of the shape.
    EXPECT_NEAR(e.curve[13], 0.84 * e.torqueScale, 1e-9);
    EXPECT_NEAR(e.curve[1], (0.75 + (0.77 - 0.75) * (20.0 / 13 - 1)) * e.torqueScale, 1e-9);
    for (int i = 14; i < kEngineCurvePoints; ++i) EXPECT_EQ(e.curve[i], 0.0) << i;
    EXPECT_DOUBLE_EQ(e.airK, 102.0 / (188.0 * 188.0 * 188.0));
    EXPECT_EQ(e.gearCount, 5);
    EXPECT_EQ(e.ratio[5], 1.0);
}

TEST_F(DriveTrain, CurveAtExtremeRatedSpeeds)
{
    CarEngineData e;
    e.ratedRpm = 20500;
    e.maxRpm = 20000;
    e.CalcTorqueCurve();
    EXPECT_TRUE(std::isfinite(e.torqueScale));
    for (const double c : e.curve) EXPECT_TRUE(std::isfinite(c));
    e.engineType = 9;
    e.ratedRpm = 0;
    e.CalcTorqueCurve();
    EXPECT_EQ(e.engineType, 0);
}

TEST_F(DriveTrain, ValidateResetsWhatIsOutOfRange)
{
    CarEngineData e;
    EXPECT_TRUE(e.Validate());
    e.gearCount = 0;
    EXPECT_FALSE(e.Validate());
    EXPECT_EQ(e.gearCount, 5);

    e.ratio[3] = 0.05;
    e.ratio[6] = 7.0;
    EXPECT_FALSE(e.Validate());
    const double gears[7] = {0, 4.23, 2.52, 1.66, 1.22, 1.0, 1.0};
    for (int g = 1; g <= 6; ++g) EXPECT_EQ(e.ratio[g], gears[g]) << g;

    // Gears above the count and the efficiency are mended without failing.
    e.gearCount = 3;
    e.ratio[5] = 0.0;
    e.efficiency = 1.5;
    EXPECT_TRUE(e.Validate());
    EXPECT_EQ(e.ratio[5], 1.0);
    EXPECT_EQ(e.efficiency, 1.0);
    e.maxSpeed = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(e.Validate());
    EXPECT_EQ(e.maxSpeed, 200.0);
}

TEST_F(DriveTrain, StartGearIsTheLowestBelowTheShiftSpeed)
{
    CCar& car = LoadedCar();
    g_nCars = 1;
    CarEngineData& e = car.m_Engine;
    // Engine speed per unit gear ratio at v: v / (2π r) · final · 60.
    const auto perRatio = [](double v) { return v / (2 * std::numbers::pi * 0.31) * 3.38 * 60; };
    EXPECT_EQ(e.CalcGearRpm(0, 10.0), static_cast<int>(perRatio(10.0) * 4.23));
    EXPECT_EQ(e.gear, 1);
    EXPECT_EQ(e.CalcGearRpm(0, 20.0), static_cast<int>(perRatio(20.0) * 2.52));
    EXPECT_EQ(e.gear, 2);
    e.CalcGearRpm(0, 100.0);
    EXPECT_EQ(e.gear, 5);
    EXPECT_DOUBLE_EQ(e.airK, 102.0 / std::pow(188.0 / 3.6, 3) * 736);
    // A speed far beyond any engine stays in the integer range.
    EXPECT_EQ(e.CalcGearRpm(0, 1e300), std::numeric_limits<int32_t>::max() - 127);
}

class RealAcceleration : public DriveTrain {
protected:
    RealAcceleration() : car(LoadedCar())
    {
        g_nCars = 1;
        g_bAirDrag = 1; // levels start at 0
        car.m_Engine.CalcGearRpm(0, 10.0);
    }
    CCar& car;
    double levels[kMaxWheels] = {};
};

TEST_F(RealAcceleration, DriveForceOnTheDrivenWheels)
{
    const CarEngineData& e = car.m_Engine;
    const double v = 10.0;
    const double rpm = std::floor(v / (2 * std::numbers::pi * 0.31) * 3.38 * 4.23 * 60);
    car.CalcRealAcceleration(v, 0.5, 1.0, 6600, 1500, levels);
    const double force = e.TorqueAt(rpm) * 3.38 * 4.23 / 0.31 * 0.5;
    const double load = 1200 * 9.81 / 4;
    EXPECT_EQ(levels[0], 0.0);
    EXPECT_NEAR(levels[2], force * 0.5 / load, 1e-9);
    EXPECT_NEAR(levels[3], force * 0.5 / load, 1e-9);

    // Five wheels: every rear wheel takes a quarter.
    car.m_nWheels = 5;
    car.m_dStaticLoad[4] = load;
    car.CalcRealAcceleration(v, 0.5, 1.0, 6600, 1500, levels);
    EXPECT_NEAR(levels[4], force * 0.25 / load, 1e-9);
}

TEST_F(RealAcceleration, NoForceWhileShifting)
{
    // Up: the speed reaches the shift-up value.
    car.m_dLocalTime = 2.0;
    car.CalcRealAcceleration(20.0, 1.0, 0.5, 6600, 1500, levels);
    EXPECT_EQ(car.m_Engine.gear, 2);
    EXPECT_EQ(car.m_Engine.shifting, 1);
    EXPECT_EQ(levels[2], 0.0);
    EXPECT_EQ(car.GetNrOfSeqLines(), 1);
    car.m_dLocalTime = 2.4;
    car.CalcRealAcceleration(20.0, 1.0, 0.5, 6600, 1500, levels);
    EXPECT_EQ(levels[2], 0.0);
    EXPECT_EQ(car.m_Engine.shifting, 1);
    car.m_dLocalTime = 2.6;
    car.CalcRealAcceleration(20.0, 1.0, 0.5, 6600, 1500, levels);
    EXPECT_EQ(car.m_Engine.shifting, 0);
    EXPECT_GT(levels[2], 0.0);
    EXPECT_EQ(car.GetNrOfSeqLines(), 2);
}

TEST_F(RealAcceleration, TopGearKeepsPullingAtTheShiftSpeed)
{
    CarEngineData& e = car.m_Engine;
    e.gear = 5;
    // The speed at which the top gear turns at exactly 4000 1/min.
    const double v = 4000.5 / 60 / 3.38 / 1.0 * 2 * std::numbers::pi * 0.31;
    car.CalcRealAcceleration(v, 1.0, 0.5, 4000, 1500, levels);
    EXPECT_EQ(e.gear, 5);
    EXPECT_EQ(e.shifting, 0);
    EXPECT_NEAR(levels[2], e.TorqueAt(4000) * 3.38 / 0.31 * 0.5 / (1200 * 9.81 / 4), 1e-9);

    // Without air-drag model the drag of k v² is shared by the wheels.
    g_bAirDrag = 0;
    e.gear = 5;
    car.CalcRealAcceleration(v, 0.0, 0.5, 4000, 1500, levels);
    EXPECT_NEAR(levels[0], -e.airK * v * v / 4 / (1200 * 9.81 / 4), 1e-12);
}

} // namespace
