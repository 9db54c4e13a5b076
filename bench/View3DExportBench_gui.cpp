// The 3D window's video export on the EGL device: 200 frames at 640 × 480
// of the scene of 32 vehicles with 10,000 stored steps each, their tyre marks
// and centre-of-gravity paths, positions every 0.5 s, over 100,000 drawing
// lines, into an MJPEG AVI. Beside it in the same run, a plain loop that
// hands the writer 200 prepared frames of the same size (the least any
// export does). Needs a display (xvfb-run).
#include "BenchCars.h"

#include "kzvlib/AviFile.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/d3d/GLDevice.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/UiApp.h"
#include "program/app/ToolWindows.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/model/vehicle/CarList.h"
#include "program/windows/view3d/VideoExport.h"
#include "program/windows/view3d/VideoSettings.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "program/windows/view3d/ui/3DWindowExport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"

#include <benchmark/benchmark.h>

#include <wx/utils.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

// Both benchmarks use these values, so their frame rates compare directly; 200 frames at 25 a
// second make 8 seconds of video.
constexpr int kWidth = 640, kHeight = 480, kFps = 25, kFrames = 200;

// Each round handles the waiting events and then sleeps 10 ms, so Pump(50) takes at least half a
// second.
void Pump(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        ui::RunPendingEvents();
        wxMilliSleep(10);
    }
}

// The members are destroyed in reverse order after the destructor body, so gl, declared first,
// goes last. The body must first withdraw the global pointers to profile and refresh.
struct Scene {
    d3d::ScopedGLDirect3D gl;
    fw::Profile profile;
    KZVLib::CKZVWinApp app;
    fw::ScopedRecordingMessages messages;
    CRefreshParams refresh;
    CarList cars;
    CMainFrame* frame = nullptr;
    C3DWindow* window = nullptr;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "View3DExportBench";

    Scene()
    {
        fw::SetAppProfile(&profile);
        // The link names the running program, so the language folder is the program's own,
        // whatever the working directory; parent_path gives no trailing slash, hence the added
        // one.
        const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(exe.parent_path().string() + "/"));
        app.GetResourceHandler().SetLangFile(L"eng64.dll");
        std::filesystem::create_directories(folder);

        refresh.m_RefreshMode = 0x10 | 0x400 | 0x800 | 0x10000; // drawing, wheel and centre traces
        refresh.m_bShowInactiveCars = 1;
        refresh.m_nWhen2Save = 2;
        refresh.m_dTIncr = 0.5;
        g_pRefreshParams = &refresh;

        Zeichna::CDxfDraw& draw = SceneDrawing();
        // The fixed seed gives the same lines on every run, which keeps timings comparable.
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> at(-750.0f, 750.0f), step(-5.0f, 5.0f);
        for (int i = 0; i < 100000; ++i) {
            const Tensa::Vector3f a(at(rng), at(rng), 0.0f);
            const Tensa::Vector3f pts[2] = {a, Tensa::Vector3f(a.x + step(rng), a.y + step(rng), 0.0f)};
            draw.AddEntityImpl(new Zeichna::CDxfLine(pts, 2, false), false);
        }
        for (int c = 0; c < 32; ++c) {
            cars.AddCar(false);
            CCar& car = bench_cars::MakeCar(c, 10.0, 5.0 * c - 80.0, false, 0.0, 0.0);
            // Step i lies at time i / 1000 and x = -50 + i / 100, so step 10000 is at 10 s and x =
            // 50. That outlasts the last exported frame at 7.96 s. The vehicles' lanes run from y
            // = -80 to y = 75.
            for (int i = 1; i <= 10000; ++i) {
                car.m_dLocalTime = 0.001 * i;
                car.GetDynParams().SetPos(-50.0 + 0.01 * i, 5.0 * c - 80.0, 0.55);
                car.WriteDataSetFw(true);
            }
        }

