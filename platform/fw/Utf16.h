#pragma once
// Wide text as UTF-16 code units, the form files and plug-ins exchange.
// Unpaired surrogates are kept as they are, so that text reads back unchanged.
#include <string>
#include <string_view>

namespace fw {

std::u16string ToUtf16(std::wstring_view text);
std::wstring FromUtf16(std::u16string_view units);

} // namespace fw
