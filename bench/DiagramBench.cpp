// The diagrams' curve building, filtered copies, the two result-file
// readers, painting, the cursor and the two exports, each beside a plain
// loop or library call over the same data.
#include "kzvlib/CFC.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/fw/Profile.h"
#include "program/project/diagrams/DiaWindow.h"
#include "program/project/diagrams/MadymoTimeHistory.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kCars = 32;
constexpr int kSteps = 10000;
constexpr int kWheels = 4;

// 32 vehicles of four wheels with 10,000 data sets each, made once.
void MakeHistories()
{
    // The vehicles are global and shared by several benchmarks, so later calls return at once and
    // keep whatever those benchmarks have changed.
    static bool made = false;
    if (made) return;
    made = true;
    g_nCars = kCars;
    for (int v = 0; v < kCars; ++v) {
        CCar& car = g_Cars[v];
        car.m_nWheels = kWheels;
        car.m_strName = L"Car" + std::to_wstring(v);
        for (int k = 0; k < kSteps; ++k) {
            CDataSet* set = car.CreateDataSet();
            set->time = k * 0.001;
            set->wheels = kWheels;
            // A sawtooth of 100 steps with a small offset per wheel: step 250 of wheel 2 gets 4000
            // + 2 + 50 = 4052.
            for (int j = 0; j < kWheels; ++j) set->wheelState[j].fz = 4000 + j + k % 100;
            car.AddDataSetAtEnd(set);
        }
    }
}

void BM_BuildWheelForces(benchmark::State& state)
{
    MakeHistories();
    CDiaWindow w;
    w.m_nType = 8;
    for (auto _ : state) {
        // The window is reused, so passes after the first rebuild curves that already exist.
        w.BuildCurves();
        benchmark::DoNotOptimize(w.m_YCurves.data());
    }
    // 32 * 10,000 * 4 = 1,280,000 values per pass, the same count as in the plain loop.
    state.SetItemsProcessed(state.iterations() * kCars * kSteps * kWheels);
}
BENCHMARK(BM_BuildWheelForces)->Unit(benchmark::kMillisecond);

// The same values copied into per-wheel arrays by hand.
void BM_PlainWheelForceLoop(benchmark::State& state)
{
    MakeHistories();
    std::vector<std::vector<double>> x(kCars * kWheels), y(kCars * kWheels);
    for (auto _ : state) {
        // clear keeps the capacity, so only the first pass pays for growing the arrays.
        for (auto& c : x) c.clear();
        for (auto& c : y) c.clear();
        for (int v = 0; v < kCars; ++v)
            for (const CDataSet* d = g_Cars[v].GetFirstPos(); d; d = d->next)
                for (int j = 0; j < kWheels; ++j) {
                    // One array per vehicle and wheel: vehicle 3, wheel 2 goes to index 14. The
                    // force is divided by 1000, so 4052 becomes 4.052.
                    x[v * kWheels + j].push_back(d->time);
                    y[v * kWheels + j].push_back(d->wheelState[j].fz / 1000.0);
                }
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * kCars * kSteps * kWheels);
}
BENCHMARK(BM_PlainWheelForceLoop)->Unit(benchmark::kMillisecond);

void BM_FilterMillionValues(benchmark::State& state)
{
    CDiaWindow w;
    w.m_bImported = 1;
    w.m_nCFCClass = 60;
    w.m_XCurves.resize(1);
    w.m_YCurves.resize(1);
    for (int k = 0; k < 1000000; ++k) {
        // A million samples 0.1 ms apart cover 100 s with a sine of 10 rad/s. The plain filter
        // benchmark uses the same sine at 1 ms.
        w.m_XCurves[0].AddValue(k * 1e-4);
        w.m_YCurves[0].AddValue(std::sin(k * 1e-3));
    }
    for (auto _ : state) {
        w.PrepareFilteredCurves();
        benchmark::DoNotOptimize(w.m_FilteredCurves.data());
    }
}
BENCHMARK(BM_FilterMillionValues)->Unit(benchmark::kMillisecond);

