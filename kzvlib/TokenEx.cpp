/*
 * Cuts delimited text into tokens, joins tokens again and takes Windows paths apart. The methods
 * keep no state and work on their arguments alone. An empty delimiter is replaced by a comma
 * first, because an empty one would match at once without using up any text and the loops would
 * not end.
 */
#include "kzvlib/TokenEx.h"

namespace KZVLib {

namespace {

// substr throws when the start lies beyond the end; this gives an empty text instead.
std::wstring Tail(const std::wstring& s, size_t from)
{
    return from < s.size() ? s.substr(from) : std::wstring();
}

} // namespace

void CTokenEx::Split(const std::wstring& text, std::wstring delimiter, std::vector<std::wstring>& tokens,
                     int keepEmpty) const
{
    if (delimiter.empty()) delimiter = L",";
    std::wstring r = text;
    for (size_t p = r.find(delimiter); p != std::wstring::npos; p = r.find(delimiter)) {
        // "a,,b" gives "a" and "b", or with keepEmpty "a", "" and "b".
        if (p > 0 || keepEmpty) tokens.push_back(r.substr(0, p));
        r.erase(0, p + delimiter.size());
    }
    if (!r.empty()) tokens.push_back(r);
}

std::wstring CTokenEx::Join(std::wstring delimiter, const std::vector<std::wstring>& items) const
{
    if (delimiter.empty()) delimiter = L",";
    std::wstring out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += delimiter;
        out += items[i];
    }
    return out;
}

std::wstring CTokenEx::GetString(std::wstring& text, std::wstring delimiter, int keepLeading) const
{
    if (delimiter.empty()) delimiter = L",";
    if (!keepLeading) {
        while (text.compare(0, delimiter.size(), delimiter) == 0) text.erase(0, delimiter.size());
    }
    const size_t p = text.find(delimiter);
    // No delimiter is left: the whole rest is the token, and the caller's text becomes empty.
    if (p == std::wstring::npos) {
        std::wstring all;
        all.swap(text);
        return all;
    }
    std::wstring token = text.substr(0, p);
    text.erase(0, p + delimiter.size());
    return token;
}

void CTokenEx::SplitPath(int folderOnly, const std::wstring& path, std::wstring& drive, std::wstring& folder,
                         std::wstring& name, std::wstring& extension) const
{
    drive.clear();
    folder.clear();
    name.clear();
    extension.clear();

    // d is the position just after the drive. For "C:\dir\a.txt" d is 2 and b is 6, so the folder
    // is the 3 characters from 3, "dir".
    size_t d = 2;
    // In "\\srv\share\dir\a.txt" s1 is 5 and s2 is 11, so the drive is "\\srv\share". Without a
    // backslash after the share, the whole path counts as the drive.
    if (path.compare(0, 2, L"\\\\") == 0) {
        const size_t s1 = path.find(L'\\', 3);
        const size_t s2 = s1 == std::wstring::npos ? s1 : path.find(L'\\', s1 + 1);
        if (s2 == std::wstring::npos) {
            drive = path;
            return;
        }
        drive = path.substr(0, s2);
        d = s2;
    } else {
        drive = path.substr(0, 2);
    }

    if (folderOnly) {
        folder = Tail(path, d + 1);
        return;
    }

    // Positions as signed numbers: -1 stands for "not found".
    const size_t lastSlash = path.rfind(L'\\');
    const long long b = lastSlash == std::wstring::npos ? -1 : static_cast<long long>(lastSlash);
    if (b > static_cast<long long>(d)) folder = path.substr(d + 1, static_cast<size_t>(b) - d - 1);

    const size_t lastDot = path.rfind(L'.');
    const size_t afterSlash = static_cast<size_t>(b + 1);
    // A dot before the last backslash belongs to a folder: "C:\a.b\c" has the name "c" and no
    // extension.
    if (lastDot == std::wstring::npos || static_cast<long long>(lastDot) < b) {
        name = Tail(path, afterSlash);
    } else {
        name = path.substr(afterSlash, lastDot - afterSlash);
        extension = path.substr(lastDot + 1);
    }
}

} // namespace KZVLib
