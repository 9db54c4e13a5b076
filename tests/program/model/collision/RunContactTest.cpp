#include "program/model/collision/CollDetector.h"
#include "program/model/collision/RurovBackwards.h"
#include "program/model/collision/RurovList.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/program/model/collision/CollisionTestSupport.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using collision_test::ImpactTest;
using namespace model_test;

struct Host : ForwardRunHost {
    int32_t stop = 0;
    int held = 0;
    int32_t& StopFlag() override { return stop; }
    bool CheckUserAbort() override { return false; }
    bool ContinueHeld() override { return held-- > 0; }
};

// Two cars of the run tests, 6 m apart front to front, driving into each
// other at 10 m/s; they brake fully after 2.5 m, so that they come to rest
// after the impact and the run ends.
class RunContact : public ImpactTest {
protected:
    RunContact()
    {
        MakeRunCar(0, -5.0, 0.0);
        MakeRunCar(1, 5.0, std::numbers::pi);
        g_SaveInter = 4;
        g_bSaveEveryStep = 0;
        g_bSilentRun = 1;
        g_bCollisionDetection = 1;
        g_dPenetrationDepth = 0.045;
        g_CollDetector.Reset();
        g_RurovList.RemoveAll();
        g_CoeffRest = 0.1;
        g_CoeffFriction = 0.6;
    }
    ~RunContact() override
    {
        g_CollDetector.Reset();
        g_RurovList.RemoveAll();
        g_bCollisionDetection = 0;
    }

    static void MakeRunCar(int slot, double x, double yaw)
    {
        CCar& car = RunCar(slot, 10.0, {StartPhase(), LevelPhase(0.0, 2.5), LevelPhase(100.0, 100.0)});
        car.m_AxleData.startPos = {x, 0.0, 0.0};
        car.m_AxleData.startPhi = {0.0, 0.0, yaw};
        car.m_AxleData.startVel = {10.0 * std::cos(yaw), 10.0 * std::sin(yaw), 0.0};
        car.UserToModel();
        car.InitStartPosNewSim();
        car.ReplaceDataSets();
        car.Activate();
    }

    // The velocity along x of the first data set stored after time t.
    static double VelocityAfter(const CCar& car, double t)
    {
        for (const CDataSet* s = car.GetFirstPos(); s; s = s->next)
            if (s->time > t + 1e-9) return s->vel.x;
        return 0.0;
    }
};

TEST_F(RunContact, AutomaticCollisionCalculatesOnceAndGoesOn)
{
    CRurovForwardsDlg dlg;
    dlg.Show(true);
    Host host;
    ForwardRun run(host);
    run.SimulateForward();

    EXPECT_EQ(g_bCollisionFound, 1);
    ASSERT_EQ(g_RurovList.GetCount(), 1);
    CRurovData record;
    ASSERT_EQ(g_RurovList.GetRurov(0, &record), 1);
    EXPECT_EQ(record.car1, 0);
    EXPECT_EQ(record.car2, 1);
    EXPECT_EQ(g_CurRurovNo, 1);
    EXPECT_EQ(g_LastRurovNo, 1);
    // The impact at the overlap's centre, on the line of the cars.
    EXPECT_NEAR(record.impactPoint[0], 0.0, 0.05);
    EXPECT_NEAR(record.impactPoint[1], 0.0, 1e-4);
    // After it the cars rebound with a tenth of their approach and the run
    // goes on from there until they rest.
    const double tImpact = record.time;
    EXPECT_GT(tImpact, 0.2);
    EXPECT_LT(tImpact, 0.5);
    EXPECT_NEAR(record.postVel1[0], -0.1 * record.preVel1[0], 1e-6);
    EXPECT_LT(VelocityAfter(g_Cars[0], tImpact), 0.0);
    EXPECT_GT(VelocityAfter(g_Cars[1], tImpact), 0.0);
    EXPECT_GT(g_Cars[0].GetLocalTime(), tImpact + 0.1);
    EXPECT_EQ(host.stop, 1);
}

