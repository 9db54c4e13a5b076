#include "platform/fw/Profile.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopePolygonList.h"

#include <benchmark/benchmark.h>

#include <numbers>

namespace {

// A road of 5 km at a resolution of 1 m (the build holds it to its 1000
// stations), with slopes on both sides, placed once and turned.
struct LongRoad {
    LongRoad()
    {
        fw::SetAppProfile(&profile);
        road = new CRoadParams;
        road->InitDefaultProfiles();
        road->SetTotalLength(5000.0f);
        road->m_bBSLeft = road->m_bBSRight = 1;
        road->PlaceInDrawing(&g_SlopePolygons, 0.0, Tensa::Vector3f(0, 0, 0));
        road->PlaceInDrawing(&g_SlopePolygons, std::numbers::pi / 6, Tensa::Vector3f(50, 20, 0));
    }
    ~LongRoad()
    {
        road = nullptr;
        g_SlopePolygons.RemoveAll();
        fw::SetAppProfile(nullptr);
    }
    fw::Profile profile;
    RoadList roads;
    util::ref_ptr<CRoadParams> road;
};

// What Apply on the road sheet does: the old road goes, the new one is
// built and put back where the old one was.
void BM_ApplyRebuildsThePlacedRoad(benchmark::State& state)
{
    LongRoad scene;
    for (auto _ : state) {
        scene.road->PlaceInDrawing(&g_SlopePolygons, std::numbers::pi / 6, Tensa::Vector3f(50, 20, 0));
        benchmark::DoNotOptimize(g_SlopePolygons.GetNumEntities());
    }
    state.counters["entities"] = static_cast<double>(g_SlopePolygons.GetNumEntities());
}
BENCHMARK(BM_ApplyRebuildsThePlacedRoad)->Unit(benchmark::kMillisecond);

// The build alone over the same road into an emptied drawing, without
// deleting, selecting, turning or moving.
void BM_BuildAloneOverTheSameRoad(benchmark::State& state)
{
    LongRoad scene;
    for (auto _ : state) {
        state.PauseTiming();
        g_SlopePolygons.RemoveAll();
        state.ResumeTiming();
        scene.road->BuildInDrawing(&g_SlopePolygons);
        benchmark::DoNotOptimize(g_SlopePolygons.GetNumEntities());
    }
    state.counters["entities"] = static_cast<double>(g_SlopePolygons.GetNumEntities());
}
BENCHMARK(BM_BuildAloneOverTheSameRoad)->Unit(benchmark::kMillisecond);

} // namespace
