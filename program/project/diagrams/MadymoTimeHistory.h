#pragma once
// Readers of the two outside solvers' result files that a diagram window
// imports: the occupant solver's time histories and the finite-element
// tracker files. Both give curves over time in seconds.
#include "program/project/diagrams/DiaCurve.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// (description, pattern) pairs of the open-file dialog, the "all" entry first.
using FileFilters = std::vector<std::pair<std::wstring, std::wstring>>;
FileFilters TimeHistoryFileFilters();
FileFilters TrackerFileFilters();

class CMadymoTimeHistory {
public:
    // Empties both arrays and names the kind by the extension (the title
    // stays for an unknown one), then reads the file's G·C signals; the number
    // of curves, 0 when the file cannot be opened or holds no signal. A time
    // block the file ends inside is dropped; the blocks before it stay.
    int ReadMadymoTimeHistoryFile(const std::wstring& path, CDiaCurveArray& x, CDiaCurveArray& y, std::wstring& title);
};

// Appends one curve pair from the tracker file; 1 when the file could be
// opened, 0 otherwise (nothing added). The title follows the extension
// before the file is opened.
int ReadFETrackerFile(const std::wstring& path, CDiaCurveArray& x, CDiaCurveArray& y, std::wstring& title);

// The numbers at the start of the text, blanks and tabs between them, read
// in the C locale; reading stops at the first thing that is not a number.
size_t ParseLeadingNumbers(std::string_view text, double* out, size_t max);
