#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"

#include <cmath>

namespace {

class Avoidance : public ManoeuvreTest {
protected:
    // Reaction and braking before the start as a backward run leaves them:
    // the reaction took tr seconds from vr, sr metres before the start point.
    CCar& Run(double tr, double vr, double sr, double ramp)
    {
        CCar& car = LoadedCar();
        CNewSeq50 reaction = Phase(SeqType::Reaction);
        reaction.tBegin = -tr - 2.0;
        reaction.tLast = -2.0;
        reaction.wayLast = -sr;
        reaction.velLast = {0, vr, 0};
        CNewSeq50 braking = Phase(SeqType::Braking, 80.0);
        braking.values[26] = ramp;
        Build(car, {reaction, braking, Phase(SeqType::StartPoint), Phase(SeqType::Braking)});
        return car;
    }

    struct Out {
        double v[11];
        int Get(const CCar& car)
        {
            return car.GetAvoidance(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
        }
    };
};

TEST_F(Avoidance, FiguresWithoutRamp)
{
    CCar& car = Run(1.0, 20.0, 40.0, 0.0);
    car.m_dPermissibleSpeed = 25.0;
    Out out;
    ASSERT_EQ(out.Get(car), 1);
    // Stopping within 40 m after one second at 20 m/s needs 20² / (2 · 20) = 10 m/s².
    EXPECT_DOUBLE_EQ(out.v[0], 10.0);
    const double a = 0.8 * 9.81;
    EXPECT_DOUBLE_EQ(out.v[1], a);
    // Stopping distance: reaction way plus braking way.
    EXPECT_NEAR(out.v[4], 20.0 + 400.0 / (2 * a), 1e-9);
    // Time reserve: the braking way left over, at the reaction speed.
    EXPECT_NEAR(out.v[2], (40.0 - 400.0 / (2 * a)) / 20.0, 1e-9);
    // Highest speed v with v · 1 + v² / 2a = 40.
    const double vmax = a * (-1.0 + std::sqrt(1.0 + 2 * 40.0 / a));
    EXPECT_NEAR(out.v[3], vmax, 1e-9);
    EXPECT_NEAR(out.v[3] * 1.0 + out.v[3] * out.v[3] / (2 * a), 40.0, 1e-9);
    // At 25 m/s: 25 m of reaction, then 15 m of braking.
    EXPECT_NEAR(out.v[10], std::sqrt(25.0 * 25.0 - 2 * a * 15.0), 1e-9);
}

TEST_F(Avoidance, SimulatedDecelerationFromTheRampEnd)
{
    CCar& car = Run(1.0, 20.0, 40.0, 0.5);
    CNewSeq50& b = *car.GetSeqPointer(1);
    b.velBegin = {0, 18, 0};
    b.velRampEnd = {0, 12, 0};
    b.rampEndWay = 16.0;
    Out out;
    for (double& v : out.v) v = -1.0;
    ASSERT_EQ(out.Get(car), 1);
    const double act = (18.0 * 18.0 - 12.0 * 12.0) / (2 * 16.0);
    EXPECT_DOUBLE_EQ(out.v[5], act);
    EXPECT_NEAR(out.v[8], 20.0 * 0.5 / 2 + 20.0 - act * 0.25 / 8 + 400.0 / (2 * act), 1e-9);
    // The required deceleration brakes to rest within 40 m, the ramp at half of it.
    const double areq = out.v[0];
    const double s =
        20.0 * 1.0 + 20.0 * 0.5 - areq / 2 * 0.25 / 2 + (20.0 - areq / 2 * 0.5) * (20.0 - areq / 2 * 0.5) / (2 * areq);
    EXPECT_NEAR(s, 40.0, 1e-6);
}

TEST_F(Avoidance, MissingPhasesAndFastPermissibleSpeed)
{
    CCar& car = Run(1.0, 20.0, 40.0, 0.0);
    car.m_dPermissibleSpeed = 45.0; // the start point is reached within the reaction
    Out out;
    ASSERT_EQ(out.Get(car), 1);
    EXPECT_EQ(out.v[9], 45.0);
    EXPECT_EQ(out.v[10], 45.0);

    car.DeleteSequence(0);
    for (double& v : out.v) v = -1.0;
    EXPECT_EQ(out.Get(car), 0);
    EXPECT_EQ(out.v[0], 0.0);
    EXPECT_EQ(out.v[10], 0.0);
    for (int k = 5; k <= 8; ++k) EXPECT_EQ(out.v[k], -1.0);
}

TEST_F(Avoidance, TheReactionNearestTheHeadCounts)
{
    CCar& car = Run(1.0, 20.0, 40.0, 0.0);
    CNewSeq50 other = Phase(SeqType::Reaction);
    other.tLast = -4.0;
    other.tBegin = -6.0;
    other.wayLast = -30.0;
    other.velLast = {20, 0, 0};
    car.AddSequence(0, other);
    Out out;
    ASSERT_EQ(out.Get(car), 1);
    // tr = 2 s, sr = 30 m: no stopping is possible, the formula gives -400 / (80 - 60).
    EXPECT_DOUBLE_EQ(out.v[0], -20.0);
}

TEST_F(Avoidance, InitialDecelerationOfTheFirstBraking)
{
    CCar& car = Run(1.0, 20.0, 40.0, 0.0);
    CNewSeq50& after = *car.GetSeqPointer(3);
    for (int i = 0; i < 4; ++i) after.values[i] = 50.0;
    EXPECT_NEAR(car.CalcInitialSeqAcc(), 0.5 * 0.8 * 9.81, 1e-12);
    after.values[26] = 0.3;
    EXPECT_NEAR(car.CalcInitialSeqAcc(), 0.25 * 0.8 * 9.81, 1e-12);
    after.type = SeqType::Acceleration;
    EXPECT_EQ(car.CalcInitialSeqAcc(), 0.0);
}

} // namespace
