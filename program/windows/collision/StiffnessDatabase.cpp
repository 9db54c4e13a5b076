/*
 * Turns the crash-test database into plain vectors for the dialog. The makes come from a direct
 * SQLite query on its own short-lived connection; the tests and samples go through record objects
 * the caller owns, whose bound members receive each row in turn. Both of those readers set filter
 * and parameters anew before Requery, so no selection carries over from an earlier call. A failed
 * read gives an empty result, which a caller cannot tell from a query without rows.
 */
#include "program/windows/collision/StiffnessDatabase.h"

#include "platform/fw/CodePage.h"
#include "program/app/ColvexApp.h"

#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <filesystem>

namespace {

// A database double as a float sample; beyond the float range it is infinite
// (a plain conversion there is undefined).
float ToSample(double x)
{
    // 1e39 becomes plus infinity and -1e39 minus infinity. NaN and infinities fail the isfinite
    // test and keep their value through the cast.
    if (std::isfinite(x) && std::fabs(x) > FLT_MAX) return x > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(x);
}

} // namespace

CDaoStiffnessVehicle::CDaoStiffnessVehicle()
{
    // Must match the bindings below, indices 0 to 9.
    m_nFields = 10;
    BindInt(0, L"TSTNO", &m_TSTNO);
    BindString(1, L"MAKED", &m_MAKED);
    BindString(2, L"MODELD", &m_MODELD);
    BindString(3, L"YEAR", &m_YEAR);
    BindString(4, L"BODYD", &m_BODYD);
    BindDouble(5, L"VEHTWT", &m_VEHTWT);
    BindDouble(6, L"VEHLEN", &m_VEHLEN);
    BindDouble(7, L"VEHWID", &m_VEHWID);
    BindDouble(8, L"VEHSPD", &m_VEHSPD);
    BindDouble(9, L"PDOF", &m_PDOF);
    m_strDefaultPath = StiffnessDatabasePath();
}

CDaoStiffness::CDaoStiffness()
{
    m_nFields = 3;
    BindDouble(0, L"Zeit", &m_Zeit);
    BindDouble(1, L"Weg", &m_Weg);
    BindDouble(2, L"Kraft", &m_Kraft);
    m_strDefaultPath = StiffnessDatabasePath();
}

std::wstring StiffnessDatabasePath()
{
    return (std::filesystem::path(fw::ToUtf8(g_strModulePath)) / "kraftweg.db").wstring();
}

std::vector<std::wstring> ReadStiffnessMakes(const std::wstring& path)
{
    std::vector<std::wstring> makes;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fw::ToUtf8(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and that one has to be
        // closed too.
        if (db) sqlite3_close(db);
        return makes;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT DISTINCT [MAKED] FROM [Vehicle]", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // The text is fetched before its byte count, so that the count belongs to the UTF-8
            // form. A NULL make gives a null pointer and is listed as an empty string.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            const int bytes = sqlite3_column_bytes(statement, 0);
            makes.push_back(text ? fw::FromUtf8(std::string_view(text, static_cast<size_t>(bytes))) : std::wstring());
        }
    }
    // After a failed prepare the statement is null, which finalize accepts. It must precede the
    // close, which refuses while a statement is still open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return makes;
}

std::vector<StiffnessTestRow> ReadStiffnessTests(CDaoStiffnessVehicle& table, const std::wstring& make)
{
    std::vector<StiffnessTestRow> rows;
    table.m_strFilter = L"[MAKED] = ?";
    table.m_FilterParams = {make};
    if (!table.Requery()) return rows;
    for (; !table.IsEOF(); table.MoveNext()) {
        StiffnessTestRow r;
        r.testNo = table.m_TSTNO;
        r.make = table.m_MAKED;
        r.model = table.m_MODELD;
        r.year = table.m_YEAR;
        r.body = table.m_BODYD;
        r.mass = table.m_VEHTWT;
        r.length = table.m_VEHLEN;
        r.width = table.m_VEHWID;
        r.speed = table.m_VEHSPD;
        r.pdof = table.m_PDOF;
        rows.push_back(std::move(r));
    }
    return rows;
}

void ReadStiffnessSamples(CDaoStiffness& table, int32_t testNo, std::vector<float>& w, std::vector<float>& F)
{
    // Cleared before the query, so that a failed one leaves no samples of the previous test. Each
    // record adds one value to both vectors, which keeps their lengths equal.
    w.clear();
    F.clear();
    table.m_strFilter = L"[TestNo] = ?";
    table.m_FilterParams = {static_cast<int64_t>(testNo)};
    table.m_strSort = L"[Zeit] asc";
    if (!table.Requery()) return;
    for (; !table.IsEOF(); table.MoveNext()) {
        w.push_back(ToSample(table.m_Weg));
        F.push_back(ToSample(table.m_Kraft));
    }
}
