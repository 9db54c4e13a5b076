#pragma once
// The common open or save dialog with its filter from the string table by
// file kind, and 8-bit text to the clipboard. The window layer installs the
// dialog and the clipboard; without them the dialog counts as cancelled and
// nothing is copied.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Strings of the dialog: the filter of all files, the titles, and the first
// filter by kind (1260 + kind).
enum : uint32_t {
    kStrAllFilesFilter = 1203,
    kStrOpenTitle = 1204,
    kStrSaveTitle = 1205,
    kStrFirstKindFilter = 1260,
};

// Hide read-only, no creation test, resizable.
constexpr uint32_t kFileDialogFlags = 0x810004;

struct FileDialogSetup {
    bool open = true;
    std::wstring initialFolder;
    // (description, pattern) pairs from the filter string.
    std::vector<std::pair<std::wstring, std::wstring>> filters;
    std::wstring title;
    uint32_t flags = kFileDialogFlags;
    // The name the dialog starts with; empty for none.
    std::wstring fileName;
    // Added to a typed name without one, without its dot; empty for none.
    std::wstring defaultExtension;
    // The program's own dialog by its template (174: pictures with a
    // preview); 0 for the common dialog.
    int dialogTemplate = 0;
    // Several files may be chosen (ShowFileDialogMany).
    bool multiple = false;
};

// A filter string of the string table as (description, pattern) pairs: it
// ends with its separator character, and the parts between separators
// alternate description and pattern.
std::vector<std::pair<std::wstring, std::wstring>> SplitFileFilter(std::wstring filter);

// What SelectFileDlg shows for the path, open flag and file kind; empties
// the path when no such file exists.
FileDialogSetup PrepareFileDialog(std::wstring& path, bool open, int kind);

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // True with the chosen path, false when cancelled.
    virtual bool Show(void* owner, const FileDialogSetup& setup, std::wstring& chosen) = 0;
    // True with the chosen paths in the dialog's order. A dialog that can
    // choose only one file gives that one.
    virtual bool ShowMany(void* owner, const FileDialogSetup& setup, std::vector<std::wstring>& chosen)
    {
        std::wstring one;
        if (!Show(owner, setup, one)) return false;
        chosen.assign(1, one);
        return true;
    }
};
void SetFileDialogService(FileDialogService* service);
// Shows the installed dialog; false (cancelled) without one.
bool ShowFileDialog(void* owner, const FileDialogSetup& setup, std::wstring& chosen);
bool ShowFileDialogMany(void* owner, const FileDialogSetup& setup, std::vector<std::wstring>& chosen);

// Shows the dialog; true with the chosen path in path, false (path "C:\")
// when cancelled.
bool SelectFileDlg(void* owner, std::wstring& path, bool open, int kind);

// Clipboard formats by their platform numbers.
enum : uint32_t { kClipboardOemText = 7 };

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // False when the clipboard cannot be opened.
    virtual bool SetData(void* owner, uint32_t format, const std::string& bytes) = 0;
    // Adds the format beside what the clipboard holds; a service that can
    // hold only one replaces it.
    virtual bool AddData(void* owner, uint32_t format, const std::string& bytes)
    {
        return SetData(owner, format, bytes);
    }
};
void SetClipboardService(ClipboardService* service);

// Puts the text, with its terminating zero, on the clipboard as OEM text.
void CopyTextToClipboard(void* owner, const char* text);
// The same, keeping what the clipboard holds, so that both are offered.
void AddTextToClipboard(void* owner, const char* text);
