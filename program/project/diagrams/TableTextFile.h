#pragma once
// The text file of a vehicle's steering or braking time table: a header line
// naming the columns, then per row the time and the driving value, tab-
// separated, in degrees (steering) or per cent (braking).
#include <string>
#include <vector>

class CSimTableData;

// Table kinds of the table dialog.
enum TableKind : int { kSteeringTable = 0, kBrakingTable = 1 };

// A row as read: time [s] and the driving value as the vehicle keeps it
// (steering-wheel angle [rad], deceleration level as a fraction).
struct TableTextRow {
    double time = 0;
    double value = 0;
};

// The file's text for the table of the kind: 8-bit, each line ending CR LF.
std::string FormatTableText(const CSimTableData& table, int kind);
// Writes that text; false when the file could not be written.
bool WriteTableText(const std::wstring& path, const CSimTableData& table, int kind);

// The rows of a file's lines for the table kind; none when the header lacks
// the time column or the kind's value column; a blank line is no row. A
// field that is no finite number reads as 0.
std::vector<TableTextRow> ParseTableText(const std::vector<std::wstring>& lines, int kind);
// Reads the file's lines; false when it cannot be opened.
bool ReadTableText(const std::wstring& path, int kind, std::vector<TableTextRow>& rows);
