#include "program/core/ProgramState.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarWindParams.h"

#include "bench/BenchCars.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kDt = 0.001;

// A four-wheel car at 30 m/s that brakes gently with the default tyres and
// steers onto a straight path 0.5 m to its right with the PID driver.
CCar& BenchCar()
{
    g_nCars = 1;
    g_dCurTimeStep = kDt;
    g_bAirDrag = 0;
    g_dDefMue = 0.8;
    return bench_cars::MakeCar(0, 30.0, 0.5, true, 10.0, 0.0);
}

// state.range(0): 1 steers along the path, 0 only brakes.
void BM_DynamicModelStep(benchmark::State& state)
{
    TerrainLists terrain;
    CCar& car = BenchCar();
    if (!state.range(0)) car.RemoveAllTrackPoints();
    // The phase switch at the start stores its marks; the steps after it allocate nothing.
    for (int k = 0; k < 10; ++k) {
        car.ResetSimParams();
        car.model(kDt, 1);
    }
    long steps = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        car.ResetSimParams();
        benchmark::DoNotOptimize(car.model(kDt, 1));
        ++steps;
    }
    state.counters["allocations_per_step"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(steps));
    state.counters["speed_at_end"] = car.GetDynParams().GetVel().Length();
    state.counters["lateral_offset_at_end"] = car.GetCOGPos().y;
}
BENCHMARK(BM_DynamicModelStep)->Arg(1)->Arg(0)->Iterations(20000);

} // namespace
