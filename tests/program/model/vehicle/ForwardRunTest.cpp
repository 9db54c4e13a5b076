/*
 * Drives ForwardRun::SimulateForward over prepared vehicles and checks the number of passes, the
 * data sets stored and what ends a run: the stop flag, vehicles coming to rest, a user abort or no
 * active vehicle. With a step of 5 ms and the fixture's settings, one pass is 12 steps or 0.06 s,
 * and most expected numbers follow from that. TestHost answers the run's questions from counters
 * set beforehand. Step width and storage settings are globals, so tests with several cases call
 * Reset before each.
 */
#include "program/model/vehicle/ForwardRun.h"

#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/RunCouplings.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace model_test;

// The stop flag is handed out by reference: a test can set it before the run to get a single pass,
// and read afterwards whether the run set it.
struct TestHost : ForwardRunHost {
    int32_t stop = 0;
    int repaints = 0;
    int abortAtPoll = 0; // 0: never
    int polls = 0;
    int held = 0;
    int32_t& StopFlag() override { return stop; }
    // True at exactly one poll. The count is raised before the comparison and so starts at 1,
    // which is why 0 never aborts.
    bool CheckUserAbort() override { return ++polls == abortAtPoll; }
    // Uses up one held pass per call: held = 2 answers true twice, then false.
    bool ContinueHeld() override { return held-- > 0; }
    void RepaintAfterPass() override { ++repaints; }
};

class ForwardRunTest : public CarTest {
protected:
    ForwardRunTest()
    {
        // Four storage intervals of three 5 ms steps make the 12 steps of a pass.
        g_SaveInter = 4;
        g_bSaveEveryStep = 0;
        g_bSilentRun = 0;
        g_bMeshContact = 0;
        g_bContactEvenStep = 0;
    }
    // The couplings are set globally and would otherwise reach into the next test.
    ~ForwardRunTest() override { SetRunCouplings(nullptr); }

    // Leaves out sets at or before the given time, with a margin for rounding. Passing 0.0 skips
    // the start set, and −1.0 includes it.
    static std::vector<double> StoredTimes(const CCar& car, double after)
    {
        std::vector<double> times;
        for (const CDataSet* s = car.GetFirstPos(); s; s = s->next)
            if (s->time > after + 1e-12) times.push_back(s->time);
        return times;
    }
};

