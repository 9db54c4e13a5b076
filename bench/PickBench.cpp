// Picking one entity at the mouse in a plan of many short lines, the whole
// plan in view, beside a plain loop over the same segments; and the first
// pick after a plan is opened, which builds the pick index.
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>
#include <memory>
#include <random>
#include <vector>

using Tensa::Vector2f;
using Tensa::Vector3f;

namespace {

constexpr int kView = 1000;    // window pixels each way
constexpr int kPickHalf = 3;   // half the pick box [px]
constexpr size_t kPicks = 256; // pick points cycled through

struct Plan {
    std::unique_ptr<Zeichna::CDxfDraw> draw = std::make_unique<Zeichna::CDxfDraw>();
    std::vector<Vector3f> ends; // two per line
    float side = 0;             // the plan is side x side world units
    std::vector<Vector2f> picks;
};

// Lines of up to 10 units at random places; about one line per 25 square units.
const Plan& MakePlan(size_t lines)
{
    static std::vector<std::unique_ptr<Plan>> cache;
    for (const auto& p : cache)
        if (p->ends.size() == 2 * lines) return *p;
    auto plan = std::make_unique<Plan>();
    plan->side = 5.0f * std::sqrt(static_cast<float>(lines));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(0.0f, plan->side);
    std::uniform_real_distribution<float> step(-5.0f, 5.0f);
    for (size_t i = 0; i < lines; ++i) {
        const Vector3f a(at(rng), at(rng), 0.0f);
        const Vector3f b(a.x + step(rng), a.y + step(rng), 0.0f);
        plan->ends.push_back(a);
        plan->ends.push_back(b);
        const Vector3f pts[2] = {a, b};
        plan->draw->AddEntityImpl(new Zeichna::CDxfLine(pts, 2, false), false);
    }
    for (size_t i = 0; i < kPicks; ++i) plan->picks.emplace_back(at(rng), at(rng));
    cache.push_back(std::move(plan));
    return *cache.back();
}

void MapPlan(Zeichna::RecordingDrawContext& dc, const Plan& plan)
{
    dc.SetMapping(Zeichna::fRect(0, plan.side, plan.side, 0), RECT{0, 0, kView, kView}, 0);
}

RECT PickBox(const Plan& plan, const Vector2f& p)
{
    const int x = static_cast<int>(p.x / plan.side * kView);
    const int y = static_cast<int>((plan.side - p.y) / plan.side * kView);
    return RECT{x - kPickHalf, y - kPickHalf, x + kPickHalf + 1, y + kPickHalf + 1};
}

void BM_PickObjects(benchmark::State& state)
{
    const Plan& plan = MakePlan(static_cast<size_t>(state.range(0)));
    Zeichna::RecordingDrawContext dc;
    MapPlan(dc, plan);
    size_t i = 0;
    size_t hits = 0;
    for (auto _ : state) {
        const Vector2f& p = plan.picks[i++ % kPicks];
        dc.BeginSelect(PickBox(plan, p));
        hits += plan.draw->PickObjects(dc, p, false) != nullptr;
        dc.EndSelect();
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PickObjects)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A pick right after the drawing order changed: the first entity goes to
// the back (one pass over the list) and the pick builds its search anew.
void BM_PickAfterReorder(benchmark::State& state)
{
    const Plan& plan = MakePlan(static_cast<size_t>(state.range(0)));
    Zeichna::RecordingDrawContext dc;
    MapPlan(dc, plan);
    size_t i = 0;
    for (auto _ : state) {
        plan.draw->Select(plan.draw->GetEntity(0), 0);
        plan.draw->DoBack();
        const Vector2f& p = plan.picks[i++ % kPicks];
        dc.BeginSelect(PickBox(plan, p));
        benchmark::DoNotOptimize(plan.draw->PickObjects(dc, p, false));
        dc.EndSelect();
    }
}
BENCHMARK(BM_PickAfterReorder)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same question asked of the bare segment list: the closest segment
// whose end points' box reaches the pick box.
void BM_PickBruteForce(benchmark::State& state)
{
    const Plan& plan = MakePlan(static_cast<size_t>(state.range(0)));
    const float half = (kPickHalf + 0.5f) * plan.side / kView;
    size_t i = 0;
    size_t hits = 0;
    for (auto _ : state) {
        const Vector2f& p = plan.picks[i++ % kPicks];
        float best = 1e30f;
        size_t found = SIZE_MAX;
        const Vector3f* e = plan.ends.data();
        for (size_t k = 0; k < plan.ends.size(); k += 2) {
            const Vector3f& a = e[k];
            const Vector3f& b = e[k + 1];
            if (std::fmin(a.x, b.x) > p.x + half || std::fmax(a.x, b.x) < p.x - half ||
                std::fmin(a.y, b.y) > p.y + half || std::fmax(a.y, b.y) < p.y - half)
                continue;
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float len = std::sqrt(dx * dx + dy * dy);
            const float d = len > 0 ? std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len : 0.0f;
            if (d < best) {
                best = d;
                found = k;
            }
        }
        benchmark::DoNotOptimize(found);
        hits += found != SIZE_MAX;
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PickBruteForce)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A plan as it is opened, every entity new: arg 0 two-point lines, 1 wide
// filled polylines of eight points, 2 the site plan's mix (lines, polylines
// of which every tenth is wide, texts, arcs); spread over a square of 1.5 km
// with the plan's pick points in it.
struct OpenedPlan {
    std::unique_ptr<Zeichna::CDxfDraw> draw = std::make_unique<Zeichna::CDxfDraw>();
    Plan view; // the square and the pick points
};

std::unique_ptr<OpenedPlan> OpenPlan(int kind, int entities, int firstMark)
{
    using Zeichna::CDxfLine;
    auto plan = std::make_unique<OpenedPlan>();
    plan->view.side = 1500.0f;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> at(0.0f, plan->view.side);
    for (int i = 0; i < entities; ++i) {
        const float x = at(rng), y = at(rng);
        const int what = kind == 2 ? i % 4 : kind;
        Zeichna::Entity* e = nullptr;
        if (what == 0) {
            e = new CDxfLine(Vector3f(x, y, 0), Vector3f(x + 2.5f, y + 0.75f, 0), Vector3f(0, 0, 1), 0);
        } else if (what == 1) {
            Vector2f pts[8];
            for (int k = 0; k < 8; ++k) pts[k] = Vector2f(x + 0.5f * k, y + std::sin(0.3f * k));
            auto* line = new CDxfLine(pts, 8, 0.0f, false, Vector3f(0, 0, 1), 0);
            if (kind == 1 || i % 40 == 1) {
                line->SetLeftWidth(0.25f);
                line->SetRightWidth(0.25f);
                line->SetFilled(1);
            }
            e = line;
        } else if (what == 2) {
            e = new Zeichna::CDxfText(Vector3f(x, y, 0), L"Mark " + std::to_wstring(firstMark + i), 0.35f, 0.1f, 0);
        } else {
            e = new Zeichna::CDxfArc(Vector3f(x, y, 0), 1.25f, 0.2, 2.1, Vector3f(0, 0, 1), 0);
        }
        plan->draw->AddEntityImpl(e, false);
    }
    for (size_t i = 0; i < kPicks; ++i) plan->view.picks.emplace_back(at(rng), at(rng));
    return plan;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of the whole program since start [s]: the machine is shared.
double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The user's case: the first pick after a plan of 1,000,000 entities is
// opened, the pick index built inside the timed part. Goal: under 100 ms and
// at most three times a later pick of the same plan, timed after it over the
// pick points (later_ms; ratio = first / later). cpu_ms: the first pick's
// processor time. Args: the kind of plan as OpenPlan takes it, the number of
// entities.
void BM_PickFirstAfterOpening(benchmark::State& state)
{
    static int opened = 0;
    double first = 0, later = 0, cpu = 0;
    for (auto _ : state) {
        const auto plan =
            OpenPlan(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), ++opened * 10000000);
        Zeichna::RecordingDrawContext dc;
        MapPlan(dc, plan->view);
        const Vector2f& p0 = plan->view.picks.back();
        const double cpu0 = ProcessorSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        dc.BeginSelect(PickBox(plan->view, p0));
        benchmark::DoNotOptimize(plan->draw->PickObjects(dc, p0, false));
        dc.EndSelect();
        const double pick = Seconds(t0);
        cpu += ProcessorSeconds() - cpu0;
        const auto t1 = std::chrono::steady_clock::now();
        for (const Vector2f& p : plan->view.picks) {
            dc.BeginSelect(PickBox(plan->view, p));
            benchmark::DoNotOptimize(plan->draw->PickObjects(dc, p, false));
            dc.EndSelect();
        }
        later += Seconds(t1) / static_cast<double>(plan->view.picks.size());
        first += pick;
        state.SetIterationTime(pick);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["later_ms"] = 1e3 * later / n;
    state.counters["cpu_ms"] = 1e3 * cpu / n;
    state.counters["ratio"] = later > 0 ? first / later : 0.0;
}
BENCHMARK(BM_PickFirstAfterOpening)
    ->ArgsProduct({{0, 1, 2}, {100000, 1000000}})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
