// The RUROV3 crash-test page's query and fill over 50,000 tests, headless and
// into the page's own list, and the photo catalogue's requery with a filter
// over 100,000 entries, each beside a plain prepared statement over the same
// rows. The window bench needs a display (xvfb-run).
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/fw/TempFolder.h"
#include "platform/tensa/Units.h"
#include "platform/ui/UiApp.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/KZVListCtrl.h"
#include "program/app/ColvexApp.h"
#include "program/app/VehicleDbTables.h"
#include "program/model/collision/EESCatalogueData.h"
#include "program/windows/collision/EESCatalogueQuery.h"
#include "program/windows/collision/Rurov3PageDBase.h"
#include "program/windows/collision/Rurov3TestTable.h"
#include "program/model/vehicle/Car.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <wx/frame.h>

#include <filesystem>
#include <string>

namespace {

// Also the row count that the page benchmarks check their results against.
constexpr int kTests = 50000;
constexpr int kEntries = 100000;

// Builds a fresh database file in the private temp folder: one table, then `rows` inserts through
// a single prepared statement whose parameters `bind` sets from the row number. An empty path
// comes back when there is no temp folder, and the benchmarks turn that into a skip.
std::filesystem::path MakeDatabase(const char* name, const char* create, const char* insert, int rows,
                                   void (*bind)(sqlite3_stmt*, int))
{
    const auto dir = fw::PrivateTempDir();
    if (!dir) return {};
    const std::filesystem::path path = *dir / name;
    std::error_code ec;
    // A file left by an earlier run would make CREATE TABLE fail and the inserts add to the old
    // rows. With the error code a missing file raises no exception.
    std::filesystem::remove(path, ec);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, create, nullptr, nullptr, nullptr);
    // One transaction round all inserts; otherwise SQLite would commit each row on its own, which
    // takes far longer for 50,000 or 100,000 rows.
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, insert, -1, &statement, nullptr);
    for (int r = 0; r < rows; ++r) {
        bind(statement, r);
        sqlite3_step(statement);
        // A stepped statement has to be reset before it takes new values. Reset keeps the old
        // bindings, so the callbacks bind every parameter again for each row.
        sqlite3_reset(statement);
    }
    // The statement goes before the connection, since sqlite3_close refuses to close while a
    // statement is still open.
    sqlite3_finalize(statement);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

// Every test of one make, so the page lists all of them.
const std::filesystem::path& CrashTests()
{
    // Built at the first call and shared by the benchmarks that follow. They call it before their
    // timing loops, so the inserts are not timed.
    static const std::filesystem::path file = MakeDatabase(
        "rurov3.db",
        "CREATE TABLE NHTSA_veh (No INTEGER, TSTNO INTEGER, MAKED TEXT, MODELD TEXT, BODYD TEXT, VEHCOM TEXT,"
        " YEAR INTEGER, VEHTWT REAL, WHLBAS REAL, VEHWID REAL, VEHLEN REAL, VEHCG REAL, VEHSPD REAL, PDOF REAL,"
        " DPD1 REAL, DPD2 REAL, DPD3 REAL, DPD4 REAL, DPD5 REAL, DPD6 REAL, LENCNT REAL, DAMDST REAL);",
        "INSERT INTO NHTSA_veh VALUES (?, ?, 'FORD', ?, 'Sedan', 'none', 1995, 1400, 2600, 1700, 4300, 1000, 56, 0,"
        " 300, 400, 500, 500, 400, 300, 1500, 200)",
        kTests, [](sqlite3_stmt* s, int r) {
            // The 997 different models come round about 50 times each, and not in text order ("10
            // MODEL" sorts before "2 MODEL"), so the ORDER BY has real sorting to do.
            const std::string model = std::to_string(r % 997) + " MODEL";
            sqlite3_bind_int(s, 1, r + 1);
            // Two vehicles share a test number: rows 0 and 1 get 0, rows 2 and 3 get 1.
            sqlite3_bind_int(s, 2, r / 2);
            // SQLite has to copy the text, because `model` is gone when the callback returns and
            // the insert is stepped only after that.
            sqlite3_bind_text(s, 3, model.c_str(), -1, SQLITE_TRANSIENT);
        });
    return file;
}

