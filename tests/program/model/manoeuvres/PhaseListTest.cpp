/*
 * Checks the list of manoeuvre phases a vehicle owns, from single phase records to preparing a
 * run. Phases are inserted by position, ordered by sort key and divided by the start point into a
 * part before and a part after it. SetSeqDuration then turns the stored values into limits, ramps
 * and starting levels, and UpdateSeqPtr picks the active phase by time. Dialogs, the active
 * pointer and the marks refer to phases or data sets without owning them, so deletions must clear
 * those references. Two global flags decide which half of the results survives a new preparation.
 */
#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"
#include "program/model/vehicle/CarDynamics.h"

#include <cmath>
#include <numbers>

namespace {

using PhaseRecord = ManoeuvreTest;
using PhaseList = ManoeuvreTest;

TEST_F(PhaseRecord, AccessorsKeepToTheirRanges)
{
    CNewSeq50 p = Phase(SeqType::SpeedLimits);
    p.listIcon = 3;
    p.values[10] = 7.0;
    p.SetVMin(2.0);
    p.SetVMax(30.0);
    EXPECT_EQ(p.GetSeqParameter(0), 30.0);
    EXPECT_EQ(p.GetSeqParameter(1), 0.0);
    // Friction exists for wheels 0 to 9 only. The 7.0 stored at index 10 is not read as friction,
    // and the write to wheel 12 is dropped.
    EXPECT_EQ(p.GetFriction(10), 0.0);
    p.SetFriction(12, 5.0);
    // Indices run from 0 to 49. Writes outside are ignored and reads outside give 0.
    p.SetLocalWerte(50, 5.0);
    p.SetLocalWerte(-1, 5.0);
    EXPECT_EQ(p.GetLocalWerte(50), 0.0);
    EXPECT_EQ(p.GetLocalWerte(49), 0.0);
    EXPECT_EQ(p.values[12], 0.0);

    // A stored steering mode near 0 reads as none and is stored so.
    EXPECT_EQ(p.GetSteeringLaneChange(), SteerMode::None);
    // The getter writes to the phase: the 0 left by default has become −1.
    EXPECT_EQ(p.values[27], -1.0);
    // A value too large for an integer must be caught before conversion and reads as no steering.
    p.values[27] = 1e300;
    EXPECT_EQ(p.GetSteeringLaneChange(), SteerMode::None);

    p.Reset();
    // Reset clears the type and the values but keeps the icon.
    EXPECT_EQ(p.listIcon, 3);
    EXPECT_EQ(p.values[10], 0.0);
    EXPECT_EQ(p.type, 0);
}

TEST_F(PhaseList, AddingAndSortingFollowTheKeys)
{
    CCar& car = g_Cars[0];
    ASSERT_EQ(car.AddSequence(0, Phase(SeqType::Reaction)), 1);
    // The sort key is the requested position plus 0.5, which places a new phase between its
    // neighbours once these have whole-number keys.
    EXPECT_FLOAT_EQ(car.GetSeqs()->seq.sortKey, 0.5f);
    car.AddSequence(1, Phase(SeqType::Braking));
    car.AddSequence(2, Phase(SeqType::StartPoint));
    // Position 5 lies beyond the end, so the phase is appended, yet its key comes from the
    // requested position: 5.5.
    car.AddSequence(5, Phase(SeqType::WheelFriction));
    ASSERT_EQ(car.GetNrOfSequences(), 4);
    EXPECT_EQ(Types(car), (std::vector<int>{24, 10, 19, 20}));
    EXPECT_FLOAT_EQ(car.GetSeqPointer(3)->sortKey, 5.5f);
    // Icon classes by type.
    EXPECT_EQ(car.GetSeqPointer(0)->listIcon, 1);
    EXPECT_EQ(car.GetSeqPointer(2)->listIcon, 2);
    EXPECT_EQ(car.GetSeqPointer(3)->listIcon, 3);

    car.DeleteSequence(3);
    for (int i = 0; i < 3; ++i) car.SetSeqSortIndex(i, i);
    CNewSeq50* middle = car.GetSeqPointer(1);
    // Inserted in front of the braking phase, the new phase gets key 1.5. Sorting by the keys 0,
    // 1.5, 1, 2 therefore moves it behind that phase.
    car.AddSequence(1, Phase(SeqType::DeltaV));
    EXPECT_EQ(Types(car), (std::vector<int>{24, 17, 10, 19}));
    EXPECT_EQ(car.GetSeqPointer(1)->listIcon, 0);
    car.BubbleSortSeqs();
    EXPECT_EQ(Types(car), (std::vector<int>{24, 10, 17, 19}));
    // Nodes move, phases stay where they are.
    EXPECT_EQ(car.GetSeqPointer(1), middle);
    // Sorting relinks the nodes, so the backward links have to be checked as well as the order.
    for (const SeqList* n = car.GetSeqs(); n->next; n = n->next) EXPECT_EQ(n->next->prev, n);

    // Equal keys keep their order.
    for (int i = 0; i < 4; ++i) car.SetSeqSortIndex(i, 1.0);
    car.BubbleSortSeqs();
    EXPECT_EQ(Types(car), (std::vector<int>{24, 10, 17, 19}));
}

TEST_F(PhaseList, PositionsOutsideTheListChangeNothing)
{
    CCar& car = g_Cars[0];
    Build(car, {Phase(SeqType::Reaction), Phase(SeqType::StartPoint)});
    // The type Event marks the output, which a failed read must leave untouched.
    CNewSeq50 out = Phase(SeqType::Event);
    EXPECT_EQ(car.GetSequence(-1, &out), 0);
    EXPECT_EQ(car.GetSequence(2, &out), 0);
    EXPECT_EQ(car.GetSequence(0, nullptr), 0);
    EXPECT_EQ(out.type, SeqType::Event);
    EXPECT_EQ(car.SetSequence(2, out), 0);
    EXPECT_EQ(car.GetSeqPointer(2), nullptr);
    car.DeleteSequence(7);
    EXPECT_EQ(car.GetNrOfSequences(), 2);

    // Moving a phase that does not exist adds an empty one.
    car.MoveSequence(9, 0);
    EXPECT_EQ(Types(car), (std::vector<int>{0, 24, 19}));
    // A target beyond the end puts the phase last.
    car.MoveSequence(1, 5);
    EXPECT_EQ(Types(car), (std::vector<int>{0, 19, 24}));
    // A negative position appends.
    car.AddSequence(-3, Phase(SeqType::Event));
    EXPECT_EQ(Types(car), (std::vector<int>{0, 19, 24, 32}));
}

TEST_F(PhaseList, PreparingARunSetsLimitsAndCarriedLevels)
{
    CCar& car = g_Cars[0];
    CNewSeq50 reaction = Phase(SeqType::Reaction);
    // Times are stored as negative numbers, so −1 becomes a limit of 1 s below.
    reaction.values[0] = -1.0;
    CNewSeq50 first = Phase(SeqType::Braking, 0.0, 10.0);
    for (int i = 0; i < kSeqWheels; ++i) first.values[i] = 10.0 * (i + 1);
    first.values[10] = 99.0; // beyond the phase's wheels
    // The sign of the ramp time is dropped: −0.3 gives a ramp of 0.3 s.
    first.values[26] = -0.3;
    first.values[27] = SteerMode::Angles;
    first.values[30] = 10.0;
    first.values[34] = 12.0;
    first.values[40] = 4.0;
    CNewSeq50 last = Phase(SeqType::Braking, 50.0, -2.0);
    Build(car, {reaction, first, Phase(SeqType::StartPoint), last});
    car.SetSeqDuration(1);

    const CNewSeq50& r = *car.GetSeqPointer(0);
    const CNewSeq50& b1 = *car.GetSeqPointer(1);
    const CNewSeq50& s = *car.GetSeqPointer(2);
    const CNewSeq50& b2 = *car.GetSeqPointer(3);
    // Whatever stands ahead of the start point in the list counts as before the start.
    EXPECT_EQ(r.isPreStart, 1);
    EXPECT_EQ(b1.isPreStart, 1);
    EXPECT_EQ(s.isPreStart, 0);
    EXPECT_EQ(b2.isPreStart, 0);
    EXPECT_EQ(r.limitTime, 1.0);
    // A positive length limits the distance and leaves the time limit at 0; the negative length of
    // the last phase does the opposite.
    EXPECT_EQ(b1.limitWay, 10.0);
    EXPECT_EQ(b1.limitTime, 0.0);
    EXPECT_EQ(b1.rampTime, 0.3);
    EXPECT_EQ(b1.hasRamp, 1);
    EXPECT_EQ(b2.limitTime, 2.0);
    EXPECT_EQ(b2.hasRamp, 0);
    // The levels of the braking phase before the start carry over the start point into the next
    // phase. Percentages become negative fractions, so 10 % reads −0.1, and the 99 beyond the ten
    // wheels is not carried.
    for (const CNewSeq50* p : {&s, &b2}) {
        for (int i = 0; i < kSeqWheels; ++i) EXPECT_DOUBLE_EQ(p->levelsAtBegin[i], -0.1 * (i + 1));
        for (int i = kSeqWheels; i < kSeqTableWheels; ++i) EXPECT_EQ(p->levelsAtBegin[i], 0.0);
    }
    // Phases before the braking phase carry nothing.
    EXPECT_EQ(b1.levelsAtBegin[0], 0.0);
    EXPECT_EQ(r.levelsAtBegin[0], 0.0);
    // Steering angles of mode 11: left wheel of axle 0 from values[30], right from [34], right of axle 4 from [40].
    EXPECT_DOUBLE_EQ(b2.steerAtBegin[0], 10.0 * std::numbers::pi / 180);
    EXPECT_DOUBLE_EQ(b2.steerAtBegin[1], 12.0 * std::numbers::pi / 180);
    EXPECT_DOUBLE_EQ(b2.steerAtBegin[9], 4.0 * std::numbers::pi / 180);
    // The start point hands its angles to the vehicle.
    EXPECT_DOUBLE_EQ(car.m_Sim.steer[1], 12.0 * std::numbers::pi / 180);
}

TEST_F(PhaseList, PreparingClearsResultsUnlessTheirPartIsKept)
{
    CCar& car = g_Cars[0];
    Build(car, {Phase(SeqType::Reaction), Phase(SeqType::StartPoint), Phase(SeqType::Braking, 0, 5)});
    car.SetSeqDuration(0);
    for (int i = 0; i < 3; ++i) {
        // Marks the results so that the next preparation shows which ones it clears.
        car.GetSeqPointer(i)->tBegin = 3.0;
        car.GetSeqPointer(i)->velLast = {1, 2, 3};
    }
    g_bKeepBackwardResults = 1;
    car.SetSeqDuration(0);
    EXPECT_EQ(car.GetSeqPointer(0)->tBegin, 3.0);
    EXPECT_EQ(car.GetSeqPointer(2)->tBegin, 0.0);
    EXPECT_EQ(car.GetSeqPointer(2)->velLast.z, 0.0);
    g_bKeepBackwardResults = 0;
    g_bKeepForwardResults = 1;
    // The previous call cleared this phase, so it needs a new mark. The first phase still has its
    // 3.0, which must now go.
    car.GetSeqPointer(2)->tBegin = 4.0;
    car.SetSeqDuration(0);
    EXPECT_EQ(car.GetSeqPointer(0)->tBegin, 0.0);
    EXPECT_EQ(car.GetSeqPointer(2)->tBegin, 4.0);
}

TEST_F(PhaseList, DefaultManoeuvreByVehicleKind)
{
    g_dDefReakt = 0.8;
    g_dDefSchwellen = 0.25;
    CCar& car = g_Cars[0];
    car.InitSequences(1);
    EXPECT_EQ(Types(car), (std::vector<int>{24, 10, 19, 10}));
    // The default reaction time of 0.8 s is stored with the negative sign of a duration.
    EXPECT_EQ(car.GetSeqPointer(0)->values[0], -0.8);
    EXPECT_EQ(car.GetSeqPointer(1)->values[26], 0.25);
    EXPECT_EQ(car.GetSeqPointer(1)->values[28], 10.0);
    EXPECT_EQ(car.GetSeqPointer(3)->values[0], 0.0);
    EXPECT_EQ(car.GetSeqPointer(3)->values[28], 100.0);
    EXPECT_EQ(car.GetSeqPointer(3)->values[27], -1.0);
    // The list is ready to run: the start point is active and the phases are already marked as
    // before or after it.
    ASSERT_NE(car.GetActSeq(), nullptr);
    EXPECT_EQ(car.GetActSeq()->seq.type, SeqType::StartPoint);
    EXPECT_EQ(car.GetSeqPointer(1)->isPreStart, 1);

    // Loading from a file brakes fully after the start; imperial units give 300 ft.
    g_m2Ft = 3.280839895013123;
    g_Ft2m = 0.3048;
    car.InitSequences(2);
    EXPECT_EQ(car.GetSeqPointer(3)->values[9], 200.0);
    // Lengths are stored in metres: 300 · 0.3048 = 91.44.
    EXPECT_DOUBLE_EQ(car.GetSeqPointer(3)->values[28], 91.44);

    CCar& tree = g_Cars[1];
    // This vehicle type gets a start point only. An argument of 0 has the same effect on a vehicle
    // whose type was not changed.
    tree.m_nType = 3;
    tree.InitSequences(1);
    EXPECT_EQ(Types(tree), (std::vector<int>{19}));
    CCar& other = g_Cars[2];
    other.InitSequences(0);
    EXPECT_EQ(Types(other), (std::vector<int>{19}));
}

TEST_F(PhaseList, ActivePhaseFollowsTheTime)
{
    CCar& car = g_Cars[0];
    car.UpdateSeqPtr();
    EXPECT_EQ(car.GetActSeq(), nullptr);
    Build(car, {Phase(SeqType::Reaction), Phase(SeqType::StartPoint), Phase(SeqType::Braking),
                Phase(SeqType::Acceleration), Phase(SeqType::Braking)});
    CNewSeq50* a = car.GetSeqPointer(2);
    CNewSeq50* b = car.GetSeqPointer(3);
    a->tBegin = 0.0;
    a->tLast = 1.0;
    // With tLast before tBegin the phase has begun but not ended, so it stays active for any later
    // time.
    b->tBegin = 1.0;
    b->tLast = 0.0;
    car.GetSeqPointer(4)->tBegin = 0.0; // never entered: its tBegin lies before t

    // A time before the start still selects the first phase after the start point, not the
    // reaction phase.
    car.m_dLocalTime = -0.5;
    car.UpdateSeqPtr();
    EXPECT_EQ(&car.GetActSeq()->seq, a);
    car.m_dLocalTime = 0.5;
    car.UpdateSeqPtr();
    EXPECT_EQ(&car.GetActSeq()->seq, a);
    car.m_dLocalTime = 1.5;
    car.UpdateSeqPtr();
    EXPECT_EQ(&car.GetActSeq()->seq, b);

    // This puts the active phase back to the start point although the local time is still 1.5.
    car.InitActSeqPtr();
    EXPECT_EQ(car.GetActSeq()->seq.type, SeqType::StartPoint);
}

TEST_F(PhaseList, ReactionTimeOnlyFromAHeadBeforeTheStart)
{
    CCar& car = g_Cars[0];
    Build(car, {Phase(SeqType::Reaction), Phase(SeqType::StartPoint)});
    car.GetSeqPointer(0)->tLast = -1.2;
    EXPECT_EQ(car.GetReactTime(), -1.2);
    // Without a start point the head is no longer before the start, and its tLast is not reported.
    car.DeleteSequence(1);
    EXPECT_EQ(car.GetReactTime(), 0.0);
}

TEST_F(PhaseList, PartialDeletesKeepTheStartAndForgetDialogPhases)
{
    CCar& car = g_Cars[0];
    Build(car, {Phase(SeqType::Reaction), Phase(SeqType::Braking), Phase(SeqType::StartPoint), Phase(SeqType::Braking),
                Phase(SeqType::WheelFriction)});
    CNewSeq50* reaction = car.GetSeqPointer(0);
    CNewSeq50* start = car.GetSeqPointer(2);
    // The dialogs hold plain pointers into the list. Each must become null when its phase is
    // deleted, or it would point to freed memory.
    g_SeqHelper.phase[kSeqDlgReaction] = reaction;
    g_SeqHelper.phase[kSeqDlgFriction] = car.GetSeqPointer(4);
    g_SeqHelper.phase[kSeqDlgBrakingForces] = start;
    // The active phase is the head, which the next call deletes, so this pointer has to be cleared
    // too.
    car.SetActSeq(car.GetSeqs());

    car.DeletePreStartSequences();
    EXPECT_EQ(Types(car), (std::vector<int>{19, 10, 20}));
    EXPECT_EQ(car.GetSeqs()->prev, nullptr);
    EXPECT_EQ(g_SeqHelper.phase[kSeqDlgReaction], nullptr);
    EXPECT_EQ(car.GetActSeq(), nullptr);
    // The friction phase lies behind the start point and survives, so its dialog keeps it.
    EXPECT_NE(g_SeqHelper.phase[kSeqDlgFriction], nullptr);

    car.DeletePostStartSequences();
    EXPECT_EQ(Types(car), (std::vector<int>{19}));
    EXPECT_EQ(g_SeqHelper.phase[kSeqDlgFriction], nullptr);
    EXPECT_EQ(g_SeqHelper.phase[kSeqDlgBrakingForces], start);

    // Without a start point nothing goes.
    CCar& other = g_Cars[1];
    Build(other, {Phase(SeqType::Reaction), Phase(SeqType::Braking)});
    other.DeletePreStartSequences();
    other.DeletePostStartSequences();
    EXPECT_EQ(other.GetNrOfSequences(), 2);

    // Freeing the phases removes the marks as well, even one without a data set.
    car.GetSeqLines().PushBack(SeqLine{});
    car.FreeAllSeqs();
    EXPECT_EQ(car.GetSeqs(), nullptr);
    EXPECT_EQ(car.GetNrOfSeqLines(), 0);
    EXPECT_EQ(g_SeqHelper.phase[kSeqDlgBrakingForces], nullptr);
}

TEST_F(PhaseList, DialogWindowsHearOfForgottenPhases)
{
    // Counts the notifications instead of closing any windows.
    struct Windows : SeqDialogWindows {
        void CloseOrphanedDialogs() override { ++orphaned; }
        void CloseAll() override { ++all; }
        void UpdateCarColumn(int car) override { columns.push_back(car); }
        int orphaned = 0, all = 0;
        std::vector<int> columns;
    } windows;
    // The helper points to a local object. The fixture's destructor replaces the helper, so the
    // pointer does not reach the next test.
    g_SeqHelper.windows = &windows;
    CCar& car = g_Cars[0];
    Build(car, {Phase(SeqType::Reaction), Phase(SeqType::StartPoint)});
    g_SeqHelper.geometryPhase = car.GetSeqPointer(0);
    car.DeleteSequence(0);
    EXPECT_EQ(windows.orphaned, 1);
    EXPECT_EQ(g_SeqHelper.geometryPhase, nullptr);
    CloseSeqDialogs();
    EXPECT_EQ(windows.all, 1);
}

TEST_F(PhaseList, FrictionShownForAPhase)
{
    g_dDefMue = 0.7;
    CCar& car = g_Cars[0];
    Build(car, {Phase(SeqType::Braking), Phase(SeqType::WheelFriction, 0.3), Phase(SeqType::WetFriction),
                Phase(SeqType::WheelFriction, 0.5)});
    // No friction phase stands at or before position 0, so the default fills the wheel array up to
    // index 39.
    car.UpdateSeqMue(0);
    EXPECT_EQ(car.m_Sim.mu[0], 0.7);
    EXPECT_EQ(car.m_Sim.mu[39], 0.7);
    // The last wheel-friction phase at or before the position counts, here the one at 1; the
    // wet-friction phase at 2 is passed over. A phase covers ten wheels, and the rest get 0.
    car.UpdateSeqMue(2);
    EXPECT_EQ(car.m_Sim.mu[9], 0.3);
    EXPECT_EQ(car.m_Sim.mu[10], 0.0);
    car.UpdateSeqMue(3);
    EXPECT_EQ(car.m_Sim.mu[0], 0.5);
}

TEST_F(PhaseList, MarksFollowTheKeptResults)
{
    CCar& car = g_Cars[0];
    CDataSet* sets[3];
    const double times[3] = {-1.0, 0.0, 1.0};
    for (int k = 0; k < 3; ++k) {
        sets[k] = car.CreateDataSet();
        sets[k]->time = times[k];
        car.AddDataSetAtEnd(sets[k]);
        car.StoreSeqLine(10 + k, sets[k]);
    }
    // A mark without a data set has no time, so it belongs to neither half.
    car.StoreSeqLine(5, nullptr);

    auto types = [&] {
        std::vector<int> t;
        for (int i = 0; i < car.GetNrOfSeqLines(); ++i) t.push_back(car.GetSeqLine(i)->type);
        return t;
    };
    g_bKeepBackwardResults = g_bKeepForwardResults = 1;
    car.FreeSeqLines(false);
    EXPECT_EQ(types(), (std::vector<int>{10, 11, 12, 5}));
    // Only the part up to the start is kept, so the mark at t = 1 goes. The mark at t = 0 survives
    // with either flag.
    g_bKeepForwardResults = 0;
    car.FreeSeqLines(false);
    EXPECT_EQ(types(), (std::vector<int>{10, 11, 5}));
    g_bKeepForwardResults = 1;
    g_bKeepBackwardResults = 0;
    car.FreeSeqLines(false);
    EXPECT_EQ(types(), (std::vector<int>{11, 5}));
    EXPECT_EQ(car.GetSeqLine(2), nullptr);
    // A data set that leaves the history takes its marks along.
    car.RemoveDataSet(sets[1]);
    EXPECT_EQ(types(), (std::vector<int>{5}));
    // With neither flag set every mark goes, including the one without a data set.
    g_bKeepForwardResults = 0;
    car.FreeSeqLines(false);
    EXPECT_EQ(car.GetNrOfSeqLines(), 0);
}

TEST_F(PhaseList, OlderMarksBecomeMarksAtTheirDistance)
{
    CCar& car = g_Cars[0];
    for (int k = 0; k < 5; ++k) {
        CDataSet* set = car.CreateDataSet();
        set->time = k;
        set->way = 10.0 * k;
        car.AddDataSetAtEnd(set);
    }
    car.m_nOldSeqLines = 2;
    car.m_OldSeqLines[0] = 2000; // 20 m
    // Older positions are in centimetres and go to the nearest data set: 39 m is 9 m from the set
    // at 30 m and 1 m from the one at 40 m.
    car.m_OldSeqLines[1] = 3900; // 39 m: nearer the set at 40 m
    car.ConvertOldSeqs2New();
    ASSERT_EQ(car.GetNrOfSeqLines(), 2);
    EXPECT_EQ(car.GetSeqLine(0)->set->way, 20.0);
    EXPECT_EQ(car.GetSeqLine(1)->set->way, 40.0);
    EXPECT_EQ(car.GetSeqLine(1)->type, 0);
    // The old count and positions are cleared, so a second conversion would not add the marks
    // again.
    EXPECT_EQ(car.m_nOldSeqLines, 0);
    EXPECT_EQ(car.m_OldSeqLines[1], 0);

    // A damaged count reads no further than the 22 positions.
    car.m_nOldSeqLines = 1000;
    car.ConvertOldSeqs2New();
    // The cleared positions of 0 still count as marks, so the limited count adds exactly 22.
    EXPECT_EQ(car.GetNrOfSeqLines(), 2 + 22);
}

TEST_F(PhaseList, RunStartResetsTheManoeuvreValues)
{
    g_dDefMue = 0.6;
    CCar& car = g_Cars[0];
    // Gives the fields values that differ from the expected ones, so that each reset can be seen.
    car.m_dMinSpeed = 3.0;
    car.m_dMaxSpeed = 4.0;
    car.m_nFrictionMode = 0;
    car.m_Sim.value16 = 7;
    car.m_Sim.wheelTables[0][3][4] = 1.0;
    car.InitAllValues();
    EXPECT_EQ(car.m_dMinSpeed, 0.0);
    EXPECT_EQ(car.m_dMaxSpeed, 500.0);
    EXPECT_EQ(car.m_nFrictionMode, 2);
    EXPECT_EQ(car.m_Sim.value16, 0);
    EXPECT_EQ(car.m_Sim.tyreTables[2][21], -99999.0);
    EXPECT_EQ(car.m_Sim.wheelTables[0][3][4], 0.0);
    // The third wheel table starts with the default friction, the first with 0.
    EXPECT_EQ(car.m_Sim.wheelTables[2][39][21], 0.6);
    car.m_nOldSeqLines = 4;
    // Drops the older marks without converting them.
    car.InitSeqLines();
    EXPECT_EQ(car.m_nOldSeqLines, 0);
}

TEST_F(PhaseList, DriveTrainAndSteeringCorrections)
{
    CCar& car = LoadedCar();
    CNewSeq50 real = Phase(SeqType::DriveTrain);
    real.values[3] = 900.0;
    CNewSeq50 steer = Phase(SeqType::Braking);
    steer.values[27] = SteerMode::Angles;
    // Both front wheels start at 0.1 rad, stored in degrees.
    steer.values[30] = steer.values[34] = 0.1 * 180 / std::numbers::pi;
    steer.values[31] = 3.0;
    CNewSeq50 plain = Phase(SeqType::Acceleration);
    // This phase has angles but not the steering mode Angles, so the correction must skip it.
    plain.values[30] = plain.values[34] = 5.0;
    Build(car, {real, steer, plain});
    car.UpdateAccelRealSeqs();
    car.UpdateSteeringSeqs();
    EXPECT_EQ(car.GetSeqPointer(0)->values[3], 1500.0);
    // Wheelbase 1.215 + 1.485 and track 0.75 + 0.75, from the wheel positions of the loaded car.
    const double b = 2.7, c = 1.5;
    // The right wheel is kept and the left one is turned to the same turning centre. The radius
    // 2.7 / tan(0.1) = 26.91 m shrinks by the track to 25.41 m, which gives 0.1059 rad.
    EXPECT_NEAR(car.GetSeqPointer(1)->values[30] * std::numbers::pi / 180, std::atan(b / (b / std::tan(0.1) - c)),
                1e-12);
    EXPECT_NEAR(car.GetSeqPointer(1)->values[34], 0.1 * 180 / std::numbers::pi, 1e-12);
    EXPECT_EQ(car.GetSeqPointer(1)->values[31], 3.0);
    EXPECT_EQ(car.GetSeqPointer(2)->values[30], 5.0);
}

TEST_F(PhaseList, MeanAccelerationOfAPhaseLeavesTheVehicleAlone)
{
    CCar& car = LoadedCar();
    for (int i = 0; i < 4; ++i) car.m_Sim.level[i] = 0.25;
    CNewSeq50 full = Phase(SeqType::Braking, 100.0);
    // A level of 100 % exceeds the friction of 0.8, so friction limits the result.
    EXPECT_NEAR(car.GetSeqBrakingAccIntensity(full), -0.8 * 9.81, 1e-12);
    CNewSeq50 half = Phase(SeqType::Acceleration, -50.0);
    // A level of 50 % stays below the friction and counts in full: 4.905 m/s². The sign is
    // opposite to that of the stored level.
    EXPECT_NEAR(car.GetSeqBrakingAccIntensity(half), 0.5 * 9.81, 1e-12);
    EXPECT_EQ(car.GetSeqBrakingAccIntensity(Phase(SeqType::DriveTrain, 50.0)), 0.0);
    // The calculation must leave the vehicle's own levels as they were set above.
    EXPECT_EQ(car.m_Sim.level[3], 0.25);
}

} // namespace
