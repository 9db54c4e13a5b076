/*
 * Exercises the document's methods for the phases of a vehicle: reading and writing single values,
 * adding and deleting phases, and setting a phase by the braking or acceleration it should give.
 * Each test starts from the one-car document of the base fixture with three phases and compares
 * what the document does with the car's own phase list. An intensity is in m/s², negative for
 * braking, and the document turns it into a level in percent for each wheel. The last test runs
 * the same methods through the automation table.
 */
#include "tests/program/app/DocPhaseSupport.h"
#include "program/model/vehicle/CarDynamics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using automation::Json;

// The car has a reaction phase at index 0, the start point at 1 and a braking phase at 2. Tests
// refer to these positions by number.
class DocSequences : public DocPhaseTest {
protected:
    DocSequences()
    {
        CNewSeq50 braking = Phase(SeqType::Braking, 40.0);
        // Differs from the level of 40 on the wheels, so a read of the wrong value is noticed.
        braking.values[28] = 25.0;
        SetPhases(Car(), {Phase(SeqType::Reaction), Phase(SeqType::StartPoint), braking});
    }
};

// Valid indices are 0 to 49, phases 0 to 2 and vehicle 0; each limit is tried on both sides.
TEST_F(DocSequences, ValuesOnlyOfPhasesThatExistAndOfTheFiftyValues)
{
    const struct {
        const char* name;
        int car, seq, index;
        bool found;
        int16_t type;
        double value;
    } cases[] = {
        {"value 28", 0, 2, 28, true, SeqType::Braking, 25.0},
        {"value 0", 0, 2, 0, true, SeqType::Braking, 40.0},
        {"value 49", 0, 2, 49, true, SeqType::Braking, 0.0},
        {"value 50", 0, 2, 50, false, 0, 0.0},
        {"value -1", 0, 2, -1, false, 0, 0.0},
        {"phase beyond", 0, 3, 0, false, 0, 0.0},
        {"phase -1", 0, -1, 0, false, 0, 0.0},
        {"vehicle count", 1, 0, 0, false, 0, 0.0},
        {"vehicle -1", -1, 0, 0, false, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Values no phase has, to show that a failed read leaves both outs alone.
        int16_t type = 77;
        double value = -7.0;
        EXPECT_EQ(doc.GetSequenceVal(c.car, c.seq, c.index, &type, &value), c.found);
        EXPECT_EQ(type, c.found ? c.type : 77);
        EXPECT_EQ(value, c.found ? c.value : -7.0);
        // This variant has no way to report failure and returns 0, which is also what value 49
        // really holds.
        EXPECT_EQ(doc.GetSequenceVal_1(c.car, c.seq, c.index), c.value);

        doc.SetSequenceVal(c.car, c.seq, c.index, SeqType::Acceleration, 3.5);
        // A write to a valid value also sets the type of the phase; a refused one changes neither.
        EXPECT_EQ(doc.GetSequenceType(0, 2), c.found ? SeqType::Acceleration : SeqType::Braking);
        if (c.found) {
            EXPECT_EQ(PhaseAt(2).GetLocalWerte(c.index), 3.5);
        }
        // Puts back the type and the three values the table reads, because a successful write
        // would otherwise spoil the following cases.
        doc.SetSequenceVal(0, 2, 28, SeqType::Braking, 25.0);
        doc.SetSequenceVal(0, 2, 0, SeqType::Braking, 40.0);
        doc.SetSequenceVal(0, 2, 49, SeqType::Braking, 0.0);
    }
    int16_t type = 0;
    double value = 0.0;
    EXPECT_FALSE(doc.GetSequenceVal(0, 2, 0, nullptr, &value));
    EXPECT_FALSE(doc.GetSequenceVal(0, 2, 0, &type, nullptr));
    // Value 50 does not spill into the fields behind the values.
    const CNewSeq50 before = PhaseAt(2);
    // One past the last value. The neighbouring members are compared to show that nothing was
    // written behind the array.
    doc.SetSequenceVal(0, 2, 50, SeqType::Braking, 3.5);
    EXPECT_EQ(PhaseAt(2).type, before.type);
    EXPECT_EQ(PhaseAt(2).sortKey, before.sortKey);
    EXPECT_EQ(PhaseAt(2).tBegin, before.tBegin);
}

// The type in the call replaces the phase's own, while values set earlier stay.
TEST_F(DocSequences, SetValueTakesTheTypeItIsGiven)
{
    doc.SetSequenceVal(0, 2, 1, SeqType::Braking, 7.0);
    EXPECT_EQ(PhaseAt(2).type, SeqType::Braking);
    EXPECT_EQ(PhaseAt(2).GetLocalWerte(1), 7.0);
    doc.SetSequenceVal(0, 2, 1, SeqType::Acceleration, 8.0);
    EXPECT_EQ(PhaseAt(2).type, SeqType::Acceleration);
    EXPECT_EQ(PhaseAt(2).GetLocalWerte(1), 8.0);
}

TEST_F(DocSequences, CountAddAndDeleteKeepTheStartPoint)
{
    EXPECT_EQ(doc.GetSequenceCount(0), 3);
    EXPECT_EQ(doc.GetSequenceCount(1), 0);
    EXPECT_EQ(doc.GetSequenceType(0, 1), SeqType::StartPoint);
    // Type 0 stands for a phase that does not exist.
    EXPECT_EQ(doc.GetSequenceType(0, 3), 0);

    // The new phase goes in at index 1 and pushes the start point to 2.
    doc.AddSequence(0, 1, SeqType::Acceleration);
    ASSERT_EQ(doc.GetSequenceCount(0), 4);
    EXPECT_EQ(PhaseAt(1).type, SeqType::Acceleration);
    EXPECT_EQ(PhaseAt(2).type, SeqType::StartPoint);
    // A new phase has the defaults the editor gives it.
    CNewSeq50 defaults;
    SetSeqDefaults(defaults, SeqType::Acceleration);
    for (int i = 0; i < kSeqValues; ++i) EXPECT_EQ(PhaseAt(1).values[i], defaults.values[i]) << i;
    doc.AddSequence(1, 0, SeqType::Braking);
    EXPECT_EQ(doc.GetSequenceCount(1), 0);

    // The start point cannot be deleted; the call is passed over and the count stays 4.
    doc.DeleteSequence(0, 2);
    EXPECT_EQ(doc.GetSequenceCount(0), 4);
    EXPECT_EQ(PhaseAt(2).type, SeqType::StartPoint);
    doc.DeleteSequence(0, 1);
    // A phase index past the end and a vehicle out of range are ignored, so just the one deletion
    // before them counts.
    doc.DeleteSequence(0, 9);
    doc.DeleteSequence(1, 0);
    ASSERT_EQ(doc.GetSequenceCount(0), 3);
    EXPECT_EQ(PhaseAt(1).type, SeqType::StartPoint);
}

TEST_F(DocSequences, IntensityOfAPhaseAsTheVehicleComputesIt)
{
    CNewSeq50 copy = PhaseAt(2);
    // The document adds no arithmetic of its own here: both sides have to agree exactly, without a
    // tolerance.
    EXPECT_EQ(doc.GetSeqBrakingAccIntensity(0, 2), Car().GetSeqBrakingAccIntensity(copy));
    EXPECT_LT(doc.GetSeqBrakingAccIntensity(0, 2), 0.0);
    EXPECT_EQ(doc.GetSeqBrakingAccIntensity(0, 0), 0.0);
    EXPECT_EQ(doc.GetSeqBrakingAccIntensity(0, 3), 0.0);
    EXPECT_EQ(doc.GetSeqBrakingAccIntensity(1, 2), 0.0);
}

TEST_F(DocSequences, AccelerationIntensityLevelsEveryWheelAlike)
{
    // A positive value turns the braking phase into an acceleration phase. The level is the share
    // of gravity in percent: 3 / 9.81 * 100 = 30.58104.
    doc.SetSeqBrakingAccIntensity(0, 2, 3.0);
    EXPECT_EQ(PhaseAt(2).type, SeqType::Acceleration);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(PhaseAt(2).GetFriction(i), 30.58104, 1e-5) << i;

    // Without centre-of-gravity height braking is alike on every wheel too.
    Setup(Car(), 0.0);
    // 4.905 is half of 9.81, so every wheel gets 50 %. Without height no load shifts to the front,
    // and the levels need no fitting.
    doc.SetSeqBrakingAccIntensity(0, 2, -4.905);
    EXPECT_EQ(PhaseAt(2).type, SeqType::Braking);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(PhaseAt(2).GetFriction(i), 50.0) << i;

    // A phase that neither brakes nor drives keeps everything.
    const CNewSeq50 reaction = PhaseAt(0);
    // Only braking and acceleration phases take an intensity; on the reaction phase the call does
    // nothing.
    doc.SetSeqBrakingAccIntensity(0, 0, -4.905);
    for (int i = 0; i < kSeqValues; ++i) EXPECT_EQ(PhaseAt(0).values[i], reaction.values[i]) << i;
    EXPECT_EQ(PhaseAt(0).type, SeqType::Reaction);
}

TEST_F(DocSequences, BrakingIntensityIsFittedOnTheFirstFourWheels)
{
    // A six-wheel vehicle: the third axle's wheels keep their levels.
    CCar& car = Car();
    car.m_AxleData.axles = 3;
    car.m_AxleData.axleDist[1] = 1.3;
    car.m_AxleData.track[2] = 1.5;
    car.UserToModel();
    car.InitBrakeForceDist();
    ASSERT_EQ(car.WheelCount(), 6);
    CNewSeq50 braking = Phase(SeqType::Braking, 0.0);
    // Different levels on wheels 4 and 5, so that overwriting or exchanging them would show.
    braking.SetFriction(4, 11.0);
    braking.SetFriction(5, 12.0);
    SetPhases(car, {Phase(SeqType::StartPoint), braking});

    doc.SetSeqBrakingAccIntensity(0, 1, -4.0);
    EXPECT_EQ(PhaseAt(1).GetFriction(4), 11.0);
    EXPECT_EQ(PhaseAt(1).GetFriction(5), 12.0);
    EXPECT_GT(PhaseAt(1).GetFriction(0), 0.0);
    // Left and right of an axle get the same level; the two axles may differ.
    EXPECT_EQ(PhaseAt(1).GetFriction(0), PhaseAt(1).GetFriction(1));
    EXPECT_EQ(PhaseAt(1).GetFriction(2), PhaseAt(1).GetFriction(3));
    // Fitted with the third axle's wheels braking as they do.
    EXPECT_NEAR(doc.GetSeqBrakingAccIntensity(0, 1), -4.0, 0.001);
}

TEST_F(DocSequences, TwoAxleBrakingIsFittedToTheRequest)
{
    doc.SetSeqBrakingAccIntensity(0, 2, -5.0);
    EXPECT_EQ(PhaseAt(2).type, SeqType::Braking);
    // The levels are found by repeated passes, so the result is compared within a tolerance and
    // not for equality.
    EXPECT_NEAR(doc.GetSeqBrakingAccIntensity(0, 2), -5.0, 0.001);
    // The installed distribution brakes the front axle harder than its load share.
    EXPECT_GT(PhaseAt(2).GetFriction(0), PhaseAt(2).GetFriction(2));
}

TEST_F(DocSequences, UnreachableBrakingStopsWithLevelsAtMostTwoHundred)
{
    // On friction 0.3 the car cannot brake with 8 m/s²: the passes end with the last levels.
    for (double& mu : Car().m_Sim.mu) mu = 0.3;
    // Friction 0.3 allows about 0.3 * 9.81 = 2.9 m/s², so no level can reach the request and the
    // fitting has to end by itself.
    doc.SetSeqBrakingAccIntensity(0, 2, -8.0);
    EXPECT_EQ(PhaseAt(2).type, SeqType::Braking);
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(PhaseAt(2).GetFriction(i), 0.0) << i;
        EXPECT_LE(PhaseAt(2).GetFriction(i), 200.0) << i;
    }

    // A front axle that carries almost nothing would need more than 200 %.
    Car().m_dStaticLoad[0] = Car().m_dStaticLoad[1] = 1.0;
    doc.SetSeqBrakingAccIntensity(0, 2, -5.0);
    // The fitted level is cut off at exactly 200.
    EXPECT_EQ(PhaseAt(2).GetFriction(0), 200.0);
    EXPECT_LE(PhaseAt(2).GetFriction(2), 200.0);

    // Without static loads the levels stay finite.
    for (double& load : Car().m_dStaticLoad) load = 0.0;
    // With all loads 0 a division by the load would give infinity or NaN, which would then be
    // stored in the phase.
    doc.SetSeqBrakingAccIntensity(0, 2, -5.0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(PhaseAt(2).GetFriction(i))) << i;
}

