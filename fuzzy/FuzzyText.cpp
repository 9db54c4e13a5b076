/*
 * Turns numbers into text and back, upper-cases names and copies text into fixed buffers, without
 * keeping any state. Formatting holds a ScopedCLocale just around the print call, while parsing
 * hands the C locale straight to strtod_l.
 */
#include "fuzzy/FuzzyText.h"

#include "kzvlib/CLocaleText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace fuzzy_text {

namespace {

using KZVLib::CLocale;
using KZVLib::ScopedCLocale;

} // namespace

std::wstring ToUpperAscii(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return out;
}

std::wstring Format(const char* format, ...)
{
    char small[128];
    std::va_list args;
    va_start(args, format);
    int n;
    {
        ScopedCLocale c;
        n = std::vsnprintf(small, sizeof small, format, args);
    }
    va_end(args);
    if (n < 0) return {};
    std::string text;
    // n is the full length without the terminating zero, even when the output was cut: 127
    // characters still fit, 128 need the second run.
    if (static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else {
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        // The first run has used up the argument list, so it must be started again.
        va_start(args, format);
        {
            ScopedCLocale c;
            std::vsnprintf(big.data(), big.size(), format, args);
        }
        va_end(args);
        text.assign(big.data(), static_cast<std::size_t>(n));
    }
    return std::wstring(text.begin(), text.end());
}

double ParseDouble(std::wstring_view text, std::size_t* used)
{
    // Only ASCII can belong to a number; anything else ends it.
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text) {
        if (c <= 0 || c > 127) break;
        narrow.push_back(static_cast<char>(c));
    }
    char* end = nullptr;
    const double v = strtod_l(narrow.c_str(), &end, CLocale());
    // Each wide character became one char, so the offset in narrow is also the offset in text:
    // "12AB" gives 12 with 2 used.
    const std::size_t n = static_cast<std::size_t>(end - narrow.c_str());
    if (used) *used = n;
    return n ? v : 0.0;
}

int ParseInt(std::wstring_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        v = v * 10 + (text[i] - L'0');
        // Capping at every digit keeps v from overflowing on long input. The cap is 2147483648,
        // one above the largest int, so that -2147483648 still comes out exactly.
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
    }
    if (negative) v = -v;
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void CopyBounded(std::wstring_view text, wchar_t* buffer, std::size_t capacity)
{
    if (!buffer || capacity == 0) return;
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = L'\0';
}

} // namespace fuzzy_text
