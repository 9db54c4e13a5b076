#include "tests/program/model/vehicle/HistoryTestSupport.h"
#include "program/model/vehicle/CarDynamics.h"

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace {

using CarHistory = HistoryTest;
constexpr double kPi = std::numbers::pi;

TEST_F(CarHistory, PoolHandsOutBlocksOfTwentyAndReusesRemovedRecords)
{
    CCar& car = g_Cars[0];
    std::vector<CDataSet*> sets;
    for (int i = 0; i < 21; ++i) sets.push_back(car.CreateDataSet());
    EXPECT_EQ(car.m_DataSetPool.BlockCount(), 2);
    // The first block's records come out in address order.
    EXPECT_EQ(sets[1], sets[0] + 1);
    for (CDataSet* s : sets) car.AddDataSetAtEnd(s);
    EXPECT_EQ(car.GetDataSetCount(), 21u);

    sets[5]->time = 7.0;
    car.RemoveDataSet(sets[5]);
    EXPECT_EQ(sets[4]->next, sets[6]);
    EXPECT_EQ(sets[6]->prev, sets[4]);
    CDataSet* again = car.CreateDataSet();
    EXPECT_EQ(again, sets[5]);
    EXPECT_EQ(again->time, 0.0);
    EXPECT_EQ(again->next, nullptr);
    car.RemoveDataSet(nullptr);
    EXPECT_EQ(car.GetDataSetCount(), 20u);

    // The whole list goes back at once and is used again before any new block:
    // 20 records of the list, 19 never handed out (one is still held).
    car.RemoveAllDataSets();
    EXPECT_EQ(car.GetDataSetCount(), 0u);
    EXPECT_EQ(car.GetFirstPos(), nullptr);
    for (int i = 0; i < 39; ++i) car.CreateDataSet();
    EXPECT_EQ(car.m_DataSetPool.BlockCount(), 2);
    car.CreateDataSet();
    EXPECT_EQ(car.m_DataSetPool.BlockCount(), 3);
}

// A history read from a file asks for its records at once: what the free
// list and the newest block do not hold comes in one block, whose records
// are zero as the mapping gives them, and nothing held before is lost.
TEST_F(CarHistory, ReserveTakesWhatThePoolLacksInOneZeroedBlock)
{
    CCar& car = g_Cars[0];
    CDataSetPool& pool = car.m_DataSetPool;
    CDataSet* first = car.CreateDataSet();
    CDataSet* given = car.CreateDataSet();
    first->level[39] = 1.0;
    given->wheelState[39].phi = 2.0;
    car.AddDataSetAtEnd(given);
    car.RemoveDataSet(given);
    pool.Reserve(18);
    EXPECT_EQ(pool.BlockCount(), 1) << "one given back and 18 not yet handed out are enough";

    constexpr int kCount = 1000;
    pool.Reserve(kCount);
    EXPECT_EQ(pool.BlockCount(), 2);
    std::set<CDataSet*> taken{first};
    for (int i = 0; i < kCount; ++i) {
        CDataSet* s = car.CreateDataSet();
        ASSERT_TRUE(taken.insert(s).second);
        SCOPED_TRACE(i);
        EXPECT_EQ(s->next, nullptr);
        EXPECT_EQ(s->level[39], 0.0);
        EXPECT_EQ(s->wheelState[39].phi, 0.0);
        EXPECT_EQ(s->wheelOffset[39].z, 0.0);
        EXPECT_EQ(s->quat.w, 0.0);
        EXPECT_NE(s->serial.Get(), 0u);
        s->level[39] = 3.0;
    }
    EXPECT_EQ(pool.BlockCount(), 2) << "the given record, 18 of the first block and the new block";
    car.CreateDataSet();
    EXPECT_EQ(pool.BlockCount(), 3);
    EXPECT_EQ(first->level[39], 1.0);
}

TEST_F(CarHistory, AddingKeepsInitialCurrentAndTheSimulatedArea)
{
    CCar& car = g_Cars[0];
    CDataSet* a = Append(car, 0.0, 2.0);
    EXPECT_EQ(car.GetInitialPos(), a);
    EXPECT_EQ(car.GetCurrentPos(), a);
    EXPECT_EQ(car.GetAnimCursor(), a);
    EXPECT_EQ(car.GetSimEnclosingRect().left, 2.0f);
    EXPECT_EQ(car.GetSimEnclosingRect().right, 2.0f);

    CDataSet* b = car.CreateDataSet();
    b->pos = {-1, 5, 0};
    car.AddDataSetBefore(a, b);
    CDataSet* c = car.CreateDataSet();
    c->pos = {4, -3, 0};
    car.AddDataSetAfter(b, c);
    EXPECT_EQ(car.GetFirstPos(), b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(car.GetLastPos(), a);
    EXPECT_EQ(car.GetInitialPos(), a);
    EXPECT_EQ(car.GetCurrentPos(), c);
    const Zeichna::fRect area = car.GetSimEnclosingRect();
    EXPECT_EQ(area.left, -1.0f);
    EXPECT_EQ(area.top, 5.0f);
    EXPECT_EQ(area.right, 4.0f);
    EXPECT_EQ(area.bottom, -3.0f);
    // Removing does not shrink it.
    car.RemoveDataSet(b);
    EXPECT_EQ(car.GetSimEnclosingRect().left, -1.0f);
    EXPECT_EQ(car.GetFirstPos(), c);
}

// Records at 0, 1 (before an impact), 1 (after it) and 2 s, at x = 0, 10, 20, 30.
class CarHistorySearch : public HistoryTest {
protected:
    CarHistorySearch()
    {
        CCar& car = g_Cars[0];
        for (int i = 0; i < 4; ++i) {
            sets[i] = Append(car, std::vector<double>{0, 1, 1, 2}[i], 10.0 * i);
            sets[i]->wheels = 1;
            sets[i]->level[0] = -0.1 * i;
        }
        car.SetInitialPos(sets[0]);
    }
    CDataSet* sets[4] = {};
};

TEST_F(CarHistorySearch, InterpolatesAtAnyTimeButNeverAcrossTheImpact)
{
    CCar& car = g_Cars[0];
    struct Case {
        double t;
        int start; // index of the hint record
        double x;
        int found;
    };
    const Case cases[] = {
        {-1.0, 0, 0.0, 0},                     // before the history: the first record
        {0.25, 0, 2.5, 0},  {0.5, 0, 5.0, 1},  // f = 0.5: the later record becomes the hint
        {1.0, 0, 20.0, 2},                     // exactly at the impact: the state after it
        {1.5, 0, 25.0, 3},  {3.0, 0, 30.0, 3}, // after the history: the last record
        {0.5, 3, 5.0, 0},                      // searching backwards from the end
        {1.75, 3, 27.5, 3}, {-2.0, 3, 0.0, 0},
    };
    for (const Case& c : cases) {
        const CDataSet* hint = sets[c.start];
        CDataSet out;
        ASSERT_TRUE(car.GetCarDataForTime(c.t, &hint, out)) << c.t;
        EXPECT_NEAR(out.pos.x, c.x, 1e-12) << c.t;
        EXPECT_NEAR(out.time, std::clamp(c.t, 0.0, 2.0), 1e-12) << c.t;
        EXPECT_EQ(hint, sets[c.found]) << c.t;
    }
    // Outside the range the end record comes back whole, links included.
    CDataSet out;
    const CDataSet* hint = sets[0];
    car.GetCarDataForTime(5.0, &hint, out);
    EXPECT_EQ(out.prev, sets[2]);
    EXPECT_DOUBLE_EQ(out.level[0], -0.3);
}

TEST_F(CarHistorySearch, WorksInGlobalTimeFromTheAnimationCursorAndOverTheWay)
{
    CCar& car = g_Cars[0];
    car.m_dTimeOffset = 5.0;
    CDataSet out;
    ASSERT_TRUE(car.GetCarDataForTime(5.75, out));
    EXPECT_NEAR(out.pos.x, 7.5, 1e-12);
    EXPECT_EQ(car.GetAnimCursor(), sets[1]);
    EXPECT_NEAR(out.level[0], -0.075, 1e-12);

    for (int i = 0; i < 4; ++i) sets[i]->way = 3.0 * i;
    const CDataSet* hint = sets[0];
    ASSERT_TRUE(car.GetCarDataForWay(7.5, &hint, out));
    EXPECT_NEAR(out.pos.x, 25.0, 1e-12);

    CCar& empty = g_Cars[1];
    out.pos.x = 99.0;
    EXPECT_FALSE(empty.GetCarDataForTime(1.0, nullptr, out));
    EXPECT_FALSE(empty.GetCarDataForTime(1.0, out));
    EXPECT_EQ(out.pos.x, 99.0);
}

TEST(DataSetInterpolate, SteeringTakesTheShortWayAndOrientationGoesThroughQuaternions)
{
    CDataSet a, b, out;
    a.wheels = 2;
    a.forceMode = 2;
    b.wheels = 4;
    a.steer[0] = 3.1;
    b.steer[0] = -3.1;
    a.steer[1] = 0.1;
    b.steer[1] = 0.3;
    a.phi = {0, 0, 3.0};
    b.phi = {0, 0, -3.0};
    a.wheelState[1].fz = 1000;
    b.wheelState[1].fz = 3000;
    b.hitchForceTrailer = {9, 9, 9};
    out.hitchForceTrailer = {1, 2, 3};
    out.storedIndex = 17;
    CDataSet::Interpolate(out, a, b, 0.5);
    EXPECT_NEAR(out.steer[0], kPi, 1e-12);
    EXPECT_NEAR(out.steer[1], 0.2, 1e-12);
    EXPECT_NEAR(out.wheelState[1].fz, 2000, 1e-9);
    // Yaw 3.0 to -3.0 turns through pi as well.
    EXPECT_NEAR(std::fabs(out.phi.z), kPi, 1e-9);
    EXPECT_EQ(out.wheels, 2);
    EXPECT_EQ(out.forceMode, 2);
    EXPECT_EQ(out.storedIndex, 17);
    EXPECT_EQ(out.hitchForceTrailer, Tensa::Vector3d(1, 2, 3));
    EXPECT_EQ(out.quatValid, 1);
    // The cache is written into both stored records.
    EXPECT_EQ(a.quatValid, 1);
    EXPECT_EQ(b.quatValid, 1);

    // A quarter of the way from yaw 0.4 to yaw 0.8.
    a.phi = {0, 0, 0.4};
    b.phi = {0, 0, 0.8};
    a.quatValid = b.quatValid = 0;
    CDataSet::Interpolate(out, a, b, 0.25);
    EXPECT_NEAR(out.phi.z, 0.5, 1e-12);
    EXPECT_NEAR(out.phi.x, 0.0, 1e-12);
}

TEST_F(CarHistory, ForwardStoresReplaceOrAppendAndCutLaterRecords)
{
    CCar& car = g_Cars[0];
    car.m_nWheels = 4;
    car.GetDynParams().SetPos(1, 2, 0);
    car.WriteDataSet(0, true);
    ASSERT_EQ(car.GetDataSetCount(), 1u);
    CDataSet* start = car.GetInitialPos();

    for (const double t : {0.1, 0.2, 0.3}) {
        car.m_dLocalTime = t;
        car.GetDynParams().SetPos(10 * t, 0, 0);
        car.WriteDataSetFw(true);
    }
    ASSERT_EQ(car.GetDataSetCount(), 4u);
    // Same time, replace: the last record takes the new state.
    car.GetDynParams().SetPos(7, 0, 0);
    car.WriteDataSetFw(true);
    EXPECT_EQ(car.GetDataSetCount(), 4u);
    EXPECT_EQ(car.GetLastPos()->pos.x, 7.0);
    EXPECT_EQ(car.GetCurrentPos(), car.GetLastPos());
    // Same time without replace: a second record of that time, the first kept.
    car.GetDynParams().SetPos(8, 0, 0);
    car.WriteDataSetFw(false);
    EXPECT_EQ(car.GetDataSetCount(), 5u);
    EXPECT_EQ(car.GetLastPos()->pos.x, 8.0);
    EXPECT_EQ(car.GetLastPos()->prev->pos.x, 7.0);

    // A new forward run from 0.15 cuts what lies later; the animation cursor
    // on a cut record goes back to the initial one.
    car.m_pAnimCursor = car.GetLastPos();
    car.m_dLocalTime = 0.15;
    car.WriteDataSetFw(true);
    EXPECT_EQ(car.GetDataSetCount(), 3u);
    EXPECT_EQ(car.GetLastPos()->time, 0.15);
    EXPECT_EQ(car.GetAnimCursor(), start);
    EXPECT_EQ(car.GetInitialPos(), start);

    // Before the initial record a forward store does nothing.
    car.m_dLocalTime = -0.1;
    car.WriteDataSetFw(true);
    EXPECT_EQ(car.GetDataSetCount(), 3u);
}

TEST_F(CarHistory, BackwardStoresGoToTheFront)
{
    CCar& car = g_Cars[0];
    car.m_dLocalTime = 0.0;
    car.WriteDataSet(0, true);
    CDataSet* start = car.GetInitialPos();
    car.m_dLocalTime = -0.1;
    car.WriteDataSetBk(true);
    car.m_dLocalTime = -0.2;
    car.WriteDataSetBk(true);
    EXPECT_EQ(car.GetDataSetCount(), 3u);
    EXPECT_EQ(car.GetFirstPos()->time, -0.2);
    EXPECT_EQ(car.GetLastPos(), start);
    // Later than the initial record: nothing stored.
    car.m_dLocalTime = 0.5;
    car.WriteDataSetBk(true);
    EXPECT_EQ(car.GetDataSetCount(), 3u);
    // A shorter backward run drops what an earlier one left in front.
    car.m_dLocalTime = -0.05;
    car.WriteDataSetBk(true);
    EXPECT_EQ(car.GetDataSetCount(), 2u);
    EXPECT_EQ(car.GetFirstPos()->time, -0.05);
}

TEST_F(CarHistory, RestartBeginsAFreshHistoryUnlessResultsAreKept)
{
    CCar& car = g_Cars[0];
    car.WriteDataSet(0, true);
    car.m_dLocalTime = 1.0;
    car.WriteDataSetFw(true);
    car.GetSeqLines().PushBack(SeqLine{});
    g_LastRurovNo = 3;
    g_CurRurovNo = 2;
    g_LastCalcRurovNo = 1;
    g_dSyncTimeShift = g_dSyncOffset = 4.0;
    car.m_dTimeOffset = car.m_dWayOffset = 2.0;
    car.m_Sim.value16 = 5;
    car.m_nOldSeqLines = 3;
    car.m_dMaxSpeed = 20.0;

    g_bKeepForwardResults = 1;
    car.ReplaceDataSets();
    EXPECT_EQ(car.GetDataSetCount(), 2u);
    EXPECT_EQ(g_LastRurovNo, 3);
    EXPECT_EQ(car.m_nOldSeqLines, 3);
    g_bKeepForwardResults = 0;

    car.ReplaceDataSets();
    ASSERT_EQ(car.GetDataSetCount(), 1u);
    EXPECT_EQ(car.GetInitialPos(), car.GetFirstPos());
    EXPECT_EQ(car.GetCurrentPos(), car.GetFirstPos());
    EXPECT_EQ(car.GetAnimCursor(), car.GetFirstPos());
    EXPECT_EQ(car.GetFirstPos()->time, 0.0);
    EXPECT_EQ(car.GetFirstPos()->phaseBoundary, 1);
    EXPECT_EQ(car.m_dLocalTime, 0.0);
    EXPECT_EQ(car.m_dTimeOffset, 0.0);
    EXPECT_EQ(car.m_dWayOffset, 0.0);
    EXPECT_EQ(car.m_Sim.value16, 0);
    EXPECT_EQ(g_LastRurovNo, 0);
    EXPECT_EQ(g_CurRurovNo, 0);
    EXPECT_EQ(g_LastCalcRurovNo, -1);
    EXPECT_EQ(g_dSyncTimeShift, 0.0);
    EXPECT_EQ(g_dSyncOffset, 0.0);
    // The manoeuvre values of the run start over.
    EXPECT_EQ(car.m_nOldSeqLines, 0);
    EXPECT_EQ(car.m_dMaxSpeed, 500.0);
    EXPECT_EQ(car.GetSeqLines().Size(), 0u);
}

TEST_F(CarHistory, StoredStateComesBackAtItsTime)
{
    CCar& car = g_Cars[0];
    car.m_nWheels = 4;
    car.m_bDataSetFlag = 3;
    car.m_dEES = 4.5;
    car.m_Sim.steer[1] = 0.1;
    car.m_Sim.level[3] = -0.8;
    car.m_Sim.mu[2] = 0.7;
    car.m_Sim.forceFlags = 1024;
    car.m_Sim.wheelOffset[0] = {0.01, 0.02, 0.03};
    car.m_Sim.hitchForceTowing = {1, 2, 3};
    car.m_Sim.hitchMomentTrailer = {4, 5, 6};
    car.m_WheelState[2].spin = 12.0;
    car.m_dDissEnergy = 900.0;
    car.GetDynParams().SetPos(1, 2, 0.5);
    car.GetDynParams().SetPhi(0.01, 0.02, 0.3);
    car.GetDynParams().SetVel(10, 1, 0);
    car.GetDynParams().SetAcc({-3, 0, 0});
    car.WriteDataSet(0, true);
    CDataSet* start = car.GetFirstPos();
    EXPECT_EQ(start->forceMode, 1024);

    car.m_dLocalTime = 1.0;
    car.m_dLocalWay = 10.0;
    car.m_nWheels = 2;
    car.m_bDataSetFlag = 0;
    car.m_dEES = 0;
    car.m_Sim = CarSimState();
    car.m_WheelState[2] = CarWheelState();
    car.GetDynParams().SetPos(11, 2, 0.5);
    car.GetDynParams().SetPhi(0, 0, 0);
    car.WriteDataSetFw(true);
    ASSERT_EQ(car.GetCurrentPos(), car.GetLastPos());

    ASSERT_TRUE(car.ReadCarDataForTime(0.0));
    EXPECT_EQ(car.GetCurrentPos(), start);
    EXPECT_EQ(car.m_nWheels, 4);
    EXPECT_EQ(car.m_bDataSetFlag, 3);
    EXPECT_DOUBLE_EQ(car.m_dEES, 4.5);
    EXPECT_DOUBLE_EQ(car.m_Sim.steer[1], 0.1);
    EXPECT_DOUBLE_EQ(car.m_Sim.level[3], -0.8);
    EXPECT_DOUBLE_EQ(car.m_Sim.mu[2], 0.7);
    EXPECT_EQ(car.m_Sim.wheelOffset[0], Tensa::Vector3d(0.01, 0.02, 0.03));
    EXPECT_EQ(car.m_Sim.hitchForceTowing, Tensa::Vector3d(1, 2, 3));
    EXPECT_EQ(car.m_Sim.hitchMomentTrailer, Tensa::Vector3d(4, 5, 6));
    EXPECT_DOUBLE_EQ(car.m_WheelState[2].spin, 12.0);
    EXPECT_DOUBLE_EQ(car.m_dDissEnergy, 900.0);
    EXPECT_NEAR(car.GetOrient().z, 0.3, 1e-12);
    EXPECT_NEAR(car.GetOrient().y, 0.02, 1e-12);
    EXPECT_EQ(car.GetDynParams().GetAcc(), Tensa::Vector3d(-3, 0, 0));
    EXPECT_EQ(car.m_dLocalTime, 0.0);
    // The start values follow the restored state.
    EXPECT_EQ(car.m_AxleData.startPos, Tensa::Vector3d(1, 2, 0.5));

    // Halfway: an interpolated state, and the later record becomes current.
    ASSERT_TRUE(car.ReadCarDataForTime(0.5));
    EXPECT_NEAR(car.GetCOGPos().x, 6.0, 1e-12);
    EXPECT_NEAR(car.m_dLocalWay, 5.0, 1e-12);
    EXPECT_EQ(car.GetCurrentPos(), car.GetLastPos());
    EXPECT_FALSE(g_Cars[1].ReadCarDataForTime(0.5));
}

TEST_F(CarHistory, NearestPositionsPreferTheEarlierRecord)
{
    CCar& car = g_Cars[0];
    Tensa::Vector3d pos(9, 9, 9), angles(9, 9, 9);
    double speed = -1, time = -1;
    car.GetClosestCarPosition({0, 0, 0}, pos, angles, &speed, &time);
    EXPECT_EQ(pos, Tensa::Vector3d());
    EXPECT_EQ(speed, -1);

    CDataSet* a = Append(car, 1.0, -2.0);
    a->vel = {3, 4, 0};
    a->phi = {0, 0, 0.5};
    Append(car, 2.0, 2.0);
    car.GetClosestCarPosition({0, 0, 0}, pos, angles, &speed, &time);
    EXPECT_EQ(pos.x, -2.0);
    EXPECT_EQ(angles.z, 0.5);
    EXPECT_EQ(speed, 5.0);
    EXPECT_EQ(time, 1.0);

    // Wheel 0 at (1.2, 0.75), centre of gravity 0.5 m high, record at (10, 0)
    // turned by 90 degrees: its contact point lies at (10 - 0.75, 1.2).
    car.RemoveAllDataSets();
    car.InitDataSets();
    car.m_dWheelX[0] = 1.2;
    car.m_dWheelY[0] = 0.75;
    car.m_dCogHeight = 0.5;
    CDataSet* r = Append(car, 3.0, 10.0);
    r->phi = {0, 0, kPi / 2};
    r->wheelState[0] = {0.0, 3.0, 4.0, 0.05, 0, 0, 0.25, 0, 0};
    double utilisation = 0, slip = 0;
    car.GetClosestWheelPosition(0, {0, 0, 5}, pos, &time, &utilisation, &slip);
    EXPECT_NEAR(pos.x, 9.25, 1e-12);
    EXPECT_NEAR(pos.y, 1.2, 1e-12);
    EXPECT_EQ(pos.z, 0.0);
    EXPECT_EQ(time, 3.0);
    EXPECT_NEAR(utilisation, 5.0 / 0.1, 1e-9);
    EXPECT_EQ(slip, 0.25);

    time = -1;
    for (const int wheel : {-1, 40}) {
        car.GetClosestWheelPosition(wheel, {0, 0, 0}, pos, &time, nullptr, nullptr);
        EXPECT_EQ(pos, Tensa::Vector3d());
        EXPECT_EQ(time, -1);
    }
}

} // namespace