// Photo entries whose values repeat with different periods, so that a filter on speed, direction
// and source keeps a small part of them. Built once, like the crash tests.
const std::filesystem::path& Catalogue()
{
    static const std::filesystem::path file =
        MakeDatabase("ees.db",
                     "CREATE TABLE EES (DEF REAL, EES REAL, WEIGHT REAL, MANUFACTURER TEXT, MODEL TEXT, OFFSET REAL,"
                     " PDOF INTEGER, PICT TEXT, SOURCE TEXT);",
                     "INSERT INTO EES VALUES (250, ?, 1200, ?, ?, 0, ?, ?, ?)", kEntries, [](sqlite3_stmt* s, int r) {
                         const std::string make = std::to_string(r % 40) + " MAKE";
                         const std::string model = std::to_string(r % 313) + " MODEL";
                         const std::string pict = std::to_string(r) + "p";
                         // Speeds 0 to 119, in the unit that the plain statement's limits of 10
                         // and 20 use.
                         sqlite3_bind_double(s, 1, r % 120);
                         sqlite3_bind_text(s, 2, make.c_str(), -1, SQLITE_TRANSIENT);
                         sqlite3_bind_text(s, 3, model.c_str(), -1, SQLITE_TRANSIENT);
                         sqlite3_bind_int(s, 4, 1 + r % 3);
                         sqlite3_bind_text(s, 5, pict.c_str(), -1, SQLITE_TRANSIENT);
                         // Every fourth entry has a source that the plain statement excludes.
                         sqlite3_bind_text(s, 6, r % 4 == 0 ? "Varnok 2002" : "AZT", -1, SQLITE_TRANSIENT);
                     });
    return file;
}

// Steps through a statement reading every column in its stored type.
int PlainRows(const std::filesystem::path& file, const char* sql, const char* bound)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    // No copy is needed: the caller's text outlives the statement.
    if (bound) sqlite3_bind_text(s, 1, bound, -1, SQLITE_STATIC);
    int rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            // The type is asked before the value is read, because reading may convert the column.
            // Integer columns take the double branch too.
            if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                benchmark::DoNotOptimize(sqlite3_column_text(s, c));
            else
                benchmark::DoNotOptimize(sqlite3_column_double(s, c));
        }
        ++rows;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// Times the page's query without any window: reading all tests of one make into rows.