TEST_F(RunContact, WithoutAutomaticCollisionsTheRunStopsAtTheContact)
{
    struct Case {
        const char* name;
        bool controller;
        int autoCollisions;
    } const cases[] = {{"controller shown, automatic off", true, 0}, {"no controller, automatic off", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        ResetImpact();
        MakeRunCar(0, -5.0, 0.0);
        MakeRunCar(1, 5.0, std::numbers::pi);
        g_CollDetector.Reset();
        g_bAutoSecondaryCollisions = c.autoCollisions;
        CRurovForwardsDlg dlg;
        dlg.Show(c.controller);
        Host host;
        host.held = 1000; // holding the button does not carry a run past a contact
        ForwardRun run(host);
        run.SimulateForward();
        EXPECT_EQ(g_bCollisionFound, 1);
        EXPECT_EQ(g_nLastDetectResult, 1);
        EXPECT_EQ(g_RurovCar1, 0);
        EXPECT_EQ(g_RurovCar2, 1);
        EXPECT_EQ(g_RurovList.GetCount(), 0);
        // Stopped at the contact, both still moving towards each other.
        EXPECT_GT(g_Cars[0].GetVel().x, 5.0);
        EXPECT_LT(g_Cars[0].GetLocalTime(), 0.5);
    }
}

// The backward window's new impact: the next run starts the pair from the
// calculation's post-impact motion instead of their start values (10 m/s
// towards each other); without the window the flag alone changes nothing.
TEST_F(RunContact, NewBackwardImpactStartsTheRunFromThePostImpactMotion)
{
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "backward window open" : "no backward window");
        Reset();
        ResetImpact();
        MakeRunCar(0, -5.0, 0.0);
        MakeRunCar(1, 5.0, std::numbers::pi);
        g_CollDetector.Reset();
        CRurovBackwardsDlg backward;
        backward.m_nCar[0] = 1;
        backward.m_nCar[1] = 0;
        backward.m_VelPost[0] = {4.0, -1.0, 0.0};
        backward.m_dYawRatePost[0] = -0.3;
        backward.m_VelPost[1] = {-3.0, 1.0, 0.0};
        backward.m_dYawRatePost[1] = 0.2;
        g_pRurovBackwardsDlg = open ? &backward : nullptr;
        g_NewImpactCalculated = 1;
        Host host;
        ForwardRun run(host);
        run.SimulateForward();
        g_pRurovBackwardsDlg = nullptr;

        EXPECT_EQ(g_NewImpactCalculated, 0);
        const CCar& car0 = g_Cars[0];
        const CCar& car1 = g_Cars[1];
        ASSERT_NE(car0.GetFirstPos(), nullptr);
        ASSERT_NE(car1.GetFirstPos(), nullptr);
        if (open) {
            // Stored at the front of the history and made the start values.
            EXPECT_EQ(car0.GetFirstPos()->vel, Tensa::Vector3d(-3.0, 1.0, 0.0));
            EXPECT_EQ(car0.GetFirstPos()->avel.z, 0.2);
            EXPECT_EQ(car1.GetFirstPos()->vel, Tensa::Vector3d(4.0, -1.0, 0.0));
            EXPECT_EQ(car1.GetFirstPos()->avel.z, -0.3);
            EXPECT_EQ(car0.m_AxleData.startVel, Tensa::Vector3d(-3.0, 1.0, 0.0));
            EXPECT_EQ(car1.m_AxleData.startAVel.z, -0.3);
            // The run went on from there: the cars part instead of meeting.
            EXPECT_LT(VelocityAfter(car0, 0.0), 0.0);
            EXPECT_GT(VelocityAfter(car1, 0.0), 0.0);
            EXPECT_EQ(g_bCollisionFound, 0);
        } else {
            EXPECT_NEAR(car0.GetFirstPos()->vel.x, 10.0, 1e-9);
            EXPECT_GT(VelocityAfter(car0, 0.0), 5.0);
            EXPECT_EQ(g_bCollisionFound, 1);
        }
        EXPECT_GT(car0.GetLocalTime(), 0.1);
    }
}

// Everything a run leaves that a user sees: every stored data set of both
// vehicles and every collision record, as exact numbers.
std::vector<double> RunDigest()
{
    std::vector<double> out;
    for (int i = 0; i < 2; ++i)
        for (const CDataSet* s = g_Cars[i].GetFirstPos(); s; s = s->next)
            out.insert(out.end(), {s->time, s->pos.x, s->pos.y, s->phi.z, s->vel.x, s->vel.y, s->avel.z});
    CRurovData r;
    for (int no = 0; g_RurovList.GetRurov(no, &r); ++no) {
        out.insert(out.end(), {double(r.car1), double(r.car2), r.time, r.impactPoint[0], r.impactPoint[1],
                               r.contactPlaneDir[0], r.contactPlaneDir[1], r.coeffRest, r.coeffFriction});
        out.insert(out.end(), {r.impulse[0], r.impulse[1], r.impulse[2], r.postVel1[0], r.postVel1[1], r.postVel2[0],
                               r.postVel2[1], r.yawRate1, r.yawRate2, r.deformationEnergy, r.ees1, r.ees2});
    }
    return out;
}

