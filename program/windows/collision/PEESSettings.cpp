/*
 * Edits the catalogue file, the picture folders and the sources to include, and keeps them in the
 * profile section EESCAT. UpdateData moves values between the controls and the members, and the
 * members are what gets written. The selection page reads the stored sources when it builds its
 * filter, so a value must be written before RequerySelection is called. A chosen file or folder
 * takes effect at once, the check boxes when the page is left.
 */
#include "program/windows/collision/EESFrame.h"
#include "program/windows/collision/PEESPages.h"

#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/KZVDialog.h"
#include "platform/fw/Process.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "program/app/VehicleDbTables.h"
#include "program/model/collision/EESCatalogueData.h"
#include "program/core/AppHelpers.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr unsigned kStrSettingsPage = 45020;
constexpr const wchar_t* kSection = L"EESCAT";

// Falls back to a text button when the library bitmap does not load. Both kinds carry the same id
// and send the same click, so OnCommand serves either.
wxButton* BitmapButton(wxWindow* parent, int id, int bitmap, const char* text)
{
    const wxBitmap picture = KZVLib::LoadLibraryBitmap(bitmap);
    if (picture.IsOk()) return new wxBitmapButton(parent, ui::ToWindowId(id), picture);
    return new wxButton(parent, ui::ToWindowId(id), text, wxDefaultPosition, wxDefaultSize);
}

} // namespace

CPEESSettings::CPEESSettings(wxWindow* parent, CEESSheet& sheet)
    : ui::PropertyPage(parent, LoadAppString(kStrSettingsPage)), m_sheet(sheet)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* files = new wxStaticBoxSizer(wxVERTICAL, this, L"ID_423");
    files->GetStaticBox()->SetId(ui::ToWindowId(1738));
    auto* grid = new wxFlexGridSizer(4, 2, 2);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, L"ID_261"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_EES_DBASE), wxString(), wxDefaultPosition, wxSize(320, -1)), 1,
              wxEXPAND);
    grid->Add(BitmapButton(this, IDC_EES_CHOOSE_DBASE, 1218, "..."));
    // Fills the fourth cell of the first row, because only the picture folders have an add button.
    // Without it the next label would move up into this row and shift the cells after it.
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(this, wxID_ANY, L"ID_864"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_EES_PICTUREDIR), wxString(), wxDefaultPosition, wxSize(320, -1)),
              1, wxEXPAND);
    grid->Add(BitmapButton(this, IDC_EES_CHOOSE_DIR, 1218, "..."));
    grid->Add(BitmapButton(this, IDC_EES_ADD_DIR, 1554, "+"));
    files->Add(grid, 1, wxEXPAND | wxALL, 2);
    column->Add(files, 0, wxEXPAND | wxALL, 4);
    const struct {
        int id;
        const wchar_t* text;
    } sources[] = {{IDC_EES_USEAZT, L"ID_841"},
                   {IDC_EES_USEVARNOK1999, L"ID_842"},
                   {IDC_EES_USEVARNOK2002, L"ID_843"},
                   {IDC_EES_USEVARNOK2005, L"Varnok 2005"}};
    for (const auto& s : sources) column->Add(new wxCheckBox(this, ui::ToWindowId(s.id), s.text), 0, wxALL, 2);
    // The address is copied into the lambda under its own name, since a structured binding cannot
    // be captured directly before C++20. The handler does not skip the event, so wxWidgets does
    // not open the link a second time in its default browser.
    for (const auto& [id, address] : {std::pair{IDC_EES_LINK1, kAZTSource}, {IDC_EES_LINK2, kVarnokSource}}) {
        auto* link = new wxHyperlinkCtrl(this, ui::ToWindowId(id), address, address);
        link->Bind(wxEVT_HYPERLINK,
                   [address = address](wxHyperlinkEvent&) { fw::StartProgram("xdg-open", {address}); });
        column->Add(link, 0, wxALL, 2);
    }
    // Comes after the last control is created, so that it reaches them all, and before the fit,
    // which measures the controls as they are then.
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
}

// The members are loaded from the stored settings first; UpdateData(false) then shows them. In the
// reverse order the controls would show the defaults of the class.
int CPEESSettings::OnInitDialog()
{
    m_strDatabase = CDaoEESDBase::GetDefaultPath();
    m_strPictureDirs = EESPictureDirs();
    const EESSourceSettings s = EESSourceSettings::Read();
    m_nUseAZT = s.useAZT;
    m_nUseVarnok1999 = s.useVarnok1999;
    m_nUseVarnok2002 = s.useVarnok2002;
    m_nUseVarnok2005 = s.useVarnok2005;
    UpdateData(false);
    return 1;
}

