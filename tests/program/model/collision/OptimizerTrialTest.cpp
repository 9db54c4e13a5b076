#include "program/model/collision/Optimizer.h"

#include "program/core/ProgramState.h"
#include "program/core/ServerCardata.h"
#include "tests/program/model/collision/CollisionTestSupport.h"
#include "tests/program/model/collision/OptimizerHosts.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace {

using collision_test::ImpactTest;
using optimizer_test::RunLoopHost;
using namespace model_test;

// Two of the run tests' cars (1000 kg, 4 m long, the front 2 m ahead of the
// centre of gravity), nose to nose 0.2 m into each other at (-1.9, 0) and
// (1.9, 0), braking fully; the impact point between them, the contact plane
// across the x axis. A fully plastic impact of the equal cars at equal
// speeds stops both where they stand.
class OptimizerTrial : public ImpactTest {
protected:
    OptimizerTrial()
    {
        PlaceRunCar(0, -1.9, 0.0, 36 / 3.6);
        PlaceRunCar(1, 1.9, std::numbers::pi, 36 / 3.6);
        g_SaveInter = 4;
        g_bSilentRun = 1;
        g_dPenetrationDepth = 0.045;
        g_bAutoSecondaryCollisions = 0;
        g_ImpactPoint = Tensa::Vector3d(0, 0, 0);
        g_ContactPlaneDir = Tensa::Vector2d(0, 1);
        g_CoeffRest = 0.0;
        g_CoeffFriction = 0.6;
        g_RurovList.RemoveAll();
        m_opt.ResetSettings();
        m_opt.ClearResults();
        m_opt.m_nCacheHits = m_opt.m_nEvaluations = 0;
        m_host.mainFrame = true;
        m_host.SendCommand(kCmdOpenForwardImpact);
        // The trial set of that impact.
        m_opt.m_nCar1 = 0;
        m_opt.m_nCar2 = 1;
        m_opt.m_bPairFound = 1;
        COptParamSet& t = m_opt.m_Trial;
        t.dSpeed[0] = t.dSpeed[1] = 36.0;
        t.dHeading[0] = 0.0;
        t.dHeading[1] = 180.0;
        t.Position[0] = Tensa::Vector3d(-1.9, 0, 0);
        t.Position[1] = Tensa::Vector3d(1.9, 0, 0);
        t.ImpactPoint = Tensa::Vector3d(0, 0, 0);
        t.dContactAngle = std::numbers::pi / 2;
        t.dRestitution = 0.0;
        t.dFriction = 0.6;
    }
    ~OptimizerTrial() override
    {
        m_opt.ClearResults();
        m_opt.ResetSettings();
        g_RurovList.RemoveAll();
        g_CollDetector.Reset();
        g_bCollisionDetection = 0;
    }

    static void PlaceRunCar(int slot, double x, double yaw, double v)
    {
        CCar& car = RunCar(slot, v, {StartPhase(), LevelPhase(100.0, 100.0)});
        car.m_AxleData.startPos = {x, 0.0, 0.0};
        car.m_AxleData.startPhi = {0.0, 0.0, yaw};
        car.m_AxleData.startVel = {v * std::cos(yaw), v * std::sin(yaw), 0.0};
        car.UserToModel();
        car.InitStartPosNewSim();
        car.ReplaceDataSets();
        car.Activate();
    }

    int ResultCount() const
    {
        int n = 0;
        for (const COptResult* r = m_opt.g_OptResults; r; r = r->pNext) ++n;
        return n;
    }

    COptimizer& m_opt = g_Optimizer;
    RunLoopHost m_host;
};

