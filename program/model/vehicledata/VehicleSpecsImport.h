#pragma once
// The yearly US vehicle specification texts ("SP1995.txt") made into the
// dBASE tables the vehicle database dialog reads ("SPE1995.dbf"): one record
// per line, copied from the installed template table.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Text shown when the import ends on a fault.
constexpr uint32_t kStrSpecsImportFailed = 1139;

// The first year and the last that have a text.
constexpr int kSpecsFirstYear = 1970;
constexpr int kSpecsLastYear = 2019;

// The 18 columns of a line in the table's order: MAKE, MODEL, MYR, OL, OW,
// OH, WB, CW, A1 .. G1, TWF, TWR, WDIST.
extern const char* const kSpecsColumns[18];

// The values of one trimmed line by the tags' places; a line without its
// tags gives empty or shifted values, never more than the line holds.
std::vector<std::pair<std::string, std::string>> SpecsLineValues(std::string_view line);

// Told the year before each text is read; false cancels the import, which
// then changes nothing.
using SpecsImportProgress = std::function<bool(int year)>;

// Makes a table for every year's text in the source folder (names without
// regard to case), each replacing an older one. A missing or unfit template
// ends it with an error box; the tables made before it stay. The template
// lies in the template folder (the program folder when empty). 1 always.
int ImportVehicleSpecsText(const std::wstring& sourceFolder, const std::wstring& targetFolder,
                           const SpecsImportProgress& progress = {}, const std::wstring& templateFolder = {});
