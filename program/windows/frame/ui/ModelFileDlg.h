#pragma once
// The file dialog of the vehicle shape dialog for 3D vehicle models: the
// toolkit's generic file control with a preview of the picture "QVL.jpg"
// of the folder being browsed.
#include "kzvlib/ui/KZVDialog.h"

#include <string>

class wxGenericFileCtrl;
class CBmpPreview;

class CW61FileDialog : public KZVLib::CKZVDialog {
public:
    enum : int { IDD = 174, IDC_FILES = 1119, IDC_PREVIEW = 1281 };

    // As the file dialog: open (1) or save, the default extension, the file
    // name, the flags (OFN_...), the filter "Text (*.txt)|*.txt|...||".
    CW61FileDialog(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                   const std::wstring& filter, wxWindow* parent);

    int OnInitDialog() override;
    // The folder shown changed: the preview shows its picture.
    void OnFileNameChange();
    void OnOK() override;

    // The file chosen; a name without an extension gets the default one.
    std::wstring GetPathName() const { return m_path; }
    wxGenericFileCtrl* GetFileCtrl() const { return m_files; }
    CBmpPreview* GetPreview() const { return m_preview; }

private:
    std::wstring m_defaultExt;
    std::wstring m_path;
    wxGenericFileCtrl* m_files = nullptr;
    CBmpPreview* m_preview = nullptr;
};

// The path of the folder's "QVL.jpg", its name looked up without regard to
// case; empty when the folder has none.
std::wstring FolderPreviewPicture(const std::wstring& folder);
