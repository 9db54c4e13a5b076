#pragma once
// Numbers in files and sentences are written and read in the C locale,
// whatever locale the program runs under.
#include <locale.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace KZVLib {

// The C locale as an object for the *_l conversions; made once, never freed.
locale_t CLocale();

// Switches the calling thread to the C locale for the life of the scope.
class ScopedCLocale {
public:
    ScopedCLocale() : m_old(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(m_old); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_old;
};

// printf-style formatting under the C locale. The format is always a literal
// of our own code.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A format from outside (a language file) filled with the values: true only
// when its conversions are exactly one floating conversion (%f, %.2lf, %-6g,
// ...) per value, each formatted in the C locale; "%%" stands for "%". Any
// other format leaves out untouched, so that no text can make the formatting
// read what was not given.
bool FormatDoubles(std::wstring_view format, std::initializer_list<double> values, std::wstring& out);

// The leading decimal number of a text, as the C run time's atof reads it
// (white space, sign, digits, point, exponent); 0 when there is none.
double LeadingDouble(std::string_view text);
double LeadingDouble(std::wstring_view text);
// The leading integer, as atoi reads it, clamped to the 32-bit range.
int LeadingInt(std::wstring_view text);

} // namespace KZVLib
