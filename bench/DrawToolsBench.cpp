// Pointer moves of the drawing tools over the plan view's site plan at
// 1920 × 1080: the line tool's rubber line and a three-point arc's feedback,
// each erased and drawn again in NOT-XOR per move without repainting the
// drawing; beside them, the same line drawn and erased by the drawing
// context directly.
#include "SitePlan.h"

#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Surface.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewWindow.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/tools/DrawArcAction.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/DrawLineAction.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr int kMoves = 1000;

// The plan view's site plan, painted, with the tools' controller on its drawing.
struct SitePlan : bench_site::SitePlan {
    SitePlan()
    {
        window.Paint(*view);
        Handler().SetDxfPointer(&SceneDrawing());
        Handler().SetActiveViewport(&view->GetViewport());
    }
    ~SitePlan()
    {
        Handler().SetAction(nullptr, 0);
        Handler().SetDxfPointer(nullptr);
    }

    Zeichna::DrawHandler& Handler() { return view->GetViewport().GetDrawHandler(); }
    // The pointer's way: a circle of 300 m about the centre.
    static Tensa::Vector3f Pointer(int i)
    {
        const double a = 6.283185307179586 * (i % kMoves) / kMoves;
        return Tensa::Vector3f(float(300 * std::cos(a)), float(300 * std::sin(a)), 0.0f);
    }
    POINT Pixel(const Tensa::Vector3f& p)
    {
        POINT pt{};
        view->GetViewport().GetDrawContext().MapPoint(Tensa::Vector2f(p.x, p.y), pt);
        return pt;
    }
    void Press(Zeichna::DrawAction* tool, const Tensa::Vector3f& p)
    {
        tool->MousePressed(Pixel(p), p, Zeichna::DrawAction::ModLeftButton);
    }
};

void Moves(benchmark::State& state, SitePlan& plan, Zeichna::DrawAction* tool)
{
    const int before = plan.window.Invalidations();
    int i = 0;
    for (auto _ : state) {
        const Tensa::Vector3f p = SitePlan::Pointer(i++);
        tool->MouseMoved(plan.Pixel(p), p, 0);
    }
    if (!tool->IsVisible()) state.SkipWithError("the feedback is not shown");
    if (plan.window.Invalidations() != before) state.SkipWithError("a move repainted the drawing");
    state.SetItemsProcessed(state.iterations());
}

void BM_LineToolRubberLine(benchmark::State& state)
{
    SitePlan plan;
    auto* tool = new Zeichna::DrawLineAction(&plan.Handler(), false);
    plan.Handler().SetAction(tool, 3);
    plan.Press(tool, Tensa::Vector3f(0, 0, 0));
    Moves(state, plan, tool);
}
BENCHMARK(BM_LineToolRubberLine)->Iterations(kMoves)->Unit(benchmark::kMicrosecond);

void BM_ThreePointArcFeedback(benchmark::State& state)
{
    SitePlan plan;
    auto* tool = new Zeichna::DrawArc3PAction(&plan.Handler());
    plan.Handler().SetAction(tool, 57);
    plan.Press(tool, Tensa::Vector3f(-200, 0, 0));
    plan.Press(tool, Tensa::Vector3f(0, 150, 0));
    Moves(state, plan, tool);
}
BENCHMARK(BM_ThreePointArcFeedback)->Iterations(kMoves)->Unit(benchmark::kMicrosecond);

// The same line drawn and erased straight through the view's drawing context.
void BM_PlainXorLine(benchmark::State& state)
{
    SitePlan plan;
    Zeichna::Viewport& vp = plan.view->GetViewport();
    Zeichna::DrawContext& dc = vp.GetDrawContext();
    int i = 0;
    for (auto _ : state) {
        const Tensa::Vector3f p = SitePlan::Pointer(i++);
        CDC* cdc = vp.GetDC();
        cdc->SetROP2(gdi::R2_NOTXORPEN);
        dc.BeginDraw(cdc);
        dc.DrawLine(Tensa::Vector3f(0, 0, 0), p);
        dc.DrawLine(Tensa::Vector3f(0, 0, 0), p);
        dc.EndDraw();
        vp.ReleaseDC(cdc);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainXorLine)->Iterations(kMoves)->Unit(benchmark::kMicrosecond);

} // namespace
