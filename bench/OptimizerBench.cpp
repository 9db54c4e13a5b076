#include "program/core/ProgramState.h"
#include "program/collision/Optimizer.h"
#include "program/collision/RurovList.h"
#include "program/vehicle/Car.h"
#include "program/vehicle/ForwardRun.h"

#include "bench/BenchCars.h"
#include "tests/program/collision/OptimizerHosts.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

// A 50 km/h car strikes the side of one crossing at 20 km/h; both brake
// lightly, so that they move on for about five seconds after the impact.
void PlaceSideImpact()
{
    g_nCars = 2;
    for (int i = 0; i < 2; ++i) {
        CCar& car = bench_cars::MakeCar(i, 0.0, 0.0, false, 12.0, 0.0);
        const double x = i == 0 ? -2.2 : 0.0, yaw = i == 0 ? 0.0 : std::numbers::pi / 2;
        const double v = (i == 0 ? 50.0 : 20.0) / 3.6;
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

} // namespace
