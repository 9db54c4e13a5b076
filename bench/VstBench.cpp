// The v-s-t table solved with ten passes over a full table of eight braking
// phases, against a plain loop over the same phases in numbers; and the three
// throw-distance curves drawn on the recording device, against a plain loop
// that only evaluates the curve points.
#include "platform/fw/DeviceMetrics.h"
#include "platform/gdi/RecordingDevice.h"
#include "platform/tensa/Units.h"
#include "program/model/kinematics/ThrowDiagram.h"
#include "program/model/kinematics/VstTable.h"
#include "zeichna/render/DrawContextGDI.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kDs[8] = {20, 12, 8, 15, 5, 9, 11, 6};
constexpr double kA[8] = {-8, -6, -2, 0.5, -1, 1.5, -3, 0.8};

VstTable FullTable()
{
    VstTable t;
    t.vPrime[0] = {L"0.00", true};
    for (int j = 0; j < 8; ++j) {
        t.ds[j] = {FormatVstNumber(kDs[j]), true};
        t.a[j] = {FormatVstNumber(kA[j]), true};
    }
    return t;
}

void BM_VstSolverTenPasses(benchmark::State& state)
{
    const VstTable table = FullTable();
    for (auto _ : state) {
        VstTable t = table;
        SolveVstTable(t, 10);
        benchmark::DoNotOptimize(t.siE[7]);
    }
}
BENCHMARK(BM_VstSolverTenPasses)->Unit(benchmark::kMicrosecond);

// The same relations on numbers: start speed, duration and sums per phase.
void BM_VstPlainLoopTenPasses(benchmark::State& state)
{
    double ds[8], a[8];
    for (int j = 0; j < 8; ++j) ds[j] = kDs[j], a[j] = kA[j];
    benchmark::DoNotOptimize(ds);
    benchmark::DoNotOptimize(a);
    for (auto _ : state) {
        benchmark::ClobberMemory();
        double s = 0, t = 0;
        for (int pass = 0; pass < 10; ++pass) {
            double e = 0;
            s = t = 0;
            for (int j = 0; j < 8; ++j) {
                const double c = e * e - 2 * a[j] * ds[j];
                const double b = c > 0 ? std::sqrt(c) : e;
                t += std::fabs(a[j]) > 0.001 ? (e - b) / a[j] : ds[j] / std::max(b, 0.01);
                s += ds[j];
                e = b;
            }
        }
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_VstPlainLoopTenPasses)->Unit(benchmark::kMicrosecond);

ThrowPage Page()
{
    ThrowPage p;
    p.values[ThrowDistanceX] = 18, p.values[ThrowBrakingDistance] = 12;
    p.values[ThrowAMin] = 6, p.values[ThrowAMax] = 8, p.values[ThrowMarkSpeed] = 12;
    p.tolerance[0] = -5 / Tensa::kMsToKmh, p.tolerance[1] = 5 / Tensa::kMsToKmh;
    CalcThrowDistance(p);
    return p;
}

void BM_ThrowDiagramOnRecordingDevice(benchmark::State& state)
{
    fw::ScopedDeviceMetrics metrics(fw::DeviceCaps{1280, 1024, 338, 270, 96, 96});
    CDC cdc(std::make_unique<gdi::RecordingDevice>());
    auto* rec = static_cast<gdi::RecordingDevice*>(cdc.m_hDC);
    Zeichna::DrawContextGDI dc;
    dc.SetMapping(Zeichna::fRect(0, 100, 100, 0), RECT{0, 0, 502, 302}, Zeichna::WVT::ScaleMode(0));
    dc.BeginDraw(&cdc);
    const ThrowPage page = Page();
    const ThrowDiagramWorld world = ThrowWorld(1, 3.6);
    for (auto _ : state) {
        rec->Clear();
        DrawThrowDiagram(dc, RECT{0, 0, 502, 302}, world, page);
        benchmark::DoNotOptimize(rec->Calls().size());
    }
    dc.EndDraw();
}
BENCHMARK(BM_ThrowDiagramOnRecordingDevice)->Unit(benchmark::kMicrosecond);

// The curve points alone: three curves of 94 speeds in single precision.
void BM_ThrowCurvePointsPlainLoop(benchmark::State& state)
{
    for (auto _ : state) {
        float sum = 0;
        for (float shift : {5.0f, 0.0f, -5.0f})
            for (int i = 5; i <= 99; ++i) {
                const float b = static_cast<float>(i);
                sum += 0.0271f * b * b / 7.0f + 0.0178f * 7.0f * b + (b + shift) / 3.6f;
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ThrowCurvePointsPlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace
