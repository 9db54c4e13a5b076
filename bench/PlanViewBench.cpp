// The plan view's full repaint at 1920 × 1080 through the software device:
// 100,000 drawing lines, ten vehicles with 2,000 stored steps each, their
// traces on. The site plan's paints and picks, also the first of each after
// opening a plan of a million entities. The multibody chain at one display
// time and at every display step, and a pick of one of its bodies.
#include "BenchCars.h"
#include "SitePlan.h"

#include "platform/fw/Profile.h"
#include "platform/gdi/Surface.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/planview/AppSceneLink.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewWindow.h"
#include "program/model/vehicle/CarList.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/tools/Viewport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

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
        refresh.m_RefreshMode = 0x10 | 0x400 | 0x800 | 0x10000; // drawing, wheel, centre and corner traces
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

// The time since start [s], and the processor time of the whole program
// (every thread) since start [s]: the machine is shared.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Bytes the process holds in memory now.
double ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Seconds a plain loop takes to write once into that many bytes of memory
// new to the process: what taking that much memory costs on this machine,
// apart from any work done in it.
double FreshMemorySeconds(double bytes)
{
    const size_t n = static_cast<size_t>(bytes);
    if (n == 0) return 0;
    void* at = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return 0;
    madvise(at, n, MADV_HUGEPAGE);
    auto* p = static_cast<volatile char*>(at);
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < n; i += 4096) p[i] = 1;
    const double seconds = Seconds(t0);
    munmap(at, n);
    return seconds;
}

// Numbers no site plan opened before has given its texts.
int FreshMarks()
{
    static int opened = 0;
    return ++opened * 10000000;
}

