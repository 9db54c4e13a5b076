// The optimiser's user case as the program runs it: the plan view carries
// out its commands, and the trials of the random search go to worker
// processes (the program itself, started once ahead of the search, as the
// optimiser window starts them). A 50 km/h car strikes the side of one
// crossing at 20 km/h; the search varies speeds, impact point, contact
// plane, restitution and friction and is stopped after 1000 trials; the
// line search over the two speeds runs until it converges. The anchor is the
// same search with every trial in this process; the counter "same" says
// whether the search on workers gave its results to the last bit.
#include "tests/program/app/OptimizerScene.h"

#include "program/app/OptimizerWorkerPool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kTrials = 1000;

std::filesystem::path WorkerProgram()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "colvex100";
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Arg: the workers; 0 runs every trial here (the anchor); serial_s is the
// anchor of the same run.
void SearchOnWorkers(benchmark::State& state, optimizer_scene::Settings settings, const char* goal)
{
    const int workers = static_cast<int>(state.range(0));
    optimizer_scene::Program program;
    program.progress.stopAt = kTrials;
    program.configure = settings;
    const auto t0 = std::chrono::steady_clock::now();
    program.Search();
    const double serialSeconds = Seconds(t0);
    const std::vector<double> serial = program.Results();

    std::unique_ptr<OptimizerWorkerPool> pool;
    double firstSeconds = 0;
    if (workers > 0) {
        pool = std::make_unique<OptimizerWorkerPool>(WorkerProgram(), workers);
        // The optimiser window starts them when it opens; the first search
        // still waits for whatever of their start is left.
        const auto t1 = std::chrono::steady_clock::now();
        pool->StartAhead();
        SetOptimizerTrialPool(pool.get());
        program.Search();
        firstSeconds = Seconds(t1);
    }
    bool same = true;
    double seconds = 0;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        program.Search();
        const double s = Seconds(t);
        seconds += s;
        state.SetIterationTime(s);
        same = same && optimizer_scene::SameBits(program.Results(), serial);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["same"] = same ? 1 : 0;
    state.counters["serial_s"] = serialSeconds;
    state.counters["speedup"] = seconds > 0 ? serialSeconds / (seconds / n) : 0;
    state.counters["first_search_s"] = firstSeconds;
    state.counters["trials"] = g_Optimizer.m_nEvaluations;
    state.SetLabel(pool && !pool->LastRefusal().empty() ? "stayed here: " + pool->LastRefusal() : goal);
}

// Goal: 1000 trials under 0.5 s with 8 workers, and with n workers at least
// 0.7 n times as fast as the anchor.
void BM_OptimizerRandomSearch1000TrialsOnWorkers(benchmark::State& state)
{
    SearchOnWorkers(state, nullptr, "goal: < 0.5 s on 8 workers, speedup >= 0.7 x workers");
}

// The line search tries the next steps of a line before the error of the
// last is known; the steps past a line's end are work the serial search does
// not do. Goal: faster than the anchor from 2 workers on.
void BM_OptimizerLineSearchOfTheSpeedsOnWorkers(benchmark::State& state)
{
    SearchOnWorkers(state, optimizer_scene::LineSearchOfTheSpeeds, "goal: speedup > 1 from 2 workers on");
}

BENCHMARK(BM_OptimizerLineSearchOfTheSpeedsOnWorkers)
    ->Arg(0)
    ->Arg(2)
    ->Arg(8)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimizerRandomSearch1000TrialsOnWorkers)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
