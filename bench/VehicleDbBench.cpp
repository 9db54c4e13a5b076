// The passenger-car database of 200,000 rows: one manufacturer and year
// listed as the database dialog lists them, beside a plain prepared statement
// over the same rows; and one record's text beside the raw row dump.
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/fw/TempFolder.h"
#include "program/app/VehicleDbBrowser.h"
#include "program/app/VehicleDbTables.h"
#include "program/core/ProgramState.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// Measures a query and a record's text on a generated SQLite table, each beside a cheaper way to
// reach the same rows. Database builds the file on its first call and returns the same path
// afterwards; an empty path means there was no folder for it, and each bench then skips. The rows
// fall into 400 manufacturers of 500 each, named MAKE 0 to MAKE 399. Both list benches ask for
// MAKE 200 in the year 2000, and both text benches for record 4711, so their results can be
// compared.
constexpr int kRows = 200000;
constexpr int kPerMake = 500;

const std::filesystem::path& Database()
{
    static const std::filesystem::path file = [] {
        const auto dir = fw::PrivateTempDir();
        if (!dir) return std::filesystem::path();
        const std::filesystem::path path = *dir / "kzv 2013.db";
        // A file of an earlier run would get the rows twice.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // The BEGIN at the end opens one transaction for all the inserts; without it SQLite would
        // commit each row on its own. The table has no index, so a search has to scan all its
        // rows.
        sqlite3_exec(db,
                     "CREATE TABLE PKW (Kennummer INTEGER, Hersteller TEXT, VerkBez TEXT, LeistungKW REAL,"
                     " FahrzeugArt_ID INTEGER, GefertigtVon TEXT, GefertigtBis TEXT, Typ TEXT, Hubraum REAL,"
                     " LGewicht REAL, Laenge REAL, Radstand TEXT, Spurweite TEXT, MVerlauf TEXT, ReifenDim TEXT);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO PKW VALUES (?, ?, ?, 85, ?, ?, ?, 'A1', 1598, 1250, 4.2, '2,6', '1,5',"
                           " '120 150 170', '195/65R15')",
                           -1, &insert, nullptr);
        for (int r = 0; r < kRows; ++r) {
            const std::string make = "MAKE " + std::to_string(r / kPerMake);
            const std::string model = "MODEL " + std::to_string(r);
            // Start years run from 1980 to 2009 and each model is built until six years later.
            // Year 2000 therefore matches starts from 1994 to 2000, which is 119 of the 500 rows
            // of MAKE 200.
            const int from = 1980 + r % 30;
            const std::string von = std::to_string(from) + "-03-01";
            const std::string bis = std::to_string(from + 6) + "-10-31";
            sqlite3_bind_int(insert, 1, r + 1);
            // SQLITE_TRANSIENT makes SQLite copy the text, which it needs because these strings
            // end with each turn of the loop.
            sqlite3_bind_text(insert, 2, make.c_str(), -1, SQLITE_TRANSIENT);
            // The first row of every manufacturer has no model name and gets type 2 instead of 10.
            sqlite3_bind_text(insert, 3, r % kPerMake == 0 ? "" : model.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 4, r % kPerMake == 0 ? 2 : 10);
            sqlite3_bind_text(insert, 5, von.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, bis.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // A statement must be reset before it can be bound and run again. The bindings survive
            // a reset, but all six are set anew for each row.
            sqlite3_reset(insert);
        }
        // The statement has to go before the connection: sqlite3_close refuses to close while one
        // is still open.
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }();
    return file;
}

void BM_ListOneManufacturerAndYear(benchmark::State& state)
{
    if (Database().empty()) {
        state.SkipWithError("no bench database");
        return;
    }
    fw::Profile profile;
    // The profile is a local, so the global pointer to it is cleared again at the end of the
    // bench.
    fw::SetAppProfile(&profile);
    // Set before Start, which needs to find the generated database.
    g_strVehicleDBDir = fw::FromUtf8(Database().string());
    VehicleDbBrowser browser;
    browser.Start();
    const auto make = std::find(browser.manufacturers.begin(), browser.manufacturers.end(), L"MAKE 200");
    // The position is looked up by name because the bench does not rely on the order of the list.
    browser.manufacturerIndex = static_cast<int>(make - browser.manufacturers.begin());
    browser.yearIndex = 0;
    browser.query = L"2000";
    size_t rows = 0;
    for (auto _ : state) {
        // Only this call is timed; opening the browser and finding the manufacturer happen once,
        // before the loop.
        browser.ChooseYear(0);
        rows = browser.rows.size();
        benchmark::DoNotOptimize(browser.rows.data());
    }
    browser.Finish();
    fw::SetAppProfile(nullptr);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ListOneManufacturerAndYear)->Unit(benchmark::kMillisecond);

void BM_PlainStatement(benchmark::State& state)
{
    if (Database().empty()) {
        state.SkipWithError("no bench database");
        return;
    }
    sqlite3* db = nullptr;
    // The connection is opened once, while preparing, running and finalizing the statement are
    // repeated in each pass.
    sqlite3_open_v2(Database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    size_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT VerkBez, LeistungKW, GefertigtVon, GefertigtBis, FahrzeugArt_ID, Kennummer FROM PKW"
                           " WHERE (Hersteller = ?) AND (GefertigtVon <= '2000-12-31') AND (GefertigtBis >= "
                           "'2000-01-01') ORDER BY Hersteller COLLATE NOCASE, VerkBez COLLATE NOCASE, GefertigtVon",
                           -1, &s, nullptr);
        // SQLITE_STATIC spares the copy, as the literal outlives the statement.
        sqlite3_bind_text(s, 1, "MAKE 200", -1, SQLITE_STATIC);
        std::vector<std::wstring> names;
        // Column 4 is FahrzeugArt_ID, which is why the type 2 rows are left out. Each name is
        // converted at once, since the pointer from sqlite3_column_text holds only until the next
        // step.
        while (sqlite3_step(s) == SQLITE_ROW)
            if (sqlite3_column_int(s, 4) > 7)
                names.push_back(fw::FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
        sqlite3_finalize(s);
        rows = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    sqlite3_close(db);
    // Shown beside the browser's count, so a difference between the two lists is visible in the
    // results.
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PlainStatement)->Unit(benchmark::kMillisecond);

void BM_RecordText(benchmark::State& state)
{
    if (Database().empty()) {
        state.SkipWithError("no bench database");
        return;
    }
    CDaoKZVDBase table;
    // The filter is set before Open. Number 4711 belongs to MODEL 4710 of MAKE 9, built from
    // 1980-03-01 to 1986-10-31, as the numbers start at 1 and the model names at 0.
    table.m_strFilter = L"[Kennummer] = 4711";
    table.Open(fw::FromUtf8(Database().string()).c_str());
    table.Requery();
    std::wstring text;
    for (auto _ : state) {
        table.GetRecordText(text);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(BM_RecordText)->Unit(benchmark::kMicrosecond);

void BM_RawRowDump(benchmark::State& state)
{
    if (Database().empty()) {
        state.SkipWithError("no bench database");
        return;
    }
    CDaoKZVDBase table;
    table.m_strFilter = L"[Kennummer] = 4711";
    table.Open(fw::FromUtf8(Database().string()).c_str());
    // Opening and positioning stay outside the loop, so only the dump of the current record is
    // timed.
    table.Requery();
    std::wstring text;
    for (auto _ : state) {
        text = table.DumpRecord();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_RawRowDump)->Unit(benchmark::kMicrosecond);

} // namespace
