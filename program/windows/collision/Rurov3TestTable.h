#pragma once
// The crash-test table as the RUROV3 database page reads it: the makes, the
// tests of one make with the texts of the list's columns, one test taken
// into a vehicle's test part, and the other vehicle of the same test.
#include "program/model/collision/Rurov3.h"
#include "program/model/collision/Rurov3Units.h"

#include <array>
#include <string>
#include <vector>

class CDaoRurov3DBase;

inline constexpr const wchar_t* kRurov3TestSort = L"[MAKED] ASC, [MODELD] ASC, [YEAR] ASC";
inline constexpr int kRurov3Columns = 22;

// The barrier tests: every row of this make is listed.
bool IsRurov3BarrierMake(const std::wstring& make);

// The filter of one make's tests; the make is bound as the first value.
// Other makes than the barriers list only tests with a mass above 1 kg and
// at least one measured crush depth.
std::wstring Rurov3TestFilter(const std::wstring& make);

// Opens the table when it is not open (its default file) and runs the query
// in the page's sort; false when nothing can be read.
bool QueryRurov3Tests(CDaoRurov3DBase& table);

// Every make in sort order, makes that differ only in letter case once
// (the first met); closes the table.
std::vector<std::wstring> ReadRurov3Makes(CDaoRurov3DBase& table);

struct Rurov3TestRow {
    int32_t no = 0; // the row key
    std::array<std::wstring, kRurov3Columns> texts;
};

// The tests of a make in sort order; the table stays open.
std::vector<Rurov3TestRow> ReadRurov3Tests(CDaoRurov3DBase& table, const std::wstring& make,
                                           const Rurov3UnitFactors& units);

// The column headers with the unit system's units.
std::array<std::wstring, kRurov3Columns> Rurov3ColumnHeaders();

// Puts the test with that row key into the test part (six points, lengths
// in m, b0 kept) and works out the stiffness; false, and the test part
// unchanged, when there is no such row.
bool TakeRurov3Test(CDaoRurov3DBase& table, int32_t no, CRurov3Test& test);

// The other vehicle of the test: its make; false when the test has none.
bool FindRurov3Partner(CDaoRurov3DBase& table, int32_t testNo, int32_t no, std::wstring& make);

// The first entry after `start` that begins with the prefix regardless of
// case, wrapping round to `start` itself last; -1 when none.
int FindPrefixEntry(const std::vector<std::wstring>& entries, const std::wstring& prefix, int start);
