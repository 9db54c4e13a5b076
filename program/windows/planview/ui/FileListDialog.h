#pragma once
// The base of the program's file dialogs with extra controls: the toolkit's
// generic file list in place of the standard controls, with room beside and
// below it. A selection or folder change is the file name change the derived
// dialogs answer.
#include "kzvlib/ui/KZVDialog.h"

#include <cstdint>
#include <string>

class wxGenericFileCtrl;
class wxSizer;

class FileListDialog : public KZVLib::CKZVDialog {
public:
    enum : int { IDC_FILES = 1119 };

    // open (1) or save, the default extension (with or without its point),
    // the start name (a path names the start folder too), the OFN_ flags and
    // the filter in the toolkit's form "text|pattern|...".
    FileListDialog(int templateId, int open, const std::wstring& defaultExt, const std::wstring& fileName,
                   uint32_t flags, const std::wstring& filter, wxWindow* parent);

    // The folder the list starts in; one that does not exist gives the home folder.
    void SetStartFolder(const std::wstring& folder);
    // The file chosen; a name without an extension gets the default one.
    const std::wstring& GetPathName() const { return m_path; }
    wxGenericFileCtrl* GetFileCtrl() const { return m_files; }
    bool IsOpenDialog() const { return m_bOpen != 0; }
    // The filter as given, in the toolkit's form.
    const std::wstring& GetFilter() const { return m_filter; }
    uint32_t GetFlags() const { return m_flags; }

    // The path selected or typed now (empty for none) and the folder shown.
    std::wstring CurrentPath() const;
    std::wstring CurrentFolder() const;

    int OnInitDialog() override;
    void OnOK() override;

protected:
    // Lays the list out with side (right of it) and below (under it); either may be null.
    void Arrange(wxSizer* side, wxSizer* below);
    virtual void OnFileNameChange() {}

private:
    int m_bOpen;
    uint32_t m_flags;
    std::wstring m_defaultExt;
    std::wstring m_filter;
    std::wstring m_path;
    wxGenericFileCtrl* m_files = nullptr;
};
