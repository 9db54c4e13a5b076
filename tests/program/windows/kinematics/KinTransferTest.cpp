/*
 * Checks how the columns of the kinematics bar are turned into vehicle sequences and start speeds.
 * A test fills bar, calls ApplyKinToVehicles and then reads three kinds of trace: the commands
 * that ViewHost records and passes on to a real plan view, the refresh counts in CountingWindows,
 * and the car columns reported to SequenceEditor. The vehicles live in the global g_Cars, so the
 * tests also check that status, model and keep flag come back unchanged.
 */
#include "program/model/kinematics/KinTransfer.h"

#include "program/model/collision/OptimizerHost.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/model/collision/RurovList.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace model_test;

// Routes the bar's commands to the plan view, as the main frame does.
class ViewHost : public OptimizerHost {
public:
    // Registers itself as the global host for as long as it lives; the destructor takes the
    // pointer out again, so no later call reaches a dead object.
    explicit ViewHost(CColvexView& view) : m_view(view) { SetOptimizerHost(this); }
    ~ViewHost() override { SetOptimizerHost(nullptr); }
    void SendCommand(int id) override
    {
        // Recorded before it is passed on, so a command that the view sends in turn is listed
        // after the one that caused it.
        commands.push_back(id);
        m_view.OnCommand(id);
    }
    std::vector<int> commands;

private:
    CColvexView& m_view;
};

class CountingWindows : public KinResultWindows {
public:
    void RefreshValues() override { ++refreshes; }
    void UpdateDiagrams() override { ++updates; }
    void ShowDiagrams() override { ++shows; }
    int refreshes = 0, updates = 0, shows = 0;
};

class SequenceEditor : public SeqDialogWindows {
public:
    void CloseOrphanedDialogs() override {}
    void CloseAll() override {}
    void UpdateCarColumn(int car) override { columns.push_back(car); }
    std::vector<int> columns;
};

class KinTransfer : public CarTest, public ColvexViewFixture {
protected:
    // The view comes from a base class and so exists before the member host binds to it.
    KinTransfer() : host(*view)
    {
        Create();
        g_SeqHelper.windows = &editor;
        // two vehicles that coast at 10 m/s, the first along +y; the second deactivated
        for (int i = 0; i < 2; ++i) {
            CCar& car = RunCar(i, 10.0, {LevelPhase(0.0, 1000.0), StartPhase(), LevelPhase(0.0, 1000.0)});
            car.m_AxleData.startPos = {10.0 * i, 0, 0};
            if (i == 0) car.m_AxleData.startVel = {0, 10, 0};
            car.UserToModel();
            car.InitStartPosNewSim();
            car.ReplaceDataSets();
        }
        // With one vehicle active and one deactivated, a transfer that loses either status shows
        // up.
        g_Cars[1].Deactivate();
        g_nSimModel = 0;
        // Both columns start without analysis; a test switches on the ones it needs.
        for (KinColumn& col : bar.col) col.type = kKinNoAnalysis;
    }
    ~KinTransfer() override
    {
        // editor is a member of this fixture, so the global pointer to it must go before the
        // members are destroyed.
        g_SeqHelper.windows = nullptr;
        g_RurovList.RemoveAll();
    }

    static std::vector<int> Types(const CCar& car)
    {
        std::vector<int> types;
        for (const SeqList* n = car.GetSeqs(); n; n = n->next) types.push_back(n->seq.type);
        return types;
    }

    // v0 = 20 m/s, tr = 1 s, ts = 0.2 s, a = −7 m/s², sb = 21.075 m, v1 as given.
    void PreImpact(KinColumn& col, int vehicle, double v1)
    {
        col.vehicle = vehicle;
        col.type = kKinPreImpact;
        // The figures fit together for v1 = 8.8: 0.2 s of brake build-up takes 20 to 19.3 m/s over
        // 3.93 m, then 1.5 s at −7 m/s² gives 8.8 m/s over 21.075 m, and 20 + 3.93 + 21.075 =
        // 45.005 m. Tests that pass another v1 or sb rely on the values being taken as given.
        col.pre.values = {-7, 45.005, 21.075, 1.5, 1, 0.2, 20, v1};
    }

    ViewHost host;
    CountingWindows windows;
    SequenceEditor editor;
    KinBarValues bar;
};

TEST_F(KinTransfer, SkippedColumnsChangeNothing)
{
    bar.col[0].vehicle = 0;         // no analysis
    PreImpact(bar.col[1], -1, 8.8); // no vehicle
    const std::vector<int> before = Types(g_Cars[0]);
    ApplyKinToVehicles(bar, windows);
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(Types(g_Cars[0]), before);
    EXPECT_EQ(g_Cars[0].m_AxleData.startVel.y, 10);
    EXPECT_EQ(windows.updates, 0);
    EXPECT_TRUE(editor.columns.empty());
}