TEST_F(ForwardRunTest, StepWidthSetterRefusesNonsense)
{
    ASSERT_TRUE(SetSimTimeStep(0.001));
    // A refused width must leave both globals at the last good value. NaN needs its own case
    // because it fails every ordered comparison.
    for (const double bad :
         {0.0, -0.005, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(SetSimTimeStep(bad)) << bad;
        EXPECT_EQ(g_dTimeStep, 0.001);
        EXPECT_EQ(g_dCurTimeStep, 0.001);
    }
    // The count is 5 ms divided by the step width, but at least 1: 10 ms would give a half, and
    // with 0 steps the run would not advance.
    struct Case {
        double dt;
        int steps;
    } const cases[] = {{0.005, 1}, {0.001, 5}, {0.0005, 10}, {1e-4, 50}, {1e-5, 500}, {0.01, 1}, {0.1, 1}};
    for (const Case& c : cases) EXPECT_EQ(StepsPer5ms(c.dt), c.steps) << c.dt;
}

TEST_F(ForwardRunTest, OnePassStoresEveryStorageInterval)
{
    // A single pass (the stop flag already set) of a coasting vehicle.
    struct Case {
        const char* name;
        double dt;
        int saveEveryStep;
        std::vector<double> times;
    } const cases[] = {
        {"5 ms: 12 steps, sets after 3, 6, 9, 12", 0.005, 0, {0.015, 0.03, 0.045, 0.06}},
        {"every step stored", 0.005, 1, {0.005, 0.01, 0.015, 0.02, 0.025, 0.03, 0.035, 0.04, 0.045, 0.05, 0.055, 0.06}},
        {"10 ms still advances", 0.01, 0, {0.03, 0.06, 0.09, 0.12}},
        {"1 ms: 60 steps", 0.001, 0, {0.015, 0.03, 0.045, 0.06}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Vehicles and settings of the previous case would otherwise carry over.
        Reset();
        g_bSaveEveryStep = c.saveEveryStep;
        CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
        car.Activate();
        ASSERT_TRUE(SetSimTimeStep(c.dt));
        TestHost host;
        host.stop = 1;
        ForwardRun run(host);
        run.SimulateForward();
        EXPECT_EQ(run.Passes(), 1);
        EXPECT_EQ(host.repaints, 1);
        const std::vector<double> times = StoredTimes(car, 0.0);
        ASSERT_EQ(times.size(), c.times.size());
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.times[i], 1e-9) << i;
        EXPECT_NEAR(run.LastTime(), c.times.back(), 1e-9);
        EXPECT_EQ(g_dCurTimeStep, c.dt);
        EXPECT_EQ(g_nRefreshSteps, 3);
        EXPECT_EQ(g_SaveInter, 4);
    }
}

TEST_F(ForwardRunTest, BrakingRunEndsByItselfAndRestoresStatuses)
{
    // The vehicle brakes from 20 m/s to rest, so the run has to find its end without a stop flag
    // or an abort.
    const double v0 = 20.0, mu = 0.8;
    CCar& car = RunCar(0, v0, {StartPhase(), LevelPhase(100.0, 100.0)});
    car.Activate();
    CCar& parked = RunCar(1, 0.0, {StartPhase()});
    parked.SetSimStatus(CCar::SwitchedOff);
    TestHost host;
    ForwardRun run(host);
    run.SimulateForward();

    // The step count to rest by hand, as the driving model's own test counts them.
    double v = v0, t = 0.0;
    int n = 0;
    // Same limits as the rest criterion: at most 0.5 km/h and more than 0.5 s. The braking builds
    // up over the first steps, 0, then 0.5, then mu, and fades below 0.025 m/s, where 40 · v drops
    // under 1.
    while (!(v <= 0.5 / 3.6 && t > 0.5)) {
        const double level = n == 0 ? 0.0 : n == 1 ? 0.5 : mu;
        v -= level * kG * std::min(40.0 * v, 1.0) * kDt;
        t += kDt;
        ++n;
    }
    const double stopTime = n * kDt;
    EXPECT_EQ(host.stop, 1);
    // The step that reaches rest falls within a pass, hence the rounding up; one more pass follows
    // before the run ends.
    EXPECT_EQ(run.Passes(), static_cast<int>(std::ceil(n / 12.0)) + 1);
    const std::vector<double> times = StoredTimes(car, 0.0);
    ASSERT_FALSE(times.empty());
    EXPECT_LE(times.back(), stopTime + 1e-9);
    EXPECT_GT(times.back(), stopTime - 0.015 - 1e-9);
    EXPECT_TRUE(StoredTimes(parked, -1.0).size() == 1u);
    EXPECT_EQ(car.GetSimStatus(), CCar::Active);
    EXPECT_EQ(parked.GetSimStatus(), CCar::SwitchedOff);
    EXPECT_EQ(g_bModified, 1);
    EXPECT_EQ(g_bSimStarted, 1);
}

TEST_F(ForwardRunTest, AbortEndsAfterThePassUnlessHeld)
{
    // The abort comes at the first poll. Without the button the run ends after that pass; two held
    // passes make it three, or 0.18 s on the vehicle's clock.
    struct Case {
        const char* name;
        int held;
        int passes;
    } const cases[] = {{"Esc", 0, 1}, {"Esc with the button held for two passes", 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
        car.Activate();
        SetSimTimeStep(0.005);
        TestHost host;
        host.abortAtPoll = 1;
        host.held = c.held;
        ForwardRun run(host);
        run.SimulateForward();
        EXPECT_EQ(run.Passes(), c.passes);
        EXPECT_NEAR(car.GetLocalTime(), c.passes * 0.06, 1e-9);
        EXPECT_EQ(host.stop, 1);
    }
}

TEST_F(ForwardRunTest, RunWithoutActiveVehiclesEndsAfterOnePass)
{
    // The stop flag starts at 0 here, so the run ends by itself, without a repaint and without
    // moving the vehicle's clock.
    CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    car.Deactivate();
    TestHost host;
    ForwardRun run(host);
    run.SimulateForward();
    EXPECT_EQ(run.Passes(), 1);
    EXPECT_EQ(host.repaints, 0);
    EXPECT_EQ(car.GetLocalTime(), 0.0);
}

TEST_F(ForwardRunTest, SavedPositionsComeBack)
{
    CarList list;
    CCar* car = list.AddCar(false);
    RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    car->Activate();
    // Slot 1 is filled before the run. At 10 m/s one pass covers about 0.6 m, so the check for
    // more than 0.5 m proves that there is a move to undo.
    SaveAllCurrPos(1);
    const Tensa::Vector3d start = car->GetCOGPos();
    TestHost host;
    host.stop = 1;
    ForwardRun(host).SimulateForward();
    ASSERT_GT(car->GetCOGPos().x, start.x + 0.5);
    RestoreAllCurrPos(1);
    EXPECT_NEAR(car->GetCOGPos().x, start.x, 1e-9);
    EXPECT_NEAR(car->GetLocalTime(), 0.0, 1e-12);

    // A slot whose set has left the history restores nothing.
    ForwardRun(host).SimulateForward();
    const double x = car->GetCOGPos().x;
    car->RemoveAllDataSets();
    car->RestoreCurrPos(1);
    EXPECT_EQ(car->GetCOGPos().x, x);
}

} // namespace
