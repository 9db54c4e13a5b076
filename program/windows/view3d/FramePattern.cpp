/*
 * Turns a frame number into a file name by scanning the pattern once, copying literal text and
 * handing a single checked integer conversion to swprintf. The validity check and the fallback to
 * the default both go through this same scan, so they cannot disagree with it.
 */
#include "program/windows/view3d/FramePattern.h"

#include <cstdio>
#include <cwchar>

namespace {

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}
bool IsOneOf(wchar_t c, const wchar_t* set)
{
    // wcschr also finds the terminating zero, so a zero character must be ruled out first.
    return c != 0 && std::wcschr(set, c) != nullptr;
}

} // namespace

std::optional<std::wstring> FormatFrameName(const std::wstring& pattern, int frame)
{
    // Built piece by piece: the profile's text never reaches printf as a
    // format, only the one checked conversion does.
    std::wstring out;
    bool converted = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != L'%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        if (converted) return std::nullopt;
        size_t j = i + 1;
        while (j < pattern.size() && IsOneOf(pattern[j], L"-+ #0")) ++j;
        // Three digits at most for width and for precision keep the result within the buffer;
        // "%1000d" is refused at its fourth digit.
        size_t digits = 0;
        while (j < pattern.size() && IsDigit(pattern[j]) && digits < 3) ++j, ++digits;
        if (j < pattern.size() && pattern[j] == L'.') {
            ++j;
            digits = 0;
            while (j < pattern.size() && IsDigit(pattern[j]) && digits < 3) ++j, ++digits;
        }
        if (j >= pattern.size() || !IsOneOf(pattern[j], L"diuxXo")) return std::nullopt;
        // In "F%05d.bay" this is "%05d", and frame 7 gives "F00007.bay".
        const std::wstring conversion = pattern.substr(i, j - i + 1);
        wchar_t buffer[1100];
        if (std::swprintf(buffer, 1100, conversion.c_str(), frame) < 0) return std::nullopt;
        out += buffer;
        converted = true;
        i = j;
    }
    if (!converted) return std::nullopt;
    return out;
}

bool IsFramePatternValid(const std::wstring& pattern)
{
    return FormatFrameName(pattern, 0).has_value();
}

std::wstring CheckedFramePattern(const std::wstring& pattern)
{
    return IsFramePatternValid(pattern) ? pattern : kDefaultFramePattern;
}
