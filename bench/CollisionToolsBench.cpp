// The collision tool windows' headless work: the protocol over the stored
// results, the characteristic fitted to a long crash test and the run-out
// computed backwards along a path, each beside a plain loop over the same data.
#include "program/model/collision/KinPathBackwards.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/StiffnessFit.h"
#include "program/model/vehicle/Car.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kResults = 100000;
constexpr int kSamples = 100000;

std::unique_ptr<COptimizer> FilledOptimizer()
{
    g_nCars = 2;
    auto opt = std::make_unique<COptimizer>();
    COptParamSet set;
    for (int i = 0; i < kResults; ++i) {
        set.dSpeed[0] = 40 + i % 50;
        set.dSpeed[1] = 20 + i % 30;
        set.ImpactPoint = {0.001 * (i % 1000), 0.5, 0.4};
        set.dContactAngle = 0.001 * (i % 700);
        // Put in at the head: appending walks the whole list each time.
        auto* r = new COptResult;
        r->Params = set;
        r->dError = 0.001 * (i % 300);
        r->pNext = opt->g_OptResults;
        opt->g_OptResults = r;
    }
    return opt;
}

void BM_BuildProtocol(benchmark::State& state)
{
    const std::unique_ptr<COptimizer> opt = FilledOptimizer();
    std::wstring text;
    for (auto _ : state) {
        opt->BuildProtocol(0.1, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * kResults);
}
BENCHMARK(BM_BuildProtocol)->Unit(benchmark::kMillisecond);

// The same walk over the list with only the two speed ranges.
void BM_PlainResultWalk(benchmark::State& state)
{
    const std::unique_ptr<COptimizer> opt = FilledOptimizer();
    for (auto _ : state) {
        double lo = 1e30, hi = -1e30;
        for (const COptResult* r = opt->g_OptResults; r; r = r->pNext)
            if (0.1 >= r->dError) {
                lo = std::min(lo, r->Params.dSpeed[0]);
                hi = std::max(hi, r->Params.dSpeed[0]);
            }
        benchmark::DoNotOptimize(lo + hi);
    }
    state.SetItemsProcessed(state.iterations() * kResults);
}
BENCHMARK(BM_PlainResultWalk)->Unit(benchmark::kMillisecond);

struct CrashTest {
    std::vector<float> w, F;
    CrashTest()
    {
        // Loading over 0.9 m, then unloading.
        for (int i = 0; i < kSamples; ++i) {
            const double t = static_cast<double>(i) / kSamples;
            w.push_back(static_cast<float>(t < 0.8 ? t * 1.125 : 0.9 - (t - 0.8)));
            F.push_back(static_cast<float>(t < 0.8 ? 60000 * t : 48000 * (1 - (t - 0.8) * 5)));
        }
    }
};

void BM_FitCurve(benchmark::State& state)
{
    const CrashTest test;
    CarStiffnessCurve curve;
    for (auto _ : state) {
        const bool fitted = FitCurve(test.w.data(), test.F.data(), kSamples, curve);
        benchmark::DoNotOptimize(fitted);
        benchmark::DoNotOptimize(curve.force[9]);
    }
}
BENCHMARK(BM_FitCurve)->Unit(benchmark::kMicrosecond);

// One pass of sums over the same samples, as a mean of them all would take.
void BM_PlainSampleSum(benchmark::State& state)
{
    const CrashTest test;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kSamples; ++i) sum += test.F[i];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainSampleSum)->Unit(benchmark::kMicrosecond);

// Five intermediate rows: 601 points built and integrated, results filled.
CKinPathBackwardsParams FivePieces()
{
    CKinPathBackwardsParams p;
    for (int k = 0; k < CKinPathBackwardsParams::kRows; ++k) {
        p.rows[k].x = -10.0 * k;
        p.rows[k].y = 0.5 * k * k;
        p.rows[k].yaw = 0.05 * k;
        p.rows[k].active = 1;
    }
    CalcCourseAngles(p);
    MakeCoursesContinuous(p);
    return p;
}

void BM_PathBackwards(benchmark::State& state)
{
    CKinPathBackwardsParams p = FivePieces();
    for (auto _ : state) {
        std::vector<CPathBackwardsSimData> points = BuildPathPoints(p);
        IntegratePathPoints(points);
        FillPathResults(p, points);
        benchmark::DoNotOptimize(p.rows[6].speed);
    }
    state.counters["points"] = static_cast<double>(BuildPathPoints(p).size());
}
BENCHMARK(BM_PathBackwards)->Unit(benchmark::kMicrosecond);

// The speed along 601 points of one straight line, in a plain loop.
void BM_PlainPathLoop(benchmark::State& state)
{
    for (auto _ : state) {
        double v = 0;
        for (int i = 0; i < 601; ++i) v = std::sqrt(v * v + 2 * 7.848 * 0.1);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_PlainPathLoop)->Unit(benchmark::kMicrosecond);

} // namespace
