#include "program/core/ProgramState.h"
#include "program/terrain/SlopePolygonList.h"
#include "program/vehicle/Car.h"
#include "program/vehicle/CarWindParams.h"
#include "program/vehicle/ForwardRun.h"

#include "bench/BenchCars.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kRunTime = 10.0; // [s]
constexpr double kDt = 0.005;     // the default step width

// A four-wheel car at 20 m/s in its slot: one brakes at 30 %, the other
// steers onto a straight path 0.5 m to its side with the PID driver.
void MakeCar(int slot, bool steering)
{
    const double y = 10.0 * slot;
    bench_cars::MakeCar(slot, 20.0, y + (steering ? 0.5 : 0.0), steering, steering ? 0.0 : 30.0, y).Activate();
}

void SetUpRun()
{
    g_nCars = 2;
    g_bAirDrag = 0;
    g_dDefMue = 0.8;
    g_nSimModel = 0;
    g_bSimStopCriterion = 1;
    g_dMaxSimTime = kRunTime;
    g_nRefreshSteps = 3;
    g_SaveInter = 4;
    g_bSilentRun = 1;
    SetSimTimeStep(kDt);
    MakeCar(0, false);
    MakeCar(1, true);
}

struct BenchHost : ForwardRunHost {
    int32_t stop = 0;
    int32_t& StopFlag() override { return stop; }
    bool CheckUserAbort() override { return false; }
};

long StoredSets()
{
    return static_cast<long>(g_Cars[0].GetDataSetCount() + g_Cars[1].GetDataSetCount());
}

// The whole run loop: 10 s of two vehicles.
void BM_ForwardRun(benchmark::State& state)
{
    TerrainLists terrain;
    long vehicleSteps = 0, allocations = 0, sets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SetUpRun();
        const long setsBefore = StoredSets();
        const long before = g_allocations.load();
        state.ResumeTiming();
        BenchHost host;
        ForwardRun(host).SimulateForward();
        state.PauseTiming();
        allocations += g_allocations.load() - before;
        sets += StoredSets() - setsBefore;
        vehicleSteps += g_Cars[0].m_nStepCount + g_Cars[1].m_nStepCount;
        state.ResumeTiming();
    }
    state.counters["vehicle_steps_per_s"] =
        benchmark::Counter(static_cast<double>(vehicleSteps), benchmark::Counter::kIsRate);
    state.counters["allocations_per_stored_set"] =
        benchmark::Counter(sets ? static_cast<double>(allocations) / static_cast<double>(sets) : 0.0);
    state.counters["stored_sets"] = benchmark::Counter(static_cast<double>(sets) / state.iterations());
}
BENCHMARK(BM_ForwardRun)->Unit(benchmark::kMillisecond);

// The models alone for the same 10 s, for the run loop's overhead; with
// range(0) 1 they also store a data set every 15 ms as the run does.
void BM_ModelsAlone(benchmark::State& state)
{
    const bool store = state.range(0) != 0;
    TerrainLists terrain;
    long vehicleSteps = 0;
    const int steps = static_cast<int>(kRunTime / kDt + 0.5);
    for (auto _ : state) {
        state.PauseTiming();
        SetUpRun();
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i) {
            for (int c = 0; c < 2; ++c) {
                g_Cars[c].ResetSimParams();
                g_Cars[c].GoForwModel(kDt, 1);
                if (store && i % 3 == 2) g_Cars[c].WriteDataSet(1, true);
            }
        }
        vehicleSteps += 2L * steps;
    }
    state.counters["vehicle_steps_per_s"] =
        benchmark::Counter(static_cast<double>(vehicleSteps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ModelsAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
