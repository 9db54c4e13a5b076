// Reading a large text DXF file of simple entities into a whole drawing, and
// the same file through Debian's streaming DXF parser, which keeps nothing.
#include "platform/fw/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/interchange/DxfReader.h"

#include <benchmark/benchmark.h>
#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Generates a DXF text of at least 40 MiB in memory, writes it to a temporary folder and times two
// readers on that one file. The first benchmark to ask for the file creates it, and both skip when
// it has size 0. Each run goes through Rate, which measures processor time around the read alone.
// The streaming parser's rates are collected in a global, and the drawing reader then divides its
// own rate by their median, so the streaming benchmark has to run first for the ratio to appear.
constexpr size_t kFileBytes = 40u << 20;

// Appends code and value lines to the caller's string, which it holds by reference, so that string
// must outlive the writer.
class DxfWriter {
public:
    explicit DxfWriter(std::string& out) : m_out(out) {}
    void Group(int code, std::string_view value)
    {
        Number(code);
        m_out += '\n';
        m_out += value;
        m_out += '\n';
    }
    // Fixed notation with four decimals, so 0.35 becomes 0.3500. The overload is picked by the
    // literal's type: a coordinate of zero must be written 0.0, since a plain 0 would go to the
    // int version.
    void Group(int code, double value)
    {
        Number(code);
        m_out += '\n';
        char text[32];
        const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
        m_out.append(text, r.ptr);
        m_out += '\n';
    }
    void Group(int code, int value)
    {
        Number(code);
        m_out += '\n';
        Number(value);
        m_out += '\n';
    }
    // Handle, owner and the subclass markers an R2000 writer puts before the geometry.
    void Head(const char* kind, const char* subclass, int layer)
    {
        Group(0, kind);
        // The counter is raised before use and written in hexadecimal, so the first handle is 101
        // and no two entities share one.
        char handle[16];
        const auto r = std::to_chars(handle, handle + sizeof handle, ++m_handle, 16);
        Group(5, std::string_view(handle, static_cast<size_t>(r.ptr - handle)));
        Group(100, "AcDbEntity");
        Group(8, kLayers[layer % 4]);
        Group(100, subclass);
    }

    // The layer table and the entities both take their names from here, so an entity never refers
    // to an undeclared layer.
    static constexpr const char* kLayers[4] = {"0", "ROAD", "VEHICLE A", "VEHICLE B"};

private:
    void Number(long long v)
    {
        char text[24];
        const auto r = std::to_chars(text, text + sizeof text, v);
        m_out.append(text, r.ptr);
    }
    std::string& m_out;
    unsigned m_handle = 0x100;
};

// About kFileBytes of lines, light and old-style polylines, texts and arcs.
std::string MakeDrawing()
{
    std::string out;
    // The extra 1 MiB takes the last entity's overshoot and the closing groups, so the string
    // doesn't reallocate while it grows.
    out.reserve(kFileBytes + (1 << 20));
    DxfWriter w(out);
    w.Group(0, "SECTION");
    w.Group(2, "HEADER");
    w.Group(9, "$ACADVER");
    w.Group(1, "AC1015");
    w.Group(0, "ENDSEC");
    w.Group(0, "SECTION");
    w.Group(2, "TABLES");
    w.Group(0, "TABLE");
    w.Group(2, "LAYER");
    w.Group(70, 4);
    for (int i = 0; i < 4; ++i) {
        w.Group(0, "LAYER");
        w.Group(2, DxfWriter::kLayers[i]);
        w.Group(70, 0);
        w.Group(62, i + 1);
        w.Group(6, "CONTINUOUS");
    }
    w.Group(0, "ENDTAB");
    w.Group(0, "ENDSEC");
    w.Group(0, "SECTION");
    w.Group(2, "ENTITIES");
    // The size is tested only between entities, so the last one is always complete and the text
    // ends slightly above the limit.
    for (int i = 0; out.size() < kFileBytes; ++i) {
        // A grid of 1000 entities per row; the integer division picks the row. For i = 2503, x is
        // 503 * 1.25 = 628.75 and y is 2 * 0.75 = 1.5.
        const double x = (i % 1000) * 1.25, y = (i / 1000) * 0.75;
        switch (i % 5) {
        case 0:
        case 1:
            w.Head("LINE", "AcDbLine", i);
            w.Group(10, x);
            w.Group(20, y);
            w.Group(30, 0.0);
            w.Group(11, x + 3.5);
            w.Group(21, y - 1.25);
            w.Group(31, 0.0);
            break;
        case 2:
            w.Head("LWPOLYLINE", "AcDbPolyline", i);
            w.Group(90, 5);
            w.Group(70, 0);
            for (int k = 0; k < 5; ++k) {
                w.Group(10, x + k);
                w.Group(20, y + (k % 2) * 0.5);
            }
            break;
        case 3:
            w.Head("TEXT", "AcDbText", i);
            w.Group(10, x);
            w.Group(20, y);
            w.Group(30, 0.0);
            w.Group(40, 0.35);
            w.Group(1, "Skid mark 12.4 m");
            w.Group(100, "AcDbText");
            break;
        default:
            w.Head("ARC", "AcDbCircle", i);
            w.Group(10, x);
            w.Group(20, y);
            w.Group(30, 0.0);
            w.Group(40, 2.5);
            w.Group(100, "AcDbArc");
            w.Group(50, 15.0);
            w.Group(51, 165.0);
            break;
        }
        // Comes after every tenth arc, as i % 50 == 49 implies i % 5 == 4.
        if (i % 50 == 49) {
            w.Head("POLYLINE", "AcDb2dPolyline", i);
            // Code 66 announces that vertices follow as entities of their own; the SEQEND below
            // closes the run.
            w.Group(66, 1);
            w.Group(70, 0);
            for (int k = 0; k < 4; ++k) {
                w.Head("VERTEX", "AcDbVertex", i);
                w.Group(10, x + k);
                w.Group(20, y - k);
                w.Group(30, 0.0);
            }
            w.Head("SEQEND", "AcDbEntity", i);
        }
    }
    w.Group(0, "ENDSEC");
    w.Group(0, "EOF");
    return out;
}