TEST_F(KinTransfer, PreImpactEndingAtRestStartsSlowlyInItsDirection)
{
    PreImpact(bar.col[0], 0, 0);
    g_bKeepForwardResults = 0;
    ApplyKinToVehicles(bar, windows);

    EXPECT_EQ(host.commands, (std::vector<int>{32788, 32788, 32792, 32802}));
    const Tensa::Vector3d& vel = g_Cars[0].m_AxleData.startVel;
    EXPECT_NEAR(vel.x, 0, 1e-12);
    // A final speed of 0 is replaced by 0.01 m/s along the old start velocity, here +y, because a
    // zero vector would lose the direction.
    EXPECT_NEAR(vel.y, 0.01, 1e-12);
    // reaction and braking before the start point
    const std::vector<int> types = Types(g_Cars[0]);
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[0], SeqType::Reaction);
    EXPECT_EQ(types[1], SeqType::Braking);
    EXPECT_EQ(g_Cars[0].GetSeqPointer(1)->values[28], 21.075);
    EXPECT_EQ(editor.columns, std::vector<int>{0});
    // statuses, keep flag and model as before
    EXPECT_TRUE(g_Cars[0].IsActive());
    EXPECT_EQ(g_Cars[1].GetSimStatus(), CCar::Deactivated);
    EXPECT_EQ(g_bKeepForwardResults, 0);
    EXPECT_EQ(g_nSimModel, 0);
    EXPECT_EQ(windows.updates, 1);
    EXPECT_EQ(windows.shows, 1);
    EXPECT_EQ(windows.refreshes, 1);
}

// From 10 m/s at 2 m/s² over 39 m the vehicle would reach 16 m/s; the limit
// 14 m/s is reached after t1 = 2 s over s1 = 24 m, the other 15 m at 14 m/s.
TEST_F(KinTransfer, PureAccelerationAboveTheLimitRunsOn)
{
    KinColumn& col = bar.col[1];
    col.vehicle = 1;
    col.type = kKinPureAcceleration;
    col.acc.pureAcc = true;
    col.acc.v0 = 10, col.acc.aa = 2, col.acc.s = 39, col.acc.v1 = 14;
    col.acc.vmaxGiven = true, col.acc.vmax = 14;
    // 3 s is the time without the limit, (16 − 10) / 2; the limited run must not be cut to it.
    col.ta = 3;
    g_Cars[1].m_dLocalTime = 5;
    ApplyKinToVehicles(bar, windows);

    const std::vector<int> types = Types(g_Cars[1]);
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[0], SeqType::Acceleration);
    EXPECT_EQ(types[1], SeqType::Braking); // rolling without braking
    EXPECT_NEAR(g_Cars[1].GetSeqPointer(0)->values[28], 24, 1e-9);
    EXPECT_NEAR(g_Cars[1].GetSeqPointer(1)->values[28], 15, 1e-9);
    // The zero in value 0 tells rolling on from real braking, as both use the same sequence type.
    EXPECT_EQ(g_Cars[1].GetSeqPointer(1)->values[0], 0);
    EXPECT_NEAR(g_Cars[1].m_AxleData.startVel.x, 14, 1e-12);
    EXPECT_EQ(g_Cars[1].GetSimStatus(), CCar::Deactivated);
    EXPECT_TRUE(g_Cars[0].IsActive());
}

TEST_F(KinTransfer, RightColumnComesLast)
{
    PreImpact(bar.col[0], 0, 8.8);
    PreImpact(bar.col[1], 0, 5);
    bar.col[1].pre.values[PreSb] = 12;
    ApplyKinToVehicles(bar, windows);
    // One applied column sends four commands, so two columns on the same vehicle send eight; the
    // second transfer replaces sb and the speed left by the first.
    EXPECT_EQ(host.commands.size(), 8u);
    EXPECT_EQ(g_Cars[0].GetSeqPointer(1)->values[28], 12);
    EXPECT_NEAR(g_Cars[0].m_AxleData.startVel.Length(), 5, 1e-12);
    EXPECT_EQ(editor.columns, (std::vector<int>{0, 0}));
}

TEST_F(KinTransfer, DamagedColumnsReachNoVehicle)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        PreImpact(bar.col[0], 0, bad);
        bar.col[1].vehicle = 1;
        bar.col[1].type = kKinAccelerationStopping;
        bar.col[1].acc = {};
        bar.col[1].sa = bad;
        // Taken anew in each pass; the sequences must be the same after the refused transfer.
        const std::vector<int> before = Types(g_Cars[0]);
        ApplyKinToVehicles(bar, windows);
        EXPECT_TRUE(host.commands.empty());
        EXPECT_EQ(Types(g_Cars[0]), before);
        EXPECT_EQ(g_Cars[0].m_AxleData.startVel.y, 10);
    }
    // huge values that overflow on the way are kept out as well
    bar.col[0].type = kKinNoAnalysis;
    bar.col[1].acc = {};
    bar.col[1].acc.pureAcc = true;
    bar.col[1].acc.vmaxGiven = true;
    // Each value is finite, but vmax − v0 = −2e308 is beyond the range of a double and becomes
    // minus infinity.
    bar.col[1].acc.vmax = -1e308, bar.col[1].acc.v0 = 1e308, bar.col[1].acc.aa = 1e308;
    ApplyKinToVehicles(bar, windows);
    EXPECT_TRUE(host.commands.empty());
}

} // namespace
