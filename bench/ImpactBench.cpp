#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/ImpulseModels.h"
#include "program/model/vehicle/Car.h"

#include "bench/BenchCars.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// An oblique, eccentric impact of two rolled and pitched vehicles whose
// outlines overlap at the impact point.
void SetUpImpact()
{
    const double x[2] = {-1.8, 1.9}, yaw[2] = {0.2, 2.5}, vx[2] = {14.0, -6.0}, vy[2] = {1.0, 3.0};
    for (int i = 0; i < 2; ++i) {
        CCar& car = g_Cars[i];
        car.m_dMass = i ? 1600.0 : 1200.0;
        car.m_dInertia[0] = 450.0;
        car.m_dInertia[1] = 1800.0;
        car.m_dInertia[2] = 2000.0;
        car.m_dLength = 4.4;
        car.m_dWidth = 1.8;
        car.m_dFrontOverhang = 2.2;
        car.GetDynParams().SetPos(x[i], 0.3 * i, 0.55);
        car.GetDynParams().SetPhi(0.02, -0.03, yaw[i]);
        car.GetVel().Set(vx[i], vy[i], 0.0);
        car.GetAVel().Set(0.0, 0.0, i ? -0.4 : 0.3);
    }
    g_nCars = 2;
    g_RurovCar1 = 0;
    g_RurovCar2 = 1;
    g_bRurovToolActive = 1;
    g_ImpactPoint.Set(0.2, 0.2, 0.5);
    g_ContactPlaneDir = Tensa::Vector2d(std::cos(1.3), std::sin(1.3));
    g_ContactPlanePsi = 0.05;
    g_CoeffRest = 0.15;
    g_CoeffFriction = 0.6;
}

// state.range(0): 1 the planar model, 0 the spatial one. A trial leaves the
// vehicles and the collision list alone, so every iteration is the same impact.
void BM_ImpactCalculation(benchmark::State& state)
{
    SetUpImpact();
    const bool planar = state.range(0) != 0;
    int result = planar ? CalcImpulse2D(1) : CalcImpulse3D(1);
    long calls = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        g_ImpactPoint.z = 0.5;
        result |= planar ? CalcImpulse2D(1) : CalcImpulse3D(1);
        benchmark::DoNotOptimize(g_ImpactImpulse);
        ++calls;
    }
    state.counters["allocations_per_call"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(calls));
    state.counters["declined"] = result;
    state.counters["impulse"] = std::hypot(g_ImpactImpulse[0], g_ImpactImpulse[1]);
}
BENCHMARK(BM_ImpactCalculation)->ArgName("planar")->Arg(1)->Arg(0)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
