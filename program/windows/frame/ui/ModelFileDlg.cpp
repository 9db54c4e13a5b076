/*
 * Lets the user pick a file to open or save while a panel beside the list shows the picture lying
 * in the folder being browsed. The list's folder and selection events both lead to
 * OnFileNameChange, which asks the control for its current folder, has FolderPreviewPicture look
 * for the picture and hands the path to the preview. OnOK puts the result into m_path, so
 * GetPathName is of use after the dialog has ended with OK.
 */
#include "program/windows/frame/ui/ModelFileDlg.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/StoredPath.h"
#include "program/windows/planview/FileDialogRules.h"
#include "program/windows/planview/ui/BmpPreview.h"

#include <wx/filectrl.h>
#include <wx/generic/filectrlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <filesystem>
#include <system_error>

std::wstring FolderPreviewPicture(const std::wstring& folder)
{
    namespace fs = std::filesystem;
    const fs::path dir(fw::ToUtf8(folder));
    std::error_code ec;
    // The exact spelling is tried first and saves the scan. The loop below finds other spellings,
    // such as "qvl.JPG", where file names are case-sensitive.
    if (fs::is_regular_file(dir / "QVL.jpg", ec)) return fw::FromUtf8((dir / "QVL.jpg").string());
    // With the error code, a folder that cannot be read ends the loop instead of throwing, and the
    // result is empty.
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::wstring name = fw::FromUtf8(it->path().filename().string());
        // Kept apart from ec, so that one entry whose type cannot be read does not end the scan.
        std::error_code typeError;
        if (fw::SameNameNoCase(name, L"QVL.jpg") && it->is_regular_file(typeError))
            return fw::FromUtf8(it->path().string());
    }
    return {};
}

CW61FileDialog::CW61FileDialog(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                               const std::wstring& filter, wxWindow* parent)
    : KZVLib::CKZVDialog(IDD, parent), m_defaultExt(defaultExt)
{
    SetTitle(open ? "Open" : "Save As");
    long style = open ? wxFC_OPEN : wxFC_SAVE;
    if (flags & KZVLib::OFN_ALLOWMULTISELECT) style |= wxFC_MULTIPLE;
    const std::filesystem::path start(fw::ToUtf8(fileName));
    // "models/car.x" splits into the folder "models" and the name "car.x"; a bare name passes an
    // empty folder on.
    const std::wstring folder =
        ExistingStartFolder(start.has_parent_path() ? fw::FromUtf8(start.parent_path().string()) : std::wstring());
    const wxString name = wxString::FromUTF8(start.filename().string());
    wxString wildcard = NoCaseWildcard(KZVLib::CKZVFileDialog::ToWxFilter(filter).ToStdWstring());
    if (wildcard.empty()) wildcard = wxFileSelectorDefaultWildcardStr;
    m_files =
        new wxGenericFileCtrl(this, IDC_FILES, folder, name, wildcard, style, wxDefaultPosition, wxSize(520, 320));

    auto* preview = new wxBoxSizer(wxVERTICAL);
    preview->Add(new wxStaticText(this, wxID_ANY, "ID_332 Vorschau:"), 0, wxBOTTOM, 4);
    m_preview = new CBmpPreview(this, IDC_PREVIEW, wxSize(190, 170));
    preview->Add(m_preview, 0);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_files, 1, wxEXPAND | wxALL, 6);
    row->Add(preview, 0, wxALL, 6);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(column);

    Bind(wxEVT_FILECTRL_FOLDERCHANGED, [this](wxFileCtrlEvent& event) {
        event.Skip();
        OnFileNameChange();
    });
    Bind(wxEVT_FILECTRL_SELECTIONCHANGED, [this](wxFileCtrlEvent& event) {
        event.Skip();
        OnFileNameChange();
    });
    Bind(wxEVT_FILECTRL_FILEACTIVATED, [this](wxFileCtrlEvent&) { OnOK(); });
}

int CW61FileDialog::OnInitDialog()
{
    // The list was created before its events were bound, so the start folder's picture is fetched
    // here once.
    KZVLib::CKZVDialog::OnInitDialog();
    OnFileNameChange();
    return 1;
}

void CW61FileDialog::OnFileNameChange()
{
    // The folder the list shows, also after a path was typed.
    m_preview->SetPath(FolderPreviewPicture(m_files->GetShownDirectory().ToStdWstring()));
}

void CW61FileDialog::OnOK()
{
    const wxString chosen = m_files->GetPath();
    // Without a choice the dialog stays open.
    if (chosen.empty()) return;
    m_path = chosen.ToStdWstring();
    const std::filesystem::path p(fw::ToUtf8(m_path));
    // The dot is added here, so the default extension comes without one: "car" with "abc" gives
    // "car.abc", while "car.v2" already counts as having an extension and stays.
    if (!m_defaultExt.empty() && !p.has_extension()) m_path += L"." + m_defaultExt;
    KZVLib::CKZVDialog::OnOK();
}
