/*
 * Checks the presets that fill a vehicle's phase list from a few figures such as acceleration, way
 * and time. Most tests start from the default manoeuvre, call a preset and compare the resulting
 * types and value slots; the presets replace or insert phases around the start phase. Wheel levels
 * are percentages of g, so 6 m/s² gives 6 / 9.81 * 100 = 61.2. Slot 28 holds the length of a
 * phase: a positive number is a way, a negative one a time. The last test goes through the entry
 * points that take a vehicle index and also refresh the phase editor.
 */
#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"

#include "program/model/manoeuvres/PhasePresets.h"

#include <cmath>
#include <numbers>

namespace {

// Uses the default manoeuvre because its start phase divides the list, which lets a test see that
// a preset for one side leaves the other alone.
class Presets : public ManoeuvreTest {
protected:
    // A car with its default manoeuvre: reaction, braking, start, braking.
    CCar& CarWithStart(double cogHeight = 0.0)
    {
        CCar& car = LoadedCar(cogHeight);
        car.InitSequences(1);
        return car;
    }
};

TEST_F(Presets, BeforeTheImpactReactionThenBraking)
{
    CCar& car = CarWithStart();
    // Set below the 0.61 that the braking needs, so the preset has to raise it.
    g_dDefMue = 0.5;
    // Acceleration and way may come with either sign: the phase gets a positive level and a
    // positive way. The next test passes both as positive numbers and gets braking as well.
    car.SetPreImpactSequences(-6.0, -20.0, 0.2, 1.0);
    ASSERT_EQ(Types(car), (std::vector<int>{24, 10, 19, 10}));
    EXPECT_EQ(car.GetSeqPointer(0)->values[0], -1.0);
    const CNewSeq50& b = *car.GetSeqPointer(1);
    EXPECT_EQ(b.values[28], 20.0);
    EXPECT_EQ(b.values[26], 0.2);
    EXPECT_EQ(b.values[27], -1.0);
    // Without a centre-of-gravity height every wheel brakes alike.
    EXPECT_DOUBLE_EQ(b.values[0], 6.0 / 9.81 * 100);
    EXPECT_DOUBLE_EQ(b.values[3], 6.0 / 9.81 * 100);
    EXPECT_GE(g_dDefMue, 6.0 / 9.81);
}

TEST_F(Presets, BrakingLoadsTheFrontAxle)
{
    CCar& car = CarWithStart(0.55);
    car.SetPreImpactSequences(6.0, 20.0, 0.0, 1.0);
    // Static load per wheel, 2943 N. The shift is mass * deceleration * height / wheelbase, halved
    // for the two wheels of an axle: 1200 * 6 * 0.55 / 2.7 / 2 = 733 N. The even level of 61.2
    // thus becomes 76.4 in front and 45.9 at the rear.
    const double f = 1200 * 9.81 / 4;
    const double shift = 4 * f / 9.81 * 6.0 * 0.55 / 2.7 * 0.5;
    const CNewSeq50& b = *car.GetSeqPointer(1);
    EXPECT_NEAR(b.values[0], 6.0 / 9.81 * 100 * (f + shift) / f, 1e-9);
    EXPECT_NEAR(b.values[2], 6.0 / 9.81 * 100 * (f - shift) / f, 1e-9);
}

// The sign of the acceleration picks the type: 2.0 gives acceleration (12), 0.0 already counts as
// braking (10). A second call replaces the phase of the first.
TEST_F(Presets, AfterTheImpactOnePhase)
{
    CCar& car = CarWithStart();
    car.SetPostImpactSequences(2.0, -30.0);
    ASSERT_EQ(Types(car), (std::vector<int>{24, 10, 19, 12}));
    EXPECT_EQ(car.GetSeqPointer(3)->values[28], 30.0);
    EXPECT_DOUBLE_EQ(car.GetSeqPointer(3)->values[5], 2.0 / 9.81 * 100);
    car.SetPostImpactSequences(0.0, 5.0);
    EXPECT_EQ(Types(car), (std::vector<int>{24, 10, 19, 10}));
}

TEST_F(Presets, AccelerateThenStop)
{
    CCar& car = CarWithStart();
    car.SetAccStopSeqs(99.0, 2.0, -7.0, 1.5, 0.3, 40.0, 25.0, 1);
    // Before the start: accelerating over 40 m, the reaction time, the brake ramp and full braking
    // over 25 m. The reaction is an acceleration phase too, here with level 0.
    ASSERT_EQ(Types(car), (std::vector<int>{12, 12, 10, 10, 19, 10}));
    const double acc = 2.0 / 9.81 * 100, brake = 7.0 / 9.81 * 100;
    EXPECT_DOUBLE_EQ(car.GetSeqPointer(0)->values[1], acc);
    EXPECT_EQ(car.GetSeqPointer(0)->values[28], 40.0);
    // Coasting through the reaction time.
    EXPECT_EQ(car.GetSeqPointer(1)->values[0], 0.0);
    EXPECT_EQ(car.GetSeqPointer(1)->values[28], -1.5);
    // The ramp is a phase of its own with half the braking level, lasting 0.3 s.
    EXPECT_DOUBLE_EQ(car.GetSeqPointer(2)->values[0], brake / 2);
    EXPECT_EQ(car.GetSeqPointer(2)->values[28], -0.3);
    EXPECT_DOUBLE_EQ(car.GetSeqPointer(3)->values[9], brake);
    EXPECT_EQ(car.GetSeqPointer(3)->values[28], 25.0);
    EXPECT_GE(g_dDefMue, 7.0 / 9.81);

    car.SetAccStopSeqs(0.0, 2.0, -7.0, 1.5, 0.3, 40.0, 25.0, 0);
    // With 0 as the last argument the vehicle keeps accelerating during the reaction time instead
    // of coasting.
    EXPECT_DOUBLE_EQ(car.GetSeqPointer(1)->values[0], acc);
}

TEST_F(Presets, AccelerationWithAnOptionalRoll)
{
    CCar& car = CarWithStart();
    car.SetAccOnlySeqs(2.0, 50.0, 0.0);
    EXPECT_EQ(Types(car), (std::vector<int>{12, 19, 10}));
    car.SetAccOnlySeqs(2.0, 50.0, 10.0);
    // The roll is a braking phase with level 0. A roll way of 0 adds no phase.
    ASSERT_EQ(Types(car), (std::vector<int>{12, 10, 19, 10}));
    EXPECT_EQ(car.GetSeqPointer(1)->values[0], 0.0);
    EXPECT_EQ(car.GetSeqPointer(1)->values[28], 10.0);
    car.SetAccOnlySeqs(-3.0, 50.0, 0.0);
    EXPECT_EQ(Types(car), (std::vector<int>{10, 19, 10}));
}

TEST_F(Presets, InsertedPhasesAreBalancedByTheDistribution)
{
    // Without a height: inserted as it is.
    CCar& flat = CarWithStart();
    flat.AddPreImpactSeq(15.0, -5.0, 1);
    ASSERT_EQ(Types(flat), (std::vector<int>{24, 10, 10, 19, 10}));
    EXPECT_DOUBLE_EQ(flat.GetSeqPointer(1)->values[0], 5.0 / 9.81 * 100);
    EXPECT_DOUBLE_EQ(flat.GetSeqPointer(1)->values[2], 5.0 / 9.81 * 100);
    EXPECT_EQ(flat.GetSeqPointer(1)->values[28], 15.0);

    CCar& car = CarWithStart(0.55);
    // Needed before the insertion, because the rear levels are taken from this distribution.
    car.InitBrakeForceDist();
    // A position beyond the list appends, and the balancing works on the appended phase.
    car.AddPreImpactSeq(15.0, -5.0, 40);
    ASSERT_EQ(car.GetNrOfSequences(), 5);
    const CNewSeq50& p = *car.GetSeqPointer(4);
    EXPECT_EQ(p.type, SeqType::Braking);
    // The sort key comes from the requested position, 40 + 0.5, although the phase ends up at
    // index 4.
    EXPECT_FLOAT_EQ(p.sortKey, 40.5f);
    EXPECT_GT(p.values[0], p.values[2]);
    // Compared with a tolerance, and without its sign, as the levels are only balanced until they
    // reach the wanted deceleration closely enough.
    EXPECT_NEAR(std::fabs(car.GetSeqBrakingAccIntensity(p)), 5.0, 0.001);
    // The rear share follows the distribution: rear level r (F0 + F2) / F2 at z = level.
    const double z = (p.values[0] + p.values[2]) / 2 / 100;
    // Front and rear static loads are equal here, so (F0 + F2) / F2 is 2.
    EXPECT_NEAR(p.values[2] / 100, 2 * car.m_BrakeDist.GetValRear(z), 1e-9);

    car.AddPreImpactSeqT_A(2.0, 1.0, 0);
    EXPECT_EQ(car.GetSeqPointer(0)->type, SeqType::Acceleration);
    // The time of 2 s is stored as a negative length.
    EXPECT_EQ(car.GetSeqPointer(0)->values[28], -2.0);
    car.AddPreImpactDeltaV(12.0, 1);
    EXPECT_EQ(car.GetSeqPointer(1)->type, SeqType::DeltaV);
    EXPECT_EQ(car.GetSeqPointer(1)->values[0], 12.0);
}

TEST_F(Presets, QuickValuesOfThePhaseAfterTheStart)
{
    CCar& car = LoadedCar();
    Build(car, {Phase(SeqType::StartPoint), Phase(SeqType::Acceleration, 20.0), Phase(SeqType::Braking, 30.0)});
    // The getter looks at the phase directly after the start, which is an acceleration phase, and
    // returns 0. The setter below goes on to the braking phase behind it.
    EXPECT_EQ(car.GetBrakingValue(0), 0.0);
    car.SetBrakingValue(0, 80.0);
    EXPECT_EQ(car.GetSeqPointer(2)->values[0], 80.0);
    EXPECT_EQ(car.GetSeqPointer(1)->values[0], 20.0);
    car.SetSteeringAngle(1, 5.0);
    // An acceleration phase takes no steering, so the call has no effect.
    EXPECT_EQ(car.GetSeqPointer(1)->values[31], 0.0);
    car.SetBrakingAcc(-9.81 * 0.4);
    EXPECT_DOUBLE_EQ(car.GetSeqPointer(2)->values[1], 40.0);

    car.DeleteSequence(1);
    // With the acceleration phase gone, braking follows the start directly, and its level is the
    // 40 set through SetBrakingAcc, which also replaced the 80.
    EXPECT_DOUBLE_EQ(car.GetBrakingValue(0), 40.0);
    car.SetSteeringAngle(1, 5.0);
    const CNewSeq50& p = *car.GetSeqPointer(1);
    // Steering is marked by type 11 in slot 27. Index i fills the pair of slots 30 + i and 34 + i:
    // index 1 gives 31 and 35, both with the same angle.
    EXPECT_EQ(p.values[27], 11.0);
    EXPECT_EQ(p.values[31], 5.0);
    EXPECT_EQ(p.values[35], 5.0);
    EXPECT_EQ(car.GetSteeringAngle(1), 5.0);
    car.SetSteeringAngle(0, 6.0);
    // The front pair as the steering geometry makes it: the inner (left) wheel steers more.
    const double b = 2.7, c = 1.5, a = 6.0 * std::numbers::pi / 180;
    // For 6° the inner wheel comes to about 6.37°.
    EXPECT_NEAR(p.values[30], std::atan(b / (b / std::tan(a) - c)) * 180 / std::numbers::pi, 1e-9);
    EXPECT_NEAR(p.values[34], 6.0, 1e-9);
}

TEST_F(Presets, EntryPointsRefreshTheOpenEditor)
{
    // Stands in for the real windows and records the calls, so the test can tell a refresh from no
    // refresh.
    struct Windows : SeqDialogWindows {
        void CloseOrphanedDialogs() override {}
        void CloseAll() override { ++closed; }
        void UpdateCarColumn(int car) override { columns.push_back(car); }
        int closed = 0;
        std::vector<int> columns;
    } windows;
    g_SeqHelper.windows = &windows;
    g_nCars = 2;
    g_Cars[1].InitSequences(1);
    SetCarPostImpactSequences(1, -3.0, 10.0);
    EXPECT_EQ(windows.closed, 0);
    int editor = 0;
    // The address of a plain int is enough to make the editor count as open.
    g_SeqHelper.pSequenzDlg = &editor;
    AddCarPreImpactDeltaV(1, 5.0, 0);
    EXPECT_EQ(windows.closed, 1);
    // A single entry: the earlier call, made while no editor was open, updated no column.
    EXPECT_EQ(windows.columns, std::vector<int>{1});
    EXPECT_EQ(g_Cars[1].GetSeqPointer(0)->type, SeqType::DeltaV);
    // A vehicle not in use is left alone.
    SetCarAccOnlySeqs(2, 1.0, 10.0, 0.0);
    EXPECT_EQ(g_Cars[2].GetNrOfSequences(), 0);
    EXPECT_EQ(windows.closed, 1);
}

} // namespace
