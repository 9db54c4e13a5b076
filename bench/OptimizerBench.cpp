#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/model/collision/OptimizerProgressView.h"
#include "program/model/collision/OptimizerRandom.h"
#include "program/model/collision/RurovList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"

#include "bench/BenchCars.h"
#include "tests/program/model/collision/OptimizerHosts.h"

#include <benchmark/benchmark.h>

#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/OptTireMarkInfo.h"
#include "platform/tensa/Units.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A 50 km/h car strikes the side of one crossing at 20 km/h; both brake
// lightly, so that they move on for about five seconds after the impact.
void PlaceSideImpact()
{
    g_nCars = 2;
    for (int i = 0; i < 2; ++i) {
        CCar& car = bench_cars::MakeCar(i, 0.0, 0.0, false, 12.0, 0.0);
        const double x = i == 0 ? -2.2 : 0.0, yaw = i == 0 ? 0.0 : std::numbers::pi / 2;
        const double v = (i == 0 ? 50.0 : 20.0) / Tensa::kMsToKmh;
        car.m_AxleData.startPos = {x, 0.0, 0.55};
        car.m_AxleData.startPhi = {0.0, 0.0, yaw};
        car.m_AxleData.startVel = {v * std::cos(yaw), v * std::sin(yaw), 0.0};
        car.UserToModel();
        car.InitStartPosNewSim();
        car.ReplaceDataSets();
        car.Activate();
    }
    g_ImpactPoint = Tensa::Vector3d(-0.1, 0.0, 0.5);
    g_ContactPlaneDir = Tensa::Vector2d(0.0, 1.0);
    g_CoeffRest = 0.1;
    g_CoeffFriction = 0.5;
    g_dCurTimeStep = 0.005;
    g_SaveInter = 4;
    g_bSilentRun = 1;
    g_bAutoSecondaryCollisions = 0;
    g_dPenetrationDepth = 0.045;
}

// 1000 trials that differ in the striking car's speed, each a full run.
void BM_OptimizerTrials(benchmark::State& state)
{
    PlaceSideImpact();
    optimizer_test::RunLoopHost host;
    host.SendCommand(kCmdOpenForwardImpact);
    COptimizer& opt = g_Optimizer;
    opt.ResetSettings();
    opt.ClearResults();
    opt.m_nCar1 = 0;
    opt.m_nCar2 = 1;
    opt.m_bPairFound = 1;
    opt.m_Best.dSpeed[0] = 50.0;
    opt.m_Best.dSpeed[1] = 20.0;
    opt.m_Best.ImpactPoint = g_ImpactPoint;
    opt.m_Best.dContactAngle = std::numbers::pi / 2;
    opt.m_Best.dRestitution = g_CoeffRest;
    opt.m_Best.dFriction = g_CoeffFriction;
    double motion = 0.0;
    int trials = 0;
    for (auto _ : state) {
        opt.ClearResults();
        for (int k = 0; k < 1000; ++k) {
            opt.m_Trial = opt.m_Best;
            opt.m_Trial.dSpeed[0] = 40.0 + 0.02 * k;
            opt.ResetToStart(0);
            benchmark::DoNotOptimize(opt.RunTrial(0, 0));
            motion += g_Cars[0].GetLocalTime();
            ++trials;
        }
    }
    state.counters["runs"] = host.runs;
    state.counters["motion_s"] = motion / trials;
    opt.ClearResults();
}
BENCHMARK(BM_OptimizerTrials)->Iterations(1)->Unit(benchmark::kSecond);

// The user's case: rest positions of both vehicles and two tyre marks as
// targets, the random search over speeds, impact point, contact plane,
// restitution and friction, stopped by the user after 1000 trials.
constexpr int kUserTrials = 1000;

struct StopAfter : OptimizerProgressView {
    void ShowProgress(double, double, int n) override
    {
        ++shown;
        if (n >= stopAt) g_bUserAbort = 1;
    }
    int stopAt = kUserTrials;
    int shown = 0;
};

