/*
 * Holds the library's dialog base, its file dialog and the loading of numbered pictures for
 * buttons. In a dialog, help events and F1 take the same path through OnHelpInfo to the help
 * popup. The file dialog passes each path it returns through WithDefaultExt, so paths and bare
 * names agree. Pictures come from a PNG file if one can be loaded and are drawn by code otherwise.
 */
#include "kzvlib/ui/KZVDialog.h"

#include "kzvlib/KZVHelp.h"
#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/LibraryBitmaps.h"
#include "kzvlib/WindowTexts.h"
#include "platform/ui/ControlLookup.h"

#include <wx/imagpng.h>
#include <wx/sizer.h>

#include <filesystem>

namespace KZVLib {

namespace {
constexpr int kPlainTemplate = 2000;
}

CKZVDialog::CKZVDialog(int templateId, wxWindow* parent) : ui::Dialog(parent, "Dialog"), m_templateId(templateId)
{
    // A control with a positive number is its own help topic; the dialog itself, no window or a
    // control without such a number falls back to the template number. Both handlers below hold a
    // copy of this lambda, as the local one ends with the constructor.
    auto request = [this](wxWindow* window) {
        HelpInfo info;
        info.iContextType = HELPINFO_WINDOW;
        info.iCtrlId = window && window != this ? ui::ControlId(window) : 0;
        info.dwContextId = static_cast<uint32_t>(info.iCtrlId > 0 ? info.iCtrlId : m_templateId);
        OnHelpInfo(&info);
    };
    Bind(wxEVT_HELP, [request](wxHelpEvent& e) { request(dynamic_cast<wxWindow*>(e.GetEventObject())); });
    // F1 asks for help on the control that has the focus.
    Bind(wxEVT_CHAR_HOOK, [this, request](wxKeyEvent& e) {
        // F1 with a modifier key and the other keys must be skipped, or the controls would not
        // receive them.
        if (e.GetKeyCode() != WXK_F1 || e.HasAnyModifiers()) {
            e.Skip();
            return;
        }
        wxWindow* focus = wxWindow::FindFocus();
        // The focus may be nowhere or in another window; the window that received the key then
        // stands in for it.
        if (!focus || wxGetTopLevelParent(focus) != this) focus = dynamic_cast<wxWindow*>(e.GetEventObject());
        request(focus);
    });
}

int CKZVDialog::OnHelpInfo(const HelpInfo* info)
{
    if (info && info->iContextType == HELPINFO_WINDOW) AppWinHelp(info->dwContextId, HELP_CONTEXTPOPUP);
    return 1;
}

// The other constructor runs first and binds the help handlers; this one only adds a row of
// buttons at the lower right.
CKZVDialog::CKZVDialog(wxWindow* parent) : CKZVDialog(kPlainTemplate, parent)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddStretchSpacer();
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

int CKZVDialog::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    // Reaches the controls that exist by now; one added later needs its own call to have its
    // placeholder replaced.
    SetupWindowTexts(this);
    return 1;
}

void CKZVDialog::EnableDlgItem(int id, int enable)
{
    // A number without a control is ignored.
    if (wxWindow* w = GetDlgItem(id)) w->Enable(enable != 0);
}

wxString CKZVFileDialog::ToWxFilter(const std::wstring& filter)
{
    // Windows filters end in "||", while wx wants plain pairs: "Text|*.txt||" becomes
    // "Text|*.txt".
    wxString f(filter);
    while (f.EndsWith("|")) f.RemoveLast();
    return f;
}

namespace {

// The toolkit takes a preset path as its folder and its bare file name.
wxString FolderOf(const std::wstring& path)
{
    return std::filesystem::path(path).parent_path().wstring();
}

wxString NameOf(const std::wstring& path)
{
    return std::filesystem::path(path).filename().wstring();
}

} // namespace

