// The exchange file (reading a version-105 file of table records, writing a
// drawing of a million lines, reading a site plan of a million entities),
// the VRML import of a million triangles and the Exif record of a 20 MB
// photo, each beside a plain loop over the same bytes.
#include "SitePlanEntities.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/TempFolder.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/interchange/DxfIntFileIO.h"
#include "zeichna/interchange/ExifInfo.h"
#include "zeichna/interchange/VrmlReader.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

using Zeichna::CDxfDraw;

constexpr int kTableRecords = 100000;
constexpr int kWrittenLines = 1000000;
constexpr int kTriangles = 1000000;
// 20 MiB, that is 20971520 bytes.
constexpr size_t kPhotoBytes = 20u << 20;

// Writes the low byte first whatever the host's byte order: 105 becomes 69 00 00 00 in hex.
void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutFloat(std::string& s, float f)
{
    uint32_t v;
    // Copies the bit pattern, not the value; memcpy does this without breaking the aliasing rules.
    std::memcpy(&v, &f, 4);
    Put32(s, v);
}

// Builds the file in memory: a 20-byte tag, version and count, a first table of 21 floats per
// record, six words between the tables, and a second table of 40 floats per record. With 100000
// records each that makes 24400052 bytes. The counts stand before their records, so a loop must
// write exactly as many records as announced, each at its full width, or everything behind it is
// read from the wrong place.
std::string ExchangeFile()
{
    std::string s = "DXFINTERNFILE_BINARY";
    Put32(s, 105);
    Put32(s, kTableRecords);
    for (int i = 0; i < kTableRecords; ++i) {
        const float x = static_cast<float>(i % 1000) * 100.0f;
        // The first field is an integer code stored as the float 32773.0, which a float holds
        // exactly.
        for (const float v : {float(0x8005), 0.0f, 0.0f, x, 0.0f, 0.0f, x + 50.0f, 70.0f, 0.0f}) PutFloat(s, v);
        for (int k = 0; k < 11; ++k) PutFloat(s, 0.0f);
        PutFloat(s, static_cast<float>(i % 4));
    }
    for (int t = 0; t < 4; ++t) Put32(s, 0);
    Put32(s, kTableRecords);
    Put32(s, 0); // no textures
    for (int i = 0; i < kTableRecords; ++i) {
        const float x = static_cast<float>(i % 1000) * 100.0f;
        for (const float v : {5.0f, 0.0f, 0.0f}) PutFloat(s, v);
        for (const float v : {x, 0.f, 0.f, x + 100, 0.f, 0.f, x + 100, 100.f, 0.f, x, 100.f, 0.f}) PutFloat(s, v);
        for (int k = 0; k < 4; ++k)
            for (const float v : {0.f, 0.f, 1.f}) PutFloat(s, v);
        // Fills the record up: 3 + 12 + 12 + 13 = 40 floats.
        for (int k = 0; k < 13; ++k) PutFloat(s, 0.0f);
    }
    return s;
}

// Writes as many points as triangles and lets each triangle take three consecutive points, so
// neighbouring triangles share two of them.
std::string VrmlFile()
{
    std::string s = "#VRML V2.0 utf8\nShape { appearance Appearance { material Material { diffuseColor 1 0 0 } }\n"
                    "geometry IndexedFaceSet { coord Coordinate { point [\n";
    char line[96];
    for (int i = 0; i < kTriangles; ++i) {
        // The longest line is far shorter than the buffer, so the return value is the number of
        // characters really written and can serve as the length.
        const int n = std::snprintf(line, sizeof line, "%d.25 %d.5 %d.125,\n", i % 1000, i % 777, i % 555);
        s.append(line, static_cast<size_t>(n));
    }
    s += "] }\ncoordIndex [\n";
    for (int i = 0; i < kTriangles; ++i) {
        // The remainder keeps the last two triangles inside the point list: the final one is
        // 999999 0 1. The -1 ends each face.
        const int n = std::snprintf(line, sizeof line, "%d %d %d -1\n", i, (i + 1) % kTriangles, (i + 2) % kTriangles);
        s.append(line, static_cast<size_t>(n));
    }
    return s + "] } }\n";
}

