/*
 * Extends the file chooser with a vehicle combo and offers it to the plan view through a hook. The
 * constructor sets the filter, title, folder and the creator of the extra panel. DoModal then
 * fills the combo from m_nCar, runs the chooser and reads the choice back into m_nCar.
 */
#include "program/windows/diagrams/UdsFileDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/windows/planview/ViewFileCommands.h"

#include <wx/panel.h>
#include <wx/sizer.h>

namespace {

constexpr uint32_t kStrTitle = 5104;
constexpr uint32_t kStrFilter = 5106;
constexpr uint32_t kStrNoFilter = 1175;

// Runs while the base class is being initialised, so it must not depend on the dialog object. A
// missing text is reported, and the dialog still opens with an empty filter.
std::wstring LoadedFilter()
{
    const std::wstring text = LoadAppString(kStrFilter);
    if (text.empty()) ErrorBox(kStrNoFilter);
    return CUdsFileDlg::FilterFromText(text);
}

CFzCombo* CarCombo(const wxWindow* extra)
{
    return extra ? ui::FindControlAs<CFzCombo>(extra, CUdsFileDlg::IDC_CAR) : nullptr;
}

} // namespace

CUdsFileDlg::CUdsFileDlg(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                         const std::wstring&, wxWindow* parent)
    : CKZVFileDialog(open, defaultExt, fileName, flags, LoadedFilter(), parent)
{
    SetMessage(LoadAppString(kStrTitle));
    SetDirectory(g_strCarDataPath);
    SetFilterIndex(0);
    SetExtraControlCreator(&CUdsFileDlg::CreateCarPanel);
}

// Takes the last character as the separator, so the text must end with one. "Rec#*.asc#" becomes
// "Rec|*.asc|" and then gets a second bar at the end; a text ending in "##" already has both.
std::wstring CUdsFileDlg::FilterFromText(const std::wstring& text)
{
    if (text.empty()) return text;
    const wchar_t separator = text.back();
    std::wstring filter = text;
    for (wchar_t& c : filter)
        if (c == separator) c = L'|';
    // The list ends with an empty pair.
    if (filter.size() < 2 || filter.compare(filter.size() - 2, 2, L"||") != 0) filter += L'|';
    return filter;
}

wxWindow* CUdsFileDlg::CreateCarPanel(wxWindow* parent)
{
    auto* panel = new wxPanel(parent, wxID_ANY);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* combo = new CFzCombo(panel, IDC_CAR);
    combo->SetMinSize(wxSize(140, -1));
    row->Add(combo, 0, wxALL, 4);
    panel->SetSizerAndFit(row);
    return panel;
}

int CUdsFileDlg::DoModal()
{
    // The chooser would otherwise create its panel when shown, which is too late to fill the
    // combo.
    if (!GetExtraControl()) CreateExtraControl();
    if (CFzCombo* combo = CarCombo(GetExtraControl())) {
        combo->FillCarList(m_nCar);
        // A preset that names no vehicle selects none rather than the current one.
        if (m_nCar < 0) combo->SelectCar(-1);
    }
    // Stays -1 if there is no combo to read.
    m_nCar = -1;
    const int result = ui::RunModal(*this) == wxID_OK ? ui::IDOK : ui::IDCANCEL;
    // Read after Cancel as well, so callers should check the result before using m_nCar.
    if (const CFzCombo* combo = CarCombo(GetExtraControl())) m_nCar = combo->GetSelCar();
    return result;
}

void InstallRecorderFileDialog(wxWindow* owner)
{
    // The caller's vehicle and path are written after OK alone; on Cancel both keep their values
    // and the hook returns false.
    TheViewFileCommandHooks().recorderFileDialog = [owner](int& vehicle, std::wstring& path) {
        CUdsFileDlg dialog(1, L"*.asc", L"", KZVLib::OFN_FILEMUSTEXIST, L"", owner);
        dialog.m_nCar = vehicle;
        if (dialog.DoModal() != ui::IDOK) return false;
        vehicle = dialog.m_nCar;
        path = dialog.GetPath().ToStdWstring();
        return true;
    };
}

void RemoveRecorderFileDialog()
{
    TheViewFileCommandHooks().recorderFileDialog = nullptr;
}
