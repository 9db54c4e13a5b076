#include "platform/gdi/RasterDevice.h"
#include "zeichna/render/DrawContextGDI.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// n short lines in four colours drawn in one pass onto a 1000 x 1000 buffer:
// the batches send one poly-polyline per colour.
void BM_GdiShortLines(benchmark::State& state)
{
    CDC cdc(std::make_unique<gdi::RasterDevice>(1000, 1000));
    Zeichna::DrawContextGDI dc;
    dc.SetMapping(Zeichna::fRect(0, 1000, 1000, 0), RECT{0, 0, 1000, 1000}, 0);
    const int n = static_cast<int>(state.range(0));
    const uint32_t colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x808080};
    for (auto _ : state) {
        dc.BeginDraw(&cdc);
        for (int i = 0; i < n; ++i) {
            dc.SetPen(Zeichna::PenStyle{0, 1, colours[i & 3]});
            const float x = static_cast<float>((i * 37) % 990), y = static_cast<float>((i * 53) % 990);
            dc.DrawLine(Tensa::Vector2f(x, y), Tensa::Vector2f(x + 8, y + 5), 0.0f);
        }
        dc.EndDraw();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GdiShortLines)->Arg(1000)->Arg(20000);

// A rubber band drawn and erased with XOR on a full-screen buffer.
void BM_GdiXorRubberBand(benchmark::State& state)
{
    gdi::RasterDevice dev(1920, 1080);
    dev.SetROP2(gdi::R2_NOTXORPEN);
    const POINT band[5] = {{100, 100}, {1800, 100}, {1800, 1000}, {100, 1000}, {100, 100}};
    for (auto _ : state) {
        dev.Polyline(band, 5);
        dev.Polyline(band, 5);
    }
}
BENCHMARK(BM_GdiXorRubberBand);

// A filled polygon covering most of a full-screen buffer.
void BM_GdiLargeFill(benchmark::State& state)
{
    gdi::RasterDevice dev(1920, 1080);
    dev.SelectObject(gdi::GetStockObject(gdi::GRAY_BRUSH));
    const POINT poly[4] = {{10, 10}, {1900, 40}, {1850, 1070}, {30, 1000}};
    for (auto _ : state) dev.Polygon(poly, 4);
}
BENCHMARK(BM_GdiLargeFill);

} // namespace