// A JPEG of about 20 MB: an Exif block and tables before a long scan.
std::string Photo()
{
    std::string tiff = "II";
    // The length is given explicitly here and below because the bytes contain zeros, at which a
    // plain literal would end.
    tiff += std::string("\x2A\0\x08\0\0\0", 6);
    tiff += std::string("\x01\0\x0F\x01\x02\0\x04\0\0\0Cam\0", 14);
    tiff += std::string(4, '\0');
    std::string s = "\xFF\xD8";
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    s += "\xFF\xE1";
    // The segment length is stored high byte first and counts its own two bytes: 32 bytes of data
    // give 34.
    s += static_cast<char>((exif.size() + 2) >> 8);
    s += static_cast<char>((exif.size() + 2) & 0xFF);
    s += exif;
    s += std::string("\xFF\xDB\x00\x43", 4) + std::string(65, '\x01');
    s += std::string("\xFF\xC0\x00\x11\x08\x07\x80\x0A\x00\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
    s += std::string("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
    // The filler contains no 0xFF, the byte that starts a JPEG marker, so the scan holds nothing
    // that looks like one. Two bytes are left for the end marker, which brings the file to exactly
    // kPhotoBytes.
    s.resize(kPhotoBytes - 2, '\x5A');
    return s + "\xFF\xD9";
}

// Owns the folder with the input files: the constructor writes them, the destructor removes the
// whole tree, including what the benchmarks write there later. The process number in the name
// keeps runs at the same time apart. If there is no temporary directory, folder stays empty and no
// file is written.
struct BenchFiles {
    BenchFiles()
    {
        const auto base = fw::PrivateTempDir();
        if (!base) return;
        folder = *base / ("interchangebench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Points the configuration directory into the same folder, replacing a value already set,
        // so that whatever is stored there disappears with it.
        setenv("COLVEX_CONFIG_DIR", (folder / "config").c_str(), 1);
        Write("table.idf", ExchangeFile());
        Write("model.wrl", VrmlFile());
        Write("photo.jpg", Photo());
    }
    ~BenchFiles()
    {
        std::error_code ignored;
        // An empty path means that nothing was created. The error_code form reports a failure
        // without throwing, which a destructor must not do.
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    void Write(const char* name, const std::string& bytes) const
    {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before anyone asks for its size.
        std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::wstring Path(const char* name) const { return fw::FromUtf8((folder / name).string()); }
    int64_t Size(const char* name) const { return static_cast<int64_t>(std::filesystem::file_size(folder / name)); }

    std::filesystem::path folder;
};

const BenchFiles& Files()
{
    // Created by the first benchmark that calls this and kept until the program ends. Callers
    // fetch it before their timed loop, so generating the files is not measured.
    static const BenchFiles files;
    return files;
}

// The plain loop: the whole file into memory and a sum over its 32-bit words.
void ReadAndSum(benchmark::State& state, const char* name)
{
    const BenchFiles& files = Files();
    const std::string path = (files.folder / name).string();
    // Allocated once outside the loop, so the baseline pays for reading and summing but not for
    // memory.
    std::string buffer(static_cast<size_t>(files.Size(name)), '\0');
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
        std::fclose(f);
        uint32_t sum = 0;
        // Stops at the last complete word, leaving out up to three trailing bytes. The unsigned
        // sum may wrap; it only forces every word to be loaded.
        for (size_t i = 0; i + 4 <= n; i += 4) {
            uint32_t v;
            std::memcpy(&v, buffer.data() + i, 4);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * files.Size(name));
}

void BM_ReadExchangeFile(benchmark::State& state)
{
    const BenchFiles& files = Files();
    for (auto _ : state) {
        auto draw = std::make_unique<CDxfDraw>();
        Zeichna::CDxfIntFileIO io;
        io.m_pDraw = draw.get();
        if (!io.Read(files.Path("table.idf"), false)) state.SkipWithError("not read");
        // Freeing the drawing is kept out of the time, which covers creating it and reading into
        // it.
        state.PauseTiming();
        draw.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * files.Size("table.idf"));
}
BENCHMARK(BM_ReadExchangeFile)->Unit(benchmark::kMillisecond);

void BM_ReadExchangeFileBaseline(benchmark::State& state)
{
    ReadAndSum(state, "table.idf");
}
BENCHMARK(BM_ReadExchangeFileBaseline)->Unit(benchmark::kMillisecond);

const CDxfDraw& MillionLines()
{
    // Built once and shared by the write and save benchmarks, so both store the same drawing. Call
    // it before the timed loop, or the first pass includes building a million lines.
    static const std::unique_ptr<CDxfDraw> draw = [] {
        auto d = std::make_unique<CDxfDraw>();
        for (int i = 0; i < kWrittenLines; ++i) {
            const float x = static_cast<float>(i % 1000);
            d->AddEntityImpl(new Zeichna::CDxfLine(Tensa::Vector3f(x, 0, 0), Tensa::Vector3f(x + 1, 2, 0),
                                                   Tensa::Vector3f(0, 0, 1), 0),
                             false);
        }
        return d;
    }();
    return *draw;
}

void BM_WriteExchangeFile(benchmark::State& state)
{
    const BenchFiles& files = Files();
    // The file object is given a non-const pointer. The drawing is shared, so a write that changed
    // it would also change what BM_SaveObjectsOnly stores.
    CDxfDraw& draw = const_cast<CDxfDraw&>(MillionLines());
    for (auto _ : state) {
        Zeichna::CDxfIntFileIO io;
        io.m_pDraw = &draw;
        if (!io.Write(files.Path("written.idf"))) state.SkipWithError("not written");
    }
    // The size can only be asked for after the loop, once the file has been written.
    state.SetBytesProcessed(state.iterations() * files.Size("written.idf"));
}
BENCHMARK(BM_WriteExchangeFile)->Unit(benchmark::kMillisecond);

// A site plan of a million entities in turn (lines, polylines of eight
// points, texts and arcs, as the plan view's benches draw them), written
// once and read into a new drawing: the wait of opening a large drawing.
void BM_ReadSitePlanExchangeFile(benchmark::State& state)
{
    const BenchFiles& files = Files();
    // The library may call this function several times; the static makes sure the plan is written
    // only once per process. The drawing used for writing is gone before the timing starts, and
    // the fixed seed gives the same plan each time.
    static const bool written = [&files] {
        CDxfDraw draw;
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> at(-750.0f, 750.0f);
        bench_site::AddSitePlanEntities(draw, rng, at, kWrittenLines, -1, 0, false);
        Zeichna::CDxfIntFileIO io;
        io.m_pDraw = &draw;
        return io.Write(files.Path("siteplan.idf")) != 0;
    }();
    if (!written) state.SkipWithError("not written");
    for (auto _ : state) {
        auto draw = std::make_unique<CDxfDraw>();
        Zeichna::CDxfIntFileIO io;
        io.m_pDraw = draw.get();
        // The entity count is checked as well as the return value, since a read that stopped early
        // would otherwise pass as a fast one.
        if (!io.Read(files.Path("siteplan.idf"), false) || draw->GetNumEntities() != uint64_t(kWrittenLines))
            state.SkipWithError("not read");
        state.PauseTiming();
        draw.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * files.Size("siteplan.idf"));
}
BENCHMARK(BM_ReadSitePlanExchangeFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The drawing's own archive save of the same drawing, as a project file
// writes it: the rate the exchange file is held to.
void BM_SaveObjectsOnly(benchmark::State& state)
{
    const BenchFiles& files = Files();
    const CDxfDraw& draw = MillionLines();
    const std::wstring path = files.Path("objects.bin");
    for (auto _ : state) {
        Zeichna::CBinOutputFile out(4096, 65536);
        out.Open(path, fw::CFile::modeCreate | fw::CFile::modeWrite);
        // Uses the storage version of the exchange file class, so that both rates refer to the
        // same object format.
        draw.SaveObjects(out, Zeichna::CDxfIntFileIO::kObjectStorageVersion);
        // Closing belongs to the timed work, so data still buffered in the file object is counted.
        out.Close();
    }
    state.SetBytesProcessed(state.iterations() * files.Size("objects.bin"));
}
BENCHMARK(BM_SaveObjectsOnly)->Unit(benchmark::kMillisecond);

// The plain loop: the same number of bytes written with fwrite and synced.
void BM_WriteExchangeFileBaseline(benchmark::State& state)
{
    const BenchFiles& files = Files();
    MillionLines();
    const std::string path = (files.folder / "plain.bin").string();
    // Takes its length from the file that BM_WriteExchangeFile leaves behind, so that benchmark
    // has to run earlier in the same process; the order of registration provides for this in a
    // full run.
    const std::string bytes(static_cast<size_t>(files.Size("written.idf")), 'x');
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // The flush must come before the sync: fsync only covers what the kernel already has, not
        // what is still in the stdio buffer.
        std::fflush(f);
        ::fsync(fileno(f));
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_WriteExchangeFileBaseline)->Unit(benchmark::kMillisecond);

void BM_ReadVrml(benchmark::State& state)
{
    const BenchFiles& files = Files();
    for (auto _ : state) {
        auto draw = std::make_unique<CDxfDraw>();
        Zeichna::CVrmlReader reader;
        reader.m_pDraw = draw.get();
        if (!reader.Read(files.Path("model.wrl"))) state.SkipWithError("not read");
        state.PauseTiming();
        // As with the exchange file, destroying the imported model is not timed.
        draw.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * files.Size("model.wrl"));
}
BENCHMARK(BM_ReadVrml)->Unit(benchmark::kMillisecond);

// The plain loop: every number of the text parsed with from_chars.
void BM_ReadVrmlBaseline(benchmark::State& state)
{
    const BenchFiles& files = Files();
    const std::string path = (files.folder / "model.wrl").string();
    std::string text(static_cast<size_t>(files.Size("model.wrl")), '\0');
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        const size_t n = std::fread(text.data(), 1, text.size(), f);
        std::fclose(f);
        double sum = 0;
        const char* p = text.data();
        const char* end = p + n;
        while (p < end) {
            double v = 0;
            // from_chars skips no leading blanks, so it fails on every separator and letter, and
            // the loop then moves on by one character. In "0.25 0.5" it reads 0.25, steps over the
            // blank and reads 0.5. Either branch advances p, so the loop ends.
            const auto r = std::from_chars(p, end, v);
            if (r.ec == std::errc()) {
                sum += v;
                p = r.ptr;
            } else {
                ++p;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * files.Size("model.wrl"));
}
BENCHMARK(BM_ReadVrmlBaseline)->Unit(benchmark::kMillisecond);

void BM_GetExifInfo(benchmark::State& state)
{
    const BenchFiles& files = Files();
    for (auto _ : state) {
        Zeichna::CExifInfo info;
        // Both the return value and the flag must confirm the record, so a quick failure is not
        // reported as a good time.
        if (GetExifInfo(files.Path("photo.jpg"), &info) != 1 || !info.m_bIsExif) state.SkipWithError("no Exif");
        benchmark::DoNotOptimize(info.m_nPropertySize);
    }
}
BENCHMARK(BM_GetExifInfo)->Unit(benchmark::kMillisecond);

// The plain loop: the whole photo read into memory.
void BM_GetExifInfoBaseline(benchmark::State& state)
{
    // Reads all 20 MiB, so the comparison shows what finding the record near the start of the file
    // saves.
    ReadAndSum(state, "photo.jpg");
}
BENCHMARK(BM_GetExifInfoBaseline)->Unit(benchmark::kMillisecond);

} // namespace
