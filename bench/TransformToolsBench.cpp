// The move tool's preview under the pointer with 10,000 lines and polylines
// of a site plan selected, and the subdivision of a long polyline; each with
// a plain loop over the same data beside it.
#include "platform/gdi/Surface.h"
#include "tests/zeichna/tools/RecordingDialogs.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int32_t kW = 1920, kH = 1080;
using V3f = Tensa::Vector3f;

// Lines and polylines of eight points in turn, spread over the 1.5 km square
// the view shows, all selected.
struct MoveScene {
    Zeichna::CDxfDraw draw;
    Zeichna::DrawHandler handler;
    Zeichna::DrawContextGDI dc;
    gdi::OffscreenSurface window{kW, kH};
    Zeichna::Viewport view{dc, handler};

    explicit MoveScene(int count)
    {
        dc.SetMapping(Zeichna::fRect(-750.0f, 750.0f, 750.0f, -750.0f), RECT{0, 0, kW, kH}, 1);
        view.SetHWnd(&window);
        handler.SetActiveViewport(&view);
        handler.SetDxfPointer(&draw);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> at(-750.0f, 750.0f);
        for (int i = 0; i < count; ++i) {
            const float x = at(rng), y = at(rng);
            if (i % 2 == 0) {
                draw.AddEntityImpl(new Zeichna::CDxfLine(V3f(x, y, 0), V3f(x + 2.5f, y + 0.75f, 0), V3f(0, 0, 1), 0),
                                   true);
            } else {
                Tensa::Vector2f pts[8];
                for (int k = 0; k < 8; ++k) pts[k] = Tensa::Vector2f(x + 0.5f * k, y + std::sin(0.3f * k));
                draw.AddEntityImpl(new Zeichna::CDxfLine(pts, 8, 0.0f, false, V3f(0, 0, 1), 0), true);
            }
        }
    }
    ~MoveScene()
    {
        handler.EndAction();
        handler.SetDxfPointer(nullptr);
    }
    static POINT Px(float x, float y)
    {
        return POINT{int32_t((x + 750.0f) * kW / 1500.0f), int32_t((750.0f - y) * kH / 1500.0f)};
    }
};

// 100 pointer moves per iteration at the second point of the move tool.
void BM_MoveToolPointer(benchmark::State& state)
{
    MoveScene scene(10000);
    scene.handler.SetCurrDrawAction(33);
    scene.view.LeftButtonDown(MoveScene::Px(0, 0), V3f(0, 0, 0));
    float step = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            step += 0.37f;
            const float x = std::fmod(step, 40.0f), y = std::fmod(step * 0.7f, 40.0f);
            scene.view.MouseMove(MoveScene::Px(x, y), V3f(x, y, 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_MoveToolPointer)->Unit(benchmark::kMillisecond);

// The same 100 steps as a plain loop that shifts every selected entity.
void BM_MovePlainTranslate(benchmark::State& state)
{
    MoveScene scene(10000);
    std::vector<Zeichna::Entity*> selected;
    for (auto it = scene.draw.GetSelection(); !it.IsDone(); it.Next()) selected.push_back(it.CurrentItem());
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            for (Zeichna::Entity* e : selected) e->Translate(V3f(0.01f, 0.0f, 0.0f));
    }
}
BENCHMARK(BM_MovePlainTranslate)->Unit(benchmark::kMillisecond);

// A polyline of 10,000 vertices, its first segment divided into 100.
void BM_LineSubdivide(benchmark::State& state)
{
    tool_test::RecordingDialogs dialogs;
    dialogs.segmentCount = 100;
    std::vector<V3f> points;
    for (int i = 0; i < 10000; ++i) points.emplace_back(float(i), float(i % 2), 0.0f);
    std::unique_ptr<MoveScene> scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.reset();
        scene = std::make_unique<MoveScene>(0);
        auto* line = new Zeichna::CDxfLine(points.data(), points.size(), false);
        scene->draw.AddEntityImpl(line, true);
        scene->view.SetBasePoint(V3f(0.5f, 0.5f, 0));
        state.ResumeTiming();
        scene->view.LineSubdivide();
        benchmark::DoNotOptimize(line->GetNumPoints());
    }
}
BENCHMARK(BM_LineSubdivide)->Unit(benchmark::kMillisecond);

// The same insertion as a plain vector of points.
void BM_PlainVectorInsert(benchmark::State& state)
{
    std::vector<V3f> points;
    for (int i = 0; i < 10000; ++i) points.emplace_back(float(i), float(i % 2), 0.0f);
    for (auto _ : state) {
        std::vector<V3f> copy = points;
        for (int i = 1; i < 100; ++i) copy.insert(copy.begin() + i, V3f(0.01f * float(i), 0.01f * float(i), 0.0f));
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_PlainVectorInsert)->Unit(benchmark::kMillisecond);

} // namespace
