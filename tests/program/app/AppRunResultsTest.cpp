#include "program/app/AppRunResults.h"

#include "platform/fw/Profile.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/model/collision/RurovList.h"
#include "program/windows/frame/DisplayTime.h"
#include "program/project/ProjectSupport.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <cmath>
#include <vector>

namespace {

using namespace model_test;

// The main frame's display time as the frame keeps it: the slider limits the
// time to the stored results, and a move puts every vehicle at that time.
class FrameTime : public AppFrameLink {
public:
    FrameTime() { SetFrameLink(this); }
    ~FrameTime() override { SetFrameLink(nullptr); }
    FrameTime(const FrameTime&) = delete;
    FrameTime& operator=(const FrameTime&) = delete;

    bool HasMainFrame() override { return true; }
    double GetTimeEdit(bool) override { return time; }
    void SetTimeSlider(double t) override
    {
        double tmin = 0.0, tmax = 0.0;
        GetResultTimeRange(tmin, tmax);
        time = UpdateTimeSlider(slider, t, tmin, tmax).t;
    }
    void GotoTime(int scrollCode, bool) override
    {
        codes.push_back(scrollCode);
        PositionCarsAtTime(time);
    }

    double time = 0.0;
    TimeSliderState slider;
    std::vector<int> codes;
};

class ProfileInstalled {
public:
    ProfileInstalled() { fw::SetAppProfile(&profile); }
    ~ProfileInstalled() { fw::SetAppProfile(nullptr); }
    fw::Profile profile;
};

// A run's host that notes where every vehicle stands after each pass.
struct NotingHost : ForwardRunHost {
    struct Pass {
        double shown;
        Tensa::Vector3d pos[2];
        double local[2];
    };
    int32_t stop = 0;
    int held = 0;
    FrameTime* frame = nullptr;
    std::vector<Pass> passes;
    int32_t& StopFlag() override { return stop; }
    bool CheckUserAbort() override { return false; }
    bool ContinueHeld() override { return held-- > 0; }
    void RepaintAfterPass() override
    {
        Pass p{frame ? frame->time : 0.0, {}, {}};
        for (int i = 0; i < 2; ++i) {
            p.pos[i] = g_Cars[i].GetCOGPos();
            p.local[i] = g_Cars[i].GetLocalTime();
        }
        passes.push_back(p);
    }
};

class AppRunResults : public CarTest {
protected:
    ~AppRunResults() override
    {
        g_RurovList.RemoveAll();
        g_bKeepForwardResults = 0;
    }

    ProfileInstalled m_profile;
    CColvexApp m_app;
};

TEST(AppRunResultsLink, TheApplicationInstallsTheStoredResultsForItsLifetime)
{
    ProfileInstalled profile;
    {
        CColvexApp app;
        EXPECT_EQ(&RunResults(), &ApplicationRunResults());
    }
    EXPECT_NE(&RunResults(), &ApplicationRunResults());
}

TEST_F(AppRunResults, PathFollowingUntilCollisionStopsAtTheFirstStoredCollision)
{
    // A PID driver 2 m right of a straight path along x: while it follows,
    // its distance controller takes a step at every model step.
    const auto lastFollowed = [](bool collision) {
        Reset();
        g_RurovList.RemoveAll();
        if (collision) {
            CRurovData first;
            first.time = 0.8;
            g_RurovList.SetRurov(0, &first, 0);
            CRurovData later;
            later.time = 1.2;
            g_RurovList.SetRurov(1, &later, 0);
        }
        CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
        car.AddTrackPoint({-100, 0});
        car.AddTrackPoint({0, 0});
        car.AddTrackPoint({500, 0});
        car.GetDynParams().SetPosXY(0.0, -2.0);
        car.m_nDriverModel = 2;
        car.m_dMaxSteerRate = 40 * kDegToRad;
        car.m_dMaxSteerAngle = 25 * kDegToRad;
        car.m_PID[1].coeff[0] = 1.0;
        car.m_TrackParams.endAtCollision = true;
        while (car.GetLocalTime() < 1.5 - 1e-9) car.model(kDt, 1);
        return car.m_PID[1].lastTime;
    };
    // The last step that follows starts at 0.8 s (or one step earlier, as the
    // summed step times round); later ones no longer follow.
    const double withCollision = lastFollowed(true);
    EXPECT_LE(withCollision, 0.8 + 1e-9);
    EXPECT_GT(withCollision, 0.8 - kDt - 1e-9);
    EXPECT_NEAR(lastFollowed(false), 1.5 - kDt, 1e-9);
}

TEST_F(AppRunResults, ResultsKeptRunReplaysPassByPassToTheLastStoredTime)
{
    // Two vehicles with 2 s of stored results, 50 ms apart, on straight lines:
    // any stored time's position is exact, so is every one between.
    const auto at = [](int car, double t) {
        return car == 0 ? Tensa::Vector3d(10.0 * t, -2.0 * t, 0.0) : Tensa::Vector3d(5.0 + 3.0 * t, 1.0, 0.0);
    };
    // The run replays the vehicles of the application's list.
    for (int i = 0; i < 2; ++i) m_app.m_CarList.AddCar(false);
    for (int i = 0; i < 2; ++i) {
        g_Cars[i].m_AxleData.startPos = at(i, 0.0);
        CCar& car = RunCar(i, 0.0, {StartPhase()});
        car.Activate();
        for (int k = 1; k <= 40; ++k) {
            car.m_dLocalTime = k * 0.05;
            car.GetDynParams().SetPosXY(at(i, car.m_dLocalTime).x, at(i, car.m_dLocalTime).y);
            car.WriteDataSet(1, true);
        }
        ASSERT_TRUE(car.ReadCarDataForTime(0.0));
    }
    FrameTime frame;
    g_bKeepForwardResults = 1;
    g_nRefreshSteps = 3;
    g_SaveInter = 4;
    NotingHost host;
    host.frame = &frame;
    host.held = 1000; // the end of the results is not held off
    ForwardRun(host).SimulateForward();

    // Each pass moves 3 x 0.005 x 4 = 0.06 s on: 0.06 ... 1.98, then 2.04,
    // which the slider limits to the last stored time.
    ASSERT_EQ(host.passes.size(), 34u);
    for (size_t p = 0; p < host.passes.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "pass " << p);
        const double t = std::min(0.06 * static_cast<double>(p + 1), 2.0);
        EXPECT_NEAR(host.passes[p].shown, t, 1e-9);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(host.passes[p].local[i], t, 1e-9);
            EXPECT_NEAR((host.passes[p].pos[i] - at(i, t)).Length(), 0.0, 1e-9) << "vehicle " << i;
        }
    }
    EXPECT_EQ(frame.time, 2.0);
    EXPECT_EQ(frame.codes, std::vector<int>(34, 8));
    EXPECT_EQ(host.stop, 1);
    EXPECT_EQ(g_nRefreshSteps, 3);
    EXPECT_EQ(g_SaveInter, 4);
}

TEST_F(AppRunResults, ResultsKeptRunWithoutAMainFrameEndsAtOnceMovingNothing)
{
    CCar& car = RunCar(0, 10.0, {StartPhase()});
    car.Activate();
    g_bKeepForwardResults = 1;
    NotingHost host;
    host.held = 5;
    ForwardRun run(host);
    run.SimulateForward();
    EXPECT_EQ(run.Passes(), 1);
    EXPECT_EQ(car.GetLocalTime(), 0.0);
    EXPECT_EQ(car.GetCOGPos().x, 0.0);
}

} // namespace
