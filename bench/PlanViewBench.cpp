// The plan view's full repaint at 1920 × 1080 through the software device:
// 100,000 drawing lines, ten vehicles with 2,000 stored steps each, their
// traces on.
#include "BenchCars.h"
#include "SitePlan.h"

#include "platform/fw/Profile.h"
#include "platform/gdi/Surface.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/planview/ColvexView.h"
#include "program/planview/PlanViewWindow.h"
#include "program/vehicle/CarList.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace {

using bench_site::BenchWindow;
using bench_site::kH;
using bench_site::kW;
using bench_site::SitePlan;

// Lines of up to 10 m over a square of 1.5 km, ten cars driving along x with
// a stored step every 5 ms.
struct Scene {
    fw::Profile profile;
    CRefreshParams refresh;
    CarList cars;
    std::unique_ptr<CColvexView> view;
    BenchWindow window;

    Scene()
    {
        fw::SetAppProfile(&profile);
        profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
        refresh.m_RefreshMode = 0x10 | 0x400 | 0x800 | 0x10000;  // drawing, wheel, centre and corner traces
        refresh.m_bShowInactiveCars = 1;
        g_pRefreshParams = &refresh;

        Zeichna::CDxfDraw& draw = SceneDrawing();
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> at(-750.0f, 750.0f), step(-5.0f, 5.0f);
        for (int i = 0; i < 100000; ++i) {
            const Tensa::Vector3f a(at(rng), at(rng), 0.0f);
            const Tensa::Vector3f pts[2] = {a, Tensa::Vector3f(a.x + step(rng), a.y + step(rng), 0.0f)};
            draw.AddEntityImpl(new Zeichna::CDxfLine(pts, 2, false), false);
        }
        for (int c = 0; c < 10; ++c) {
            cars.AddCar(false);
            CCar& car = bench_cars::MakeCar(c, 10.0, 8.0 * c - 40.0, false, 0.0, 0.0);
            for (int i = 1; i <= 2000; ++i) {
                car.m_dLocalTime = 0.005 * i;
                car.GetDynParams().SetPos(-500.0 + 0.05 * i, 8.0 * c - 40.0, 0.55);
                car.WriteDataSetFw(true);
            }
        }
        view = std::make_unique<CColvexView>();
        view->OnCreate(&window);
        view->OnSize(0, kW, kH);
        view->ZoomToRect(Zeichna::fRect(-750.0f, 750.0f, 750.0f, -750.0f));
    }
    ~Scene()
    {
        view.reset();
        SceneDrawing().ClearAll();
        g_pRefreshParams = nullptr;
        fw::SetAppProfile(nullptr);
    }
};

void BM_PlanViewFullRedraw(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) scene.window.Paint(*scene.view);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlanViewFullRedraw)->Unit(benchmark::kMillisecond);


// Arg: -1 the mix; 0 lines, 1 polylines, 2 texts, 3 arcs alone.
void BM_PlanViewSitePlanRedraw(benchmark::State& state)
{
    SitePlan plan(static_cast<int>(state.range(0)));
    // The view was painted when it opened: what was laid out then is kept.
    plan.window.Paint(*plan.view);
    for (auto _ : state) plan.window.Paint(*plan.view);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlanViewSitePlanRedraw)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// A pick at a point of the same plan through the view's viewport, as a click
// in selection mode makes it.
void BM_PlanViewSitePlanPick(benchmark::State& state)
{
    SitePlan plan;
    // Clicks come on a painted view.
    plan.window.Paint(*plan.view);
    plan.view->GetViewport().GetDrawHandler().SetDxfPointer(&SceneDrawing());
    Zeichna::DrawContext& dc = plan.view->GetViewport().GetDrawContext();
    size_t i = 0, hits = 0;
    // The first pick after the paint builds the index.
    POINT first{};
    dc.MapPoint(plan.picks.back(), first);
    plan.view->GetViewport().PickObjects(first, plan.picks.back(), false);
    for (auto _ : state) {
        const Tensa::Vector2f& p = plan.picks[i++ % plan.picks.size()];
        POINT pt{};
        dc.MapPoint(p, pt);
        hits += plan.view->GetViewport().PickObjects(pt, p, false) != nullptr;
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
    plan.view->GetViewport().GetDrawHandler().SetDxfPointer(nullptr);
}
BENCHMARK(BM_PlanViewSitePlanPick)->Unit(benchmark::kMicrosecond);

// A tool that takes points, so the viewport looks for snap candidates.
class PointTool : public Zeichna::DrawAction {
public:
    explicit PointTool(Zeichna::DrawHandler* handler) : DrawAction(handler) {}
};

// Pointer moves over the same plan with the end-point, intersection and
// nearest snaps running; arg: the width of the world shown [m].
void BM_PlanViewSitePlanSnapMove(benchmark::State& state)
{
    SitePlan plan;
    const float half = static_cast<float>(state.range(0)) / 2;
    plan.view->ZoomToRect(Zeichna::fRect(-half, half, half, -half));
    plan.view->SetupViewMapping();
    plan.window.Paint(*plan.view);
    Zeichna::Viewport& vp = plan.view->GetViewport();
    Zeichna::DrawHandler& handler = vp.GetDrawHandler();
    handler.SetDxfPointer(&SceneDrawing());
    handler.EnableSnapObjects(true);
    handler.SetRunningObjectSnapModes((1u << Zeichna::Entity::SnapEndPoint) |
                                      (1u << Zeichna::Entity::SnapIntersection) |
                                      (1u << Zeichna::Entity::SnapNearest));
    handler.SetAction(new PointTool(&handler), 3);
    Zeichna::DrawContext& dc = vp.GetDrawContext();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(-half, half);
    std::vector<Tensa::Vector2f> moves;
    for (int i = 0; i < 256; ++i) moves.emplace_back(at(rng), at(rng));
    size_t i = 0;
    vp.MouseMove(POINT{0, 0}, Tensa::Vector3f(0, 0, 0));
    for (auto _ : state) {
        const Tensa::Vector2f& p = moves[i++ % moves.size()];
        POINT pt{};
        dc.MapPoint(p, pt);
        vp.MouseMove(pt, Tensa::Vector3f(p.x, p.y, 0));
    }
    handler.SetAction(nullptr, 0);
    handler.SetDxfPointer(nullptr);
}
BENCHMARK(BM_PlanViewSitePlanSnapMove)->Arg(1500)->Arg(100)->Unit(benchmark::kMicrosecond);

// The plain loop beside it: every entity's end points tried against the
// snap radius about the pointer, without an index.
void BM_PlanViewSitePlanSnapPlainLoop(benchmark::State& state)
{
    SitePlan plan;
    std::vector<Tensa::Vector3f> ends;
    util::PodVector<Tensa::Vector3f> pts;
    for (const auto& e : SceneDrawing().GetEntities()) {
        pts.Clear();
        e->GetSnaps(Zeichna::Entity::SnapEndPoint, pts);
        for (const auto& p : pts) ends.push_back(p);
    }
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(-750.0f, 750.0f);
    std::vector<Tensa::Vector2f> moves;
    for (int i = 0; i < 256; ++i) moves.emplace_back(at(rng), at(rng));
    size_t i = 0, found = 0;
    const float radius2 = 14.0f * 14.0f;
    for (auto _ : state) {
        const Tensa::Vector2f& m = moves[i++ % moves.size()];
        for (const auto& p : ends) found += (p.x - m.x) * (p.x - m.x) + (p.y - m.y) * (p.y - m.y) <= radius2;
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_PlanViewSitePlanSnapPlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace
