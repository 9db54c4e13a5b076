/*
 * Checks how a wanted deceleration becomes brake levels per wheel and how a rear level is turned
 * back into a deceleration. SetLevelsFromDecel writes the levels to the vehicle as fractions and
 * to the phase as percentages. On a two-axle vehicle it also records the wish in
 * g_BrakeDlgRequest, which the dialog fields and the drive-train defaults read afterwards. With a
 * valid distribution it raises that wish until the mean deceleration, as MeanAccOfLevels sees it,
 * meets the target. Because the request is global, each test has to start from a known value.
 */
#include "program/model/manoeuvres/BrakeForcesLevels.h"
#include "program/model/vehicle/CarDynamics.h"

#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"

#include <cmath>

namespace {

constexpr double kG = 9.81;

class BrakeForcesLevels : public ManoeuvreTest {
protected:
    // The base fixture does not reset this global, so a request left by an earlier test would
    // otherwise show up here.
    BrakeForcesLevels() { g_BrakeDlgRequest = 0.0; }

    // 4000 N on every wheel, friction 1.0; with a height, the distribution of
    // a = 1.2 m, h = 0.5 m, l = 2.6 m (k1 = 0.347115, k2 = 0.1375, z0 = 0.5).
    static CCar& Vehicle(int axles, double cogHeight = 0.0)
    {
        g_nCars = 1;
        CCar& car = g_Cars[0];
        MakeCar(car);
        car.m_AxleData.axles = axles;
        car.m_AxleData.axleDist[0] = 2.6;
        car.m_nWheels = static_cast<uint8_t>(2 * axles);
        car.m_dCogHeight = cogHeight;
        for (int i = 0; i < kMaxWheels; ++i) {
            car.m_dStaticLoad[i] = i < 2 * axles ? 4000.0 : 0.0;
            car.m_Sim.mu[i] = 1.0;
        }
        // Without a height the distribution is not initialised here, which selects the equal-level
        // path in the tests.
        if (cogHeight > 0.0) car.m_BrakeDist.Init(1.2, 0.5, 2.6);
        return car;
    }
};

TEST_F(BrakeForcesLevels, AWantedDecelerationGivesEqualLevelsWithoutADistribution)
{
    struct Case {
        const char* name;
        int axles;
        double a;
        int levelled;   // wheels given the level
        double request; // g_BrakeDlgRequest afterwards (0: untouched)
    };
    const Case cases[] = {
        {"one axle", 1, 7.0, 2, 0.0},
        {"two axles without height", 2, 7.0, 4, 7.0},
        {"three axles, 20 taken as 15", 3, 20.0, kMaxWheels, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BrakeDlgRequest = 0.0;
        CCar& car = Vehicle(c.axles);
        // The 999 % is a marker: a wheel value that the call fails to overwrite shows up in the
        // comparison below.
        CNewSeq50 phase = Phase(SeqType::Braking, 999.0);
        SetLevelsFromDecel(car, &phase, c.a, false);
        // The wish is capped before the division, so 20 m/s² gives 15 / 9.81 = 1.529 on every
        // wheel.
        const double d = std::min(c.a, 15.0) / kG;
        for (int i = 0; i < c.levelled; ++i) EXPECT_DOUBLE_EQ(car.m_Sim.level[i], d) << i;
        for (int i = c.levelled; i < kMaxWheels; ++i) EXPECT_EQ(car.m_Sim.level[i], 0.0) << i;
        for (int i = 0; i < kSeqWheels; ++i) EXPECT_DOUBLE_EQ(phase.values[i], car.m_Sim.level[i] * 100.0) << i;
        EXPECT_EQ(g_BrakeDlgRequest, c.request);
    }
}

TEST_F(BrakeForcesLevels, BrakingWithAHeightIteratesTheDistributionUntilTheMeanMeetsTheWish)
{
    // Friction 1 brakes every wheel as asked: the first guess meets 7 m/s².
    // At 0.8 the front wheels lock, so the wish has to be raised.
    for (const double mu : {1.0, 0.8}) {
        SCOPED_TRACE(mu);
        CCar& car = Vehicle(2, 0.5);
        for (int i = 0; i < 4; ++i) car.m_Sim.mu[i] = mu;
        CNewSeq50 phase = Phase(SeqType::Braking);
        SetLevelsFromDecel(car, &phase, 7.0, false);

        // The levels the distribution gives for the last wanted value, by hand.
        const double g = g_BrakeDlgRequest;
        const double z = g / kG;
        const double r = z < 0.5 ? 0.347115384615 * z : 0.5 * 0.347115384615 + (z - 0.5) * 0.1375;
        // z and r are shares of the total load of 16000 N. Each axle force is split over two
        // wheels, hence 8000 N, and divided by the wheel load of 4000 N to give a level. For 7
        // m/s², z = 0.7136 and r = 0.2029, so the rear level is 0.4058.
        const double front = std::clamp((z - r) * 8000.0 / 4000.0, 0.0, 5.0);
        const double rear = std::clamp(r * 8000.0 / 4000.0, 0.0, 5.0);
        EXPECT_NEAR(car.m_Sim.level[0], front, 1e-9);
        EXPECT_NEAR(car.m_Sim.level[1], front, 1e-9);
        EXPECT_NEAR(car.m_Sim.level[2], rear, 1e-9);
        EXPECT_NEAR(car.m_Sim.level[3], rear, 1e-9);
        EXPECT_DOUBLE_EQ(phase.values[2], car.m_Sim.level[2] * 100.0);
        if (mu == 1.0)
            EXPECT_EQ(g, 7.0);
        else
            EXPECT_GT(g, 7.0);
        // The mean accounts for friction. At 0.8 the locked front wheels give no more than 0.8, so
        // the rear wheels need (4 · 0.7136 − 1.6) / 2 = 0.627, which the distribution reaches at a
        // wish of about 14.9 m/s².
        EXPECT_NEAR(MeanAccOfLevels(car, true), 7.0, 0.001);
        // The levels are left as braking levels (positive) after the mean was taken.
        EXPECT_GT(car.m_Sim.level[0], 0.0);
    }
    // The vehicle still has friction 0.8 from the last pass, so an iteration that ran by mistake
    // would raise the request above 7.
    CCar& car = g_Cars[0];
    CNewSeq50 phase = Phase(SeqType::Braking);

    // Without iteration the first guess stays.
    SetLevelsFromDecel(car, &phase, 7.0, true);
    EXPECT_EQ(g_BrakeDlgRequest, 7.0);
    EXPECT_NEAR(car.m_Sim.level[2], 2.0 * 0.5 * 0.347115384615 + 2.0 * (7.0 / kG - 0.5) * 0.1375, 1e-9);

    // Accelerating, the distribution plays no part.
    phase.type = SeqType::Acceleration;
    // The distribution is still valid here, so equal levels on all four wheels show that the phase
    // type decides.
    SetLevelsFromDecel(car, &phase, 3.0, false);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(car.m_Sim.level[i], 3.0 / kG);

    // A drive-train phase keeps its levels and values.
    phase.type = SeqType::DriveTrain;
    // The value 0.25 marks the phase, and the levels of the previous call mark the vehicle.
    // Neither may be written for this type.
    phase.values[0] = 0.25;
    SetLevelsFromDecel(car, &phase, 9.0, false);
    EXPECT_EQ(phase.values[0], 0.25);
    EXPECT_DOUBLE_EQ(car.m_Sim.level[0], 3.0 / kG);
}

TEST_F(BrakeForcesLevels, TheRearLevelGivesBackTheDeceleration)
{
    struct Case {
        const char* name;
        int axles;
        double height;
        bool accelerating;
        uint16_t type;
        double rear;
        double expected;
    };
    // A rear level of 0.30 is a share r = 0.30 · 8000 / 16000 = 0.15, and r / k1 = 0.4321 lies
    // below the knee. A level of 0.50 gives r = 0.25 and z = 0.5 + (0.25 − 0.1736) / 0.1375 =
    // 1.0559. The result is z times 10, not times kG. Where the distribution does not apply, the
    // 2.5 passed in comes back unchanged.
    const Case cases[] = {
        {"rear 30 %, first piece", 2, 0.5, false, 0, 0.30, 4.3213},
        {"rear 50 %, above the knee", 2, 0.5, false, 0, 0.50, 10.5594},
        {"limited to 15", 2, 0.5, false, 0, 1.50, 15.0},
        {"accelerating", 2, 0.5, true, 0, 0.30, 2.5},
        {"no height", 2, 0.0, false, 0, 0.30, 2.5},
        {"three axles", 3, 0.5, false, 0, 0.30, 2.5},
        {"trailer", 2, 0.5, false, 5, 0.30, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCar& car = Vehicle(c.axles, c.height);
        car.m_nType = c.type;
        car.m_Sim.level[2] = c.rear;
        EXPECT_NEAR(DecelFromRearLevel(c.accelerating, car, 2.5), c.expected, 5e-5);
    }

    // Without static load on the axles nothing is braked.
    CCar& car = Vehicle(2, 0.5);
    // One wheel per axle is enough to make the load count as missing. The result is then 0 and not
    // the 2.5 passed in.
    car.m_dStaticLoad[0] = car.m_dStaticLoad[2] = 0.0;
    car.m_Sim.level[2] = 0.3;
    EXPECT_EQ(DecelFromRearLevel(false, car, 2.5), 0.0);
}

TEST_F(BrakeForcesLevels, TheFieldsShowLengthUnitLevelsAndBarPositions)
{
    CCar& car = Vehicle(2);
    CNewSeq50 phase = Phase(SeqType::Braking);
    phase.values[26] = 0.2;
    // The sign of values[28] tells the unit: negative is a duration in seconds, positive a
    // distance. The field shows the magnitude.
    phase.values[28] = -2.0;
    g_BrakeDlgRequest = 4.3213;
    BrakeTimeFields time = FillBrakeTimeFields(phase);
    EXPECT_EQ(time.ramp, 0.2);
    EXPECT_EQ(time.length, 2.0);
    EXPECT_EQ(time.lengthPos, 2);
    EXPECT_EQ(time.pedalPos, 4321);

    // A distance in feet.
    g_m2Ft = 1.0 / 0.3048;
    g_Ft2m = 0.3048;
    // The phase keeps metres whatever the display unit, so 30.48 m reads as 100 ft.
    phase.values[28] = 30.48;
    time = FillBrakeTimeFields(phase);
    EXPECT_NEAR(time.length, 100.0, 1e-9);
    EXPECT_EQ(time.lengthPos, 100);

    car.m_Sim.level[0] = 0.125; // 12.5 % rounds up
    car.m_Sim.level[1] = 0.7136;
    car.m_Sim.level[4] = 0.5; // beyond the vehicle's axles
    BrakeLevelFields levels = FillBrakeLevelFields(phase, car);
    EXPECT_FALSE(levels.seconds);
    EXPECT_EQ(levels.axles, 2);
    EXPECT_EQ(levels.pos[0], 13);
    EXPECT_EQ(levels.pos[1], 71);
    EXPECT_DOUBLE_EQ(levels.percent[1], 71.36);
    EXPECT_EQ(levels.percent[4], 0.0);
    // A length of 0 counts as seconds. Seven axles are cut to five, since a phase holds values for
    // ten wheels, and level[4] now belongs to a shown axle.
    phase.values[28] = 0.0;
    car.m_AxleData.axles = 7;
    levels = FillBrakeLevelFields(phase, car);
    EXPECT_TRUE(levels.seconds);
    EXPECT_EQ(levels.axles, 5);
    EXPECT_EQ(levels.pos[4], 50);
}

TEST_F(BrakeForcesLevels, TheDriveTrainDefaultsTakeTheAcceleratorFromTheRequest)
{
    CNewSeq50 phase = Phase(SeqType::Acceleration, 30.0);
    g_BrakeDlgRequest = 5.0;
    SetRealAccPhaseDefaults(phase);
    EXPECT_EQ(phase.type, SeqType::DriveTrain);
    // The accelerator position is the request divided by 10.
    EXPECT_EQ(phase.values[0], 0.5);
    EXPECT_EQ(phase.values[1], 1.0);
    EXPECT_EQ(phase.values[2], 4000.0);
    EXPECT_EQ(phase.values[3], 1500.0);
    // Only values 0 to 3 are given defaults; value 4 still holds the 30 from the old phase.
    EXPECT_EQ(phase.values[4], 30.0);
}

} // namespace