// Without the forward impact window (a run of the model alone, no
// controller, no window library) the run calculates every collision it
// meets as the window would, and goes on: the primary one and the
// secondary one that follows it, with the secondary-collision restitution
// where that is asked for.
TEST_F(RunContact, WithoutTheWindowTheRunCalculatesItsCollisionsAsTheWindowDoes)
{
    struct Case {
        const char* name;
        int asPrimary, useK;
        double k;
        double sepSpeed;
    } const cases[] = {{"as a primary collision", 1, 0, 0.0, 0.0},
                       {"secondary k given", 0, 1, 0.05, 0.0},
                       {"secondary separation speed given", 0, 0, 0.0, 0.4}};
    for (const Case& c : cases) {
        std::vector<double> digest[2];
        for (const bool controller : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (controller ? ", controller shown" : ", no controller"));
            Reset();
            ResetImpact();
            // Car 1 brakes hard for 3 m ahead of car 0, which brakes
            // lightly: car 0 runs into it, and after the rear-end impact
            // catches up with it again.
            CCar& behind = RunCar(0, 15.0, {StartPhase(), LevelPhase(20.0, 100.0)});
            behind.m_AxleData.startPos = {-5.0, 0.0, 0.0};
            CCar& ahead = RunCar(1, 5.0, {StartPhase(), LevelPhase(100.0, 3.0), LevelPhase(0.0, 100.0)});
            ahead.m_AxleData.startPos = {0.0, 0.0, 0.0};
            for (CCar* car : {&behind, &ahead}) {
                car->UserToModel();
                car->InitStartPosNewSim();
                car->ReplaceDataSets();
                car->Activate();
            }
            g_CollDetector.Reset();
            g_RurovList.RemoveAll();
            g_CoeffRest = 0.1;
            g_CoeffFriction = 0.6;
            g_bAutoSecondaryCollisions = 1;
            g_bSecCollAsPrimary = c.asPrimary;
            g_bSecCollUseK = c.useK;
            g_SecCollK = c.k;
            g_SecCollVSep = c.sepSpeed;
            std::optional<CRurovForwardsDlg> dlg;
            if (controller) {
                dlg.emplace();
                dlg->Show(true);
            }
            Host host;
            ForwardRun run(host);
            run.SimulateForward();
            dlg.reset();

            ASSERT_GE(g_RurovList.GetCount(), 2);
            CRurovData first, second;
            ASSERT_EQ(g_RurovList.GetRurov(0, &first), 1);
            ASSERT_EQ(g_RurovList.GetRurov(1, &second), 1);
            EXPECT_EQ(first.car1 + first.car2, 1);
            EXPECT_GT(second.time, first.time);
            if (c.sepSpeed > 0.0) {
                // k found for the separation speed asked for.
                EXPECT_GT(first.coeffRest, 0.0);
                EXPECT_LT(first.coeffRest, 1.0);
                EXPECT_NEAR(first.separationSpeed, c.sepSpeed, 0.05);
                EXPECT_GE(second.coeffRest, 0.0);
                EXPECT_LE(second.coeffRest, 1.0);
            } else {
                EXPECT_EQ(second.coeffRest, c.asPrimary ? 0.1 : c.k);
            }
            // The impulse pushes the car ahead on each time.
            EXPECT_GT(std::fabs(second.impulse[0]), 0.0);
            EXPECT_EQ(host.stop, 1);
            digest[controller ? 0 : 1] = RunDigest();
        }
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(digest[0].empty());
        EXPECT_EQ(digest[0], digest[1]);
    }
}

// This program links the model alone: the runs above calculated their
// collisions with no window library, toolkit or window layer loaded.
TEST(ModelAlone, LoadsNoWindowLibrary)
{
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps);
    int libraries = 0;
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.rfind('/');
        if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
        const std::string name = line.substr(slash + 1);
        ++libraries;
        for (const char* window : {"libwx_", "libgtk", "_ui.so", "libcolvexprog", "libcolvexapp", "libcolvexproject"})
            EXPECT_EQ(name.find(window), std::string::npos) << name;
    }
    EXPECT_GT(libraries, 0);
}

} // namespace
