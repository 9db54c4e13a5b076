/*
 * Times drawing at three levels: single calls on a RasterDevice, line batches through
 * DrawContextGDI, and whole redraws of a CDxfDraw document. Plain loops over raw pixel buffers
 * stand beside them as baselines. PlanShapes produces the test geometry from a fixed seed, and
 * both the document and the plain redraw take their shapes from it, so for a given plan they draw
 * the same lines. Devices, brushes and documents are set up before the timed loops, which hold
 * only the drawing and, for redraws, the clearing.
 */
#include "platform/gdi/RasterDevice.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/DrawContextGDI.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// n short lines in four colours drawn in one pass onto a 1000 x 1000 buffer:
// the batches send one poly-polyline per colour.
void BM_GdiShortLines(benchmark::State& state)
{
    CDC cdc(std::make_unique<gdi::RasterDevice>(1000, 1000));
    Zeichna::DrawContextGDI dc;
    // World and pixel rectangles have the same size, so one drawing unit is one pixel.
    dc.SetMapping(Zeichna::fRect(0, 1000, 1000, 0), RECT{0, 0, 1000, 1000}, 0);
    const int n = static_cast<int>(state.range(0));
    const uint32_t colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x808080};
    for (auto _ : state) {
        dc.BeginDraw(&cdc);
        for (int i = 0; i < n; ++i) {
            // The colour changes with every line, so lines of one pen never follow each other
            // directly; this is the case that grouping by colour has to handle.
            dc.SetPen(Zeichna::PenStyle{0, 1, colours[i & 3]});
            // Starts stay at or below 989 and the ends add at most 8, so each line lies inside the
            // buffer. Both coordinates repeat after 990 lines, so the larger run draws over the
            // same places again.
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
    // This mode writes the inverse of (pixel xor pen), which undoes itself when applied twice. The
    // second Polyline therefore restores the buffer, and each iteration starts from the same
    // pixels.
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

// Full-screen figures: the plain baselines first, then the device and the
// document's own draw path on a 1920 x 1080 back buffer.
namespace {

constexpr int32_t kW = 1920, kH = 1080;

// The same pseudo-random numbers on every run.
struct Lcg {
    uint64_t s = 0x9E3779B97F4A7C15ull;
    uint32_t Next()
    {
        // The multiplication wraps modulo 2^64 by design. The result takes the top 31 bits,
        // because the low bits of such a generator repeat after short periods.
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(s >> 33);
    }
    // The remainder runs from 0 to 1000000, so both lo and hi can occur. Uniform(-35, 35) with a
    // remainder of 250000 gives -17.5.
    float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() % 1000001) / 1e6f; }
};

void BM_PlainMemsetScreen(benchmark::State& state)
{
    std::vector<uint32_t> buffer(static_cast<size_t>(kW) * kH);
    uint8_t v = 0;
    for (auto _ : state) {
        // The fill byte changes on each pass and wraps after 255; together with the clobber this
        // keeps the compiler from dropping a repeated store.
        std::memset(buffer.data(), v++, buffer.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainMemsetScreen)->Unit(benchmark::kMillisecond);

// Clearing as a view does it, and filled rectangles: solid and hatched
// brushes in copy mode, a rectangle and a pattern inversion in XOR mode.
void BM_GdiFillRect(benchmark::State& state)
{
    gdi::RasterDevice dev(kW, kH);
    const bool hatch = state.range(0) != 0;
    gdi::HBRUSH brush = hatch ? gdi::CreateHatchBrush(gdi::HS_DIAGCROSS, gdi::RGB(0, 80, 160))
                              : gdi::CreateSolidBrush(gdi::RGB(250, 250, 240));
    const RECT all{0, 0, kW, kH};
    for (auto _ : state) dev.FillRect(all, brush);
    // The brush was only passed to FillRect and not selected, so it can be deleted without
    // selecting another one first.
    gdi::DeleteObject(brush);
}
BENCHMARK(BM_GdiFillRect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GdiXorRectangle(benchmark::State& state)
{
    gdi::RasterDevice dev(kW, kH);
    const bool hatch = state.range(0) != 0;
    gdi::HBRUSH brush = hatch ? gdi::CreateHatchBrush(gdi::HS_CROSS, gdi::RGB(0, 80, 160))
                              : gdi::CreateSolidBrush(gdi::RGB(0, 80, 160));
    dev.SelectObject(brush);
    dev.SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
    dev.SetROP2(gdi::R2_XORPEN);
    // With a null pen GDI draws a rectangle one pixel smaller in width and height, so the extra 1
    // is needed to cover the last column and row.
    for (auto _ : state) dev.Rectangle(0, 0, kW + 1, kH + 1);
    // A brush must not be deleted while it is selected, so a stock brush takes its place first.
    dev.SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
    gdi::DeleteObject(brush);
}
BENCHMARK(BM_GdiXorRectangle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GdiPatInvert(benchmark::State& state)
{
    gdi::RasterDevice dev(kW, kH);
    gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::RGB(0, 80, 160));
    dev.SelectObject(brush);
    // The brush is XORed into the pixels, so every second pass brings the previous picture back.
    for (auto _ : state) dev.PatBlt(0, 0, kW, kH, gdi::PATINVERT);
    dev.SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
    gdi::DeleteObject(brush);
}
BENCHMARK(BM_GdiPatInvert)->Unit(benchmark::kMillisecond);

// Test documents of 100k entities in pixel units.
enum class Plan { ShortLines, Polylines, LongLines, WideMix };

// Polylines and WideMix share the last branch and the same seed, so their shapes are identical and
// the two differ only in the widths that PlanDocument sets. Adding or reordering a random draw
// changes all shapes after it.
std::vector<std::vector<Tensa::Vector3f>> PlanShapes(Plan plan, int n)
{
    Lcg rng;
    std::vector<std::vector<Tensa::Vector3f>> shapes(static_cast<size_t>(n));
    for (auto& s : shapes) {
        if (plan == Plan::ShortLines) {
            const float x = rng.Uniform(0, kW), y = rng.Uniform(0, kH);
            // Draws inside braces are evaluated left to right, which keeps the sequence the same
            // with every compiler.
            s = {{x, y, 0}, {x + rng.Uniform(-35, 35), y + rng.Uniform(-35, 35), 0}};
        } else if (plan == Plan::LongLines) {
            // From one edge of the window to the opposite one.
            if (rng.Next() & 1)
                s = {{-5, rng.Uniform(0, kH), 0}, {kW + 5, rng.Uniform(0, kH), 0}};
            else
                s = {{rng.Uniform(0, kW), -5, 0}, {rng.Uniform(0, kW), kH + 5, 0}};
        } else {
            // A random walk of 10 points, hence 9 segments, each at most 12 pixels along either
            // axis. It may leave the screen, so clipping is part of the work.
            float x = rng.Uniform(0, kW), y = rng.Uniform(0, kH);
            for (int k = 0; k < 10; ++k) {
                s.push_back({x, y, 0});
                x += rng.Uniform(-12, 12);
                y += rng.Uniform(-12, 12);
            }
        }
    }
    return shapes;
}

std::unique_ptr<Zeichna::CDxfDraw> PlanDocument(Plan plan, int n)
{
    auto draw = std::make_unique<Zeichna::CDxfDraw>();
    const uint32_t colours[4] = {0x0000FF, 0x00A000, 0xC00000, 0x808080};
    int i = 0;
    for (const auto& s : PlanShapes(plan, n)) {
        auto* line = new Zeichna::CDxfLine(s.data(), s.size(), false);
        line->SetColor(colours[i & 3]);
        // Every tenth entity. These indices are even, so the wide lines use only the first and
        // third colour.
        if (plan == Plan::WideMix && i % 10 == 0) {
            // Four pixels wide, filled.
            line->SetLeftWidth(2);
            line->SetRightWidth(2);
            line->SetFilled(1);
        }
        draw->AddEntityImpl(line, false);
        ++i;
    }
    return draw;
}

// A whole redraw of the document into the back buffer, as a view paints it.
void BM_DocumentRedraw(benchmark::State& state)
{
    const auto plan = static_cast<Plan>(state.range(0));
    // Built once outside the loop; building 100000 entities is not part of the time.
    const auto draw = PlanDocument(plan, 100000);
    CDC cdc(std::make_unique<gdi::RasterDevice>(kW, kH));
    Zeichna::DrawContextGDI dc;
    dc.SetMapping(Zeichna::fRect(0, kH, kW, 0), RECT{0, 0, kW, kH}, 0);
    const RECT all{0, 0, kW, kH};
    for (auto _ : state) {
        // Clearing is timed as well, to match the memset in the plain loop.
        cdc.FillSolidRect(all, gdi::RGB(255, 255, 255));
        dc.BeginDraw(&cdc);
        draw->Draw2D(dc, 0);
        dc.EndDraw();
    }
}
BENCHMARK(BM_DocumentRedraw)
    ->ArgName("plan")
    ->Arg(static_cast<int>(Plan::ShortLines))
    ->Arg(static_cast<int>(Plan::Polylines))
    ->Arg(static_cast<int>(Plan::LongLines))
    ->Arg(static_cast<int>(Plan::WideMix))
    ->Unit(benchmark::kMillisecond);

// The plain loop over the same shapes: clear with memset, then step every
// segment with a textbook Bresenham into a plain buffer, clipped per pixel.
void BM_PlainLoopRedraw(benchmark::State& state)
{
    const auto shapes = PlanShapes(static_cast<Plan>(state.range(0)), 100000);
    std::vector<uint32_t> buffer(static_cast<size_t>(kW) * kH);
    for (auto _ : state) {
        std::memset(buffer.data(), 0xFF, buffer.size() * sizeof(uint32_t));
        uint32_t colour = 0;
        for (const auto& s : shapes) {
            // A running number instead of a real colour: only the store matters here.
            ++colour;
            for (size_t k = 0; k + 1 < s.size(); ++k) {
                // Adding 0.5 and taking the floor rounds to the nearest pixel on both sides of
                // zero. A bare cast truncates towards zero and would move -0.7 + 0.5 = -0.2 to
                // pixel 0 instead of -1.
                int x0 = static_cast<int>(std::floor(s[k].x + 0.5f)), y0 = static_cast<int>(std::floor(s[k].y + 0.5f));
                const int x1 = static_cast<int>(std::floor(s[k + 1].x + 0.5f));
                const int y1 = static_cast<int>(std::floor(s[k + 1].y + 0.5f));
                const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
                const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
                // dy is kept negative, so err holds the balance of both axes. From (0,0) to (4,2)
                // err starts at 2 and the loop sets (0,0), (1,1), (2,1) and (3,2). The end point
                // is left out, so a joint of a polyline is written once and a segment of zero
                // length writes nothing.
                int err = dx + dy;
                while (x0 != x1 || y0 != y1) {
                    // As unsigned, a negative coordinate becomes a huge number, so one comparison
                    // checks both bounds.
                    if (static_cast<unsigned>(x0) < static_cast<unsigned>(kW) &&
                        static_cast<unsigned>(y0) < static_cast<unsigned>(kH))
                        buffer[static_cast<size_t>(y0) * kW + x0] = colour;
                    const int e2 = 2 * err;
                    if (e2 >= dy) err += dy, x0 += sx;
                    if (e2 <= dx) err += dx, y0 += sy;
                }
            }
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoopRedraw)
    ->ArgName("plan")
    ->Arg(static_cast<int>(Plan::ShortLines))
    ->Arg(static_cast<int>(Plan::Polylines))
    ->Arg(static_cast<int>(Plan::LongLines))
    ->Unit(benchmark::kMillisecond);

} // namespace
