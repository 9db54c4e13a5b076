// The photos of one catalogue entry found in a picture folder of 10,000
// files, beside a plain existence test of the same names.
#include "platform/fw/TempFolder.h"
#include "program/model/collision/EESCatalogueData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        const auto dir = fw::PrivateTempDir();
        if (!dir) return std::filesystem::path();
        const std::filesystem::path path = *dir / "ees_pic";
        std::filesystem::create_directories(path);
        for (int i = 0; i < 10000; ++i) std::ofstream(path / ("E" + std::to_string(i) + "ak.jpg"));
        std::ofstream(path / "E5000a.jpg");
        std::ofstream(path / "E5000bk.jpg");
        // A catalogue's folder changed long before it is browsed.
        std::error_code ec;
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1),
                                         ec);
        return path;
    }();
    return folder;
}

void PhotoSetOfOneEntry(benchmark::State& state)
{
    const std::wstring dirs = Folder().wstring() + L"/";
    for (auto _ : state) benchmark::DoNotOptimize(EESPhotoSet(dirs, L"E5000", L"AZT"));
}
BENCHMARK(PhotoSetOfOneEntry)->Unit(benchmark::kMillisecond);

// The same letters tested with exact names only.
void PlainExistenceTests(benchmark::State& state)
{
    const std::filesystem::path folder = Folder();
    for (auto _ : state) {
        int found = 0;
        for (wchar_t letter = L'a'; letter <= L'z'; ++letter) {
            const std::wstring base = L"E5000" + std::wstring(1, letter);
            std::error_code ec;
            found += std::filesystem::exists(folder / (base + L".jpg"), ec) ||
                     std::filesystem::exists(folder / (base + L"k.jpg"), ec);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(PlainExistenceTests)->Unit(benchmark::kMillisecond);

} // namespace
