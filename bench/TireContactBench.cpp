// The tyre-contact traces at their most: 20 traces of 500 points each, as
// points alone and drawn into a recording context (which stores every call,
// so it is an upper bound of the drawing). Beside them a plain loop that
// turns and shifts the same 10,000 points. Also the nearest tyre size in a
// list of 10,000, beside a plain minimum loop over the radii.
#include "program/model/vehicledata/TireContactControl.h"
#include "program/model/vehicledata/TireContactTraces.h"
#include "program/model/vehicledata/TireSizeList.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/tensa/Units.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

TireContactParams Busy()
{
    TireContactParams t;
    t.traceCount = 20;
    t.bodyTracesOnly = 0;
    t.speed2 = 10 / Tensa::kMsToKmh;
    t.initialDistance = -0.5;
    return t;
}

void BM_TracePoints20(benchmark::State& state)
{
    const TireContactParams t = Busy();
    for (auto _ : state)
        for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(TireContact::TracePoints(t, i));
}
BENCHMARK(BM_TracePoints20)->Unit(benchmark::kMicrosecond);

void BM_CalcTraces20(benchmark::State& state)
{
    const TireContactParams t = Busy();
    Zeichna::RecordingDrawContext dc;
    for (auto _ : state) {
        dc.Clear();
        TireContact::CalcTraces(dc, t);
        benchmark::DoNotOptimize(dc.calls.data());
    }
}
BENCHMARK(BM_CalcTraces20)->Unit(benchmark::kMicrosecond);

void BM_PlainRotationLoop(benchmark::State& state)
{
    const double w1 = (30 / Tensa::kMsToKmh) / 0.298, dt = 2 * M_PI / w1 / 500;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < 20; ++i) {
            const double rho = 0.298 - 0.02 * i;
            for (int k = 0; k < 500; ++k) {
                const double a = M_PI / 2 - w1 * k * dt;
                sum += rho * std::cos(a) + rho * std::sin(a) + 8.33 * k * dt;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainRotationLoop)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

std::vector<TireSizeEntry> ManySizes()
{
    std::vector<TireSizeEntry> sizes(10000);
    for (size_t i = 0; i < sizes.size(); ++i) sizes[i].radius = 0.2 + 0.00005 * double(i);
    return sizes;
}

void BM_NearestTireSize10000(benchmark::State& state)
{
    const std::vector<TireSizeEntry> sizes = ManySizes();
    for (auto _ : state) benchmark::DoNotOptimize(NearestTireSize(sizes, 0.4321));
}
BENCHMARK(BM_NearestTireSize10000)->Unit(benchmark::kMicrosecond);

void BM_PlainMinimumLoop10000(benchmark::State& state)
{
    std::vector<double> radii(10000);
    for (size_t i = 0; i < radii.size(); ++i) radii[i] = 0.2 + 0.00005 * double(i);
    for (auto _ : state) {
        double best = 1e300;
        for (const double r : radii) best = std::min(best, std::abs(r - 0.4321));
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_PlainMinimumLoop10000)->Unit(benchmark::kMicrosecond);

} // namespace

// The analysis view repainted at 1920 x 1080 over a photo of 24 megapixels
// (6000 x 4000) spanning the view, with 20 traces and the sideswiped wheel;
// beside it a plain nearest-pixel copy of the same photo into a buffer of the
// same size, the least any repaint of the photo costs.
namespace {

constexpr int kPhotoW = 6000, kPhotoH = 4000, kViewW = 1920, kViewH = 1080;

// A bottom-up 24-bit BMP with a colour ramp, written once per run.
const std::filesystem::path& PhotoFile()
{
    static const std::filesystem::path file = [] {
        const std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("contact-photo-" + std::to_string(::getpid()) + ".bmp");
        const uint32_t row = (kPhotoW * 3 + 3) & ~3u, data = row * kPhotoH;
        std::string header(54, '\0');
        auto put32 = [&](size_t at, uint32_t v) {
            for (int k = 0; k < 4; ++k) header[at + size_t(k)] = char(v >> (8 * k));
        };
        header[0] = 'B';
        header[1] = 'M';
        put32(2, 54 + data);
        put32(10, 54);
        put32(14, 40);
        put32(18, kPhotoW);
        put32(22, kPhotoH);
        header[26] = 1;
        header[28] = 24;
        put32(34, data);
        std::string pixels(data, '\0');
        for (int y = 0; y < kPhotoH; ++y)
            for (int x = 0; x < kPhotoW; ++x) {
                char* p3 = &pixels[size_t(y) * row + size_t(x) * 3];
                p3[0] = char(x);
                p3[1] = char(y);
                p3[2] = char(x + y);
            }
        std::ofstream(p, std::ios::binary) << header << pixels;
        return p;
    }();
    return file;
}

struct RemovePhoto {
    ~RemovePhoto()
    {
        std::error_code ec;
        std::filesystem::remove(PhotoFile(), ec);
    }
};

void BM_ContactViewRepaint1080p(benchmark::State& state)
{
    static RemovePhoto cleanup;
    CTireContactImage t;
    if (!t.LoadPhoto(PhotoFile())) {
        state.SkipWithError("the photo was not read");
        return;
    }
    TireContact::FitPhotoToView(t);
    t.traceCount = 20;
    t.bodyTracesOnly = 0;
    t.speed2 = 10 / Tensa::kMsToKmh;
    CDC cdc(std::make_unique<gdi::RasterDevice>(kViewW, kViewH));
    const RECT client{1, 1, kViewW - 1, kViewH - 1};
    auto paint = [&] {
        Zeichna::DrawContextGDI context;
        context.BeginDraw(&cdc);
        TireContact::DrawContactView(&cdc, context, t, client);
        context.EndDraw();
    };
    paint(); // the first paint reads and scales the photo for this view
    for (auto _ : state) paint();
    t.photo.Clear();
}
BENCHMARK(BM_ContactViewRepaint1080p)->Unit(benchmark::kMillisecond);

void BM_PlainPhotoCopy1080p(benchmark::State& state)
{
    std::vector<uint32_t> photo(size_t(kPhotoW) * kPhotoH);
    for (size_t i = 0; i < photo.size(); ++i) photo[i] = uint32_t(i * 2654435761u);
    std::vector<uint32_t> view(size_t(kViewW) * kViewH);
    for (auto _ : state) {
        for (int y = 0; y < kViewH; ++y) {
            const uint32_t* src = &photo[size_t(y * kPhotoH / kViewH) * kPhotoW];
            for (int x = 0; x < kViewW; ++x) view[size_t(y) * kViewW + size_t(x)] = src[x * kPhotoW / kViewW];
        }
        benchmark::DoNotOptimize(view.data());
    }
}
BENCHMARK(BM_PlainPhotoCopy1080p)->Unit(benchmark::kMillisecond);

} // namespace
