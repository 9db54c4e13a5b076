#pragma once
// Fills the placeholders %1 to %9 of a message with plain texts. The texts are
// inserted as they are, never read as formats; any other '%' stays.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace Tavlin {

std::wstring FormatString(const std::wstring& pattern, std::initializer_list<std::wstring> args);
inline std::wstring FormatString1(const std::wstring& pattern, const std::wstring& a1)
{
    return FormatString(pattern, {a1});
}
inline std::wstring FormatString2(const std::wstring& pattern, const std::wstring& a1, const std::wstring& a2)
{
    return FormatString(pattern, {a1, a2});
}

// A string of the language file; empty when there is no resource handler or
// no such string.
std::wstring LoadLanguageString(uint32_t number);

} // namespace Tavlin