// The generated file in a private temporary folder, removed at the end.
struct BenchFile {
    BenchFile()
    {
        const auto base = fw::PrivateTempDir();
        // Leaves the folder empty and the size 0, which makes the benchmarks skip and the
        // destructor delete nothing.
        if (!base) return;
        folder = *base / ("dxfbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The reader keeps its import setting in the profile: not the user's.
        setenv("COLVEX_CONFIG_DIR", (folder / "config").c_str(), 1);
        path = folder / "bench.dxf";
        const std::string bytes = MakeDrawing();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the size is taken.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        size = std::filesystem::file_size(path);
    }
    ~BenchFile()
    {
        // With an error code, a failed removal doesn't throw out of the destructor.
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder, path;
    size_t size = 0;
};

const BenchFile& File()
{
    // Built once, on the first call, and removed at program exit; callers fetch it before their
    // timed loop.
    static const BenchFile file;
    return file;
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Bytes per second of processor time of each reader, for the ratio: on a
// shared machine the wall clock measures the neighbours.
std::vector<double> g_dxflibRates;

// Works on a copy, as nth_element reorders its input. With an even count it takes the upper
// middle: of 1, 2, 3, 4 it returns 3. Zero means no rate has been recorded.
double MedianDxflibRate()
{
    if (g_dxflibRates.empty()) return 0;
    std::vector<double> r = g_dxflibRates;
    std::nth_element(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(r.size() / 2), r.end());
    return r[r.size() / 2];
}

// `read` returns what it built; throwing that away is not part of reading.
template <class Read>
double Rate(benchmark::State& state, size_t bytes, Read read)
{
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = CpuSeconds();
        auto result = read();
        // Locals of the callable, such as the parser, are destroyed before it returns and so count
        // as reading; only the returned object is left out.
        seconds += CpuSeconds() - t0;
        state.PauseTiming();
        result.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    return seconds > 0 ? static_cast<double>(state.iterations()) * static_cast<double>(bytes) / seconds : 0;
}

// Counts entities and stores nothing. Vertices are not counted, so a polyline of five points adds
// one.
class CountingAdapter : public DL_CreationAdapter {
public:
    void addLine(const DL_LineData&) override { ++entities; }
    void addArc(const DL_ArcData&) override { ++entities; }
    void addText(const DL_TextData&) override { ++entities; }
    void addPolyline(const DL_PolylineData&) override { ++entities; }
    size_t entities = 0;
};

void BM_DxflibStream(benchmark::State& state)
{
    const BenchFile& file = File();
    if (file.size == 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    size_t entities = 0;
    // The library may call this function several times while it settles the iteration count, and
    // each call adds a rate; hence the median.
    g_dxflibRates.push_back(Rate(state, file.size, [&] {
        auto adapter = std::make_unique<CountingAdapter>();
        DL_Dxf dxf;
        if (!dxf.in(file.path.string(), adapter.get())) state.SkipWithError("dxflib could not read the file");
        entities = adapter->entities;
        return adapter;
    }));
    state.counters["entities"] = static_cast<double>(entities);
}
// Registered ahead of the drawing benchmark, because benchmarks run in registration order by
// default.
BENCHMARK(BM_DxflibStream)->Unit(benchmark::kMillisecond);

void BM_ReadIntoDrawing(benchmark::State& state)
{
    const BenchFile& file = File();
    if (file.size == 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    const std::wstring path = file.path.wstring();
    size_t entities = 0;
    const double rate = Rate(state, file.size, [&] {
        auto drawing = std::make_unique<Zeichna::CDxfDraw>();
        Zeichna::DxfReader reader;
        reader.Read(path.c_str(), drawing.get(), 0);
        entities = drawing->GetNumEntities();
        return drawing;
    });
    state.counters["entities"] = static_cast<double>(entities);
    // Below 1 means slower than the streaming parser: 50 MB/s against 100 MB/s gives 0.5. The
    // counter is left out when that benchmark was filtered away.
    if (const double dxflib = MedianDxflibRate(); dxflib > 0) state.counters["ratio_to_dxflib"] = rate / dxflib;
}
BENCHMARK(BM_ReadIntoDrawing)->Unit(benchmark::kMillisecond);

} // namespace
