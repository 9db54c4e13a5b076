// The diagrams' curve building, filtered copies and the two result-file
// readers, each beside a plain loop over the same data.
#include "kzvlib/CFC.h"
#include "program/diagrams/DiaWindow.h"
#include "program/diagrams/MadymoTimeHistory.h"
#include "program/vehicle/Car.h"
#include "program/vehicle/DataSet.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kCars = 32;
constexpr int kSteps = 10000;
constexpr int kWheels = 4;

// 32 vehicles of four wheels with 10,000 data sets each, made once.
void MakeHistories()
{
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
        w.BuildCurves();
        benchmark::DoNotOptimize(w.m_YCurves.data());
    }
    state.SetItemsProcessed(state.iterations() * kCars * kSteps * kWheels);
}
BENCHMARK(BM_BuildWheelForces)->Unit(benchmark::kMillisecond);

// The same values copied into per-wheel arrays by hand.
void BM_PlainWheelForceLoop(benchmark::State& state)
{
    MakeHistories();
    std::vector<std::vector<double>> x(kCars * kWheels), y(kCars * kWheels);
    for (auto _ : state) {
        for (auto& c : x) c.clear();
        for (auto& c : y) c.clear();
        for (int v = 0; v < kCars; ++v)
            for (const CDataSet* d = g_Cars[v].GetFirstPos(); d; d = d->next)
                for (int j = 0; j < kWheels; ++j) {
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
        for (double& s : v) s = f.GetOutput(s);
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
        std::fputs("title\nsecond\n4 3\nHead\nChest\nPelvis\nFemur\nx (m/s**2)\ny (m/s**2)\nz (m/s**2)\n", f);
        long written = 0;
        for (int k = 0; written < 100L << 20; ++k)
            written += std::fprintf(f, "%.3f\n 1.234567e+01 -2.345678e+00 3.456789e-01\n 4.5e+00 5.5e+00 6.5e+00\n"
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
        for (int k = 0; written < 100L << 20; ++k) written += std::fprintf(f, "%.6e %.6e\n", k * 0.01, std::sin(k * 1e-3));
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
            sum += std::strtod(end, nullptr);
        }
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_PlainStrtodOverTrackerFile)->Unit(benchmark::kMillisecond);

} // namespace
