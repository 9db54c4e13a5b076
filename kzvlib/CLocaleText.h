#pragma once
// Numbers in files and sentences are written and read in the C locale,
// whatever locale the program runs under.
#include <string>
#include <string_view>

namespace KZVLib {

// printf-style formatting under the C locale. The format is always a literal
// of our own code.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The leading decimal number of a text, as the C run time's atof reads it
// (white space, sign, digits, point, exponent); 0 when there is none.
double LeadingDouble(std::string_view text);
double LeadingDouble(std::wstring_view text);
// The leading integer, as atoi reads it, clamped to the 32-bit range.
int LeadingInt(std::wstring_view text);

} // namespace KZVLib
