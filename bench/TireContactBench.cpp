// The tyre-contact traces at their most: 20 traces of 500 points each, as
// points alone and drawn into a recording context (which stores every call,
// so it is an upper bound of the drawing). Beside them a plain loop that
// turns and shifts the same 10,000 points.
#include "program/vehicledata/TireContactTraces.h"

#include "zeichna/render/RecordingDrawContext.h"

#include <benchmark/benchmark.h>

#include <cmath>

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
