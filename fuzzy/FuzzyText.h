#pragma once
// Text helpers of the fuzzy library: ASCII upper-casing of names, and numbers
// read and written in the C locale whatever the user's locale is.
#include <cstddef>
#include <string>
#include <string_view>

namespace fuzzy_text {

std::wstring ToUpperAscii(std::wstring_view text);

// printf-style formatting in the C locale; the result is ASCII for numbers.
std::wstring Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads a number at the start of text like the C run time's strtod (leading
// white space skipped); sets used to the characters consumed, 0 when no number
// stands there (the result is then 0).
double ParseDouble(std::wstring_view text, std::size_t* used = nullptr);

// Leading decimal integer like atoi: white space and a sign allowed, no digits
// give 0, clamped to the 32-bit range.
int ParseInt(std::wstring_view text);

// Copies at most capacity - 1 characters and a terminating zero (nothing when
// capacity is 0).
void CopyBounded(std::wstring_view text, wchar_t* buffer, std::size_t capacity);

} // namespace fuzzy_text
