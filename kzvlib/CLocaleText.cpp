#include "kzvlib/CLocaleText.h"

#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

std::string FormatC(const char* format, ...)
{
    ScopedCLocale c;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

double LeadingDouble(std::string_view text)
{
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
    const long long v = strtoll_l(s.c_str(), nullptr, 10, CLocale());
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

} // namespace KZVLib
