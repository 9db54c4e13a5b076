// The road sheet's diagram page redraws an elevation profile of 10,000
// points (grid, labels, curve), beside a plain polyline of the same points
// drawn straight on the same context. Needs a display (xvfb-run).
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Driving.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/UiApp.h"
#include "program/core/AppHelpers.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"
#include "program/windows/terrain/RoadPageDiagr.h"
#include "zeichna/render/DrawContextGDI.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// Times the diagram page's DrawDiagram and, as a yardstick, one DrawPolyline over the points that
// feed its elevation curve. Both benchmarks take their window, road and points from the single
// Page behind ThePage, fetched before the timed loop, so setup is not measured. An iteration
// acquires the device, draws between BeginDraw and EndDraw and releases the device. main has to
// start the UI first, because Page opens windows.
constexpr int kPoints = 10000;

struct Page {
    fw::Profile profile;
    KZVLib::CKZVWinApp app;
    RoadList roads;
    util::ref_ptr<CRoadParams> road{new CRoadParams};
    ui::PropertySheet* sheet = nullptr;
    CRoadPageDiagr* page = nullptr;
    util::PodVector<Tensa::Vector3f> points;

    Page()
    {
        fw::SetAppProfile(&profile);
        const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
        // The language file is looked for beside the executable, whatever the working directory
        // is. parent_path leaves no separator at the end, so it is added here.
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(exe.parent_path().string() + "/"));
        app.GetResourceHandler().SetLangFile(L"eng64.dll");
        road->InitDefaultProfiles();
        // A hilly road of 10 km, a point every metre.
        for (int i = 0; i < kPoints; ++i)
            points.PushBack(Tensa::Vector3f(float(i), 3.0f * std::sin(i * 0.01f) + 0.5f * std::sin(i * 0.13f), 0));
        // The points run from x = 0 to 9999 with heights within 3.5 of zero. The vector stays a
        // member because BM_PlainPolyline draws from it later.
        road->GetElevationCurve()->SetPoints(points, SlopeCurve::ConvertNone);
        sheet = new ui::PropertySheet("Road", nullptr);
        page = new CRoadPageDiagr(sheet->GetBookCtrl());
        page->m_pRoad = road.get();
        sheet->AddPage(page);
        sheet->Show();
        ui::RunPendingEvents();
        // A diagram of about 650 x 400 pixels, as on a 1280 x 1024 screen.
        ui::drive::ResizeClient(sheet, wxSize(800, 600));
        // The page gets its size after the sheet's, and the events are run once more, so that
        // Client() reads the final size.
        page->SetSize(780, 520);
        ui::RunPendingEvents();
    }

    RECT Client() const
    {
        // Left and top are 0, so right and bottom can serve directly as width and height in the
        // counters.
        const wxSize s = page->GetDiagram()->GetClientSize();
        return RECT{0, 0, s.x, s.y};
    }
};

Page& ThePage()
{
    // Built on the first call, which comes after StartApp in main; a global object would be
    // constructed before main and open its windows too early.
    static Page page;
    return page;
}

void BM_DiagramRedraw(benchmark::State& state)
{
    Page& p = ThePage();
    gdi::WindowSurface& surface = p.page->GetDiagram()->Surface();
    Zeichna::DrawContextGDI dc;
    const RECT client = p.Client();
    for (auto _ : state) {
        CDC* device = surface.AcquireDC();
        dc.BeginDraw(device);
        p.page->DrawDiagram(dc, client);
        dc.EndDraw();
        surface.ReleaseDC(device);
    }
    state.counters["points"] = p.road->GetElevationCurve()->GetNumPoints();
    state.counters["width"] = client.right;
    state.counters["height"] = client.bottom;
}
BENCHMARK(BM_DiagramRedraw)->Unit(benchmark::kMillisecond);

// The same points as one polyline on the same context and window.
void BM_PlainPolyline(benchmark::State& state)
{
    Page& p = ThePage();
    gdi::WindowSurface& surface = p.page->GetDiagram()->Surface();
    Zeichna::DrawContextGDI dc;
    const RECT client = p.Client();
    // The polyline is mapped from the page's own world rectangle onto the whole client area.
    const Zeichna::fRect world = p.page->ComputeWorldWindow();
    for (auto _ : state) {
        CDC* device = surface.AcquireDC();
        dc.BeginDraw(device);
        dc.SetIdentity();
        dc.SetMapping(world, client, 0);
        dc.SetPen(Zeichna::PenStyle{0, 0, 0});
        dc.DrawPolyline(p.points.Size(), p.points.Data(), false, 0);
        dc.EndDraw();
        surface.ReleaseDC(device);
    }
}
BENCHMARK(BM_PlainPolyline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!ui::StartApp()) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the options it knows; if something is left over, the run ends with exit
    // code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