uint32_t BenchSeed()
{
    return 20240611u;
}

class UserCase {
public:
    UserCase()
    {
        PlaceSideImpact();
        host.SendCommand(kCmdOpenForwardImpact);
        COptimizer& opt = g_Optimizer;
        opt.ResetSettings();
        opt.ClearResults();
        opt.m_nMethod = kOptMethodRandom;
        opt.m_bVarySpeeds = opt.m_bVaryImpactXY = opt.m_bVaryContactAngle = 1;
        opt.m_bVaryRestitution = opt.m_bVaryFriction = 1;
        opt.m_dVMax[0] = opt.m_dVMax[1] = 90.0;
        g_Cars[0].SetTargetPos({3.5, 2.0, 0.0}, {0.0, 0.0, 0.6}, kTargetRest, 0);
        g_Cars[1].SetTargetPos({4.5, 3.0, 0.0}, {0.0, 0.0, 1.2}, kTargetRest, 0);
        const int wheels[2][2] = {{0, 0}, {1, 2}};
        const float at[2][2] = {{1.0f, 0.3f}, {1.5f, 2.0f}};
        for (int k = 0; k < 2; ++k)
            marks.push_back(optimizer_test::AddTireMark(wheels[k][0], wheels[k][1], at[k][0], at[k][1]));
        SetOptimizerSeedSource(BenchSeed);
        g_pOptimizerFrame = &progress;
    }
    ~UserCase()
    {
        g_pOptimizerFrame = nullptr;
        for (const auto& mark : marks) SceneDrawing().RemoveEntity(mark.get());
        SetOptimizerSeedSource(nullptr);
        g_Optimizer.ClearResults();
    }

    optimizer_test::RunLoopHost host;
    StopAfter progress;
    std::vector<util::ref_ptr<Zeichna::COptTireMarkInfo>> marks;
};

// The search as the optimiser window starts it, 1000 trials, every trial in
// this process on the model's own run loop. The program's search on worker
// processes, with its goal, is OptimizerWorkersBench.
void BM_OptimizerUserCase1000Trials(benchmark::State& state)
{
    UserCase user;
    COptimizer& opt = g_Optimizer;
    for (auto _ : state) {
        opt.ClearResults();
        user.progress.shown = 0;
        opt.Optimize(1, nullptr, nullptr);
    }
    state.counters["trials"] = opt.m_nEvaluations + opt.m_nCacheHits;
    state.counters["best_error"] = opt.m_dBestError;
}
BENCHMARK(BM_OptimizerUserCase1000Trials)->Iterations(1)->Unit(benchmark::kSecond);

// The anchor: the same 1000 trial sets in a plain serial loop, one trial
// after the other, without the search around them.
void BM_OptimizerUserCaseSerialAnchor(benchmark::State& state)
{
    UserCase user;
    COptimizer& opt = g_Optimizer;
    opt.Optimize(1, nullptr, nullptr);
    std::vector<COptParamSet> sets;
    for (const COptResult* r = opt.g_OptResults; r; r = r->pNext) sets.push_back(r->Params);
    // The switches the search sets around its trials, so that the same trials run.
    SavedSwitch detection(g_bCollisionDetection), endSim(g_EndSim), undo(g_bUndoOn), screen(opt.g_bNoScreenUpdate);
    g_bCollisionDetection = 1;
    g_EndSim = 0;
    g_bUndoOn = 0;
    opt.g_bNoScreenUpdate = 1;
    for (auto _ : state) {
        opt.ClearResults();
        for (const COptParamSet& set : sets) {
            opt.ResetToStart(0);
            opt.m_Trial = set;
            benchmark::DoNotOptimize(opt.RunTrial(0, 0));
        }
    }
    state.counters["trials"] = static_cast<double>(sets.size());
}
BENCHMARK(BM_OptimizerUserCaseSerialAnchor)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
