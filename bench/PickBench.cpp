// Picking one entity at the mouse in a plan of many short lines, the whole
// plan in view, beside a plain loop over the same segments.
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using Tensa::Vector2f;
using Tensa::Vector3f;

namespace {

constexpr int kView = 1000;   // window pixels each way
constexpr int kPickHalf = 3;  // half the pick box [px]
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

} // namespace
