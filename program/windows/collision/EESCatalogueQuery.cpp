/*
 * Fills the photo list from the catalogue table. Opening sets the sort, a query sets the filter
 * and its bound value, and the readers then walk the result forward from the current record to its
 * end. Reading rows or manufacturers uses up the cursor, so a second read finds nothing until the
 * table is queried or moved back. Numbers become texts in the user's units on the way out.
 */
#include "program/windows/collision/EESCatalogueQuery.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVHelpers.h"
#include "platform/fw/CodePage.h"
#include "platform/tensa/Units.h"
#include "program/app/VehicleDbTables.h"
#include "program/model/collision/EESCatalogueData.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"

#include <algorithm>

namespace {

constexpr uint32_t kStrFirstCaption = 6320;
constexpr uint32_t kStrOffsetCaption = 6328;
constexpr uint32_t kStrFront = 40612;

std::wstring Text(const std::string& narrow)
{
    return fw::FromUtf8(narrow);
}

// A negative value means none.
std::wstring Shown(double value, const char* format, double factor = 1)
{
    return value < 0 ? std::wstring(L"-") : Text(KZVLib::FormatC(format, value * factor));
}

} // namespace

const std::vector<std::wstring>& EESRangeChoices()
{
    static const std::vector<std::wstring> ranges = {L"*",       L" 0 - 15", L"10 - 20", L"15 - 25", L"20 - 30",
                                                     L"25 - 35", L"30 - 40", L"35 - 45", L"40 - 50", L"45 - 55",
                                                     L"50 - 60", L"60 - 80", L"80 - 100"};
    return ranges;
}

// Both bounds belong to a range and the search starts behind "*". So 18, which lies in 10 - 20 and
// 15 - 25, gives index 2, and 120 falls through to 0.
int FindEESRange(double v)
{
    const auto& ranges = EESRangeChoices();
    for (size_t i = 1; i < ranges.size(); ++i) {
        double low = 0, high = 0;
        if (ReadEESRangeBounds(ranges[i], low, high) && low <= v && v <= high) return static_cast<int>(i);
    }
    return 0;
}

EESUnits EESUnits::Current()
{
    EESUnits u;
    u.mps2Vel = g_Mps2Vel;
    u.imperial = AppUnitWay() == 1;
    return u;
}

bool OpenEESCatalogue(CDaoEESDBase& table, const std::wstring& path)
{
    // A table that is already open keeps its file, filter and sort; the path is then not looked
    // at.
    if (table.IsOpen()) return true;
    table.m_strSort = kEESSort;
    table.m_strFilter.clear();
    table.m_FilterParams.clear();
    return table.Open(path.c_str());
}

bool QueryEESCatalogue(CDaoEESDBase& table, const std::wstring& filter, const std::wstring& manufacturer)
{
    table.m_strSort = kEESSort;
    table.m_strFilter = filter;
    table.m_FilterParams.clear();
    // One value is bound, so a filter may hold at most one placeholder; without one the
    // manufacturer is ignored.
    if (filter.find(L'?') != std::wstring::npos) table.m_FilterParams.push_back(manufacturer);
    return table.IsOpen() && table.Requery();
}

std::vector<EESRow> ReadEESRows(CDaoEESDBase& table, const EESUnits& u)
{
    std::vector<EESRow> rows;
    const double cm = u.imperial ? 1 / 2.54 : 1.0;
    for (int32_t position = 0; table.IsOpen() && !table.IsEOF(); table.MoveNext(), ++position) {
        EESRow row;
        row.position = position;
        auto& t = row.texts;
        t[0] = table.m_MANUFACTURER;
        t[1] = table.m_MODEL;
        // The stored EES is in km/h, so it goes back to m/s before the user's factor applies. With
        // the default mps2Vel the factor is exactly 1.
        t[2] = Shown(table.m_EES, "%.1f", u.mps2Vel / Tensa::kMsToKmh);
        t[3] = Shown(table.m_WEIGHT, "%.0f");
        // Deformation is stored in millimetres: 254 shows as 25 in centimetres and as 10 in
        // inches.
        t[4] = Shown(table.m_DEF, "%.0f", cm / 10);
        // Codes 1 to 3 select three consecutive strings; other codes show a dash.
        t[5] = table.m_PDOF >= 1 && table.m_PDOF <= 3 ? LoadAppString(kStrFront + uint32_t(table.m_PDOF - 1))
                                                      : std::wstring(L"-");
        t[6] = table.m_PICT;
        t[7] = table.m_SOURCE;
        // Unlike the columns above, a negative offset is a real value and keeps its sign.
        t[8] = Text(KZVLib::FormatC("%.0f", table.m_OFFSET));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::wstring> ReadEESManufacturers(CDaoEESDBase& table)
{
    std::vector<std::wstring> names;
    for (; table.IsOpen() && !table.IsEOF(); table.MoveNext())
        if (std::find(names.begin(), names.end(), table.m_MANUFACTURER) == names.end())
            names.push_back(table.m_MANUFACTURER);
    return names;
}

std::array<std::wstring, kEESColumns> EESColumnHeaders(const EESUnits& u)
{
    std::array<std::wstring, kEESColumns> h;
    for (uint32_t c = 0; c < 8; ++c) h[c] = LoadAppString(kStrFirstCaption + c);
    h[8] = LoadAppString(kStrOffsetCaption);
    ReplaceVelUnitStringBr(h[2]);
    ReplaceCmUnitTextBr(h[4]);
    return h;
}

// The EES is printed as given next to the user's unit, so it must already be converted.
std::wstring EESRowDescription(const std::array<std::wstring, kEESColumns>& t, double ees, const EESUnits&)
{
    std::wstring unit = LoadAppString(kStrFirstCaption + 2);
    ReplaceVelUnitStringBr(unit);
    return t[0] + L" " + t[1] + L" - " + unit + L" " + Text(KZVLib::FormatC("%.1f", ees)) + L" - (" + t[7] + L")";
}

std::wstring AddPictureDir(const std::wstring& dirs, const std::wstring& folder)
{
    if (dirs.empty() || dirs.back() == L';') return dirs + folder;
    return dirs + L";" + folder;
}

std::wstring FixPictureDir(const std::wstring& folder)
{
    return KZVFixPath(folder);
}
