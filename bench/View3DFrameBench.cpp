// The still picture of the 3D view for 32 vehicles with 10,000 stored steps
// each and positions every 0.5 s: the poses of one frame collected (the
// shared stepped-position walk) and the frame's immediate-mode content
// composed, with the steps counted instead of drawn. Beside it, a plain loop
// that walks the same histories back from their current steps and keeps the
// steps at each 0.5 s crossing.
#include "BenchCars.h"
#include "program/core/RefreshParams.h"
#include "program/vehicle/DataSet.h"
#include "program/view3d/SceneComposition.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kCars = 32;
constexpr int kSteps = 10000;

struct Scene {
    Scene()
    {
        for (int c = 0; c < kCars; ++c) {
            CCar& car = bench_cars::MakeCar(c, 20.0, 5.0 * c, false, 0.0, 0.0);
            CDataSet* last = nullptr;
            for (int i = 0; i < kSteps; ++i) {
                CDataSet* set = car.CreateDataSet();
                set->time = i / 200.0;
                set->way = i * 0.1;
                set->pos = {i * 0.1, 5.0 * c, 0.55};
                car.AddDataSetAtEnd(set);
                last = set;
            }
            car.SetCurrentPos(last);
            car.ReadDataSet(*last);
        }
        g_nCars = kCars;
        refresh.m_RefreshMode = 0x02 | 0x400 | 0x800;
        refresh.m_nWhen2Save = 2;
        refresh.m_dTIncr = 0.5;
        view.view.m[0][2] = 1;
        view.view.m[1][0] = 1;
        view.view.m[2][1] = 1;
        view.view.m[3][3] = 1;
    }
    CRefreshParams refresh;
    PoseView view{};
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

struct CountingSteps : Scene3DSteps {
    long calls = 0;
    void ApplySceneSettings() override { ++calls; }
    void BeginDraw() override { ++calls; }
    void DrawRasterImages() override { ++calls; }
    void DrawLightMarkers() override { ++calls; }
    void SetDrawingTime(double) override { ++calls; }
    void DrawKinematics(double) override { ++calls; }
    void DrawMultibody(double) override { ++calls; }
    void DrawDrawing3D() override { ++calls; }
    void DrawFrictionPolygons() override { ++calls; }
    void DrawRoads(const double*) override { ++calls; }
    void DrawSightLines(const double*) override { ++calls; }
    void DrawEllipsoids(int, const CDataSet*) override { ++calls; }
    void DrawContactMesh(int, const CDataSet*, double) override { ++calls; }
    void DrawFollowPath(int) override { ++calls; }
    void DrawTracks(double) override { ++calls; }
    void AddVehiclePose(int, const CDataSet&) override { ++calls; }
    void PlaceVehicles() override { ++calls; }
    void DrawCollision(const CRurovData&) override { ++calls; }
    void SetDepthBias(float, float) override { ++calls; }
    void DrawFiniteElements(double) override { ++calls; }
    void EndDraw() override { ++calls; }
};

void StillFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    VehiclePoseSet poses;
    for (auto _ : state) {
        CollectVehiclePoses(poses, nullptr, scene.view, scene.refresh, true);
        CountingSteps steps;
        ComposeScene3D(nullptr, scene.refresh, Scene3DState{}, steps);
        benchmark::DoNotOptimize(steps.calls);
    }
    state.counters["poses"] = double(poses.size());
}
BENCHMARK(StillFrame)->Unit(benchmark::kMillisecond);

void PlainWalk(benchmark::State& state)
{
    TheScene();
    std::vector<const CDataSet*> kept;
    for (auto _ : state) {
        kept.clear();
        for (int c = 0; c < kCars; ++c) {
            const CDataSet* current = g_Cars[c].GetCurrentPos();
            double last = current->time;
            for (const CDataSet* s = current->prev; s; s = s->prev)
                if (last - s->time >= 0.5 || !s->prev) {
                    kept.push_back(s);
                    last = s->time;
                }
        }
        benchmark::DoNotOptimize(kept.data());
    }
    state.counters["poses"] = double(kept.size());
}
BENCHMARK(PlainWalk)->Unit(benchmark::kMillisecond);

} // namespace
