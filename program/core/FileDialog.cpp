/*
 * Prepares file dialogs from a path and string table texts, shows them through an installed
 * service and passes 8-bit text to an installed clipboard. SelectFileDlg runs the whole chain:
 * PrepareFileDialog checks the path and derives folder, filters and title, then the service asks
 * the user. Both services are held as plain pointers, so each must outlive its use here or be
 * removed with null first.
 */
#include "program/core/FileDialog.h"

#include "platform/fw/CodePage.h"
#include "program/core/AppHelpers.h"

#include <filesystem>

namespace {

FileDialogService* g_fileDialog = nullptr;
ClipboardService* g_clipboard = nullptr;

constexpr size_t kFolderChars = 128;
constexpr size_t kFilterChars = 256;
constexpr size_t kTitleChars = 60;

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool FileExists(const std::wstring& path)
{
    if (path.empty()) return false;
    std::error_code ec;
    // The error code overload reports a failed lookup as false instead of throwing, so an
    // unreachable path counts as missing.
    return std::filesystem::is_regular_file(fw::ToUtf8(path), ec);
}

// The folder part of a path; a separator among the first three characters
// stays, so "C:\" and "/" remain roots.
std::wstring InitialFolder(const std::wstring& path)
{
    std::wstring folder = path.substr(0, kFolderChars);
    size_t cut = std::wstring::npos;
    for (size_t i = folder.size(); i-- > 0;)
        if (IsSeparator(folder[i])) {
            cut = i;
            break;
        }
    if (cut == std::wstring::npos) return folder;
    // "C:\a.txt" has its cut at 2 and keeps "C:\", while "C:\data\a.txt" has it at 7 and gives
    // "C:\data" without the separator.
    folder.resize(cut < 3 ? cut + 1 : cut);
    return folder;
}

} // namespace

std::vector<std::pair<std::wstring, std::wstring>> SplitFileFilter(std::wstring filter)
{
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    if (filter.size() > kFilterChars) filter.resize(kFilterChars);
    if (filter.empty()) return pairs;
    // The string names its own separator by its last character: "Text|*.txt|All|*.*|" yields four
    // parts and two pairs.
    const wchar_t separator = filter.back();
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t i = 0; i < filter.size(); ++i) {
        if (filter[i] != separator) continue;
        parts.push_back(filter.substr(start, i - start));
        start = i + 1;
    }
    // Steps by pairs, so a last description without a pattern is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break; // two zeros end the list
        pairs.emplace_back(parts[i], parts[i + 1]);
    }
    return pairs;
}

FileDialogSetup PrepareFileDialog(std::wstring& path, bool open, int kind)
{
    // This must come before the folder is derived: a missing file empties the caller's path and so
    // leaves the initial folder empty too.
    if (!FileExists(path)) path.clear();
    FileDialogSetup setup;
    setup.open = open;
    setup.initialFolder = InitialFolder(path);
    // A kind of 2 loads string 1262; a negative kind selects the filter for all files.
    setup.filters = SplitFileFilter(
        LoadAppString(kind >= 0 ? kStrFirstKindFilter + static_cast<uint32_t>(kind) : kStrAllFilesFilter));
    setup.title = LoadAppString(open ? kStrOpenTitle : kStrSaveTitle).substr(0, kTitleChars);
    return setup;
}

void SetFileDialogService(FileDialogService* service)
{
    g_fileDialog = service;
}

bool ShowFileDialog(void* owner, const FileDialogSetup& setup, std::wstring& chosen)
{
    return g_fileDialog && g_fileDialog->Show(owner, setup, chosen);
}

bool ShowFileDialogMany(void* owner, const FileDialogSetup& setup, std::vector<std::wstring>& chosen)
{
    return g_fileDialog && g_fileDialog->ShowMany(owner, setup, chosen);
}

bool SelectFileDlg(void* owner, std::wstring& path, bool open, int kind)
{
    const FileDialogSetup setup = PrepareFileDialog(path, open, kind);
    std::wstring chosen;
    if (g_fileDialog && g_fileDialog->Show(owner, setup, chosen)) {
        path = chosen;
        return true;
    }
    // Cancelling overwrites the caller's path, so a caller that needs the old one must keep a
    // copy.
    path = L"C:\\";
    return false;
}

void SetClipboardService(ClipboardService* service)
{
    g_clipboard = service;
}

void CopyTextToClipboard(void* owner, const char* text)
{
    if (!g_clipboard || !text) return;
    std::string bytes(text);
    // The zero is counted in the bytes handed over: "ab" is sent as three.
    bytes.push_back('\0');
    g_clipboard->SetData(owner, kClipboardOemText, bytes);
}

void AddTextToClipboard(void* owner, const char* text)
{
    if (!g_clipboard || !text) return;
    std::string bytes(text);
    bytes.push_back('\0');
    g_clipboard->AddData(owner, kClipboardOemText, bytes);
}