TEST_F(OptimizerTrial, SpeedsAreClampedBeforeTheTrialAndItsCache)
{
    m_opt.m_Trial.dSpeed[0] = 400.0;
    m_opt.ResetToStart(0);
    const double e = m_opt.RunTrial(0, 0);
    EXPECT_EQ(m_opt.m_Trial.dSpeed[0], 300.0);
    ASSERT_NE(m_opt.g_OptResults, nullptr);
    EXPECT_EQ(m_opt.g_OptResults->Params.dSpeed[0], 300.0) << "stored as 300";
    CRurovData impact;
    ASSERT_EQ(g_RurovList.GetRurov(0, &impact), 1) << "the impact was calculated";
    EXPECT_NEAR(std::hypot(impact.preVel1[0], impact.preVel1[1]) * 3.6, 300.0, 1e-9) << "simulated at 300";
    EXPECT_EQ(m_host.runs, 1);
    EXPECT_EQ(m_opt.m_nEvaluations, 1);

    // The same trial again comes from the cache.
    m_opt.m_Trial.dSpeed[0] = 400.0;
    m_opt.ResetToStart(0);
    EXPECT_EQ(m_opt.RunTrial(0, 0), e);
    EXPECT_EQ(m_host.runs, 1);
    EXPECT_EQ(m_opt.m_nCacheHits, 1);
    EXPECT_EQ(m_opt.m_nEvaluations, 1);
    EXPECT_EQ(ResultCount(), 1);

    // A minimum above the maximum wins.
    m_opt.m_dVMin[1] = 320.0;
    m_opt.m_Trial.dSpeed[1] = 10.0;
    m_opt.ResetToStart(0);
    m_opt.RunTrial(0, 0);
    EXPECT_EQ(m_opt.m_Trial.dSpeed[1], 320.0);
    ASSERT_EQ(g_RurovList.GetRurov(0, &impact), 1);
    EXPECT_NEAR(impact.preVel2[0] * 3.6, -320.0, 1e-9) << "towards vehicle 0, as entered";
}

TEST_F(OptimizerTrial, ParameterSetTurnsAboutTheImpactPoint)
{
    COptParamSet& t = m_opt.m_Trial;
    t.dHeading[0] = 90.0;
    m_opt.ApplyParameterSet(0, 1, 0);
    const CarAxleData& axle = g_Cars[0].m_AxleData;
    // (-1.9, 0) turned by 90 degrees about the origin.
    EXPECT_NEAR(axle.startPos.x, 0.0, 1e-12);
    EXPECT_NEAR(axle.startPos.y, -1.9, 1e-12);
    EXPECT_NEAR(t.Position[0].x, 0.0, 1e-12);
    EXPECT_NEAR(t.Position[0].y, -1.9, 1e-12);
    EXPECT_NEAR(axle.startPhi.z, std::numbers::pi / 2, 1e-15);
    EXPECT_EQ(m_host.Count(kCmdPlanViewNewSim), 1);
    EXPECT_NEAR(g_Cars[0].GetCOGPos().y, -1.9, 1e-12) << "the new start taken over";

    // From the best set without a touching pair only the heading changes.
    m_opt.m_bPairFound = 0;
    m_opt.m_Best = t;
    m_opt.m_Best.dHeading[0] = 0.0;
    m_opt.ApplyParameterSet(1, 1, 0);
    EXPECT_NEAR(axle.startPos.y, -1.9, 1e-12);
    EXPECT_EQ(axle.startPhi.z, 0.0);

    // A vehicle at rest sets off along x; speeds are at least 0.001 km/h.
    g_Cars[0].m_AxleData.startVel = Tensa::Vector3d(0, 0, 0);
    m_opt.m_Best.dSpeed[0] = 36.0;
    m_opt.m_Best.dSpeed[1] = 0.0;
    m_opt.ApplyParameterSet(1, 0, 0);
    EXPECT_NEAR(g_Cars[0].m_AxleData.startVel.x, 10.0, 1e-12);
    EXPECT_EQ(g_Cars[0].m_AxleData.startVel.y, 0.0);
    EXPECT_NEAR(g_Cars[1].m_AxleData.startVel.x, -0.001 / 3.6, 1e-15);

    // A lone vehicle is both of the pair; it is turned once, not turned and
    // then put back where it stood.
    m_host.SendCommand(kCmdResetSimulation);
    m_opt.m_nCar1 = m_opt.m_nCar2 = 0;
    t.dHeading[0] = 90.0;
    g_Cars[0].m_AxleData.startPhi.z = 0.0;
    g_Cars[0].m_AxleData.startPos = Tensa::Vector3d(-1.9, 0, 0);
    UpdateCoupledTrain(0);
    m_opt.ApplyParameterSet(0, 1, 0);
    EXPECT_NEAR(axle.startPos.x, 0.0, 1e-12);
    EXPECT_NEAR(axle.startPos.y, -1.9, 1e-12);
}

