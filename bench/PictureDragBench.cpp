// A selected picture dragged with the drawing carried (Ctrl) under the
// 100,000-entity site plan: each pointer move of the picture-moving tool
// through the plan view shifts the picture, the drawing and both polygon
// drawings. Beside it the plain loop: every entity translated by the same step.
#include "SitePlan.h"

#include "platform/fw/KeyState.h"
#include "program/core/RasterImages.h"
#include "program/windows/planview/PictureTools.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/tools/DrawHandler.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bench_site::SitePlan;

// Moves that alternate between two points 1 m apart: every move is a step.
POINT MovePoint(CColvexView& view, size_t i)
{
    POINT pt{};
    view.GdiContext().MapPoint(Tensa::Vector2d(i % 2 ? 1.0 : 0.0, 0.0), pt);
    return pt;
}

void BM_PictureDragCarryingTheSitePlan(benchmark::State& state)
{
    SitePlan plan;
    RasterImageList pictures;
    auto picture = std::make_unique<RasterImage>();
    picture->m_bSelected = 1;
    pictures.Append(std::move(picture));
    fw::ScopedKeyState keys;
    keys.keys.Press(fw::VK_LCONTROL);

    CColvexView& view = *plan.view;
    Zeichna::DrawHandler& handler = view.GetViewport().GetDrawHandler();
    handler.SetDxfPointer(&SceneDrawing());
    handler.SetAction(new MoveBitmapAction(&handler), MoveBitmapAction::kCode);
    view.OnLButtonDown(0, MovePoint(view, 0));
    view.OnLButtonUp(0, MovePoint(view, 0));
    size_t i = 1;
    for (auto _ : state) view.OnMouseMove(0, MovePoint(view, i++));
    // One more step to x = 1 m: the picture and the drawing must have followed.
    if (i % 2 == 0) view.OnMouseMove(0, MovePoint(view, i++));
    view.OnMouseMove(0, MovePoint(view, i));
    state.counters["picture x"] = pictures.GetHead()->m_X;
    handler.SetAction(nullptr, 0);
    handler.SetDxfPointer(nullptr);
}
BENCHMARK(BM_PictureDragCarryingTheSitePlan)->Unit(benchmark::kMillisecond);

void BM_PictureDragPlainLoop(benchmark::State& state)
{
    SitePlan plan;
    size_t i = 1;
    for (auto _ : state) {
        const float step = i++ % 2 ? 1.0f : -1.0f;
        const Tensa::Vector3f offset(step, 0.0f, 0.0f);
        for (const auto& e : SceneDrawing().GetEntities()) e->Translate(offset);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PictureDragPlainLoop)->Unit(benchmark::kMillisecond);

} // namespace
