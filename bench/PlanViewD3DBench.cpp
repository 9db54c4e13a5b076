// The plan view in Direct3D mode on the EGL device at 1920 × 1080: one step
// of a rubber band (the back buffer's device context taken, one inverted
// line, the dc given back with its present), and the 100,000-entity site
// plan painted through the render window. Beside them in the same run: the
// same plan painted through GDI, and a plain loop that reads and writes the
// frame's pixels once each way, as the rubber band's step must.
#include "SitePlan.h"

#include "platform/d3d/GLDevice.h"
#include "platform/fw/MessageService.h"
#include "platform/gdi/DC.h"
#include "program/windows/planview/PlanViewDirect3D.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/Root.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

using bench_site::kH;
using bench_site::kW;
using bench_site::SitePlan;

// Takes what is presented, as the window would.
struct PresentTarget : d3d::PresentWindow {
    PresentTarget() { d3d::RegisterPresentWindow(this); }
    ~PresentTarget() { d3d::UnregisterPresentWindow(this); }
    void ClientSize(uint32_t& width, uint32_t& height) const override
    {
        width = kW;
        height = kH;
    }
    void ShowPicture(const uint8_t* pixels, uint32_t, uint32_t height, uint32_t pitch) override
    {
        shown.assign(pixels, pixels + size_t(height) * pitch);
    }
    std::vector<uint8_t> shown;
};

// The engine on EGL, then the plan view in Direct3D mode presenting into the target.
struct D3DPlan {
    fw::ScopedRecordingMessages messages;
    d3d::ScopedGLDirect3D gl;
    dx::AdapterList list;
    bool ready = false;
    std::optional<dx::Root> root;
    PresentTarget target;
    std::optional<SitePlan> plan;
    PlanViewDirect3D* d3d = nullptr;

    D3DPlan()
    {
        ready = dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL);
        if (!ready) return;
        root.emplace();
        plan.emplace();
        plan->view->m_bDirectX = 1;
        d3d = plan->view->Direct3D();
        ready = d3d != nullptr;
        if (!ready) return;
        d3d->SetWindow(d3d::WindowHandleOf(&target));
        d3d->Window().SetRect(RECT{0, 0, kW, kH});
        plan->window.Paint(*plan->view);
    }
    ~D3DPlan()
    {
        plan.reset();
        root.reset();
        if (g_pD3DDevice) dx::ReleaseDirect3D(list);
    }
};

void BM_PlanViewD3DRubberBandStep(benchmark::State& state)
{
    D3DPlan scene;
    if (!scene.ready) {
        state.SkipWithError("no EGL device");
        return;
    }
    CColvexView::MyViewport& viewport = scene.plan->view->GetViewport();
    int32_t x = 0;
    for (auto _ : state) {
        CDC* dc = viewport.GetDC();
        if (!dc) {
            state.SkipWithError("no back buffer");
            break;
        }
        dc->SetROP2(gdi::R2_NOT);
        dc->MoveTo(10, 10);
        dc->LineTo(100 + x, kH - 10);
        x = (x + 7) % (kW - 200);
        viewport.ReleaseDC(dc);
    }
    benchmark::DoNotOptimize(scene.target.shown.data());
}
BENCHMARK(BM_PlanViewD3DRubberBandStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlanViewD3DSitePlanRedraw(benchmark::State& state)
{
    D3DPlan scene;
    if (!scene.ready) {
        state.SkipWithError("no EGL device");
        return;
    }
    for (auto _ : state) {
        scene.plan->view->Invalidate(false);
        scene.plan->window.Paint(*scene.plan->view);
    }
    benchmark::DoNotOptimize(scene.target.shown.data());
}
BENCHMARK(BM_PlanViewD3DSitePlanRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same plan through the GDI path.
void BM_PlanViewD3DSitePlanGdi(benchmark::State& state)
{
    SitePlan plan;
    plan.window.Paint(*plan.view);
    for (auto _ : state) plan.window.Paint(*plan.view);
}
BENCHMARK(BM_PlanViewD3DSitePlanGdi)->Unit(benchmark::kMillisecond);

// The least a step can cost: the frame's pixels copied out and back in.
void BM_PlanViewD3DPlainPixelLoop(benchmark::State& state)
{
    std::vector<uint32_t> frame(size_t(kW) * kH, 0xFFFFFFFFu), work(frame.size());
    for (auto _ : state) {
        for (size_t i = 0; i < frame.size(); ++i) work[i] = frame[i] | 0xFF000000u;
        std::memcpy(frame.data(), work.data(), frame.size() * 4);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_PlanViewD3DPlainPixelLoop)->Unit(benchmark::kMillisecond);

} // namespace
