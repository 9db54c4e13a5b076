#include "program/core/ProgramState.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarWindParams.h"
#include "program/model/vehicle/ForwardRun.h"

#include "bench/BenchCars.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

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

// The user's case: a vehicle following a path of many points. The path runs
// along the braking car's slot as the 3-point path of the run does, a point
// every metre, and bends by half a metre every 200 m.
constexpr int kPathSteps = 2000; // 10 s at 20 m/s: the path's first 200 m

std::vector<Tensa::Vector2d> LongPath(int points, double y)
{
    std::vector<Tensa::Vector2d> path;
    for (int i = 0; i < points; ++i) {
        const double x = -100.0 + i;
        path.emplace_back(x, y + 0.5 * std::sin(x * 3.14159265358979 / 100.0));
    }
    return path;
}

// A steering car on a path of range(0) points (3: the run's own path).
CCar& PathCar(int points)
{
    g_nCars = 2;
    g_bAirDrag = 0;
    g_dDefMue = 0.8;
    g_nSimModel = 0;
    SetSimTimeStep(kDt);
    MakeCar(0, false);
    MakeCar(1, true);
    CCar& car = g_Cars[1];
    if (points > 3) {
        // Put in without the rule of 5 cm, then read through it once: the
        // setup itself is not what is timed.
        car.RemoveAllTrackPoints();
        const std::vector<Tensa::Vector2d> path = LongPath(points, 10.0);
        for (size_t i = 0; i < path.size(); ++i) car.InsertTrackPoint(i, path[i]);
        car.SetTrackPoint(0, path[0]);
        car.GetNumFollowPathPoints();
    }
    return car;
}

// One vehicle step on a long path; goal: within 1.3x of the step on the
// 3-point path, which is the anchor beside it.
void BM_FollowPathStep_GoalWithin1_3xOf3Points(benchmark::State& state)
{
    TerrainLists terrain;
    long steps = 0;
    size_t followPoints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CCar& car = PathCar(static_cast<int>(state.range(0)));
        followPoints = car.GetNumFollowPathPoints();
        state.ResumeTiming();
        for (int i = 0; i < kPathSteps; ++i) {
            car.ResetSimParams();
            car.GoForwModel(kDt, 1);
        }
        steps += kPathSteps;
    }
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps) / state.iterations());
    state.counters["follow_points"] = benchmark::Counter(static_cast<double>(followPoints));
}
BENCHMARK(BM_FollowPathStep_GoalWithin1_3xOf3Points)
    ->ArgName("points")
    ->Arg(3)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Anchor: a plain loop that scans the whole follow path once per step for
// the point nearest to where the vehicle is, over the same steps.
void BM_PlainScanOncePerStep(benchmark::State& state)
{
    TerrainLists terrain;
    CCar& car = PathCar(static_cast<int>(state.range(0)));
    const auto& f = car.m_Path.GetFollowPathPoints();
    const size_t n = f.Size();
    size_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPathSteps; ++i) {
            const double qx = 20.0 * kDt * i, qy = 10.3;
            size_t b = 0;
            double best = 0.0;
            for (size_t k = 0; k < n; ++k) {
                const double dx = f[k].x - qx, dy = f[k].y - qy;
                const double d = dx * dx + dy * dy;
                if (k == 0 || d < best) {
                    best = d;
                    b = k;
                }
            }
            found += b;
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["follow_points"] = benchmark::Counter(static_cast<double>(n));
}
BENCHMARK(BM_PlainScanOncePerStep)->ArgName("points")->Arg(3)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Adding a long path's points one by one, as reading a project does; goal:
// linear, the same time per point at 10,000 and 100,000 points (the time
// divided by the points).
void BM_AddPointsOneByOne_GoalLinear(benchmark::State& state)
{
    const std::vector<Tensa::Vector2d> path = LongPath(static_cast<int>(state.range(0)), 0.0);
    size_t kept = 0;
    for (auto _ : state) {
        TrackPoints points;
        for (const Tensa::Vector2d& p : path) points.AddTrackPoint(p);
        kept = points.GetNumTrackPoints();
    }
    state.counters["kept"] = benchmark::Counter(static_cast<double>(kept));
}
BENCHMARK(BM_AddPointsOneByOne_GoalLinear)->ArgName("points")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Anchor: a plain loop that keeps the points more than 5 cm from the last kept one.
void BM_PlainAppendWithNearCheck(benchmark::State& state)
{
    const std::vector<Tensa::Vector2d> path = LongPath(static_cast<int>(state.range(0)), 0.0);
    for (auto _ : state) {
        std::vector<Tensa::Vector2d> kept;
        for (const Tensa::Vector2d& p : path) {
            const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
            if (!kept.empty()) {
                const float dx = x - static_cast<float>(kept.back().x), dy = y - static_cast<float>(kept.back().y);
                if (dx * dx + dy * dy <= 0.05f * 0.05f) continue;
            }
            kept.emplace_back(x, y);
        }
        benchmark::DoNotOptimize(kept.data());
    }
}
BENCHMARK(BM_PlainAppendWithNearCheck)->ArgName("points")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
