#pragma once
// The value report's text taken apart into its lines, for the report tests.
#include <algorithm>
#include <string>
#include <vector>

namespace reportlines {

// The lines that end in "\r\n"; a last line without one is left out.
inline std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

inline bool HasLineStarting(const std::wstring& text, const std::wstring& head)
{
    for (const std::wstring& line : Lines(text))
        if (line.rfind(head, 0) == 0) return true;
    return false;
}

// The first line that starts with head, or "<none>".
inline std::wstring LineStarting(const std::wstring& text, const std::wstring& head)
{
    for (const std::wstring& line : Lines(text))
        if (line.rfind(head, 0) == 0) return line;
    return L"<none>";
}

inline size_t CountStarting(const std::wstring& text, const std::wstring& head)
{
    const std::vector<std::wstring> lines = Lines(text);
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::wstring& l) { return l.rfind(head, 0) == 0; }));
}

inline size_t CountContaining(const std::wstring& text, const std::wstring& part)
{
    const std::vector<std::wstring> lines = Lines(text);
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::wstring& l) { return l.find(part) != std::wstring::npos; }));
}

} // namespace reportlines
