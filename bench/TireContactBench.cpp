// The tyre-contact traces at their most: 20 traces of 500 points each, as
// points alone and drawn into a recording context (which stores every call,
// so it is an upper bound of the drawing). Beside them a plain loop that
// turns and shifts the same 10,000 points. Also the nearest tyre size in a
// list of 10,000, beside a plain minimum loop over the radii.
#include "program/vehicledata/TireContactTraces.h"
#include "program/vehicledata/TireSizeList.h"

#include "zeichna/render/RecordingDrawContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TireContactParams Busy()
{
    TireContactParams t;
    t.traceCount = 20;
    t.bodyTracesOnly = 0;
    t.speed2 = 10 / 3.6;
    t.initialDistance = -0.5;
    return t;
}

void BM_TracePoints20(benchmark::State& state)
{
    const TireContactParams t = Busy();
    for (auto _ : state)
        for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(TireContact::TracePoints(t, i));
}
BENCHMARK(BM_TracePoints20)->Unit(benchmark::kMicrosecond);

void BM_CalcTraces20(benchmark::State& state)
{
    const TireContactParams t = Busy();
    Zeichna::RecordingDrawContext dc;
    for (auto _ : state) {
        dc.Clear();
        TireContact::CalcTraces(dc, t);
        benchmark::DoNotOptimize(dc.calls.data());
    }
}
BENCHMARK(BM_CalcTraces20)->Unit(benchmark::kMicrosecond);

void BM_PlainRotationLoop(benchmark::State& state)
{
    const double w1 = (30 / 3.6) / 0.298, dt = 2 * M_PI / w1 / 500;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < 20; ++i) {
            const double rho = 0.298 - 0.02 * i;
            for (int k = 0; k < 500; ++k) {
                const double a = M_PI / 2 - w1 * k * dt;
                sum += rho * std::cos(a) + rho * std::sin(a) + 8.33 * k * dt;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainRotationLoop)->Unit(benchmark::kMicrosecond);

} // namespace


namespace {

std::vector<TireSizeEntry> ManySizes()
{
    std::vector<TireSizeEntry> sizes(10000);
    for (size_t i = 0; i < sizes.size(); ++i) sizes[i].radius = 0.2 + 0.00005 * double(i);
    return sizes;
}

void BM_NearestTireSize10000(benchmark::State& state)
{
    const std::vector<TireSizeEntry> sizes = ManySizes();
    for (auto _ : state) benchmark::DoNotOptimize(NearestTireSize(sizes, 0.4321));
}
BENCHMARK(BM_NearestTireSize10000)->Unit(benchmark::kMicrosecond);

void BM_PlainMinimumLoop10000(benchmark::State& state)
{
    std::vector<double> radii(10000);
    for (size_t i = 0; i < radii.size(); ++i) radii[i] = 0.2 + 0.00005 * double(i);
    for (auto _ : state) {
        double best = 1e300;
        for (const double r : radii) best = std::min(best, std::abs(r - 0.4321));
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_PlainMinimumLoop10000)->Unit(benchmark::kMicrosecond);

} // namespace
