/*
 * Builds the about box in two steps: the constructor lays out the controls, and OnInitDialog later
 * fills in the texts that depend on the build and the machine. The version, memory and disk fields
 * start as empty labels and are found again by control id, so both steps must use the same ids.
 * Their wording comes from language strings joined with measured values. OnAppAbout keeps the
 * dialog on the stack for the length of one modal run.
 */
#include "program/windows/frame/ui/AboutDlg.h"

#include "kzvlib/FileVersionInfo.h"
#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Process.h"
#include "platform/ui/Modal.h"
#include "program/windows/frame/AboutInfo.h"

#include <wx/artprov.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <filesystem>
#include <system_error>

namespace GUI {

namespace {

struct Link {
    int id;
    const char* label;
    const char* address;
};
const Link kLinks[] = {
    {1439, "www.colvex.example", "https://www.colvex.example/"},
    {1438, "support@colvex.example", "mailto:support@colvex.example"},
    {1440, "Manual and training", "https://www.colvex.example/manual/"},
    {1441, "Updates", "https://www.colvex.example/updates/"},
    {1442, "Licence terms", "https://www.colvex.example/licence/"},
};

// Without a resource handler the text stays empty, so a caller gets an empty string and needs no
// check of its own.
std::wstring LanguageText(uint32_t number)
{
    std::wstring text;
    if (const auto* handler = KZVLib::KZVResourceHandler::pKZVResourceHandler) handler->LoadStringW(number, text);
    return text;
}

// The cast gives null for an id that is not in the dialog as well as for a control that is not a
// static text; the text is then dropped silently.
void SetItemText(const wxWindow* dialog, int id, const std::wstring& text)
{
    if (auto* item = dynamic_cast<wxStaticText*>(dialog->FindWindow(id))) item->SetLabel(text);
}

} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent) : KZVLib::CKZVDialog(IDD, parent)
{
    SetTitle("ID_131");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)), 0,
              wxALL, 8);
    auto* title = new wxBoxSizer(wxVERTICAL);
    title->Add(new wxStaticText(this, wxID_ANY, "Colvex"), 0, wxBOTTOM, 4);
    title->Add(new wxStaticText(this, IDC_VERSION, wxString()), 0, wxEXPAND);
    head->Add(title, 1, wxEXPAND | wxALL, 8);
    column->Add(head, 0, wxEXPAND);

    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_141 Hauptspeicher:"));
    grid->Add(new wxStaticText(this, IDC_MEMORY, wxString()));
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_142 Diskspace:"));
    grid->Add(new wxStaticText(this, IDC_DISK, wxString()));
    column->Add(grid, 0, wxALL, 8);

    for (const Link& link : kLinks) {
        auto* control = new wxHyperlinkCtrl(this, link.id, link.label, link.address);
        // Links leave the program through the desktop's opener, never a shell.
        control->Bind(wxEVT_HYPERLINK,
                      [](wxHyperlinkEvent& event) { fw::StartProgram("xdg-open", {event.GetURL().ToStdWstring()}); });
        column->Add(control, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    }
    auto* ok = new wxButton(this, ui::ToWindowId(ui::IDOK), "OK");
    ok->SetDefault();
    column->Add(ok, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);
}

int CAboutDlg::OnInitDialog()
{
    KZVLib::CKZVDialog::OnInitDialog();
    // __DATE__ is the day this source was compiled, so the date handed to the version line moves
    // only when this source is built again.
    SetItemText(this, IDC_VERSION, AboutVersionLine(KZVLib::KZVGetVersionInfo(), wxString(__DATE__).ToStdWstring()));
    SetItemText(this, IDC_MEMORY, AboutMemoryText(LanguageText(135), PhysicalMemoryKB()));
    std::error_code ec;
    // The overload with an error code reports a working folder that cannot be determined instead
    // of throwing. FreeSpaceOf is then not asked, and the text function gets no size and an empty
    // mount point, the same as when no space is found.
    const std::filesystem::path here = std::filesystem::current_path(ec);
    const auto space = ec ? std::nullopt : FreeSpaceOf(fw::FromUtf8(here.string()));
    SetItemText(this, IDC_DISK,
                AboutFreeSpaceText(LanguageText(40961), LanguageText(144),
                                   space ? std::optional<uint64_t>(space->kilobytes) : std::nullopt,
                                   space ? space->mountPoint : std::wstring()));
    // The constructor measured the box while these three labels were still empty, so it is sized
    // again now that they hold text.
    Fit();
    return 1;
}

void OnAppAbout(wxWindow* parent)
{
    CAboutDlg dialog(parent);
    ui::RunModal(dialog);
}

} // namespace GUI
