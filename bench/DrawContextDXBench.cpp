// The plan view's scene through the Direct3D drawing context at 1920 × 1080:
// the 100,000-entity site plan (lines, polylines with widths, texts, arcs)
// with ten vehicles and their traces, into the recording device counting
// only and on the EGL device. Beside them in the same run: the plan view's
// GDI repaint of the same scene, and a plain loop that writes the plan's
// line end points as vertices of 16 bytes.
#include "BenchCars.h"
#include "SitePlan.h"

#include "platform/d3d/GLDevice.h"
#include "platform/d3d/RecordingDevice.h"
#include "platform/fw/MessageService.h"
#include "program/windows/planview/PlanViewEngine.h"
#include "program/windows/planview/SceneRendering.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/EngineTextFactory.h"
#include "program/scene/FontManager.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/RenderBuffer.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/Tessellator.h"
#include "program/scene/TextureManager.h"
#include "program/scene/Viewport.h"
#include "program/model/vehicle/CarList.h"
#include "program/windows/view3d/DrawContextDX.h"
#include "zeichna/entities/DxfLine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

using bench_site::kH;
using bench_site::kW;
using bench_site::SitePlan;

// The site plan with ten vehicles of 2,000 stored steps each, traces on.
struct Scene {
    SitePlan plan;
    CarList cars;

    // only: -1 the mix; 0 lines, 1 polylines, 2 texts, 3 arcs alone.
    explicit Scene(int only = -1) : plan(only)
    {
        plan.refresh.m_RefreshMode = 0x10 | 0x400 | 0x800 | 0x10000; // drawing, wheel, centre and corner traces
        plan.refresh.m_bShowInactiveCars = 1;
        for (int c = 0; c < 10; ++c) {
            cars.AddCar(false);
            CCar& car = bench_cars::MakeCar(c, 10.0, 8.0 * c - 40.0, false, 0.0, 0.0);
            for (int i = 1; i <= 2000; ++i) {
                car.m_dLocalTime = 0.005 * i;
                car.GetDynParams().SetPos(-500.0 + 0.05 * i, 8.0 * c - 40.0, 0.55);
                car.WriteDataSetFw(true);
            }
        }
        plan.view->SetupViewMapping();
    }
};

// The engine objects the context draws with, on the device the scope made,
// and the plan view's camera over the view's world window.
struct Engine {
    dx::AdapterList list;
    bool ready = false;
    std::optional<dx::HardwareBufferManager> registry;
    std::optional<dx::RenderSystem> rs;
    std::optional<dx::ResourceGroupManager> groups;
    std::optional<dx::MaterialManager> materials;
    std::optional<dx::TextureManager> textures;
    std::optional<dx::FontManager> fonts;
    std::optional<dx::Tessellator> tessellator;
    std::optional<dx::RenderBuffer> target;
    dx::Viewport* viewport = nullptr;
    std::optional<DrawContextDX> dc;
    std::optional<PlanViewEngine> engine;

    Engine(CColvexView& view, bool withTarget)
    {
        ready = dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL);
        if (!ready) return;
        registry.emplace();
        dx::g_pHardwareBuffers = &*registry;
        rs.emplace();
        groups.emplace();
        materials.emplace();
        textures.emplace();
        fonts.emplace();
        tessellator.emplace();
        dx::SetSceneTextFactory(&dx::TheEngineTextFactory());
        if (withTarget) {
            target.emplace(kW, kH, D3DFMT_A8R8G8B8, D3DFMT_D24S8, 0);
            viewport = new dx::Viewport;
            target->AddViewport(viewport);
            viewport->UpdateDimensions();
            rs->SetRenderTarget(&*target);
            rs->SetViewport(viewport);
        }
        dc.emplace();
        engine.emplace(*dc, viewport, nullptr);
        engine->CreateSceneManager();
        engine->CreateCamera();
        const float* w = view.WorldWindow(); // left, width, bottom, height
        dc->SetMapping(Zeichna::fRect(w[0], w[2] + w[3], w[0] + w[1], w[2]), RECT{0, 0, kW, kH},
                       Zeichna::WVT::ScaleMode(0));
    }
    ~Engine()
    {
        if (!ready) return;
        engine.reset();
        dc.reset();
        target.reset();
        dx::ProcessPendingPasses();
        dx::SetSceneTextFactory(nullptr);
        tessellator.reset();
        fonts.reset();
        textures.reset();
        materials.reset();
        groups.reset();
        rs.reset();
        dx::g_pHardwareBuffers = nullptr;
        registry.reset();
        dx::ReleaseDirect3D(list);
    }

    // One frame of the scene through the context; cdc gives the device size.
    void Draw(Scene& scene, CDC* cdc) { DrawScene2DOn(*scene.plan.view, *dc, cdc, nullptr, 1000.0); }
};

