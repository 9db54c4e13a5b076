// The plan view's animation video: a 1000 × 600 view with ten vehicles whose
// results run 2 s (50 frames at 25 per second), written to an AVI file; beside
// it the writer alone appending the same number of ready frames.
#include "BenchCars.h"

#include "kzvlib/AviFile.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/Surface.h"
#include "program/core/RefreshParams.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewVideo.h"
#include "program/windows/planview/OffscreenPlanViewWindow.h"
#include "program/model/vehicle/CarList.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Times the export of a plan view animation to AVI against the bare AVI writer at the same frame
// size. A scene object fills the car list with stored motion, publishes its settings through
// globals, opens an off-screen view and answers the export's questions through hooks. The export
// bench then calls the exporter repeatedly on that one scene, while the writer bench needs no
// scene and appends one constant buffer. Both report frames per second, so the gap between them is
// the cost outside the writer.
constexpr int32_t kW = 1000, kH = 600;

struct VideoWindow : OffscreenPlanViewWindow {
    VideoWindow() : OffscreenPlanViewWindow(kW, kH, true) {}
};

struct Scene {
    fw::Profile profile;
    CRefreshParams refresh;
    CarList cars;
    VideoWindow window;
    std::unique_ptr<CColvexView> view;
    std::filesystem::path file = std::filesystem::temp_directory_path() / "colvex-video-bench.avi";

    // The profile and refresh parameters are published before the view is created, and the cars
    // already hold their steps when it is zoomed.
    Scene()
    {
        fw::SetAppProfile(&profile);
        profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
        refresh.m_RefreshMode = 0x400 | 0x800 | 0x10000; // wheel, centre and corner traces
        refresh.m_bShowInactiveCars = 1;
        g_pRefreshParams = &refresh;
        for (int c = 0; c < 10; ++c) {
            cars.AddCar(false);
            CCar& car = bench_cars::MakeCar(c, 10.0, 8.0 * c - 40.0, false, 0.0, 0.0);
            // 401 steps of 0.005 s cover 0 to 2 s; x runs from -10 to 10, which is 10 per second.
            for (int i = 0; i <= 400; ++i) {
                car.m_dLocalTime = 0.005 * i;
                car.GetDynParams().SetPos(-10.0 + 0.05 * i, 8.0 * c - 40.0, 0.55);
                car.WriteDataSetFw(true);
            }
        }
        view = std::make_unique<CColvexView>();
        view->OnCreate(&window);
        view->OnSize(0, kW, kH);
        view->ZoomToRect(Zeichna::fRect(-30.0f, 30.0f, 30.0f, -50.0f));
        VideoExportHooks& hooks = TheVideoExportHooks();
        // The lambda captures this, so the hook must not outlive the scene.
        hooks.selectFile = [this](std::wstring& path) {
            path = fw::FromUtf8(file.string());
            return true;
        };
        hooks.userAbort = [] { return false; };
    }
    ~Scene()
    {
        // Resetting the hooks first drops the captured pointer; the view goes before the globals
        // are cleared.
        TheVideoExportHooks() = VideoExportHooks();
        view.reset();
        g_pRefreshParams = nullptr;
        fw::SetAppProfile(nullptr);
        std::filesystem::remove(file);
    }
};

void BM_AnimationVideoExport(benchmark::State& state)
{
    Scene scene;
    int64_t frames = 0;
    for (auto _ : state) frames += ExportAnimationVideo(*scene.view);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnimationVideoExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The writer alone: the same 50 frames of 1000 × 600, ready as rows.
void BM_AnimationVideoWriterOnly(benchmark::State& state)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "colvex-video-writer-bench.avi";
    // Four bytes per pixel match the 32 bits passed to the writer: 1000 × 600 × 4 = 2,400,000
    // bytes.
    std::vector<uint8_t> rows(size_t(kW) * kH * 4, 0x80);
    int64_t frames = 0;
    for (auto _ : state) {
        // Opening and closing the file fall inside the timed loop.
        KZVLib::CAviFile avi(fw::FromUtf8(file.string()), VideoCompressor(), 25);
        for (int i = 0; i < 50; ++i, ++frames) avi.AppendNewFrame(kW, kH, rows.data(), 32);
        avi.Close();
    }
    std::filesystem::remove(file);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnimationVideoWriterOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
