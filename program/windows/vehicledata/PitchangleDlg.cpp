/*
 * Edits the deceleration of one vehicle at a time and shows the pitch angle that results from it.
 * The pair on display lives in m_shown, in m/s² and radians, and is converted just for the text
 * fields. It returns to the caller's pairs when another vehicle is chosen or OK is pressed.
 * EditPitchAngles frames this by loading the pairs, running the dialog and applying them after OK.
 */
#include "program/windows/vehicledata/PitchangleDlg.h"

#include "kzvlib/AppObject.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "program/app/ValueEntry.h"
#include "program/windows/app/FzCombo.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cwchar>
#include <numbers>
#include <string>

namespace {

using Tensa::kRadToDeg;

}

// Keeps a reference to the caller's pairs, which must therefore outlive the dialog.
CPitchangleDlg::CPitchangleDlg(wxWindow* parent, PitchPairs& pairs) : CKZVDialog(IDD_PITCHANGLE, parent), m_pairs(pairs)
{
    SetTitle(L"ID_850");
    const int flags = wxALL | wxALIGN_CENTER_VERTICAL;
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_pCombo = new CFzCombo(this, ui::ToWindowId(IDC_PITCH_COMBO));
    column->Add(m_pCombo, 0, wxEXPAND | wxALL, 4);
    auto* grid = new wxFlexGridSizer(3, 2, 4);
    grid->Add(new wxStaticText(this, wxID_ANY, L"ID_851"), 0, flags, 2);
    grid->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_PITCH_DECEL), wxString(), wxDefaultPosition, wxSize(80, -1)), 0,
              flags, 2);
    grid->Add(new wxStaticText(this, ui::ToWindowId(IDC_PITCH_UNIT), L"m/s²"), 0, flags, 2);
    grid->Add(new wxStaticText(this, wxID_ANY, L"ID_852"), 0, flags, 2);
    grid->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_PITCH_ANGLE), wxString(), wxDefaultPosition, wxSize(80, -1),
                             wxTE_READONLY),
              0, flags, 2);
    grid->Add(new wxStaticText(this, wxID_ANY, L"ID_347"), 0, flags, 2);
    column->Add(grid, 0, wxALL, 4);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

// Factor from m/s² to the displayed unit; 1.0 without an application object, which leaves the
// values in m/s².
double CPitchangleDlg::AccelFactor()
{
    const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp();
    return app ? app->GetMpss2G() : 1.0;
}

int CPitchangleDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    if (const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp()) {
        std::wstring unit = m_items.GetItemText(IDC_PITCH_UNIT);
        app->ReplaceAccelUnitString(unit, 0);
        m_items.SetItemText(IDC_PITCH_UNIT, unit);
    }
    // The list must be filled before its selection is asked for. If the selected number lies
    // outside the pairs, m_shown keeps its initial values.
    m_pCombo->FillCarList(0);
    m_nCar = m_pCombo->GetSelCar();
    if (m_nCar >= 0 && m_nCar < m_pairs.count) m_shown = m_pairs.pair[m_nCar];
    ShowPair();
    return 1;
}

void CPitchangleDlg::ShowPair()
{
    m_items.SetItemText(IDC_PITCH_DECEL, Fixed2(m_shown.decel * AccelFactor()));
    m_items.SetItemText(IDC_PITCH_ANGLE, Fixed2(m_shown.pitch * kRadToDeg));
}

bool CPitchangleDlg::ReadDecel()
{
    // Any number is taken; a text that is none keeps the deceleration.
    const std::wstring text = m_items.GetItemText(IDC_PITCH_DECEL);
    std::wstring number = text;
    // A decimal comma is accepted by turning it into a point on a copy, so "3,5" is parsed as
    // "3.5".
    for (wchar_t& c : number)
        if (c == L',') c = L'.';
    wchar_t* end = nullptr;
    const double value = std::wcstod(number.c_str(), &end);
    // If end has not moved, no number was found. Text after a number is ignored, so "4x" counts as
    // 4, while infinity and NaN are refused.
    if (end == number.c_str() || !std::isfinite(value)) return false;
    // The reverse of the conversion in ShowPair, which brings the entry back to m/s².
    m_shown.decel = value / AccelFactor();
    return true;
}

bool CPitchangleDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_PITCH_DECEL && code == ui::EN_KILLFOCUS) {
        // The result can be ignored here: after a refused text m_shown still has the old
        // deceleration, and ShowPair puts it back into the field.
        ReadDecel();
        m_shown.pitch = PitchForDeceleration(m_nCar, m_shown.decel);
        ShowPair();
        return true;
    }
    if (id == IDC_PITCH_COMBO && code == ui::CBN_SELCHANGE) {
        // The old vehicle's pair has to be saved before m_nCar moves on, or its changes would be
        // lost when m_shown is overwritten.
        if (m_nCar >= 0 && m_nCar < m_pairs.count) m_pairs.pair[m_nCar] = m_shown;
        m_nCar = m_pCombo->GetSelCar();
        if (m_nCar >= 0 && m_nCar < m_pairs.count) m_shown = m_pairs.pair[m_nCar];
        ShowPair();
        return true;
    }
    return CKZVDialog::OnCommand(code, id, control);
}

void CPitchangleDlg::OnOK()
{
    // Return in the edit reaches OK before the focus leaves it.
    if (ReadDecel()) m_shown.pitch = PitchForDeceleration(m_nCar, m_shown.decel);
    // Just the vehicle on display is still unsaved at this point, since the others were stored
    // when the selection moved away from them.
    if (m_nCar >= 0 && m_nCar < m_pairs.count) m_pairs.pair[m_nCar] = m_shown;
    CKZVDialog::OnOK();
}

bool EditPitchAngles(wxWindow* parent)
{
    // The dialog works on this local copy. If it ends with anything but OK, the function returns
    // before ApplyPitchPairs and the edits are dropped.
    PitchPairs pairs = LoadPitchPairs();
    CPitchangleDlg dlg(parent, pairs);
    // Through the modal runner, so that a scripted answer can stand in for the user.
    if (ui::RunModal(dlg) != wxID_OK) return false;
    ApplyPitchPairs(pairs);
    return true;
}