        frame = new CMainFrame;
        frame->Create(false);
        InstallView3DWindow(frame);
        CColvexViewWnd* view = CColvexViewWnd::Create(frame);
        if (view) frame->SetView(view, [view] { return view->Params().zoom; });
        frame->Show();
        ToolWindow* tool = ToolWindows().Get(ToolSlot::View3DWnd);
        // A missing tool window or one of another type leaves window null, which the export
        // benchmark checks before it starts.
        window = tool ? dynamic_cast<C3DWindow*>(static_cast<wxWindow*>(tool->NativeWindow())) : nullptr;
        if (tool) tool->Show(kShow);
        Pump(50);
    }
    ~Scene()
    {
        // The frame goes first and its pending events run while the drawing, the refresh
        // parameters and the profile are still in place.
        if (frame) frame->Destroy();
        ui::RunPendingEvents();
        RemoveView3DWindow();
        SceneDrawing().ClearAll();
        g_pRefreshParams = nullptr;
        fw::SetAppProfile(nullptr);
        // With the error code, remove_all reports a failure instead of throwing out of the
        // destructor, which would end the program.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Scene& TheScene()
{
    // Built on the first call, before that benchmark's timed loop, then shared by both; it is
    // destroyed after main returns.
    static Scene scene;
    return scene;
}

void BM_View3DVideoExport(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.window) {
        state.SkipWithError("no 3D window");
        return;
    }
    g_VideoCompressOptions = VideoCompressOptions{};
    g_VideoCompressOptions.fccHandler = 0x4356534D; // the stored default: MJPEG
    g_VideoCompressOptions.dwQuality = 7500;
    C3DWindowExportScene exportScene(*scene.window);
    const std::wstring file = (scene.folder / "export.avi").wstring();
    // The end time is 199 / 25 = 7.96 s, as the first of the 200 frames is at 0. The added 1e-9
    // keeps rounding from dropping the last one. Each pass writes to the same path.
    for (auto _ : state)
        WriteVideo(exportScene, nullptr, file, kFps, kWidth, kHeight, 0, (kFrames - 1) / double(kFps) + 1e-9, 0,
                   nullptr, false);
    state.counters["frames/s"] = benchmark::Counter(double(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
    // The frame count of the file's main header, to show that every frame was written.
    uint32_t written = 0;
    // In the AVI layout the total frame count is the four bytes at offset 48. A failed open or
    // read leaves 0.
    if (FILE* f = std::fopen((scene.folder / "export.avi").c_str(), "rb")) {
        if (std::fseek(f, 48, SEEK_SET) != 0 || std::fread(&written, 4, 1, f) != 1) written = 0;
        std::fclose(f);
    }
    state.counters["written"] = written;
}
// Three passes write 600 frames; with real time chosen, the rate counter divides by wall time.
BENCHMARK(BM_View3DVideoExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The writer alone: the same number of prepared frames of the same size.
void BM_PlainMjpegWriter(benchmark::State& state)
{
    Scene& scene = TheScene();
    // Rows are padded to a multiple of four bytes: 640 pixels need 1920, already a multiple, while
    // 641 would need 1923 and take 1924.
    const size_t stride = (size_t(kWidth) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bits(stride * kHeight);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 7 / 5);
    const std::wstring file = (scene.folder / "plain.avi").wstring();
    for (auto _ : state) {
        // The writer is created and destroyed inside the loop, so opening and finishing the file
        // count in the time.
        KZVLib::CAviFile avi(file, KZVLib::CAviFile::MakeFourCC('M', 'J', 'P', 'G'), kFps);
        // The rate is given as a fraction: 25000 / 1000 = 25 frames a second.
        avi.SetStreamRate(1000, kFps * 1000);
        avi.SetJpegQuality(75);
        for (int i = 0; i < kFrames; ++i) avi.AppendNewFrame(kWidth, kHeight, bits.data(), 24);
    }
    state.counters["frames/s"] = benchmark::Counter(double(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainMjpegWriter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

// The user interface must start before the benchmarks run, because the first one to run creates
// the windows.
int main(int argc, char** argv)
{
    if (!ui::StartApp()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
