/*
 * Edits a load securing record and shows the forces calculated from it for three directions: 0
 * forward, 1 backward, 2 sideways. EditLoadSecuringDlg gives the dialog a copy of the record and
 * takes it back only on OK. Each accepted change runs the same way: TakeControls moves all
 * controls into m_Record, Compute calculates, ShowResults fills the table. LoadControls goes the
 * other way and is needed whenever the record was changed by something other than the controls,
 * such as a friction preset or a standard.
 */
#include "program/windows/vehicledata/LoadSecVertDlg.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/ui/KZVListCtrl.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/core/AppHelpers.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <numbers>

namespace {

constexpr uint32_t kStrFirstPreset = 850;
constexpr int kPresets = 10;
constexpr uint32_t kStrRowK = 42716;
// Table rows 1 to 7; row 0 has its own text in kStrRowK.
constexpr uint32_t kStrFirstRow = 42723; // 42723 .. 42729
// Headings of columns 1 to 3, which hold the directions 0, 1 and 2.
constexpr uint32_t kStrColumns[3] = {42721, 42722, 42719};

} // namespace

CLoadSecVertDlg::CLoadSecVertDlg(wxWindow* parent) : DDXDialogBase(IDD, parent)
{
    SetTitle("ID_2700 Ladungssicherung");
    // Ranges are in the units of the record, and the factor leads to the shown ones: alpha runs
    // from 0 to pi / 2 in the record and from 0 to 90 in the edit. Each row names its edit, so the
    // order of the rows is free.
    const struct {
        Edit edit;
        double lo, hi;
        double factor;
        int decimals; // -1: general format
    } bindings[] = {
        {kPayload, 0.1, 100000, g_kg2Lb, 0},
        {kMass, 0.1, 100000, g_kg2Lb, 0},
        {kMue, 0.01, 2, 1, 2},
        {kPointForce, 0.1, 1e6, g_N2Lbf, 0},
        {kStf, 0.1, 1e6, g_N2Lbf, 0},
        {kAlpha, 0, std::numbers::pi / 2, Tensa::kRadToDeg, -1},
        {kCxF, 0, 2, 1, 2},
        {kCxB, 0, 2, 1, 2},
        {kCy, 0, 2, 1, 2},
        {kCz, 0, 2, 1, 2},
        {kKF, 1, 2, 1, 2},
        {kKB, 1, 2, 1, 2},
    };
    for (const auto& b : bindings) {
        Tavlin::DDXDouble& e = m_Edits[b.edit];
        e.SetRange(b.lo, b.hi);
        e.SetConvFactor(b.factor);
        if (b.decimals < 0)
            e.SetGFormat(6);
        else
            e.SetFFormat(b.decimals, 12);
        AddControl(&e);
    }

    auto* grid = new wxFlexGridSizer(4, 4, 8);
    auto edit = [this, grid](const char* label, int id) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, ui::ToWindowId(id), wxEmptyString, wxDefaultPosition, wxSize(90, -1)), 0);
    };
    edit("Nutzlast", IDC_PAYLOAD);
    edit("m", IDC_MASS);
    edit("mue", IDC_MUE);
    edit("LC", IDC_POINT_FORCE);
    edit("STF", IDC_STF);
    edit("alpha", IDC_ALPHA);
    edit("cx vorw.", IDC_CX_FORWARD);
    edit("cx rückw.", IDC_CX_BACKWARD);
    edit("cy", IDC_CY);
    edit("cz", IDC_CZ);
    edit("k", IDC_K_FORWARD);
    edit("k", IDC_K_BACKSIDE);

    auto choice = [this, grid](const char* label, int id) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* c = new wxChoice(this, ui::ToWindowId(id), wxDefaultPosition, wxSize(160, -1));
        grid->Add(c, 0);
        return c;
    };
    m_pLashings = choice("n", IDC_LASHINGS);
    m_pPreset = choice("mue", IDC_PRESET);
    m_pStandard = choice("Norm", IDC_STANDARD);
    // The position in this list is the value stored as m_nStandard.
    for (const char* s : kLoadSecuringStandards) m_pStandard->Append(s);

    auto* blocks = new wxBoxSizer(wxHORIZONTAL);
    // Listed in the order they appear on screen, which differs from the order of the directions.
    // The direction is the index into m_pBlocked and the record's m_bBlocked, so it must stay with
    // its id.
    const struct {
        int id;
        const char* text;
        int direction;
    } checks[] = {{IDC_BLOCK_FRONT, "ID_2718 vorne", 0},
                  {IDC_BLOCK_SIDE, "ID_2719 seitlich", 2},
                  {IDC_BLOCK_REAR, "ID_2720 hinten", 1}};
    for (const auto& c : checks) {
        m_pBlocked[c.direction] = new wxCheckBox(this, ui::ToWindowId(c.id), c.text);
        blocks->Add(m_pBlocked[c.direction], 0, wxRIGHT, 8);
    }
    // wxRB_GROUP starts a group that the second button joins, so choosing one clears the other.
    m_pBody[0] = new wxRadioButton(this, ui::ToWindowId(IDC_BODY_L), "DIN EN 12642-L", wxDefaultPosition, wxDefaultSize,
                                   wxRB_GROUP);
    m_pBody[1] = new wxRadioButton(this, ui::ToWindowId(IDC_BODY_XL), "DIN EN 12642-XL");
    blocks->Add(m_pBody[0], 0, wxRIGHT, 8);
    blocks->Add(m_pBody[1], 0, wxRIGHT, 8);
    m_pRequired = new wxStaticText(this, ui::ToWindowId(IDC_REQUIRED), "(-)");
    blocks->Add(m_pRequired, 0);

    m_pResults = new KZVLib::CKZVListCtrl(this, IDC_RESULTS, wxDefaultPosition, wxSize(480, 200),
                                          wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(grid, 0, wxALL, 6);
    const wxBitmap picture = KZVLib::LoadLibraryBitmap(IDB_PICTURE);
    // Without the picture the dialog still works; the grid then stands alone.
    if (picture.IsOk()) top->Add(new wxStaticBitmap(this, wxID_ANY, picture), 0, wxALL, 6);
    column->Add(top, 0);
    column->Add(blocks, 0, wxALL, 6);
    column->Add(m_pResults, 1, wxEXPAND | wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

int CLoadSecVertDlg::OnInitDialog()
{
    // Entry 0 stands for one lashing, so the count is the selection plus 1.
    for (int n = 1; n <= 50; ++n) m_pLashings->Append(std::to_string(n));
    for (int k = 0; k < kPresets; ++k) m_pPreset->Append(LoadAppString(kStrFirstPreset + k));
    m_pResults->SetShowGridLines(1);
    const int widths[5] = {200, 80, 80, 80, 20};
    for (int c = 0; c < 5; ++c) {
        const std::wstring heading = c >= 1 && c <= 3 ? LoadAppString(kStrColumns[c - 1]) : std::wstring();
        m_pResults->InsertColumn(c, heading, wxLIST_FORMAT_LEFT, widths[c]);
    }
    for (int row = 0; row < 8; ++row) {
        // Row 1 takes 42723 and row 7 takes 42729.
        m_pResults->AddItem(row, 0, LoadAppString(row == 0 ? kStrRowK : kStrFirstRow + row - 1));
        // The last row gets neither placeholders nor a unit; its numbers come from ShowResults.
        if (row == 7) continue;
        for (int c = 1; c <= 3; ++c) m_pResults->AddItem(row, c, L"-");
        m_pResults->AddItem(row, 4, L"N");
    }
    // The choices must have their entries by now, since LoadControls selects by index.
    LoadControls();
    const int result = DDXDialogBase::OnInitDialog();
    m_Record.Compute();
    ShowResults();
    UpdateEnableStates();
    return result;
}

void CLoadSecVertDlg::LoadControls()
{
    const CLoadSecuring& r = m_Record;
    // The order must match the Edit indices by which the constructor sets up m_Edits, and also the
    // targets in TakeControls. A value out of place would appear in another edit, with that edit's
    // range and factor.
    const double values[kEdits] = {r.m_dPayload, r.m_dLoadMass, r.m_dMue,       r.m_dLashingPointForce,
                                   r.m_dStf,     r.m_dAlpha,    r.m_dCxForward, r.m_dCxBackward,
                                   r.m_dCy,      r.m_dCz,       r.m_dKForward,  r.m_dKBackSide};
    for (int k = 0; k < kEdits; ++k) m_Edits[k].m_value = values[k];
    // Four lashings select entry 3.
    m_pLashings->SetSelection(r.m_nLashings - 1);
    m_pPreset->SetSelection(r.m_nFrictionPreset);
    m_pStandard->SetSelection(r.m_nStandard);
    for (int d = 0; d < 3; ++d) m_pBlocked[d]->SetValue(r.m_bBlocked[d]);
    // A body type other than 1 shows as the first button.
    m_pBody[r.m_nBodyType == 1 ? 1 : 0]->SetValue(true);
    // Brings the values set above into the text controls.
    UpdateData(false);
}

bool CLoadSecVertDlg::TakeControls()
{
    // A refused entry ends here, before the record is touched, so the record never holds half of
    // the input.
    if (!UpdateData(true)) return false;
    CLoadSecuring& r = m_Record;
    double* targets[kEdits] = {&r.m_dPayload, &r.m_dLoadMass, &r.m_dMue,       &r.m_dLashingPointForce,
                               &r.m_dStf,     &r.m_dAlpha,    &r.m_dCxForward, &r.m_dCxBackward,
                               &r.m_dCy,      &r.m_dCz,       &r.m_dKForward,  &r.m_dKBackSide};
    for (int k = 0; k < kEdits; ++k) *targets[k] = m_Edits[k].m_value;
    // A choice without a selection returns -1; the record then keeps its previous value.
    if (m_pLashings->GetSelection() >= 0) r.m_nLashings = m_pLashings->GetSelection() + 1;
    if (m_pPreset->GetSelection() >= 0) r.m_nFrictionPreset = m_pPreset->GetSelection();
    if (m_pStandard->GetSelection() >= 0) r.m_nStandard = m_pStandard->GetSelection();
    for (int d = 0; d < 3; ++d) r.m_bBlocked[d] = m_pBlocked[d]->GetValue();
    r.m_nBodyType = m_pBody[1]->GetValue() ? 1 : 0;
    return true;
}

void CLoadSecVertDlg::ShowResults()
{
    const CLoadSecuring& r = m_Record;
    auto cell = [this](int row, int column, const std::string& text) {
        m_pResults->SetCellText(row, column, fw::FromUtf8(text));
    };
    // Row 0 shows the k factors. Backward and sideways share one factor, so it appears twice.
    cell(0, 1, KZVLib::FormatC("%.3lf", r.m_dKForward));
    cell(0, 2, KZVLib::FormatC("%.3lf", r.m_dKBackSide));
    cell(0, 3, KZVLib::FormatC("%.3lf", r.m_dKBackSide));
    for (int row = 1; row <= 7; ++row) {
        for (int d = 0; d < 3; ++d) {
            // The results start at 0 while table row 0 is taken by k, hence the shift by one:
            // table row 1 shows m_dResults[0].
            const double value = r.m_dResults[row - 1][d];
            cell(row, d + 1, KZVLib::FormatC("%.0lf", value));
            // Only two rows are coloured. The blocking row is green where WallHolds confirms the
            // direction; the remaining row turns red above 1.0, with exactly 1.0 still green.
            if (row == 1 + CLoadSecuring::kBlocking)
                m_pResults->SetCellTextColor(r.WallHolds(d) ? kGreen : kRed, row, d + 1);
            else if (row == 1 + CLoadSecuring::kRemaining)
                m_pResults->SetCellTextColor(value > 1.0 ? kRed : kGreen, row, d + 1);
        }
    }
    m_pRequired->SetLabel(KZVLib::FormatC("(%d)", m_Record.RequiredLashings()));
}

void CLoadSecVertDlg::UpdateEnableStates()
{
    // The forward factor can be edited for the second and third standard of the list only; the
    // other one is for display.
    DDXControlList::EnableDlgItem(IDC_K_FORWARD, m_Record.m_nStandard == 1 || m_Record.m_nStandard == 2);
    DDXControlList::EnableDlgItem(IDC_K_BACKSIDE, 0);
}

void CLoadSecVertDlg::Recalculate()
{
    // After a refused entry the table keeps the results of the last accepted input.
    if (!TakeControls()) return;
    m_Record.Compute();
    ShowResults();
}

void CLoadSecVertDlg::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    // Calculates when an edit loses the focus, not on each adjustment.
    if (adjusting || event.GetType() != ui::EN_KILLFOCUS) return;
    Recalculate();
    if (event.GetId() == IDC_K_FORWARD) LoadControls();
}

bool CLoadSecVertDlg::OnCommand(int code, int id, wxWindow* control)
{
    // Lashings come as a selection change, check boxes and radio buttons as clicks. Clicks of
    // other controls, such as OK, fall through to the base class.
    if (code == ui::BN_CLICKED || (code == ui::CBN_SELCHANGE && id == IDC_LASHINGS)) {
        switch (id) {
        case IDC_LASHINGS:
        case IDC_BLOCK_FRONT:
        case IDC_BLOCK_SIDE:
        case IDC_BLOCK_REAR:
        case IDC_BODY_L:
        case IDC_BODY_XL: Recalculate(); return true;
        default: break;
        }
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_PRESET) {
        if (!TakeControls()) return true;
        // Must follow TakeControls, which would otherwise overwrite the preset's friction with the
        // old number still in the edit. The value is derived from the text of the entry, so
        // changing the preset strings affects PresetFriction. LoadControls then brings the new
        // friction into its edit.
        m_Record.m_dMue = PresetFriction(m_pPreset->GetStringSelection().ToStdWstring());
        m_Record.Compute();
        ShowResults();
        LoadControls();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_STANDARD) {
        if (!TakeControls()) return true;
        // TakeControls has just stored the new standard along with the old factors; this replaces
        // the factors to suit the standard, so it has to come between TakeControls and Compute.
        m_Record.SetStandardFactors();
        m_Record.Compute();
        ShowResults();
        UpdateEnableStates();
        LoadControls();
        return true;
    }
    return DDXDialogBase::OnCommand(code, id, control);
}

void CLoadSecVertDlg::OnOK()
{
    // A refused entry keeps the dialog open. Otherwise the record is calculated once more, so the
    // caller gets results that match the last input.
    if (!TakeControls()) return;
    m_Record.Compute();
    EndDialog(ui::IDOK);
}

bool EditLoadSecuringDlg(wxWindow* parent, CLoadSecuring& record)
{
    CLoadSecVertDlg dialog(parent);
    // Must be set before the dialog runs, because OnInitDialog fills the controls from it. Cancel
    // leaves the caller's record unchanged.
    dialog.m_Record = record;
    if (ui::FromWindowId(ui::RunModal(dialog)) != ui::IDOK) return false;
    record = dialog.m_Record;
    return true;
}