TEST_F(DocSequences, RowsOverTheSocket)
{
    Json reply = Call("GetSequenceVal", {0, 2, 28, 0, 0.0});
    EXPECT_EQ(reply["result"], true);
    EXPECT_EQ(reply["out"], (Json{{"iType", SeqType::Braking}, {"pSeqData", 25.0}}));
    // Value 50 does not exist: the result is false and the outs carry the 3 and 1.5 from the
    // request.
    reply = Call("GetSequenceVal", {0, 2, 50, 3, 1.5});
    EXPECT_EQ(reply["result"], false);
    EXPECT_EQ(reply["out"], (Json{{"iType", 3}, {"pSeqData", 1.5}}));
    Call("SetSequenceVal", {0, 2, 28, SeqType::Braking, 30.0});
    EXPECT_EQ(Call("GetSequenceVal_1", {0, 2, 28})["result"], 30.0);
    // Index 3 equals the number of phases, so the new one is appended.
    Call("AddSequence", {0, 3, SeqType::Acceleration});
    EXPECT_EQ(Call("GetSequenceCount", {0})["result"], 4);
    EXPECT_EQ(Call("GetSequenceType", {0, 3})["result"], SeqType::Acceleration);
    Call("SetSeqBrakingAccIntensity", {0, 3, 3.0});
    EXPECT_GT(Call("GetSeqBrakingAccIntensity", {0, 3})["result"].get<double>(), 0.0);
    Call("DeleteSequence", {0, 3});
    EXPECT_EQ(Call("GetSequenceCount", {0})["result"], 3);
    // A fraction does not fit an integer parameter and is answered with an error, not rounded.
    EXPECT_TRUE(Call("GetSequenceCount", {0.5}).contains("error"));
}

} // namespace