TEST_F(OptimizerTrial, CalculateSolutionEvaluatesTheStateAsItStands)
{
    // A rest target 4 m behind vehicle 0's start, with its yaw: the plastic
    // impact leaves the vehicle at its start, so d / s = 1 and W = 2.
    optimizer_test::SetRestTarget(0, -5.9, 0, 0);
    m_host.dialog.reset();
    m_host.commands.clear();
    m_opt.m_nCar1 = 5;
    m_opt.m_bPairFound = 0;
    m_opt.m_nEvaluations = 7;
    const COptParamSet best = m_opt.m_Best, trial = m_opt.m_Trial;
    g_bCollisionDetection = 0;
    g_EndSim = 1;
    g_bUndoOn = 1;
    g_ServerCardata.Clear();
    g_ServerCardata.Init();
    g_ServerCardata.SetValue("BUSY", "0");

    const double e = m_opt.CalculateSolution();
    EXPECT_NEAR(e, std::sqrt(0.5), 1e-3);
    EXPECT_EQ(m_host.Count(kCmdOpenForwardImpact), 1) << "the forward impact controller opened";
    EXPECT_EQ(m_opt.m_bPairFound, 1);
    EXPECT_EQ(m_opt.m_nCar1, 0);
    EXPECT_EQ(m_opt.m_nCar2, 1);
    EXPECT_NEAR(m_opt.m_EndState[0].Pos.x, -1.9, 1e-3);
    EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), "1");
    EXPECT_EQ(std::memcmp(&best, &m_opt.m_Best, sizeof best), 0);
    EXPECT_EQ(std::memcmp(&trial, &m_opt.m_Trial, sizeof trial), 0);
    EXPECT_EQ(ResultCount(), 0);
    EXPECT_EQ(m_opt.m_nEvaluations, 7);
    EXPECT_EQ(g_bCollisionDetection, 0);
    EXPECT_EQ(g_EndSim, 1);
    EXPECT_EQ(g_bUndoOn, 1);
    EXPECT_EQ(m_opt.g_bNoScreenUpdate, 0);
    EXPECT_EQ(m_host.operations, 0);

    // One vehicle, no contact: m_nCar1 0, m_nCar2 as it was.
    g_nCars = 1;
    m_opt.m_nCar2 = 7;
    m_opt.CalculateSolution();
    EXPECT_EQ(m_opt.m_bPairFound, 0);
    EXPECT_EQ(m_opt.m_nCar1, 0);
    EXPECT_EQ(m_opt.m_nCar2, 7);

    // A run that throws leaves every switch as it was.
    g_nCars = 2;
    m_host.onRun = [](int) { throw std::runtime_error("run failed"); };
    const int32_t progress = g_bShowSimProgress;
    EXPECT_THROW(m_opt.CalculateSolution(), std::runtime_error);
    EXPECT_EQ(g_bCollisionDetection, 0);
    EXPECT_EQ(g_EndSim, 1);
    EXPECT_EQ(m_opt.g_bNoScreenUpdate, 0);
    EXPECT_EQ(g_bShowSimProgress, progress);
    EXPECT_EQ(m_host.operations, 0);
}

} // namespace