// The filter alone, both ways over the 100,000 samples of 100 s at 1 ms.
void BM_PlainFilterPasses(benchmark::State& state)
{
    std::vector<double> v(100000);
    for (size_t k = 0; k < v.size(); ++k) v[k] = std::sin(k * 1e-2);
    for (auto _ : state) {
        KZVLib::CCFC f;
        f.Init(60, 0.001, v.front());
        // Filters in place, so a later pass starts from data that is already smoothed; the number
        // of samples handled stays the same.
        for (double& s : v) s = f.GetOutput(s);
        // The second run goes backwards from the last filtered sample. Filtering in both
        // directions cancels the time shift that a single pass would leave in the curve.
        f.Init(60, 0.001, v.back());
        for (auto it = v.rbegin(); it != v.rend(); ++it) *it = f.GetOutput(*it);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_PlainFilterPasses)->Unit(benchmark::kMillisecond);

std::filesystem::path BenchFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::filesystem::path(tmp ? tmp : "/tmp");
}

// About 100 MB of each format, written once.
const std::filesystem::path& OccupantFile()
{
    static const std::filesystem::path path = [] {
        const auto p = BenchFolder() / "diagram_bench.lac";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        // Two title lines, the counts 4 and 3, four names and three components. The data blocks
        // below follow these counts: a time line, then four rows of three numbers.
        std::fputs("title\nsecond\n4 3\nHead\nChest\nPelvis\nFemur\nx (m/s**2)\ny (m/s**2)\nz (m/s**2)\n", f);
        long written = 0;
        // fprintf returns the characters written, so whole blocks are added until the total
        // reaches 104,857,600 bytes; the header is not counted.
        for (int k = 0; written < 100L << 20; ++k)
            written += std::fprintf(f,
                                    "%.3f\n 1.234567e+01 -2.345678e+00 3.456789e-01\n 4.5e+00 5.5e+00 6.5e+00\n"
                                    " 7.25e+00 8.25e+00 9.25e+00\n 1.0e+01 1.1e+01 1.2e+01\n",
                                    k * 0.1);
        std::fclose(f);
        return p;
    }();
    return path;
}

const std::filesystem::path& TrackerFile()
{
    static const std::filesystem::path path = [] {
        const auto p = BenchFolder() / "diagram_bench.acc_trk";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fputs("# from node: 4711\n# Y: x-acc\n", f);
        long written = 0;
        for (int k = 0; written < 100L << 20; ++k)
            written += std::fprintf(f, "%.6e %.6e\n", k * 0.01, std::sin(k * 1e-3));
        std::fclose(f);
        return p;
    }();
    return path;
}

