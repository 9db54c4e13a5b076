/*
 * Reads the crash-test table in four ways: the list of makes, the formatted rows of one make, one
 * test taken into a CRurov3Test, and the other vehicle of a test. Each reader sets the filter and
 * its bound values on the table passed in and then runs QueryRurov3Tests, which adds the sort
 * order. Filter and values stay on the table until the next reader replaces them, so they have to
 * be set as a pair. The table holds lengths in mm and speeds in km/h, which the readers convert
 * where display or record need other units.
 */
#include "program/windows/collision/Rurov3TestTable.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/tensa/Units.h"
#include "program/app/VehicleDbTables.h"
#include "program/core/UnitTexts.h"

#include <algorithm>
#include <charconv>

namespace {

// Folds A to Z only, independent of the locale; other letters, such as accented ones, still differ
// by case.
std::wstring Lower(const std::wstring& text)
{
    std::wstring lower = text;
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return lower;
}

// Numbers as printf shows them in the C locale ("%.*f", "%0*d"); written
// directly, since a list of fifty thousand tests formats a million of them.
std::wstring Widen(const char* begin, const char* end)
{
    return std::wstring(begin, end);
}

std::wstring Fixed(double value, int decimals)
{
    // The largest double has 309 digits before the point, so with a sign, the point and three
    // decimals it takes 314 characters and fits. More decimals than the buffer holds end in the
    // fallback below.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return fw::FromUtf8(KZVLib::FormatC("%.*f", decimals, value));
    return Widen(buffer, end);
}

// Fills up with leading zeros to the width: Whole(42, 4) gives "0042", while a number with more
// digits than the width stays whole.
std::wstring Whole(int32_t value, int width = 0)
{
    char buffer[16];
    // The longest int32_t, -2147483648, has 11 characters, so the conversion cannot run out of
    // room and the error code can be dropped.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    std::wstring text = Widen(buffer, end);
    const size_t digits = value < 0 ? text.size() - 1 : text.size();
    if (digits < size_t(width)) text.insert(value < 0 ? 1 : 0, size_t(width) - digits, L'0');
    return text;
}

} // namespace

bool IsRurov3BarrierMake(const std::wstring& make)
{
    return Lower(make) == L"nhtsa";
}

std::wstring Rurov3TestFilter(const std::wstring& make)
{
    // The make is bound to the ? instead of being written into the text, so a quote in a name
    // cannot break the statement.
    if (IsRurov3BarrierMake(make)) return L"([MAKED] = ?)";
    return L"([MAKED] = ?) AND (CAST([VEHTWT] as integer) > 1)"
           L" AND ((CAST([DPD1] as integer) > 0) OR (CAST([DPD2] as integer) > 0) OR (CAST([DPD3] as integer) > 0)"
           L" OR (CAST([DPD4] as integer) > 0) OR (CAST([DPD5] as integer) > 0) OR (CAST([DPD6] as integer) > 0))";
}

bool QueryRurov3Tests(CDaoRurov3DBase& table)
{
    // Both Requery and Open follow, so the sort order is set ahead of the branch.
    table.m_strSort = kRurov3TestSort;
    if (table.IsOpen()) return table.Requery();
    return table.Open(nullptr) && table.IsOpen();
}

std::vector<std::wstring> ReadRurov3Makes(CDaoRurov3DBase& table)
{
    std::vector<std::wstring> makes;
    // A filter left from an earlier reader would limit the list to one make.
    table.m_strFilter.clear();
    table.m_FilterParams.clear();
    if (QueryRurov3Tests(table)) {
        std::wstring last;
        for (; !table.IsEOF(); table.MoveNext()) {
            // Comparing with the previous make is enough because the sort puts equal makes next to
            // each other: "Abc", "ABC", "Xyz" gives "Abc", "Xyz". Since last starts empty, leading
            // rows without a make are skipped as well.
            if (Lower(table.m_MAKED) == Lower(last)) continue;
            last = table.m_MAKED;
            makes.push_back(last);
        }
    }
    table.Close();
    return makes;
}

