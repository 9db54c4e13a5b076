// The side view's repaint over long stored runs, and the plan view's print
// over 3 x 2 sheets into a PDF file, each beside a plain loop over the same data.
#include "BenchCars.h"
#include "SitePlan.h"

#include "platform/fw/DeviceMetrics.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/gdi/VectorDevice.h"
#include "program/app/PrintFrame.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/planview/SideViewWnd.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/render/DrawContextGDI.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

constexpr int kCars = 10, kSteps = 10000;
const RECT kArea{0, 0, 1280, 600};

// Ten vehicles side by side, 10,000 stored steps of 10 ms each, the current
// one in the middle; stepped positions every 0.5 s, depth sorting on.
struct Runs {
    fw::Profile profile;
    CRefreshParams refresh;
    CarList cars;
    CSideViewWnd view{1};

    Runs()
    {
        fw::SetAppProfile(&profile);
        refresh.m_RefreshMode = 0x2;
        refresh.m_nWhen2Save = 0x2;
        refresh.m_dTIncr = 0.5;
        refresh.m_bShowInactiveCars = 1;
        g_pRefreshParams = &refresh;
        for (int c = 0; c < kCars; ++c) {
            cars.AddCar(false);
            CCar& car = bench_cars::MakeCar(c, 10.0, 8.0 * c - 40.0, false, 0.0, 0.0);
            for (int i = 1; i <= kSteps; ++i) {
                car.m_dLocalTime = 0.01 * i;
                car.GetDynParams().SetPos(-500.0 + 0.1 * i, 8.0 * c - 40.0, 0.55);
                car.WriteDataSetFw(true);
            }
            CDataSet* middle = car.GetFirstPos();
            for (int i = 0; i < kSteps / 2 && middle && middle->next; ++i) middle = middle->next;
            car.SetCurrentPos(middle);
            car.m_dLocalTime = middle->time;
        }
        view.m_bDepthSorting = 1;
        view.m_ViewRect = Zeichna::fRect(-600, 60, 600, -5);
    }
    ~Runs()
    {
        g_pRefreshParams = nullptr;
        fw::SetAppProfile(nullptr);
    }
};

// Args: the width of the view [m] (at 1,200 m a wheel is under a pixel, 40 m
// is the default view) and the camera's heading [degrees] (0 looks along the
// runs, so that all their positions stand in the view one behind the other;
// -90 looks at them from the side).
void BM_SideViewRepaint(benchmark::State& state)
{
    Runs runs;
    OwnSideViewCamera().heading = static_cast<double>(state.range(1));
    const float half = static_cast<float>(state.range(0)) / 2;
    runs.view.m_ViewRect = Zeichna::fRect(-half, 60, half, -5);
    CDC dc(std::make_unique<gdi::RasterDevice>(kArea.right, kArea.bottom));
    for (auto _ : state) {
        runs.view.FollowCamera();
        runs.view.DrawSideView(&dc, kArea, runs.view.m_ViewRect);
    }
    state.SetItemsProcessed(state.iterations() * kCars * kSteps);
}
BENCHMARK(BM_SideViewRepaint)->Args({1200, 0})->Args({40, 0})->Args({40, -90})->Unit(benchmark::kMillisecond);

// The plain loop beside it: every stored step of every vehicle read and
// turned into the view plane, nothing drawn.
void BM_SideViewStepsPlainLoop(benchmark::State& state)
{
    Runs runs;
    const double a = -std::acos(-1.0) / 2, c = std::cos(a), s = std::sin(a);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kCars; ++i)
            for (const CDataSet* d = g_Cars[i].GetFirstPos(); d; d = d->next)
                sum += d->pos.x * c + d->pos.y * s + d->time;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCars * kSteps);
}
BENCHMARK(BM_SideViewStepsPlainLoop)->Unit(benchmark::kMillisecond);

std::filesystem::path PdfFile()
{
    return std::filesystem::temp_directory_path() / "colvex-print-bench.pdf";
}

// The 100,000-entity site plan printed on 3 x 2 sheets of 200 x 287 mm at
// 600 dpi into a PDF file, frame and boxes included.
void BM_PrintSitePlan3x2Pdf(benchmark::State& state)
{
    bench_site::SitePlan plan;
    g_bStdPrintFrame = 1;
    g_ViewParams.zoom = 400.0 / 2000.0; // 1:2000: the sheets cover about 1.1 km x 1.1 km
    for (auto _ : state) {
        auto device = gdi::VectorDevice::Create(gdi::VectorDevice::Format::Pdf, PdfFile(), 200, 287, 600);
        gdi::VectorDevice* pdf = device.get();
        CDC dc(std::move(device));
        for (int page = 1; page <= 6; ++page) {
            if (page > 1) pdf->NextPage();
            plan.view->PrintLayout(kPrintPlanView, &dc, 3, 2, page);
        }
        pdf->Finish();
    }
    std::filesystem::remove(PdfFile());
}
BENCHMARK(BM_PrintSitePlan3x2Pdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The library call beside it: the same drawing drawn once onto one PDF page
// through one mapping, without frame, tiling or scene.
void BM_PrintSitePlanOnePagePlain(benchmark::State& state)
{
    bench_site::SitePlan plan;
    for (auto _ : state) {
        auto device = gdi::VectorDevice::Create(gdi::VectorDevice::Format::Pdf, PdfFile(), 200, 287, 600);
        gdi::VectorDevice* pdf = device.get();
        CDC dc(std::move(device));
        Zeichna::DrawContextGDI context;
        context.SetMapping(Zeichna::fRect(-750, 750, 750, -750), RECT{0, 0, 4724, 6780}, 1);
        context.BeginDraw(&dc);
        SceneDrawing().Draw2D(context, 0);
        context.EndDraw();
        pdf->Finish();
    }
    std::filesystem::remove(PdfFile());
}
BENCHMARK(BM_PrintSitePlanOnePagePlain)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