void BM_ReadOccupantFile(benchmark::State& state)
{
    const auto& path = OccupantFile();
    const std::wstring wide = path.wstring();
    for (auto _ : state) {
        // Fresh arrays in each pass, so growing and freeing them belongs to the measured time.
        CDiaCurveArray x, y;
        std::wstring title;
        CMadymoTimeHistory reader;
        benchmark::DoNotOptimize(reader.ReadMadymoTimeHistoryFile(wide, x, y, title));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadOccupantFile)->Unit(benchmark::kMillisecond);

void BM_ReadTrackerFile(benchmark::State& state)
{
    const auto& path = TrackerFile();
    const std::wstring wide = path.wstring();
    for (auto _ : state) {
        CDiaCurveArray x, y;
        std::wstring title;
        benchmark::DoNotOptimize(ReadFETrackerFile(wide, x, y, title));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadTrackerFile)->Unit(benchmark::kMillisecond);

// The tracker file's numbers by fgets and strtod, nothing else.
void BM_PlainStrtodOverTrackerFile(benchmark::State& state)
{
    const auto& path = TrackerFile();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        char line[512];
        double sum = 0;
        while (std::fgets(line, sizeof line, f)) {
            char* end = nullptr;
            sum += std::strtod(line, &end);
            // Continues where the first number ended. The two header lines begin with '#', where
            // strtod converts nothing and returns 0, so they leave the sum unchanged.
            sum += std::strtod(end, nullptr);
        }
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_PlainStrtodOverTrackerFile)->Unit(benchmark::kMillisecond);

constexpr int kPaintCurves = 10;
constexpr int kPaintValues = 100000;
constexpr int kWidth = 1920, kHeight = 1080;

// Ten curves of 100,000 values over 100 s, ranged to their data.
void MakePaintCurves(CDiaWindow& w)
{
    w.m_nType = 3;
    // The count has to match the sizes of the two arrays assigned below.
    w.m_nCurves = kPaintCurves;
    w.m_XCurves.assign(kPaintCurves, {});
    w.m_YCurves.assign(kPaintCurves, {});
    for (int i = 0; i < kPaintCurves; ++i) {
        w.m_YCurves[i].m_strName = L"Curve " + std::to_wstring(i);
        w.m_YCurves[i].m_strUnit = L"[m/s]";
        for (int k = 0; k < kPaintValues; ++k) {
            w.m_XCurves[i].AddValue(k * 0.001);
            // The index shifts the phase and raises the amplitude, so the curves differ. The
            // sawtooth of 0 to 0.96 adds fine detail between neighbouring points.
            w.m_YCurves[i].AddValue(std::sin(k * 0.0007 + i) * (10 + i) + (k % 97) * 0.01);
        }
    }
    // Must follow the filling, since the range is taken from the values. BM_PlainPolylines passes
    // the resulting m_Range to its mapping.
    w.AutoRange();
}

void BM_PaintMillionPoints(benchmark::State& state)
{
    CDiaWindow w;
    MakePaintCurves(w);
    CDC dc(std::make_unique<gdi::RasterDevice>(kWidth, kHeight));
    const RECT rect{45, 30, kWidth - 45, kHeight - 30};
    for (auto _ : state) {
        // Clears the last picture. The plain version does the same inside its loop, so the cost
        // appears on both sides.
        dc.PatBlt(0, 0, kWidth, kHeight, gdi::WHITENESS);
        benchmark::DoNotOptimize(w.DrawDiagram(&dc, rect, nullptr, 0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kPaintCurves * kPaintValues);
}
BENCHMARK(BM_PaintMillionPoints)->Unit(benchmark::kMillisecond);

// The same points as polylines straight through the drawing context.
void BM_PlainPolylines(benchmark::State& state)
{
    CDiaWindow w;
    MakePaintCurves(w);
    CDC dc(std::make_unique<gdi::RasterDevice>(kWidth, kHeight));
    const RECT rect{45, 30, kWidth - 45, kHeight - 30};
    Zeichna::DrawContextGDI g;
    // The points are converted to float before the loop, so the plain version times only mapping
    // and drawing.
    std::vector<std::vector<Tensa::Vector2f>> pts(kPaintCurves);
    for (int i = 0; i < kPaintCurves; ++i)
        for (int k = 0; k < kPaintValues; ++k)
            pts[i].emplace_back(static_cast<float>(w.m_XCurves[i].m_Values[k]),
                                static_cast<float>(w.m_YCurves[i].m_Values[k]));
    for (auto _ : state) {
        dc.PatBlt(0, 0, kWidth, kHeight, gdi::WHITENESS);
        g.SetMapping(w.m_Range, rect, 0);
        g.BeginDraw(&dc);
        for (const auto& p : pts) g.DrawPolyline(p.size(), p.data(), 0.0f, false);
        g.EndDraw();
    }
    state.SetItemsProcessed(state.iterations() * kPaintCurves * kPaintValues);
}
BENCHMARK(BM_PlainPolylines)->Unit(benchmark::kMillisecond);

// A view that reports itself visible and hands out the same in-memory context at each request, so
// cursor drawing works without a real window. The context belongs to the view, and callers only
// borrow the pointer.
struct BufferView : DiaWindowView {
    BufferView() : dc(std::make_unique<gdi::RasterDevice>(kWidth, kHeight)) {}
    bool IsVisible() const override { return true; }
    CDC* AcquireDC() override { return &dc; }
    CDC dc;
};

// One step of the time cursor across the window: the old line off, the new
// one on, and the readout of ten curves.
void BM_CursorMove(benchmark::State& state)
{
    CDiaWindow w;
    MakePaintCurves(w);
    BufferView view;
    w.m_pView = &view;
    w.m_ClientRect = {0, 0, kWidth, kHeight};
    // Puts the cursor at a known start before timing begins.
    w.SetCursor(0, 0);
    double x = 0;
    for (auto _ : state) {
        // Starts again at 0 once x has reached 99, so x stays below 99.37 and inside the data,
        // which ends at 99.999. The plain version walks through the same positions.
        x = x >= 99 ? 0 : x + 0.37;
        w.SetCursor(x, 1);
    }
    // The window only borrows the view. Locals are destroyed in reverse order, so the view goes
    // first, and the pointer is cleared to keep the window from holding a dead one.
    w.m_pView = nullptr;
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMicrosecond);

// The same readout by a plain binary search and interpolation per curve.
void BM_PlainCursorValues(benchmark::State& state)
{
    CDiaWindow w;
    MakePaintCurves(w);
    double x = 0;
    for (auto _ : state) {
        x = x >= 99 ? 0 : x + 0.37;
        char text[64];
        for (int i = 0; i < kPaintCurves; ++i) {
            const auto& xv = w.m_XCurves[i].m_Values;
            const auto& yv = w.m_YCurves[i].m_Values;
            const size_t k = static_cast<size_t>(std::lower_bound(xv.begin(), xv.end(), x) - xv.begin());
            // The two neighbours of x, clamped to the array. At x = 0.0005 the search returns 1,
            // so k0 = 0 and k1 = 1. At or before the first value both are 0; beyond the last one
            // both are the last index.
            const size_t k1 = std::min(k, xv.size() - 1), k0 = k ? k - 1 : 0;
            // Equal neighbours would mean dividing by zero, so the value is taken directly.
            // Otherwise it is interpolated: x = 0.0005 lies halfway between the samples at 0 and
            // 0.001.
            const double y = xv[k1] == xv[k0] ? yv[k1] : yv[k0] + (x - xv[k0]) / (xv[k1] - xv[k0]) * (yv[k1] - yv[k0]);
            std::snprintf(text, sizeof text, "%d: %.2lf", i + 1, y);
            benchmark::DoNotOptimize(text);
        }
    }
}
BENCHMARK(BM_PlainCursorValues)->Unit(benchmark::kMicrosecond);

// The text table of the ten curves sampled every 0.001 s (100,000 lines).
void BM_DiaTable(benchmark::State& state)
{
    CDiaWindow w;
    MakePaintCurves(w);
    w.m_bImported = 1;
    // The step width reaches the export as text through the profile, not as an argument, so it is
    // set before the loop.
    fw::AppProfile().WriteString(L"DIAGRAMS", L"DIAEXPORTSTEPWIDTH", L"0.001");
    std::string table;
    for (auto _ : state) {
        w.FormatDiaTable(table);
        benchmark::DoNotOptimize(table.data());
    }
    // Uses the length of the last table, which holds because the inputs don't change between
    // passes.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(table.size()));
}
BENCHMARK(BM_DiaTable)->Unit(benchmark::kMillisecond);

// The same numbers printed by a plain loop.
void BM_PlainTablePrint(benchmark::State& state)
{
    CDiaWindow w;
    MakePaintCurves(w);
    std::string table;
    for (auto _ : state) {
        table.clear();
        char text[64];
        for (int k = 0; k < kPaintValues; ++k) {
            // snprintf runs before append is entered, so the buffer is filled by then, and its
            // return value is the number of characters to append. The numbers here are far shorter
            // than the 64 bytes.
            table.append(text, static_cast<size_t>(std::snprintf(text, sizeof text, "%.4lf", k * 0.001)));
            for (int i = 0; i < kPaintCurves; ++i)
                table.append(
                    text, static_cast<size_t>(std::snprintf(text, sizeof text, "\t%lf", w.m_YCurves[i].m_Values[k])));
            table += "\r\n";
        }
        benchmark::DoNotOptimize(table.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(table.size()));
}
BENCHMARK(BM_PlainTablePrint)->Unit(benchmark::kMillisecond);

// The motion file of 32 vehicles with 10,000 data sets each, stored every
// 0.05 s as the file samples them: 10,000 records per vehicle.
void BM_CedFile(benchmark::State& state)
{
    MakeHistories();
    for (int v = 0; v < kCars; ++v) {
        int k = 0;
        // Spreads the shared histories from 1 ms to 50 ms per step, so the last set lies at 499.95
        // s. MakeHistories does not restore the old times, so a benchmark that runs later sees
        // these.
        for (CDataSet* d = g_Cars[v].GetFirstPos(); d; d = d->next) d->time = 0.05 * k++;
    }
    CDiaWindow w;
    const auto path = std::filesystem::temp_directory_path() / "bench.ced";
    for (auto _ : state) benchmark::DoNotOptimize(w.WriteCedFile(path.wstring()));
    // The size is read after the loop and before the file is removed.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_CedFile)->Unit(benchmark::kMillisecond);

// As many doubles written by a plain fwrite.
void BM_PlainFileWrite(benchmark::State& state)
{
    const auto path = std::filesystem::temp_directory_path() / "bench.raw";
    // 32 * 10,000 * 18 = 5,760,000 doubles, or 46,080,000 bytes. Their value is irrelevant here
    // because they are written as raw bytes without formatting.
    std::vector<double> values(static_cast<size_t>(kCars) * kSteps * 18);
    for (auto _ : state) {
        // Opening and closing are timed too, and the mode truncates the file, so each pass writes
        // it from the start.
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(values.data(), sizeof(double), values.size(), f);
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(values.size() * sizeof(double)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_PlainFileWrite)->Unit(benchmark::kMillisecond);

} // namespace
