// All 56 sets of five given values of one pre-impact approach solved, against
// a plain loop that evaluates the three relations forward over the same sets.
#include "program/kinematics/PreImpactSolver.h"
#include "program/kinematics/StopKinematics.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<PreImpactInput> AllSets()
{
    const std::array<double, PreValueCount> approach = {-7, 45.005, 21.075, 1.5, 1, 0.2, 20, 8.8};
    std::vector<PreImpactInput> sets;
    for (int i = 0; i < PreValueCount; ++i)
        for (int j = i + 1; j < PreValueCount; ++j)
            for (int k = j + 1; k < PreValueCount; ++k) {
                PreImpactInput in;
                in.values = approach;
                in.given.fill(true);
                in.given[i] = in.given[j] = in.given[k] = false;
                sets.push_back(in);
            }
    return sets;
}

void BM_SolveAllPreImpactSets(benchmark::State& state)
{
    const std::vector<PreImpactInput> sets = AllSets();
    for (auto _ : state)
        for (const PreImpactInput& in : sets) benchmark::DoNotOptimize(SolvePreImpact(in));
    state.counters["sets"] = static_cast<double>(sets.size());
}
BENCHMARK(BM_SolveAllPreImpactSets)->Unit(benchmark::kMicrosecond);

void BM_ForwardRelationsPlainLoop(benchmark::State& state)
{
    const std::vector<PreImpactInput> sets = AllSets();
    for (auto _ : state)
        for (const PreImpactInput& in : sets) {
            const auto& v = in.values;
            const double vb = v[PreV0] + v[PreA] * v[PreTs] / 2;
            const double v1 = vb + v[PreA] * v[PreTb];
            const double sb = vb * v[PreTb] + v[PreA] * v[PreTb] * v[PreTb] / 2;
            const double s = v[PreV0] * (v[PreTr] + v[PreTs]) + v[PreA] * v[PreTs] * v[PreTs] / 4 + sb;
            benchmark::DoNotOptimize(v1);
            benchmark::DoNotOptimize(s);
        }
}
BENCHMARK(BM_ForwardRelationsPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_StopKinematics(benchmark::State& state)
{
    const StopKinematicsInput in{0.2, 50 / 3.6, 1, 40, 7.5, 70 / 3.6};
    for (auto _ : state) benchmark::DoNotOptimize(ComputeStopKinematics(in, true));
}
BENCHMARK(BM_StopKinematics)->Unit(benchmark::kNanosecond);

} // namespace
