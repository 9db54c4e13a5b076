// Pointer moves of the drawing tools over the plan view's site plan at
// 1920 × 1080: the line tool's rubber line and a three-point arc's feedback,
// each erased and drawn again in NOT-XOR per move without repainting the
// drawing; beside them, the same line drawn and erased by the drawing
// context directly.
#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Surface.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/planview/ColvexView.h"
#include "program/planview/PlanViewWindow.h"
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

constexpr int32_t kW = 1920, kH = 1080;
constexpr int kMoves = 1000;

class BenchWindow : public PlanViewWindow {
public:
    gdi::WindowSurface& Surface() override { return m_surface; }
    POINT ClientSize() const override { return POINT{kW, kH}; }
    bool IsVisible() const override { return true; }
    void Redraw(bool) override {}
    void SetScrollBar(PlanViewBar, int32_t, int32_t, int32_t, int32_t) override {}
    int32_t GetScrollPos(PlanViewBar) const override { return 0; }
    void SetScrollPos(PlanViewBar, int32_t) override {}
    POINT CursorPos() const override { return POINT{0, 0}; }
    void SetCursorPos(POINT) override {}
    void SetCursor(const std::wstring&, int32_t) override {}
    void PostLButtonDown(uint32_t, POINT) override {}
    void SendLButtonUp(uint32_t, POINT) override {}
    uint32_t PixelAt(POINT) const override { return 0; }

    void Paint(CColvexView& view)
    {
        CDC* dc = m_surface.AcquireDC();
        view.OnDraw(dc, false);
        m_surface.ReleaseDC(dc);
    }
    int Invalidations() const { return m_surface.m_invalidated; }

private:
    gdi::OffscreenSurface m_surface{kW, kH};
};

// 100,000 entities in turn: lines, polylines of eight points, texts and
// arcs over the 1.5 km square the view shows, as the plan view's bench has them.
struct SitePlan {
    fw::Profile profile;
    CRefreshParams refresh;
    std::unique_ptr<CColvexView> view;
    BenchWindow window;

    SitePlan()
    {
        using V3f = Tensa::Vector3f;
        fw::SetAppProfile(&profile);
        profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
        refresh.m_RefreshMode = 0x10;
        g_pRefreshParams = &refresh;
        Zeichna::CDxfDraw& draw = SceneDrawing();
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> at(-750.0f, 750.0f);
        for (int i = 0; i < 100000; ++i) {
            const float x = at(rng), y = at(rng);
            switch (i % 4) {
            case 0:
                draw.AddEntityImpl(new Zeichna::CDxfLine(V3f(x, y, 0), V3f(x + 2.5f, y + 0.75f, 0), V3f(0, 0, 1), 0),
                                   false);
                break;
            case 1: {
                Tensa::Vector2f pts[8];
                for (int k = 0; k < 8; ++k) pts[k] = Tensa::Vector2f(x + 0.5f * k, y + std::sin(0.3f * k));
                draw.AddEntityImpl(new Zeichna::CDxfLine(pts, 8, 0.0f, false, V3f(0, 0, 1), 0), false);
                break;
            }
            case 2:
                draw.AddEntityImpl(new Zeichna::CDxfText(V3f(x, y, 0), L"Mark " + std::to_wstring(i), 0.35f, 0.1f, 0),
                                   false);
                break;
            default:
                draw.AddEntityImpl(new Zeichna::CDxfArc(V3f(x, y, 0), 1.25f, 0.2, 2.1, V3f(0, 0, 1), 0), false);
                break;
            }
        }
        view = std::make_unique<CColvexView>();
        view->OnCreate(&window);
        view->OnSize(0, kW, kH);
        view->ZoomToRect(Zeichna::fRect(-750.0f, 750.0f, 750.0f, -750.0f));
        view->SetupViewMapping();
        window.Paint(*view);
        Handler().SetDxfPointer(&SceneDrawing());
        Handler().SetActiveViewport(&view->GetViewport());
    }
    ~SitePlan()
    {
        Handler().SetAction(nullptr, 0);
        Handler().SetDxfPointer(nullptr);
        view.reset();
        SceneDrawing().ClearAll();
        g_pRefreshParams = nullptr;
        fw::SetAppProfile(nullptr);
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