CKZVFileDialog::CKZVFileDialog(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                               const std::wstring& filter, wxWindow* parent)
    : wxFileDialog(parent, wxFileSelectorPromptStr, FolderOf(fileName), NameOf(fileName),
                   filter.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : ToWxFilter(filter),
                   (open ? wxFD_OPEN : wxFD_SAVE) |
                       // The overwrite question belongs to saving; an open dialog ignores it.
                       ((!open && (flags & OFN_OVERWRITEPROMPT)) ? wxFD_OVERWRITE_PROMPT : 0) |
                       ((flags & OFN_FILEMUSTEXIST) ? wxFD_FILE_MUST_EXIST : 0) |
                       ((flags & OFN_ALLOWMULTISELECT) ? wxFD_MULTIPLE : 0)),
      m_flags(flags | OFN_ENABLESIZING), m_initialPath(fileName),
      // Given with or without its point.
      m_defaultExt(!defaultExt.empty() && defaultExt.front() == L'.' ? defaultExt.substr(1) : defaultExt)
{
    // The common dialog's own titles, until the caller gives one.
    SetTitle(open ? "Open" : "Save As");
}

// With the default "txt", "notes" becomes "notes.txt", while "notes.doc" stays as it is.
std::wstring CKZVFileDialog::WithDefaultExt(const std::wstring& path) const
{
    if (m_defaultExt.empty() || path.empty()) return path;
    const std::filesystem::path p(path);
    if (!p.has_filename() || p.has_extension()) return path;
    const std::wstring extended = path + L"." + m_defaultExt;
    // When opening, an existing file without an extension is kept if the extended name does not
    // exist. If both exist, or neither does, the extended name is returned.
    if (GetWindowStyle() & wxFD_OPEN) {
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::path(extended), ec) && std::filesystem::is_regular_file(p, ec))
            return path;
    }
    return extended;
}

wxString CKZVFileDialog::GetPath() const
{
    return WithDefaultExt(wxFileDialog::GetPath().ToStdWstring());
}

void CKZVFileDialog::GetPaths(wxArrayString& paths) const
{
    wxFileDialog::GetPaths(paths);
    for (wxString& path : paths) path = WithDefaultExt(path.ToStdWstring());
}

wxString CKZVFileDialog::GetFilename() const
{
    // Built on GetPath of this class, so the name carries the added extension too.
    return std::filesystem::path(GetPath().ToStdWstring()).filename().wstring();
}

void CKZVFileDialog::GetFilenames(wxArrayString& files) const
{
    // Fills files with full, already extended paths, which the loop then cuts down to their names.
    GetPaths(files);
    for (wxString& file : files) file = std::filesystem::path(file.ToStdWstring()).filename().wstring();
}

wxImage LoadLibraryImage(int number)
{
    const std::filesystem::path file =
        std::filesystem::path(CKZVWinApp::GetModulePath()) / "bitmaps" / (std::to_string(number) + ".png");
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        // LoadFile needs a registered PNG handler. wxImage takes ownership of the new one, and the
        // test avoids registering a second.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        wxImage image;
        if (image.LoadFile(file.string(), wxBITMAP_TYPE_PNG)) return image;
    }
    // Also reached when the file exists but does not load.
    return DrawLibraryImage(number);
}

// Gives wxNullBitmap when there is no valid image, so callers have to test IsOk.
wxBitmap LoadLibraryBitmap(int number)
{
    const wxImage image = LoadLibraryImage(number);
    return image.IsOk() ? wxBitmap(image) : wxNullBitmap;
}

// False only when the control is not found; a missing picture just leaves m_hasBitmap false.
bool CKZVBmpButton::SubclassDlgItem(int id, wxWindow* parent, int bitmap, int tooltip)
{
    m_button = ui::FindControlAs<wxButton>(parent, id);
    if (!m_button) return false;
    const wxBitmap picture = LoadLibraryBitmap(bitmap);
    m_hasBitmap = picture.IsOk();
    if (m_hasBitmap) m_button->SetBitmap(picture);
    // A tooltip number of -1 means that the button gets none.
    if (tooltip == -1 || !parent) return true;
    std::wstring text;
    if (KZVResourceHandler::pKZVResourceHandler)
        KZVResourceHandler::pKZVResourceHandler->LoadStringW(static_cast<uint32_t>(tooltip), text);
    m_button->SetToolTip(text);
    return true;
}

} // namespace KZVLib