// The user's case: a site plan opened afresh and painted for the first time,
// none of its texts measured or drawn before. Goal at 1,000,000 entities:
// under 1 s, and at most three times the same plan's later paint, timed after
// it in the same iteration (later_ms; ratio = first / later). cpu_ms: the
// first paint's processor time. new_MB: the memory the first paint takes
// that the process did not hold, and fresh_ms the plain loop writing once
// into as much memory new to the process, after it. Arg: the number of entities.
void BM_PlanViewSitePlanFirstPaint(benchmark::State& state)
{
    double first = 0, later = 0, cpu = 0, taken = 0, fresh = 0;
    for (auto _ : state) {
        SitePlan plan(-1, static_cast<int>(state.range(0)), FreshMarks());
        const double cpu0 = ProcessorSeconds();
        const double resident0 = ResidentBytes();
        const auto t0 = std::chrono::steady_clock::now();
        plan.window.Paint(*plan.view);
        const double paint = Seconds(t0);
        cpu += ProcessorSeconds() - cpu0;
        const double grown = std::max(0.0, ResidentBytes() - resident0);
        taken += grown;
        fresh += FreshMemorySeconds(grown);
        const auto t1 = std::chrono::steady_clock::now();
        plan.window.Paint(*plan.view);
        later += Seconds(t1);
        first += paint;
        state.SetIterationTime(paint);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["later_ms"] = 1e3 * later / n;
    state.counters["cpu_ms"] = 1e3 * cpu / n;
    state.counters["ratio"] = later > 0 ? first / later : 0.0;
    state.counters["new_MB"] = taken / n / 1e6;
    state.counters["fresh_ms"] = 1e3 * fresh / n;
}
BENCHMARK(BM_PlanViewSitePlanFirstPaint)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first click after opening the same plan: the view painted once, as it
// is when it opens, then a pick that builds the pick index. Goal at 1,000,000
// entities: under 100 ms, and at most three times a later pick, timed after it
// over the plan's pick points (later_ms; ratio = first / later). cpu_ms: the
// first pick's processor time.
void BM_PlanViewSitePlanFirstPick(benchmark::State& state)
{
    double first = 0, later = 0, cpu = 0;
    size_t hits = 0, picks = 0;
    for (auto _ : state) {
        SitePlan plan(-1, static_cast<int>(state.range(0)), FreshMarks());
        plan.window.Paint(*plan.view);
        Zeichna::Viewport& vp = plan.view->GetViewport();
        vp.GetDrawHandler().SetDxfPointer(&SceneDrawing());
        Zeichna::DrawContext& dc = vp.GetDrawContext();
        POINT pt{};
        dc.MapPoint(plan.picks.back(), pt);
        const double cpu0 = ProcessorSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        hits += vp.PickObjects(pt, plan.picks.back(), false) != nullptr;
        const double pick = Seconds(t0);
        cpu += ProcessorSeconds() - cpu0;
        ++picks;
        const auto t1 = std::chrono::steady_clock::now();
        for (const Tensa::Vector2f& p : plan.picks) {
            dc.MapPoint(p, pt);
            hits += vp.PickObjects(pt, p, false) != nullptr;
            ++picks;
        }
        later += Seconds(t1) / static_cast<double>(plan.picks.size());
        first += pick;
        state.SetIterationTime(pick);
        vp.GetDrawHandler().SetDxfPointer(nullptr);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["later_ms"] = 1e3 * later / n;
    state.counters["cpu_ms"] = 1e3 * cpu / n;
    state.counters["ratio"] = later > 0 ? first / later : 0.0;
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(picks);
}
BENCHMARK(BM_PlanViewSitePlanFirstPick)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
                                      (1u << Zeichna::Entity::SnapIntersection) | (1u << Zeichna::Entity::SnapNearest));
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

// A 16-body chain of spheres 0.2 m across, 15 ball joints and four
// spring-dampers, after one second of motion stored every 5 ms, shown with
// its surfaces over 4 m of the plan.
struct ChainScene {
    fw::Profile profile;
    CRefreshParams refresh;
    CMBSystem chain;
    CMBSystem* saved = g_pMBSystem;
    AppSceneLink link;
    std::unique_ptr<CColvexView> view;
    BenchWindow window;

    // everyStep: the refresh setting that draws the chain at every display step (0.01 s).
    explicit ChainScene(bool everyStep)
    {
        fw::SetAppProfile(&profile);
        profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
        refresh.m_RefreshMode = everyStep ? 0x2 : 0; // positions at time steps
        refresh.m_nWhen2Save = 2;
        refresh.m_dTIncr = 0.01;
        g_pRefreshParams = &refresh;
        chain.m_bUseODE = false;
        for (int k = 0; k < 16; ++k) {
            CMultiBodyElement& b = *chain.AddBody();
            b.m_nContactEnabled = 0;
            b.SetShape(0.1, 0.1, 0.1, 2);
            b.CalcInertia();
            b.SetInitPos({0.2 * k, 0, 2});
        }
        for (int k = 0; k < 15; ++k) {
            CMBJoint& j = *chain.AddJoint();
            j.m_nBody1 = k;
            j.m_nBody2 = k + 1;
            j.m_pBody1 = &chain.Body(size_t(k));
            j.m_pBody2 = &chain.Body(size_t(k + 1));
            j.JointPos1 = {0.1, 0, 0};
            j.JointPos2 = {-0.1, 0, 0};
        }
        for (int k = 0; k < 4; ++k) {
            CMBSpringDamper& d = *chain.AddSpringDamper();
            d.m_nBody1 = k;
            d.m_nBody2 = k + 2;
            d.m_pBody1 = &chain.Body(size_t(k));
            d.m_pBody2 = &chain.Body(size_t(k + 2));
        }
        chain.InitSimulation(0);
        for (int i = 0; i < 200; ++i) {
            chain.Step(0.005, false);
            chain.StoreTimeStep();
        }
        g_pMBSystem = &chain;
        SceneLink::Set(&link);
        view = std::make_unique<CColvexView>();
        view->OnCreate(&window);
        view->OnSize(0, kW, kH);
        view->ZoomToRect(Zeichna::fRect(-0.5f, 1.5f, 3.5f, -1.5f));
        view->SetupViewMapping();
    }
    ~ChainScene()
    {
        view.reset();
        SceneLink::Set(nullptr);
        g_pMBSystem = saved;
        g_pRefreshParams = nullptr;
        fw::SetAppProfile(nullptr);
    }
};

// Arg 0: the chain at the display time; 1: at every display step besides (101 positions).
void BM_PlanViewMultibodyRedraw(benchmark::State& state)
{
    ChainScene scene(state.range(0) != 0);
    for (auto _ : state) scene.window.Paint(*scene.view);
    state.counters["bodies"] = static_cast<double>(scene.chain.BodyCount());
}
BENCHMARK(BM_PlanViewMultibodyRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg 0: clicks on the chain's bodies, each from the body picked before, as
// the property pages make them; 1: clicks beside the chain, which test every facet.
void BM_PlanViewMultibodyPickBody(benchmark::State& state)
{
    const bool beside = state.range(0) != 0;
    ChainScene scene(false);
    scene.window.Paint(*scene.view);
    Zeichna::DrawContext& dc = scene.view->GetViewport().GetDrawContext();
    int current = -1;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const CMultiBodyElement& target = scene.chain.Body(i++ % scene.chain.BodyCount());
        POINT p{};
        dc.MapPoint(beside ? target.m_InitPos + Tensa::Vector3d(0, 1, 0) : target.m_InitPos, p);
        dc.BeginSelect(RECT{p.x - 2, p.y - 2, p.x + 2, p.y + 2});
        current = scene.chain.PickBody(dc, -1, current);
        dc.EndSelect();
        hits += current >= 0;
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlanViewMultibodyPickBody)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The plain loops beside them: every facet of the 16 bodies made from its
// corners, mapped to the window by the plan's scale and tested, without a
// device; the drawing keeps the facets that face up, the pick looks for one
// whose box holds the pixel.
struct PlainFacets {
    std::vector<Tensa::Vector3f> grid; // 5 × 5 points of the first octant, body axes
    std::vector<Tensa::Vector3f> centres;
    float scale = 1080.0f / 3.0f;

    PlainFacets()
    {
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                Tensa::Vector3f p;
                CalcEllPoint(i * M_PI / 8, j * M_PI / 8, 2.0, p);
                grid.push_back(p * 0.1f);
            }
        for (int k = 0; k < 16; ++k) centres.emplace_back(0.2f * k, 0.0f, 2.0f);
    }

    // fn(window corners) for every facet of every body; true stops.
    template <class Fn>
    bool Each(Fn&& fn) const
    {
        static constexpr float signs[8][3] = {{1, 1, 1},   {1, -1, 1}, {-1, -1, 1}, {-1, 1, 1},
                                              {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
        for (const Tensa::Vector3f& c : centres)
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    const Tensa::Vector3f* cell[4] = {&grid[i * 5 + j], &grid[(i + 1) * 5 + j],
                                                      &grid[(i + 1) * 5 + j + 1], &grid[i * 5 + j + 1]};
                    for (int m = 0; m < 8; ++m) {
                        float w[4][2];
                        for (int k = 0; k < 4; ++k) {
                            w[k][0] = (c.x + cell[k]->x * signs[m][0]) * scale + 960.0f;
                            w[k][1] = 540.0f - (c.y + cell[k]->y * signs[m][1]) * scale;
                        }
                        if (fn(w, m % 2 ? -1 : 1)) return true;
                    }
                }
        return false;
    }
};

void BM_PlanViewMultibodyPlainLoop(benchmark::State& state)
{
    PlainFacets facets;
    for (auto _ : state) {
        size_t kept = 0;
        facets.Each([&](const float(*w)[2], int facing) {
            const float cross = (w[1][0] - w[0][0]) * (w[2][1] - w[0][1]) - (w[2][0] - w[0][0]) * (w[1][1] - w[0][1]);
            kept += cross * facing >= 0;
            return false;
        });
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_PlanViewMultibodyPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_PlanViewMultibodyPickPlainLoop(benchmark::State& state)
{
    const float beside = state.range(0) != 0 ? 1.0f : 0.0f;
    PlainFacets facets;
    size_t i = 0;
    for (auto _ : state) {
        const Tensa::Vector3f& c = facets.centres[i++ % facets.centres.size()];
        const float px = c.x * facets.scale + 960.0f, py = 540.0f - (c.y + beside) * facets.scale;
        const bool hit = facets.Each([&](const float(*w)[2], int) {
            float x0 = w[0][0], x1 = w[0][0], y0 = w[0][1], y1 = w[0][1];
            for (int k = 1; k < 4; ++k) {
                x0 = std::min(x0, w[k][0]), x1 = std::max(x1, w[k][0]);
                y0 = std::min(y0, w[k][1]), y1 = std::max(y1, w[k][1]);
            }
            return px + 2 >= x0 && px - 2 <= x1 && py + 2 >= y0 && py - 2 <= y1;
        });
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_PlanViewMultibodyPickPlainLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
