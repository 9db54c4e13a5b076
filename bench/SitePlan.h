#pragma once
// The plan view of the benchmarks: a window of the screen's size without a
// window, and the site plan the drawing benchmarks run over (100,000
// entities unless a bench asks for more).
#include "SitePlanEntities.h"

#include "platform/fw/Profile.h"
#include "platform/gdi/Surface.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/OffscreenPlanViewWindow.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace bench_site {

constexpr int32_t kW = 1920, kH = 1080;

// The view's window without a window: a buffer of the screen's size.
class BenchWindow : public OffscreenPlanViewWindow {
public:
    BenchWindow() : OffscreenPlanViewWindow(kW, kH, true) {}

    // A paint message: the whole client drawn into the buffer.
    void Paint(CColvexView& view)
    {
        CDC* dc = Offscreen().AcquireDC();
        view.OnDraw(dc, false);
        Offscreen().ReleaseDC(dc);
    }

    // Whole repaints asked of the window since it was made.
    int Invalidations() const { return Offscreen().m_invalidated; }
};

// A site plan of drawing entities in turn: lines, polylines of eight points
// (every tenth of them 0.5 m wide and filled), texts and arcs, spread over
// the 1.5 km square the view shows.
struct SitePlan {
    fw::Profile profile;
    CRefreshParams refresh;
    std::unique_ptr<CColvexView> view;
    BenchWindow window;
    std::vector<Tensa::Vector2f> picks;

    // firstMark: the number of the first text; a plan opened afresh takes
    // numbers no plan before it had, so that nothing of its texts is kept.
    explicit SitePlan(int only = -1, int entities = 100000, int firstMark = 0)
    {
        fw::SetAppProfile(&profile);
        profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
        refresh.m_RefreshMode = 0x10; // the drawing alone
        g_pRefreshParams = &refresh;
        Zeichna::CDxfDraw& draw = SceneDrawing();
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> at(-750.0f, 750.0f);
        AddSitePlanEntities(draw, rng, at, entities, only, firstMark);
        for (int i = 0; i < 256; ++i) picks.emplace_back(at(rng), at(rng));
        view = std::make_unique<CColvexView>();
        view->OnCreate(&window);
        view->OnSize(0, kW, kH);
        view->ZoomToRect(Zeichna::fRect(-750.0f, 750.0f, 750.0f, -750.0f));
        view->SetupViewMapping();
    }
    ~SitePlan()
    {
        view.reset();
        SceneDrawing().ClearAll();
        g_pRefreshParams = nullptr;
        fw::SetAppProfile(nullptr);
    }
};

} // namespace bench_site
