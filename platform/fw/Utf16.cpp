/*
 * Converts between wide characters that each hold a whole code point and UTF-16, where those above
 * 0xFFFF take two units.
 */
#include "platform/fw/Utf16.h"

#include <cstdint>

namespace fw {

std::u16string ToUtf16(std::wstring_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        const auto cp = static_cast<uint32_t>(c);
        if (cp > 0xFFFF && cp <= 0x10FFFF) {
            // 0x1F600 leaves 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00.
            const uint32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else if (cp > 0x10FFFF) {
            out.push_back(u'\xFFFD');
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::wstring FromUtf16(std::u16string_view s)
{
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        // The length is tested before the next unit is read; a high surrogate without a low one
        // after it falls to the else branch.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00)));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

} // namespace fw