// Arg: -1 the mix; 0 lines, 1 polylines, 2 texts, 3 arcs alone.
void BM_DrawContextDXSitePlanRecording(benchmark::State& state)
{
    fw::ScopedRecordingMessages messages;
    d3d::ScopedRecordingDirect3D recording;
    Scene scene(static_cast<int>(state.range(0)));
    Engine engine(*scene.plan.view, false);
    if (!engine.ready) {
        state.SkipWithError("no recording device");
        return;
    }
    d3d::RecordingDevice* device = d3d::ScopedRecordingDirect3D::Last()->LastDevice();
    device->SetCountOnly(true);
    gdi::OffscreenSurface surface(kW, kH);
    CDC* cdc = surface.AcquireDC();
    engine.Draw(scene, cdc); // fonts and patterns made once
    const uint64_t before = device->CountOf("DrawPrimitive") + device->CountOf("DrawIndexedPrimitive");
    for (auto _ : state) engine.Draw(scene, cdc);
    const uint64_t draws = device->CountOf("DrawPrimitive") + device->CountOf("DrawIndexedPrimitive") - before;
    state.counters["draws/frame"] = static_cast<double>(draws) / static_cast<double>(state.iterations());
    surface.ReleaseDC(cdc);
}
BENCHMARK(BM_DrawContextDXSitePlanRecording)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// On EGL the frame ends with the target read back, so the device has drawn it.
void BM_DrawContextDXSitePlanEGL(benchmark::State& state)
{
    fw::ScopedRecordingMessages messages;
    d3d::ScopedGLDirect3D gl;
    Scene scene;
    Engine engine(*scene.plan.view, true);
    if (!engine.ready) {
        state.SkipWithError("no EGL device");
        return;
    }
    gdi::OffscreenSurface surface(kW, kH);
    CDC* cdc = surface.AcquireDC();
    util::ref_ptr<dx::PixelBuffer2D> copy = new dx::PixelBuffer2D(kW, kH, D3DFMT_A8R8G8B8, 0, D3DPOOL_SYSTEMMEM);
    uint32_t sum = 0;
    for (auto _ : state) {
        engine.rs->BeginScene();
        engine.rs->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
        engine.Draw(scene, cdc);
        engine.rs->EndScene();
        copy->BlitFrom(engine.target->GetPixelBuffer(), 0);
        auto lock = copy->Lock(D3DLOCK_READONLY);
        sum += static_cast<const uint32_t*>(lock->GetBits())[0];
    }
    benchmark::DoNotOptimize(sum);
    copy = nullptr;
    surface.ReleaseDC(cdc);
}
BENCHMARK(BM_DrawContextDXSitePlanEGL)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plan view's GDI repaint of the same scene.
void BM_DrawContextDXSitePlanGdi(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    scene.plan.window.Paint(*scene.plan.view);
    for (auto _ : state) scene.plan.window.Paint(*scene.plan.view);
}
BENCHMARK(BM_DrawContextDXSitePlanGdi)->Arg(-1)->Arg(2)->Unit(benchmark::kMillisecond);

// The plain loop: every line's and polyline's points mapped to the window
// and written as vertices of 16 bytes, the least a context must do.
void BM_DrawContextDXSitePlanPlainLoop(benchmark::State& state)
{
    Scene scene;
    std::vector<Tensa::Vector3f> points;
    for (const auto& e : SceneDrawing().GetEntities())
        if (const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(e.get()))
            for (int i = 0; i < line->GetNumPoints(); ++i) points.push_back(line->GetPoint(size_t(i)));
    const float* w = scene.plan.view->WorldWindow();
    const float sx = kW / w[1], sy = kH / w[3];
    struct Vertex {
        float x, y, z;
        uint32_t c;
    };
    std::vector<Vertex> out(points.size());
    for (auto _ : state) {
        for (size_t i = 0; i < points.size(); ++i)
            out[i] = {(points[i].x - w[0]) * sx - 0.5f, (w[2] + w[3] - points[i].y) * sy - 0.5f, 0.0f, 0xFF000000u};
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vertices"] = static_cast<double>(points.size());
}
BENCHMARK(BM_DrawContextDXSitePlanPlainLoop)->Unit(benchmark::kMillisecond);

} // namespace
