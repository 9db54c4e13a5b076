#pragma once
#include "platform/tensa/Units.h"
// The photo catalogue's table as the selection page reads it: the rows of a
// filter with the texts of the list's nine columns, the manufacturers, the
// EES ranges of the choice and a row's description.
#include <array>
#include <string>
#include <vector>

class CDaoEESDBase;

inline constexpr int kEESColumns = 9;

// The EES range choice: "*" and the ranges in the user's velocity unit.
const std::vector<std::wstring>& EESRangeChoices();
// The first range that holds v (lower bound wins where ranges overlap); 0 ("*") when none.
int FindEESRange(double v);

// How the values are shown: m/s to the velocity unit, and inches for lengths.
struct EESUnits {
    double mps2Vel = Tensa::kMsToKmh;
    bool imperial = false;
    static EESUnits Current();
};

struct EESRow {
    int32_t position = 0; // in the query's result
    std::array<std::wstring, kEESColumns> texts;
};

// Opens the table on the file when it is not open, in the catalogue's sort;
// false when it cannot be read.
bool OpenEESCatalogue(CDaoEESDBase& table, const std::wstring& path);

// Runs the filter; the manufacturer is bound when the filter asks for one.
bool QueryEESCatalogue(CDaoEESDBase& table, const std::wstring& filter, const std::wstring& manufacturer);
// The rows of the last query, in order.
std::vector<EESRow> ReadEESRows(CDaoEESDBase& table, const EESUnits& units);
// The manufacturers of the last query in order, each once.
std::vector<std::wstring> ReadEESManufacturers(CDaoEESDBase& table);

// The column captions with the user's units.
std::array<std::wstring, kEESColumns> EESColumnHeaders(const EESUnits& units);
// The title of a picture window for a row: make, model, EES and source.
std::wstring EESRowDescription(const std::array<std::wstring, kEESColumns>& texts, double ees, const EESUnits& units);

// The folder list with one more folder: appended after a ";" unless the list
// is empty or already ends in one, so the new folder is never behind an
// empty entry.
std::wstring AddPictureDir(const std::wstring& dirs, const std::wstring& folder);
// A folder with its trailing separator.
std::wstring FixPictureDir(const std::wstring& folder);
