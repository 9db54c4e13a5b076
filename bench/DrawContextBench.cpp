#include "zeichna/render/RecordingDrawContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using Tensa::Vector3f;

namespace {

// A zig-zag of n points across a 1000 x 1000 view, shifted by dx.
std::vector<Vector3f> ZigZag(size_t n, float dx)
{
    std::vector<Vector3f> pts(n);
    for (size_t i = 0; i < n; ++i)
        pts[i] = Vector3f(dx + 900.0f * static_cast<float>(i) / static_cast<float>(n), (i & 1) ? 900.0f : 100.0f, 0.0f);
    return pts;
}

void MapView(Zeichna::RecordingDrawContext& dc)
{
    dc.SetMapping(Zeichna::fRect(0, 1000, 1000, 0), RECT{0, 0, 1000, 1000}, 0);
}

} // namespace

// Every point inside: decided by the union of the outcodes alone.
static void BM_ClipPolylineInside(benchmark::State& state)
{
    Zeichna::RecordingDrawContext dc;
    MapView(dc);
    const auto pts = ZigZag(static_cast<size_t>(state.range(0)), 50);
    for (auto _ : state) benchmark::DoNotOptimize(dc.ClipPolyline(pts.size(), pts.data(), sizeof(Vector3f)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClipPolylineInside)->Arg(16)->Arg(1024);

// Picking a polyline whose every segment runs from left of the pick box to
// above it, passing its corner: each one is clipped and misses.
static void BM_PickPolylineMiss(benchmark::State& state)
{
    Zeichna::RecordingDrawContext dc;
    MapView(dc);
    std::vector<Vector3f> pts(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < pts.size(); ++i)
        pts[i] = (i & 1) ? Vector3f(500, 600, 0) : Vector3f(400, 500, 0); // window (500, 400), (400, 500)
    dc.BeginSelect(RECT{498, 498, 503, 503});
    for (auto _ : state) benchmark::DoNotOptimize(dc.ClipPolyline(pts.size(), pts.data(), sizeof(Vector3f)));
    dc.EndSelect();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PickPolylineMiss)->Arg(16)->Arg(1024);

// A filled polygon around a pick box, clipped edge by edge.
static void BM_PickPolygonAround(benchmark::State& state)
{
    Zeichna::RecordingDrawContext dc;
    MapView(dc);
    std::vector<Vector3f> ring(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < ring.size(); ++i) {
        const double a = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(ring.size());
        ring[i] = Vector3f(static_cast<float>(500 + 700 * std::cos(a)), static_cast<float>(500 + 700 * std::sin(a)), 0);
    }
    dc.BeginSelect(RECT{498, 498, 503, 503});
    for (auto _ : state) benchmark::DoNotOptimize(dc.ClipPolygon(ring.size(), ring.data(), sizeof(Vector3f)));
    dc.EndSelect();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PickPolygonAround)->Arg(40)->Arg(4096);

// What an entity does per draw: push, transform, ask for the window matrix, pop.
static void BM_PushTransformPop(benchmark::State& state)
{
    Zeichna::RecordingDrawContext dc;
    MapView(dc);
    for (auto _ : state) {
        dc.PushMatrix();
        dc.TranslateLocal(10, 20, 0);
        dc.RotateZLocal(0.3f);
        benchmark::DoNotOptimize(dc.GetModelToWindowMatrix()._11);
        dc.PopMatrix();
    }
}
BENCHMARK(BM_PushTransformPop);