// Serves both directions: UpdateData(true) reads the controls into the members, UpdateData(false)
// writes the members to the controls. A new setting needs its line here as well as in OnInitDialog
// and WriteSources.
void CPEESSettings::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_Text(pDX, IDC_EES_DBASE, m_strDatabase);
    ui::DDX_Text(pDX, IDC_EES_PICTUREDIR, m_strPictureDirs);
    ui::DDX_Check(pDX, IDC_EES_USEAZT, m_nUseAZT);
    ui::DDX_Check(pDX, IDC_EES_USEVARNOK1999, m_nUseVarnok1999);
    ui::DDX_Check(pDX, IDC_EES_USEVARNOK2002, m_nUseVarnok2002);
    ui::DDX_Check(pDX, IDC_EES_USEVARNOK2005, m_nUseVarnok2005);
}

void CPEESSettings::WriteSources()
{
    fw::Profile& profile = fw::AppProfile();
    profile.WriteInt(kSection, L"USEAZT", m_nUseAZT);
    profile.WriteInt(kSection, L"USEVARNOK1999", m_nUseVarnok1999);
    profile.WriteInt(kSection, L"USEVARNOK2002", m_nUseVarnok2002);
    profile.WriteInt(kSection, L"USEVARNOK2005", m_nUseVarnok2005);
    profile.WriteString(kSection, L"PICTUREDIR", m_strPictureDirs);
}

// Requery works with the filter text stored by BuildFilter, so the filter is rebuilt first;
// otherwise changed sources would have no effect. The list goes back to its first row.
void CPEESSettings::RequerySelection()
{
    m_sheet.m_pSelection->BuildFilter();
    m_sheet.m_pSelection->Requery();
}

// Nothing changes if the dialog is cancelled. Otherwise the path is stored for the next start, and
// the selection page reopens its table on the file before it queries again.
void CPEESSettings::OnChooseDatabase()
{
    KZVLib::CKZVFileDialog dialog(1, L"db", m_strDatabase, 0, L"Database (*.db)|*.db||", this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    m_strDatabase = ui::ChosenPath(dialog);
    fw::AppProfile().WriteString(kSection, L"DBASE", m_strDatabase);
    UpdateData(false);
    m_sheet.m_pSelection->SetDatabasePath(m_strDatabase);
    RequerySelection();
}

// With add set the folder joins the present list, else it replaces the whole list. The requery
// also refills the photo list, which is how photos from the new folder appear.
void CPEESSettings::OnChoosePictureDir(bool add)
{
    // Takes in what the user has typed or ticked so far. Without this a folder would be added to
    // an outdated list, and the UpdateData(false) at the end would put the old values back into
    // the controls.
    if (!UpdateData(true)) return;
    wxDirDialog dialog(this, L"Select a Starting Directory", wxString(), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (ui::RunModal(dialog) != wxID_OK) return;
    const std::wstring folder = FixPictureDir(ui::ChosenPath(dialog));
    // An empty result from FixPictureDir ends the call before the stored folders are touched.
    if (folder.empty()) return;
    m_strPictureDirs = add ? AddPictureDir(m_strPictureDirs, folder) : folder;
    fw::AppProfile().WriteString(kSection, L"PICTUREDIR", m_strPictureDirs);
    RequerySelection();
    UpdateData(false);
}

// Returning false when the controls cannot be read keeps the page in front and stores nothing.
// Otherwise the settings are written and the query is run again on each leaving, even if nothing
// was changed, so the selection page starts again at its first row.
bool CPEESSettings::OnKillActive()
{
    if (!UpdateData(true)) return false;
    WriteSources();
    RequerySelection();
    return true;
}

bool CPEESSettings::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && id == IDC_EES_CHOOSE_DBASE) {
        OnChooseDatabase();
        return true;
    }
    if (code == ui::BN_CLICKED && (id == IDC_EES_CHOOSE_DIR || id == IDC_EES_ADD_DIR)) {
        OnChoosePictureDir(id == IDC_EES_ADD_DIR);
        return true;
    }
    // A typed folder list is stored as soon as the field loses the focus, but without a requery;
    // that follows when the page is left.
    if (code == ui::EN_KILLFOCUS && id == IDC_EES_PICTUREDIR) {
        if (UpdateData(true)) fw::AppProfile().WriteString(kSection, L"PICTUREDIR", m_strPictureDirs);
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}
