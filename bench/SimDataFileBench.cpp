// Reading a vehicle motion text file of 100,000 lines into a vehicle,
// beside a plain scan of the same file with the C library's own reader.
#include "platform/fw/CodePage.h"
#include "program/windows/planview/ColvexView.h"
#include "program/model/vehicle/Car.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Removed again when the program ends.
struct TempFile {
    std::filesystem::path path;
    ~TempFile()
    {
        // The error_code overload reports a failed removal instead of throwing, since an exception
        // leaving this destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const std::filesystem::path& MotionFile()
{
    // Built on the first call and only returned after that, so both benchmarks and FileBytes work
    // on the same file.
    static const TempFile file{[] {
        const std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("motion-" + std::to_string(::getpid()) + ".txt");
        std::ofstream out(p, std::ios::binary);
        // Four heading lines stand before the data. BM_PlainScanfOfTheFile skips exactly four, so
        // the two must change together.
        out << "0\nvehicle 1\nunits\ncolumns\n";
        char line[200];
        for (int i = 0; i < 100000; ++i) {
            const double t = i * 0.01;
            // Ten columns a row, as many as the plain scan's sscanf demands before it counts a
            // row. Row 100 has t = 1.00 and reads "1.00 13.9000 0.5000 0.0000 0.10 -0.20 0.300
            // 49.96 1.50 0.00".
            std::snprintf(line, sizeof line, "%.2f %.4f %.4f 0.0000 0.10 -0.20 %.3f %.2f %.2f 0.00\n", t, t * 13.9,
                          t * 0.5, i * 0.003, 50.0 - i * 0.0004, 1.5);
            out << line;
        }
        // The stream closes as the lambda returns, so the text is complete on disk before a caller
        // opens or measures it.
        return p;
    }()};
    return file.path;
}

int64_t FileBytes()
{
    return static_cast<int64_t>(std::filesystem::file_size(MotionFile()));
}

void BM_PlainScanfOfTheFile(benchmark::State& state)
{
    const std::string path = MotionFile().string();
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "r");
        char line[256];
        double v[10], sum = 0;
        for (int i = 0; i < 4; ++i) std::fgets(line, sizeof line, f);
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                            &v[6], &v[7], &v[8], &v[9]) == 10)
                sum += v[1];
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes());
}
BENCHMARK(BM_PlainScanfOfTheFile)->Unit(benchmark::kMillisecond);

void BM_ReadSimDataFile(benchmark::State& state)
{
    g_nCars = 1;
    CColvexView view;
    const std::wstring path = fw::FromUtf8(MotionFile().string());
    for (auto _ : state) {
        view.ReadSimDataFile(path);
        benchmark::DoNotOptimize(g_Cars[0].GetDataSetCount());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes());
    // The vehicle is global and outlives this function, so its data sets are freed and the count
    // goes back to zero before another benchmark runs.
    g_Cars[0].FreeAllDataSets();
    g_nCars = 0;
}
BENCHMARK(BM_ReadSimDataFile)->Unit(benchmark::kMillisecond);

} // namespace
