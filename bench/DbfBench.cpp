// The manufacturer list of a dBASE vehicle file of 100,000 records (one seek
// and read per record, as the dialog fills its combo), beside a plain loop
// that reads the whole file at once and compares the same column in memory.
#include "platform/fw/TempFolder.h"
#include "program/model/vehicledata/DbfReader.h"
#include "program/model/vehicledata/DbfVehicleFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 100000;
// 100,000 / 250 gives 400 distinct manufacturers, stored in consecutive runs.
constexpr int kRunLength = 250; // records per manufacturer

struct Field {
    const char* name;
    int length;
};
// The order fixes the record layout: byte 0 is the deletion mark, the first column starts at 1 and
// the second at 21. File() and the plain scan rely on these offsets.
const Field kFields[] = {{"HERSTELLER", 20}, {"VERKBEZ", 30},  {"L_GEW", 8},  {"SPURWEITE", 12},
                         {"RADSTAND", 12},   {"L_S_VA", 8},    {"LAENGE", 8}, {"BREITE", 8},
                         {"HOEHE", 8},       {"UEBERHANG", 8}, {"KLASSE", 4}, {"NOTIZ", 60}};

void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// An empty path means that no file could be made. recordLength starts at 1 for the deletion mark
// in front of the columns.
struct BenchFile {
    std::filesystem::path path;
    unsigned headerLength = 0, recordLength = 1;
};

const BenchFile& File()
{
    static const BenchFile file = [] {
        BenchFile f;
        const auto dir = fw::PrivateTempDir();
        if (!dir) return f;
        f.path = *dir / "DRUMSEL.DBF";
        const unsigned fields = sizeof kFields / sizeof kFields[0];
        for (const Field& fd : kFields) f.recordLength += static_cast<unsigned>(fd.length);
        // 32 bytes of fixed header, 32 per column and one terminator: 417 for twelve columns. The
        // record length comes to 187.
        f.headerLength = 32 + 32 * fields + 1;
        // The version byte and three bytes for the last update. With the count, the two lengths
        // and 20 zero bytes this makes the 32-byte fixed part.
        std::string out = {'\x03', 126, 12, 15};
        Put32(out, kRecords);
        Put16(out, f.headerLength);
        Put16(out, f.recordLength);
        out += std::string(20, '\0');
        for (const Field& fd : kFields) {
            std::string name = fd.name;
            name.resize(11, '\0');
            // A column descriptor is 32 bytes: 11 of zero-padded name, the type, 4 unused here, a
            // one-byte length and 15 more.
            out += name + 'C' + std::string(4, '\0') + static_cast<char>(fd.length) + std::string(15, '\0');
        }
        out += '\x0D';
        for (int r = 0; r < kRecords; ++r) {
            // A blank first byte marks the record as not deleted, and blanks pad the text columns.
            std::string record(f.recordLength, ' ');
            const std::string make = "MAKE " + std::to_string(r / kRunLength);
            const std::string model = "MODEL " + std::to_string(r);
            record.replace(1, make.size(), make);
            record.replace(21, model.size(), model);
            out += record;
        }
        out += '\x1A';
        // The temporary stream closes at the end of this statement, so the data is flushed before
        // a benchmark opens the file.
        std::ofstream(f.path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
        return f;
    }();
    return file;
}

void BM_DbfManufacturerList(benchmark::State& state)
{
    const BenchFile& file = File();
    // The field map, opening and closing stay outside the loop, which times only the building of
    // the list.
    SetFieldMapTesker(g_DbfFieldMap);
    if (file.path.empty() || !DbfOpen(file.path)) {
        state.SkipWithError("no bench file");
        return;
    }
    size_t entries = 0;
    for (auto _ : state) {
        const auto list = FillDbfManufacturerList();
        entries = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    DbfClose();
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_DbfManufacturerList)->Unit(benchmark::kMillisecond);

void BM_PlainColumnScan(benchmark::State& state)
{
    const BenchFile& file = File();
    if (file.path.empty()) {
        state.SkipWithError("no bench file");
        return;
    }
    size_t entries = 0;
    for (auto _ : state) {
        std::FILE* f = std::fopen(file.path.c_str(), "rb");
        std::string bytes(std::filesystem::file_size(file.path), '\0');
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        std::vector<std::string> list;
        std::string previous;
        // Starts behind the header and the deletion mark of the first record, then moves a whole
        // record at a time. The bound keeps the 20-byte column inside what was read and also stops
        // at the end mark.
        for (size_t at = file.headerLength + 1; at + 20 <= got; at += file.recordLength) {
            std::string make(bytes, at, 20);
            // Only neighbouring duplicates are dropped. That suffices because the records are
            // grouped, and it yields 400 entries.
            if (!list.empty() && make == previous) continue;
            list.push_back(make);
            previous = std::move(make);
        }
        entries = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_PlainColumnScan)->Unit(benchmark::kMillisecond);

} // namespace
