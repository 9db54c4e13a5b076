/*
 * Turns stored path text into components and looks them up on a disk whose names may differ in
 * case. ResolveInFolder refuses rooted text and ".." before it touches the disk, then walks down
 * one component at a time through FindEntry. FindStoredFile uses it twice per folder, for the
 * whole path and for the bare name. Disk errors met on the way end as "not found".
 */
#include "platform/fw/StoredPath.h"

#include "platform/fw/CodePage.h"

#include <algorithm>

namespace fw {

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

wchar_t FoldCase(wchar_t c)
{
    if (c >= L'a' && c <= L'z') return c - 0x20;
    // Latin-1 small letters lie 0x20 above their capitals, so 0xE9 folds to 0xC9. 0xF7 is the
    // division sign, and 0xDF and 0xFF have no capital in this range, so these three stay as they
    // are.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    return c;
}

std::vector<std::wstring> SplitComponents(std::wstring_view s)
{
    std::vector<std::wstring> out;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = pos;
        while (end < s.size() && !IsSeparator(s[end])) ++end;
        const std::wstring_view part = s.substr(pos, end - pos);
        if (!part.empty() && part != L".") out.emplace_back(part);
        pos = end + 1;
    }
    return out;
}

std::filesystem::path OnDisk(std::wstring_view name)
{
    return std::filesystem::path(ToUtf8(name));
}

// The entry of dir named like name: the exact name first, else the first
// case-insensitive match in name order.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& dir, const std::wstring& name)
{
    std::error_code ec;
    const std::filesystem::path exact = dir / OnDisk(name);
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;

    std::optional<std::string> best;
    // Directory order is unspecified, so the whole folder is read and the smallest match kept:
    // with CAR.dxf and Car.dxf on disk, car.dxf finds CAR.dxf.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!SameNameNoCase(FromUtf8(entry), name)) continue;
        if (!best || entry < *best) best = entry;
    }
    if (!best) return std::nullopt;
    return dir / *best;
}

} // namespace

StoredPathParts SplitStoredPath(std::wstring_view s)
{
    StoredPathParts parts;
    if (s.size() >= 2 && IsSeparator(s[0]) && IsSeparator(s[1])) {
        // UNC: the server and share form the root.
        std::vector<std::wstring> all = SplitComponents(s.substr(2));
        parts.absolute = true;
        parts.root = L"\\\\";
        // For \\srv\share\a\b.dxf the root takes srv and share, and a and b.dxf remain as
        // components; with fewer than two parts the root takes what there is.
        const size_t rootParts = std::min<size_t>(2, all.size());
        for (size_t i = 0; i < rootParts; ++i) parts.root += (i ? L"\\" : L"") + all[i];
        parts.components.assign(all.begin() + static_cast<std::ptrdiff_t>(rootParts), all.end());
        return parts;
    }
    size_t pos = 0;
    if (s.size() >= 2 && IsDriveLetter(s[0]) && s[1] == L':') {
        parts.root = std::wstring(s.substr(0, 2));
        // "C:x.dxf" gets a root but is not absolute, which is why the callers test both.
        pos = 2;
    }
    if (pos < s.size() && IsSeparator(s[pos])) {
        parts.absolute = true;
        if (parts.root.empty()) parts.root = L"/";
    }
    parts.components = SplitComponents(s.substr(pos));
    return parts;
}

std::wstring StoredFileName(std::wstring_view s)
{
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (IsSeparator(s[i])) start = i + 1;
    if (start == 0 && s.size() >= 2 && IsDriveLetter(s[0]) && s[1] == L':') start = 2;
    return std::wstring(s.substr(start));
}

std::filesystem::path ToLocalPath(std::wstring_view stored)
{
    std::wstring s(stored);
    std::replace(s.begin(), s.end(), L'\\', L'/');
    return OnDisk(s);
}

bool SameNameNoCase(std::wstring_view a, std::wstring_view b)
{
    // Folding maps one character to one, so names of different length can't match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

std::optional<std::filesystem::path> ResolveInFolder(const std::filesystem::path& folder, std::wstring_view relative)
{
    const StoredPathParts parts = SplitStoredPath(relative);
    // Text without components, such as "" or ".", would resolve to the folder itself, so it is
    // refused too.
    if (parts.absolute || !parts.root.empty() || parts.components.empty()) return std::nullopt;
    // A null character would cut the name short where the system takes it as a C string.
    for (const auto& c : parts.components)
        if (c == L".." || c.find(L'\0') != std::wstring::npos) return std::nullopt;

    std::error_code ec;
    std::filesystem::path current = folder;
    for (size_t i = 0; i < parts.components.size(); ++i) {
        if (!std::filesystem::is_directory(current, ec)) return std::nullopt;
        const auto next = FindEntry(current, parts.components[i]);
        if (!next) return std::nullopt;
        current = *next;
    }
    return current;
}

std::optional<std::filesystem::path> FindStoredFile(std::wstring_view stored,
                                                    const std::vector<std::filesystem::path>& folders)
{
    const StoredPathParts parts = SplitStoredPath(stored);
    const std::wstring name = StoredFileName(stored);
    std::error_code ec;
    // Both tries are made in one folder before the next, so a bare name found in the first folder
    // wins over the full relative path in the second.
    for (const auto& folder : folders) {
        if (!parts.absolute && parts.root.empty()) {
            const auto p = ResolveInFolder(folder, stored);
            if (p && std::filesystem::is_regular_file(*p, ec)) return p;
        }
        if (name.empty() || name == L"." || name == L"..") continue;
        const auto p = ResolveInFolder(folder, name);
        if (p && std::filesystem::is_regular_file(*p, ec)) return p;
    }
    return std::nullopt;
}

} // namespace fw
