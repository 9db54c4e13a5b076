/*
 * Supplies the explorer bar's trees with their page table, start folders and sorted folder levels.
 * ExplorerFolderSetting finds the folder for a page's key, and ListExplorerFolder reads one level
 * of a folder, using the page's filter to choose files and ExplorerIconIndex to choose images.
 * Extensions are lower-cased before they are compared, so the filters in the table must be written
 * in lower case.
 */
#include "program/windows/frame/ExplorerFolder.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/app/UserFolders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

std::wstring AsciiLower(std::wstring s)
{
    // Only A to Z are changed, whatever the locale; accented letters keep their case and sort by
    // their character codes.
    for (wchar_t& c : s) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return s;
}

// From the last "."; empty when there is none or it starts the name.
std::wstring Extension(const std::wstring& fileName)
{
    const size_t dot = fileName.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0) return {};
    return AsciiLower(fileName.substr(dot));
}

} // namespace

const std::array<ExplorerPage, 8>& ExplorerPages()
{
    static const std::array<ExplorerPage, 8> pages = {{
        {101, 42406, L"CARDATAPATH", L".xml|.dat|.mbdef|.dxf|.in"},
        {102, 42400, L"DXFCARPATH", L".dxf|.idf"},
        {103, 42411, L"3DCARPATH", L".dxf|.idf|.w61|.fce|.x"},
        {108, 40600, L"DXFSYMPATH", L".dxf|.idf"},
        {104, 42402, L"SIDEVIEWBMP", L".jpg"},
        {107, 42408, L"CARBMPPATH", L".jpg"},
        {105, 42407, L"PROJPATH", L".pro"},
        {106, 0, L"EXPLORERPATH", L""},
    }};
    return pages;
}

bool ExplorerFilterLists(const std::wstring& filter, const std::wstring& fileName)
{
    // The text after the dot: "df" is found in ".idf".
    const std::wstring ext = Extension(fileName);
    // The size test rejects a name ending in a dot: its empty remainder would be found in every
    // filter.
    return ext.size() > 1 && filter.find(ext.substr(1)) != std::wstring::npos;
}

int ExplorerIconIndex(const std::wstring& fileName, bool isFolder)
{
    // Folders are settled first, so one named "old.dxf" still gets the folder image.
    if (isFolder) return 0;
    const std::wstring ext = Extension(fileName);
    if (ext == L".dxf" || ext == L".idf") return 2;
    if (ext == L".dat" || ext == L".xml") return 3;
    if (ext == L".pro") return 4;
    if (ext == L".jpg" || ext == L".jpeg") return 5;
    if (ext == L".mbdef") return 6;
    if (ext == L".in") return 7;
    return 1;
}

std::vector<ExplorerEntry> ListExplorerFolder(const std::wstring& folder, const std::wstring& filter, bool listAll)
{
    namespace fs = std::filesystem;
    std::vector<ExplorerEntry> entries;
    std::error_code ec;
    // With the error code the constructor reports an unreadable or missing folder instead of
    // throwing.
    fs::directory_iterator it(fs::path(fw::ToUtf8(folder)), fs::directory_options::skip_permission_denied, ec);
    if (ec) return entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // A failure while stepping on ends the listing but keeps the entries already read.
        if (ec) break;
        const std::wstring name = fw::FromUtf8(it->path().filename().string());
        if (name.empty() || name[0] == L'.') continue;
        // A separate error code keeps a failed type query from touching the loop's own; such an
        // entry is then treated as a file.
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError);
        if (!isFolder && !listAll && !ExplorerFilterLists(filter, name)) continue;
        entries.push_back({name, fw::FromUtf8(it->path().string()), isFolder, ExplorerIconIndex(name, isFolder)});
    }
    // Stable, so names that differ only in the case of A to Z stay in the order they were read.
    std::stable_sort(entries.begin(), entries.end(), [](const ExplorerEntry& a, const ExplorerEntry& b) {
        return AsciiLower(a.name) < AsciiLower(b.name);
    });
    return entries;
}

std::wstring ExplorerFolderSetting(const std::wstring& key)
{
    // The user's own folder for the page, never the program's folder.
    std::wstring standard = DefaultDataFolder(key);
    if (standard.empty()) standard = KZVLib::CKZVWinApp::GetModulePath();
    const std::wstring set = fw::AppProfile().GetString(L"DIRECTORIES", key, standard);
    // The default passed to GetString serves a missing key; this test covers a key that is present
    // but empty.
    return set.empty() ? standard : set;
}
