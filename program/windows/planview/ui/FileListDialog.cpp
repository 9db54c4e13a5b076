/*
 * Wraps the generic file list in a dialog and applies the checks of a standard file dialog when
 * the user confirms. The constructor splits the start name into folder and name, creates the list
 * and routes its events: selection and folder changes go to the virtual OnFileNameChange, a double
 * click or Enter on a file to OnOK. A derived class creates its extra controls and then calls
 * Arrange once to build the layout. OnOK alone sets m_path, so GetPathName is meaningful only
 * after the dialog was accepted.
 */
#include "program/windows/planview/ui/FileListDialog.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/StoredPath.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/windows/planview/FileDialogRules.h"

#include <wx/filectrl.h>
#include <wx/generic/filectrlg.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include <filesystem>
#include <system_error>

namespace {

// One file: none of these dialogs chooses several.
long ListStyle(int open)
{
    return open ? wxFC_OPEN : wxFC_SAVE;
}

// With folder set only a directory counts; otherwise anything of that name does, a directory
// included. Errors count as not existing and do not throw.
bool Exists(const std::filesystem::path& p, bool folder)
{
    std::error_code ignored;
    return folder ? std::filesystem::is_directory(p, ignored) : std::filesystem::exists(p, ignored);
}

} // namespace

FileListDialog::FileListDialog(int templateId, int open, const std::wstring& defaultExt, const std::wstring& fileName,
                               uint32_t flags, const std::wstring& filter, wxWindow* parent)
    : KZVLib::CKZVDialog(templateId, parent), m_bOpen(open), m_flags(flags),
      m_defaultExt(!defaultExt.empty() && defaultExt.front() == L'.' ? defaultExt.substr(1) : defaultExt),
      m_filter(filter)
{
    const std::wstring title = LoadAppString(open ? kStrOpenTitle : kStrSaveTitle);
    SetTitle(title.empty() ? (open ? L"Open" : L"Save As") : title);
    const std::filesystem::path start = fw::ToLocalPath(fileName);
    const std::wstring folder = start.has_parent_path() ? fw::FromUtf8(start.parent_path().string()) : std::wstring();
    // A start name that is only a pattern (".dxf") leaves the name empty.
    std::wstring name = fw::FromUtf8(start.filename().string());
    if (!name.empty() && name.front() == L'.') name.clear();
    std::wstring wildcard = NoCaseWildcard(filter);
    // A filter that yields no pattern falls back to the toolkit's wildcard for all files.
    if (wildcard.empty()) wildcard = wxString(wxFileSelectorDefaultWildcardStr).ToStdWstring();
    m_files = new wxGenericFileCtrl(this, IDC_FILES, ExistingStartFolder(folder), name, wildcard, ListStyle(open),
                                    wxDefaultPosition, wxSize(480, 300));
    const auto changed = [this](wxFileCtrlEvent& event) {
        // Skipping lets the list's other handlers see the event as well.
        event.Skip();
        OnFileNameChange();
    };
    Bind(wxEVT_FILECTRL_FOLDERCHANGED, changed);
    Bind(wxEVT_FILECTRL_SELECTIONCHANGED, changed);
    Bind(wxEVT_FILECTRL_FILEACTIVATED, [this](wxFileCtrlEvent&) { OnOK(); });
}

void FileListDialog::Arrange(wxSizer* side, wxSizer* below)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Only the list has a proportion, so it takes the extra space when the dialog grows and side
    // keeps its width.
    row->Add(m_files, 1, wxEXPAND | wxALL, 6);
    if (side) row->Add(side, 0, wxALL, 6);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND);
    if (below) column->Add(below, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(column);
}

void FileListDialog::SetStartFolder(const std::wstring& folder)
{
    m_files->SetDirectory(ExistingStartFolder(folder));
}

std::wstring FileListDialog::CurrentPath() const
{
    return m_files->GetPath().ToStdWstring();
}

std::wstring FileListDialog::CurrentFolder() const
{
    return m_files->GetShownDirectory().ToStdWstring();
}

int FileListDialog::OnInitDialog()
{
    KZVLib::CKZVDialog::OnInitDialog();
    // The list may start with a name already set, so the derived dialog is told once without
    // waiting for an event.
    OnFileNameChange();
    return 1;
}

// Each early return leaves the dialog open for another choice, and apart from the overwrite
// question it does so without a message.
void FileListDialog::OnOK()
{
    std::wstring chosen = CurrentPath();
    if (chosen.empty()) return;
    const std::filesystem::path p = fw::ToLocalPath(chosen);
    if (Exists(p, true)) {
        // A folder typed into the name opens it.
        m_files->SetDirectory(chosen);
        return;
    }
    // With the default extension dxf, "plan" becomes "plan.dxf" when saving. When opening, it
    // stays "plan" only if "plan" exists and "plan.dxf" does not. A name such as "plan.v2" already
    // has an extension and is left alone.
    if (!m_defaultExt.empty() && p.has_filename() && !p.has_extension()) {
        const std::wstring extended = chosen + L"." + m_defaultExt;
        // An open dialog keeps the name as given when only that file exists.
        if (!m_bOpen || Exists(fw::ToLocalPath(extended), false) || !Exists(p, false)) chosen = extended;
    }
    // Built again from chosen, so that the checks below, and above all the overwrite question,
    // concern the name with its extension. A bare name has no parent folder to check.
    const std::filesystem::path file = fw::ToLocalPath(chosen);
    if ((m_flags & KZVLib::OFN_PATHMUSTEXIST) && file.has_parent_path() && !Exists(file.parent_path(), true)) return;
    if (m_bOpen && (m_flags & KZVLib::OFN_FILEMUSTEXIST) && !Exists(file, false)) return;
    if (!m_bOpen && (m_flags & KZVLib::OFN_OVERWRITEPROMPT) && Exists(file, false)) {
        const wxString question = wxString::Format(_("File '%s' already exists, do you really want to overwrite it?"),
                                                   wxString::FromUTF8(file.filename().string()));
        if (fw::ShowMessage(question.ToStdWstring(), fw::MB_YESNO, GetTitle().ToStdWstring(), this) != fw::IDYES)
            return;
    }
    m_path = chosen;
    KZVLib::CKZVDialog::OnOK();
}
