// Saving and loading a site plan of plain lines through the archive and the
// section generations, in memory and through a file in the page cache, beside
// memcpy and fwrite/fread of the same number of bytes; and building the plan.
#include "platform/fw/MessageService.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Zeichna::CBinInputFile;
using Zeichna::CBinOutputFile;
using Zeichna::CDxfDraw;
using Zeichna::CDxfLine;

constexpr int32_t kArchiveVersion = 0x13131442;
constexpr int32_t kChunkVersion = 0x13131421;
constexpr int64_t kLines = 1000000;
// Large enough for the whole stream of a million lines.
constexpr uint32_t kWholeStream = 0xC0000000u;

// A folder of its own below the temporary folder, removed at exit. The
// path is never destroyed: a static one went before the exit handler ran,
// which then removed nothing and left the folder behind.
const std::filesystem::path& BenchFolder()
{
    static const std::filesystem::path* const folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "colvex-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        auto* path = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(BenchFolder(), ignored);
        });
        return path;
    }();
    return *folder;
}

std::wstring BenchFile(const char* name)
{
    const std::string path = (BenchFolder() / name).string();
    return std::wstring(path.begin(), path.end());
}

void AddLines(CDxfDraw& draw, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        const float x = static_cast<float>(i % 1000), y = static_cast<float>(i / 1000);
        draw.AddEntityImpl(new CDxfLine(Tensa::Vector3f(x, y, 0), Tensa::Vector3f(x + 0.5f, y + 0.25f, 0),
                                        Tensa::Vector3f(0, 0, 1), 0.0f),
                           false);
    }
}

// One plan for all benchmarks: building it takes longer than a save.
const CDxfDraw& Plan()
{
    static const std::unique_ptr<CDxfDraw> draw = [] {
        auto d = std::make_unique<CDxfDraw>();
        AddLines(*d, kLines);
        return d;
    }();
    return *draw;
}

// The stream of a generation, saved once, as a file.
const std::wstring& SavedFile(int32_t version)
{
    static std::wstring files[2];
    std::wstring& path = files[version == kArchiveVersion ? 0 : 1];
    if (path.empty()) {
        path = BenchFile(version == kArchiveVersion ? "archive.bin" : "chunks.bin");
        CBinOutputFile out;
        out.Open(path);
        Plan().SaveObjects(out, version);
        out.Close();
    }
    return path;
}

int64_t FileSize(const std::wstring& path)
{
    return static_cast<int64_t>(std::filesystem::file_size(std::string(path.begin(), path.end())));
}

// Arguments: the generation (0 archive, 1 sections) and the medium (0 memory, 1 file).
int32_t VersionOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? kArchiveVersion : kChunkVersion;
}
bool ThroughFile(const benchmark::State& state)
{
    return state.range(1) != 0;
}

void BM_BuildPlan(benchmark::State& state)
{
    for (auto _ : state) {
        auto draw = std::make_unique<CDxfDraw>();
        AddLines(*draw, state.range(0));
        state.PauseTiming();
        draw.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildPlan)->Arg(kLines)->Unit(benchmark::kMillisecond);

void BM_SavePlan(benchmark::State& state)
{
    const int32_t version = VersionOf(state);
    const CDxfDraw& draw = Plan();
    const std::wstring path = BenchFile("save.bin");
    // In memory one stream large enough for the whole plan is written over
    // again and again: fresh memory for every save would measure the system's
    // page faults, not the writer.
    static CBinOutputFile memory(1 << 20, kWholeStream);
    int64_t bytes = 0;
    for (auto _ : state) {
        if (ThroughFile(state)) {
            CBinOutputFile out;
            out.Open(path);
            draw.SaveObjects(out, version);
            bytes = static_cast<int64_t>(out.GetLength());
            out.Close();
        } else {
            memory.Seek(0, fw::CFile::begin);
            draw.SaveObjects(memory, version);
            bytes = static_cast<int64_t>(memory.GetPosition());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SavePlan)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"sections", "file"})->Unit(benchmark::kMillisecond);

void BM_LoadPlan(benchmark::State& state)
{
    const std::wstring& path = SavedFile(VersionOf(state));
    const int64_t bytes = FileSize(path);
    fw::ScopedRecordingMessages messages;
    // In memory the reader's buffer holds the whole stream, read once for
    // every run of the benchmark.
    static CBinInputFile memories[2] = {CBinInputFile(static_cast<uint32_t>(FileSize(SavedFile(kArchiveVersion)))),
                                        CBinInputFile(static_cast<uint32_t>(FileSize(SavedFile(kChunkVersion))))};
    static bool opened[2] = {};
    CBinInputFile& memory = memories[state.range(0)];
    if (!opened[state.range(0)]) opened[state.range(0)] = memory.Open(path);
    for (auto _ : state) {
        CBinInputFile file;
        CBinInputFile* in = &memory;
        if (ThroughFile(state)) {
            file.Open(path);
            in = &file;
        }
        in->Seek(0, fw::CFile::begin);
        auto draw = std::make_unique<CDxfDraw>();
        if (!draw->ReadObjects(*in, false) || draw->GetNumEntities() != static_cast<uint64_t>(kLines))
            state.SkipWithError("the plan did not load");
        state.PauseTiming();
        draw.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LoadPlan)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"sections", "file"})->Unit(benchmark::kMillisecond);

// The same number of bytes as the archive stream copied in memory, and
// written and read back through the C library's buffered files.
void BM_CopyBaseline(benchmark::State& state)
{
    const int64_t bytes = FileSize(SavedFile(kArchiveVersion));
    std::vector<unsigned char> from(static_cast<size_t>(bytes), 0x5A), to(static_cast<size_t>(bytes));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_CopyBaseline)->Unit(benchmark::kMillisecond);

void BM_FwriteBaseline(benchmark::State& state)
{
    const int64_t bytes = FileSize(SavedFile(kArchiveVersion));
    const std::string path = (BenchFolder() / "fwrite.bin").string();
    std::vector<unsigned char> data(static_cast<size_t>(bytes), 0x5A);
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) state.SkipWithError("fwrite failed");
        if (f) std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_FwriteBaseline)->Unit(benchmark::kMillisecond);

void BM_FreadBaseline(benchmark::State& state)
{
    const std::wstring& path = SavedFile(kArchiveVersion);
    const int64_t bytes = FileSize(path);
    const std::string narrow(path.begin(), path.end());
    std::vector<unsigned char> data(static_cast<size_t>(bytes));
    for (auto _ : state) {
        FILE* f = std::fopen(narrow.c_str(), "rb");
        if (!f || std::fread(data.data(), 1, data.size(), f) != data.size()) state.SkipWithError("fread failed");
        if (f) std::fclose(f);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_FreadBaseline)->Unit(benchmark::kMillisecond);

} // namespace