std::vector<Rurov3TestRow> ReadRurov3Tests(CDaoRurov3DBase& table, const std::wstring& make, const Rurov3UnitFactors& u)
{
    std::vector<Rurov3TestRow> rows;
    table.m_strFilter = Rurov3TestFilter(make);
    table.m_FilterParams = {make};
    if (!QueryRurov3Tests(table)) return rows;
    const auto length = [&](double mm) { return Fixed(mm / 1000.0 * u.m2In, 3); };
    for (; !table.IsEOF(); table.MoveNext()) {
        Rurov3TestRow row;
        row.no = table.m_No;
        auto& t = row.texts;
        // The index is the list's column, so the order here has to match Rurov3ColumnHeaders.
        t[0] = Whole(table.m_No, 4);
        t[1] = Whole(table.m_TSTNO, 4);
        t[2] = table.m_MAKED;
        t[3] = table.m_MODELD;
        t[4] = Whole(table.m_YEAR);
        t[5] = table.m_BODYD;
        t[6] = Fixed(table.m_VEHTWT * u.kg2Lb, 1);
        t[7] = length(table.m_WHLBAS);
        t[8] = length(table.m_VEHLEN);
        t[9] = length(table.m_VEHWID);
        t[10] = length(table.m_VEHCG);
        // From the table's km/h to m/s, then to the display unit.
        t[11] = Fixed(table.m_VEHSPD / Tensa::kMsToKmh * u.mps2Vel, 1);
        t[12] = Fixed(table.m_PDOF, 1);
        const double crush[6] = {table.m_DPD1, table.m_DPD2, table.m_DPD3, table.m_DPD4, table.m_DPD5, table.m_DPD6};
        for (int i = 0; i < 6; ++i) t[size_t(13 + i)] = length(crush[i]);
        t[19] = length(table.m_LENCNT);
        t[20] = length(table.m_DAMDST);
        t[21] = table.m_VEHCOM;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::array<std::wstring, kRurov3Columns> Rurov3ColumnHeaders()
{
    std::array<std::wstring, kRurov3Columns> h = {L"No.",
                                                  L"Test No.",
                                                  L"Make",
                                                  L"Model",
                                                  L"Year",
                                                  L"Body Style",
                                                  L"Mass [kg]",
                                                  L"Wheelbase [m]",
                                                  L"Length [m]",
                                                  L"Width [m]",
                                                  L"COG [m]",
                                                  L"Speed [km/h]",
                                                  L"PDOF [deg]",
                                                  L"C1 [m]",
                                                  L"C2 [m]",
                                                  L"C3 [m]",
                                                  L"C4 [m]",
                                                  L"C5 [m]",
                                                  L"C6 [m]",
                                                  L"Crush Length [m]",
                                                  L"Crush to CG [m]",
                                                  L"Comments"};
    ReplaceMassUnitString(h[6]);
    // These are the columns filled through length() in ReadRurov3Tests; 11 and 12 between them are
    // speed and angle.
    for (int i : {7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 20}) ReplaceWayUnitStringBrIn(h[size_t(i)]);
    ReplaceVelUnitStringBr(h[11]);
    return h;
}

bool TakeRurov3Test(CDaoRurov3DBase& table, int32_t no, CRurov3Test& test)
{
    table.m_strFilter = L"[No] = ?";
    table.m_FilterParams = {int64_t(no)};
    // Returning before the first assignment is what leaves the test part unchanged when there is
    // no such row.
    if (!QueryRurov3Tests(table) || table.IsEOF()) return false;
    // The speed stays in the table's km/h, while the lengths below go from mm to m.
    test.vt = table.m_VEHSPD;
    test.Lt = table.m_LENCNT / 1000.0;
    test.mt = table.m_VEHTWT;
    test.testNo = table.m_TSTNO;
    test.pointChoice = 2;
    const double crush[6] = {table.m_DPD1, table.m_DPD2, table.m_DPD3, table.m_DPD4, table.m_DPD5, table.m_DPD6};
    for (int i = 0; i < 6; ++i) test.C[i] = crush[i] / 1000.0;
    // Comes last because it works from the values set above.
    CalcRurov3Stiffness(test);
    return true;
}

bool FindRurov3Partner(CDaoRurov3DBase& table, int32_t testNo, int32_t no, std::wstring& make)
{
    // The second condition leaves out the row asked from; of several others the first in sort
    // order is taken.
    table.m_strFilter = L"[TSTNO] = ? AND [No] <> ?";
    table.m_FilterParams = {int64_t(testNo), int64_t(no)};
    if (!QueryRurov3Tests(table) || table.IsEOF()) return false;
    make = table.m_MAKED;
    return true;
}

int FindPrefixEntry(const std::vector<std::wstring>& entries, const std::wstring& prefix, int start)
{
    const int n = static_cast<int>(entries.size());
    const std::wstring p = Lower(prefix);
    for (int step = 1; step <= n; ++step) {
        // With 5 entries and start 3 the order is 4, 0, 1, 2, 3. Adding n before the second
        // remainder keeps a negative start in range: -1 begins at entry 0. An empty list never
        // gets here, so there is no division by zero.
        const int i = ((start + step) % n + n) % n;
        if (Lower(entries[size_t(i)]).compare(0, p.size(), p) == 0) return i;
    }
    return -1;
}
