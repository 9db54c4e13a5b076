// The plan view's full repaint at 1920 × 1080 through the software device:
// 100,000 drawing lines, ten vehicles with 2,000 stored steps each, their
// traces on.
#include "BenchCars.h"

#include "platform/fw/Profile.h"
#include "platform/gdi/Surface.h"
#include "program/app/RefreshParams.h"
#include "program/app/SceneDrawing.h"
#include "program/planview/ColvexView.h"
#include "program/planview/PlanViewWindow.h"
#include "program/vehicle/CarList.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawHandler.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int32_t kW = 1920, kH = 1080;

// The view's window without a window: a buffer of the screen's size.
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

    // A paint message: the whole client drawn into the buffer.
    void Paint(CColvexView& view)
    {
        CDC* dc = m_surface.AcquireDC();
        view.OnDraw(dc, false);
        m_surface.ReleaseDC(dc);
    }

private:
    gdi::OffscreenSurface m_surface{kW, kH};
};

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

} // namespace
