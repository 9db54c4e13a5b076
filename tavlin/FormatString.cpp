/*
 * Expands numbered placeholders in one pass over the pattern, so a %1 inside an inserted text is
 * not expanded again, and fetches language strings through the global resource handler.
 */
#include "tavlin/FormatString.h"

#include "kzvlib/KZVResourceHandler.h"

namespace Tavlin {

std::wstring FormatString(const std::wstring& pattern, std::initializer_list<std::wstring> args)
{
    std::wstring out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c == L'%' && i + 1 < pattern.size() && pattern[i + 1] >= L'1' && pattern[i + 1] <= L'9') {
            const size_t n = static_cast<size_t>(pattern[i + 1] - L'1');
            // A placeholder without an argument is dropped: "%1-%2" with only "a" gives "a-".
            if (n < args.size()) out += *(args.begin() + n);
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

std::wstring LoadLanguageString(uint32_t number)
{
    std::wstring text;
    if (const KZVLib::KZVResourceHandler* handler = KZVLib::KZVResourceHandler::pKZVResourceHandler)
        handler->LoadStringW(number, text);
    return text;
}

} // namespace Tavlin