void CrashTestPageQueryAndFill(benchmark::State& state)
{
    if (CrashTests().empty()) return state.SkipWithError("no bench database");
    // The table object is given no path; the module path leads it to the folder with the bench
    // file, and has to end in a slash.
    g_strModulePath = fw::FromUtf8(CrashTests().parent_path().string()) + L"/";
    for (auto _ : state) {
        // A new table object each round, so that nothing it holds carries over to the next.
        CDaoRurov3DBase table;
        const auto rows = ReadRurov3Tests(table, L"FORD", Rurov3UnitFactors{});
        // All rows are FORD with a weight of 1400, so none may be filtered out.
        if (rows.size() != size_t(kTests)) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(CrashTestPageQueryAndFill)->Unit(benchmark::kMillisecond);

// The page as the engineer sees it: the make chosen, its 50,000 tests read,
// put into the list and the columns fitted to their texts.
void CrashTestPageFillsItsList(benchmark::State& state)
{
    if (CrashTests().empty()) return state.SkipWithError("no bench database");
    if (!ui::StartApp()) return state.SkipWithError("no display");
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    KZVLib::CKZVWinApp app;
    // Without the language file each placeholder text of the page raises an
    // error box that waits for an answer.
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
    app.GetResourceHandler().SetLangDir(fw::FromUtf8(exe.parent_path().string() + "/"));
    app.GetResourceHandler().SetLangFile(L"eng64.dll");
    g_strModulePath = fw::FromUtf8(CrashTests().parent_path().string()) + L"/";
    // The car and its make index are set before the page is created and initialised from them.
    g_nCars = 1;
    g_Cars[0].SetBoxName(L"Car A");
    g_Cars[0].m_Rurov3.test.makeIndex = 0;
    // Both windows are made with new and never deleted here: the frame owns the page as its child
    // and is destroyed below.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "crash tests", wxDefaultPosition, wxSize(900, 700));
    auto* page = new CRurov3PageDBase(frame);
    page->OnInitDialog();
    frame->Show();
    ui::RunPendingEvents();
    for (auto _ : state) {
        page->FillTestList();
        // Has the list paint at once, so that the painting falls into the measured time.
        page->GetList()->Update();
    }
    if (page->GetList()->GetRowCount() != kTests) state.SkipWithError("rows missing");
    // Destroy only marks a frame for deletion; the pending events carry it out while the app and
    // profile still exist.
    frame->Destroy();
    ui::RunPendingEvents();
    // The profile is a local object, so the global pointer must not outlive it.
    fw::SetAppProfile(nullptr);
}
BENCHMARK(CrashTestPageFillsItsList)->Unit(benchmark::kMillisecond);

// The same selection in plain SQL. Make and year are equal in all rows, so the order rests on the
// model text alone.
void CrashTestPlainStatement(benchmark::State& state)
{
    if (CrashTests().empty()) return state.SkipWithError("no bench database");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            PlainRows(CrashTests(),
                      "SELECT * FROM [NHTSA_veh] WHERE ([MAKED] = ?) AND (CAST([VEHTWT] as integer)"
                      " > 1) ORDER BY [MAKED] ASC, [MODELD] ASC, [YEAR] ASC",
                      "FORD"));
}
BENCHMARK(CrashTestPlainStatement)->Unit(benchmark::kMillisecond);

// The catalogue is opened once before the loop; only the filtered query and the reading of its
// rows are timed.
void CatalogueRequery(benchmark::State& state)
{
    if (Catalogue().empty()) return state.SkipWithError("no bench database");
    const std::wstring filter = BuildEESFilter(false, L"10 - 20", 1, EESSourceSettings{}, Tensa::kKmhToMs);
    CDaoEESDBase table;
    OpenEESCatalogue(table, fw::FromUtf8(Catalogue().string()));
    size_t rows = 0;
    for (auto _ : state) {
        QueryEESCatalogue(table, filter, L"");
        rows = ReadEESRows(table, EESUnits{}).size();
        benchmark::DoNotOptimize(rows);
    }
    // The row count shows whether the filter kept as many entries as the plain statement.
    state.counters["rows"] = double(rows);
}
BENCHMARK(CatalogueRequery)->Unit(benchmark::kMillisecond);

// Of each 120 entries, speeds 10 to 20 leave 11, direction 1 (row number divisible by 3) leaves
// 12, 15 and 18, and the source drops 12. Two of 120 remain, 1,668 rows of the 100,000.
void CataloguePlainStatement(benchmark::State& state)
{
    if (Catalogue().empty()) return state.SkipWithError("no bench database");
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainRows(Catalogue(),
                                           "SELECT * FROM [EES] WHERE (([EES] >= 10) AND ([EES] <= 20)) AND"
                                           " ([PDOF] = 1) AND ([SOURCE] <> 'Varnok 1999') AND ([SOURCE] <> 'Varnok"
                                           " 2002') AND ([SOURCE] <> 'Varnok 2005') ORDER BY [MANUFACTURER] ASC,"
                                           " [MODEL] ASC, [EES] ASC",
                                           nullptr));
}
BENCHMARK(CataloguePlainStatement)->Unit(benchmark::kMillisecond);

} // namespace
