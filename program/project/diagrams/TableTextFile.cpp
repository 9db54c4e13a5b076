/*
 * Converts steering and braking time tables between a vehicle's table data and tab-separated text.
 * Writing turns the whole table into one string and then replaces the file with it; reading
 * collects the file's lines first and parses them afterwards. The parser finds its two columns by
 * header text, so their order and extra columns do not matter. Values are scaled on both ways:
 * degrees or per cent in the text, radians or fractions in memory.
 */
#include "program/project/diagrams/TableTextFile.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/TokenEx.h"
#include "platform/fw/TempFolder.h"
#include "platform/tensa/Units.h"
#include "program/model/vehicle/SimTableData.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using Tensa::kDegToRad;
using Tensa::kRadToDeg;
// The parser compares against these texts, while FormatTableText writes narrow literals of its
// own. Both must stay alike, or written files no longer read back.
constexpr const wchar_t* kTimeHeader = L"t [s]";
constexpr const wchar_t* kSteeringHeader = L"steering [deg]";
// The braking file's value is a level in per cent, whatever its header says.
constexpr const wchar_t* kBrakingHeader = L"a [m/ss]";

// Folds case below 128 only; other characters must match exactly. Both texts must also end
// together, so a longer header that merely begins alike does not match.
bool SameNoCase(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const wchar_t x = a[i] < 128 ? static_cast<wchar_t>(std::towlower(a[i])) : a[i];
        const wchar_t y = b[i] < 128 ? static_cast<wchar_t>(std::towlower(b[i])) : b[i];
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

// A decimal comma reads as the point; anything that is no finite number as 0,
// so that no row reaches the vehicle with an endless time or value.
double FieldValue(std::wstring field)
{
    for (wchar_t& c : field)
        if (c == L',') c = L'.';
    const double value = KZVLib::LeadingDouble(field);
    return std::isfinite(value) ? value : 0.0;
}

void StripLineEnd(std::wstring& line)
{
    while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n')) line.pop_back();
}

} // namespace

// "%lf" keeps six decimals: 0.5 rad is written as 28.647890, a level of 0.75 as 75.000000. A kind
// that is neither table gives an empty text without a header.
std::string FormatTableText(const CSimTableData& table, int kind)
{
    std::string text;
    if (kind == kSteeringTable) {
        text = "t [s]\tsteering [deg]\r\n";
        for (const CSimSteeringData& row : table.m_Steering)
            text += KZVLib::FormatC("%lf\t%lf\r\n", row.m_dTime, row.m_dSteeringWheelAngle * kRadToDeg);
    } else if (kind == kBrakingTable) {
        text = "t [s]\ta [m/ss]\r\n";
        for (const CSimBrakingData& row : table.m_Braking)
            text += KZVLib::FormatC("%lf\t%lf\r\n", row.m_dTime, row.m_dAcceleration * 100.0);
    }
    return text;
}

bool WriteTableText(const std::wstring& path, const CSimTableData& table, int kind)
{
    if (path.empty()) return false;
    return fw::ReplaceFileContents(std::filesystem::path(path), FormatTableText(table, kind));
}

std::vector<TableTextRow> ParseTableText(const std::vector<std::wstring>& lines, int kind)
{
    std::vector<TableTextRow> rows;
    // The header is taken from the first line below, so an empty list has to leave here.
    if (lines.empty() || (kind != kSteeringTable && kind != kBrakingTable)) return rows;
    const KZVLib::CTokenEx tokens;
    std::vector<std::wstring> fields;
    std::wstring header = lines.front();
    StripLineEnd(header);
    tokens.Split(header, L"\t", fields, 1);
    int timeColumn = -1, valueColumn = -1;
    const wchar_t* valueHeader = kind == kSteeringTable ? kSteeringHeader : kBrakingHeader;
    for (size_t i = 0; i < fields.size(); ++i) {
        // The search runs on after a match, so of two columns with the same header the last one
        // counts.
        if (SameNoCase(fields[i], kTimeHeader)) timeColumn = static_cast<int>(i);
        if (SameNoCase(fields[i], valueHeader)) valueColumn = static_cast<int>(i);
    }
    if (timeColumn < 0 || valueColumn < 0) return rows;
    // Undoes the writer's scaling: 75 per cent becomes 0.75.
    const double factor = kind == kSteeringTable ? kDegToRad : 0.01;
    for (size_t n = 1; n < lines.size(); ++n) {
        std::wstring line = lines[n];
        StripLineEnd(line);
        // A blank line, as an editor leaves at the end, is no row at time 0.
        if (line.empty()) continue;
        fields.clear();
        tokens.Split(line, L"\t", fields, 1);
        // A row too short for a column reads as 0 there: "1.5" alone, with the time first, gives
        // time 1.5 and value 0.
        auto field = [&](int column) {
            return column < static_cast<int>(fields.size()) ? FieldValue(fields[static_cast<size_t>(column)]) : 0.0;
        };
        rows.push_back({field(timeColumn), field(valueColumn) * factor});
    }
    return rows;
}

// True means that the file could be opened, not that it held a table: without the expected headers
// the result is true with no rows. The rows are emptied first, so a failure leaves none of the
// caller's old ones.
bool ReadTableText(const std::wstring& path, int kind, std::vector<TableTextRow>& rows)
{
    rows.clear();
    if (path.empty()) return false;
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(std::filesystem::path(path).c_str(), "rb"),
                                                     std::fclose);
    if (!file) return false;
    std::vector<std::wstring> lines;
    std::wstring line;
    for (;;) {
        const int more = FReadLine(file.get(), line);
        // The last line may end without a line feed; an empty end is no row.
        if (more || !line.empty()) lines.push_back(line);
        if (!more) break;
    }
    rows = ParseTableText(lines, kind);
    return true;
}
