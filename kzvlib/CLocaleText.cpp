/*
 * Converts between numbers and text with a decimal point whatever the user's locale. Writing goes
 * through printf calls with the thread switched to the C locale for their duration; reading uses
 * conversions that take the locale as an argument. Wide text is narrowed first for reading.
 */
#include "kzvlib/CLocaleText.h"

#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <locale.h>

namespace KZVLib {

locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

namespace {

std::string Narrow(std::wstring_view text)
{
    // Only ASCII can be part of a number; anything else ends it.
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) out.push_back(c > 0 && c < 128 ? static_cast<char>(c) : '\x01');
    return out;
}

} // namespace

// Formats twice, first to measure and then to write. An empty result or a formatting error gives
// an empty string.
std::string FormatC(const char* format, ...)
{
    ScopedCLocale c;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so the second pass needs one of its own.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // One byte more for the terminator that vsnprintf writes, trimmed again below.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

bool FormatDoubles(std::wstring_view format, std::initializer_list<double> values, std::wstring& out)
{
    auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    std::wstring text;
    const double* next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') {
            text += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == L'%') {
            text += L'%';
            ++i;
            continue;
        }
        // Flags, a width of up to three digits, a precision of up to two, an
        // optional length letter, then the conversion.
        std::string spec = "%";
        size_t j = i + 1;
        // wcschr also finds the terminating zero of its list, so a zero character is ruled out
        // first.
        while (j < format.size() && format[j] != 0 && std::wcschr(L"-+ #0", format[j]))
            spec += static_cast<char>(format[j++]);
        for (int n = 0; j < format.size() && isDigit(format[j]); ++n, ++j) {
            if (n == 3) return false;
            spec += static_cast<char>(format[j]);
        }
        if (j < format.size() && format[j] == L'.') {
            spec += '.';
            // The increment in the condition steps over the point and then over each digit; a
            // point without digits is accepted.
            for (int n = 0; ++j < format.size() && isDigit(format[j]); ++n) {
                if (n == 2) return false;
                spec += static_cast<char>(format[j]);
            }
        }
        // The letter is dropped, since printf treats %lf and %f alike.
        if (j < format.size() && format[j] == L'l') ++j;
        if (j >= format.size() || !std::wcschr(L"fFeEgG", format[j]) || format[j] == 0 || next == values.end())
            return false;
        spec += static_cast<char>(format[j]);
        char buffer[512];
        {
            ScopedCLocale c;
            std::snprintf(buffer, sizeof buffer, spec.c_str(), *next++);
        }
        for (const char* p = buffer; *p; ++p) text += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        i = j;
    }
    // Values left over mean that the format has too few conversions.
    if (next != values.end()) return false;
    out = std::move(text);
    return true;
}

double LeadingDouble(std::string_view text)
{
    // A view need not end in a zero, which strtod_l needs, so the text is copied.
    const std::string s(text);
    return strtod_l(s.c_str(), nullptr, CLocale());
}

double LeadingDouble(std::wstring_view text)
{
    return LeadingDouble(Narrow(text));
}

int LeadingInt(std::wstring_view text)
{
    const std::string s = Narrow(text);
    // Values beyond 64 bits stop at that type's limit and are then clamped: "3000000000" gives
    // 2147483647.
    const long long v = strtoll_l(s.c_str(), nullptr, 10, CLocale());
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

} // namespace KZVLib
