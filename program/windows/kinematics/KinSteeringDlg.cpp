/*
 * Edits a working copy of the steering kinematics, one vehicle at a time, and hands it over when
 * the user confirms. The session owns the copy: ReadControls writes the grid and the switch into
 * it, and FillControls shows it again. A change of vehicle reads, switches the session, fills and
 * then updates the rows, in that order. UpdateRows derives from the vehicle's wheel count, its
 * trailer state and the switch which rows are shown and enabled.
 */
#include "program/windows/kinematics/KinSteeringDlg.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/ui/Modal.h"
#include "program/windows/app/FzCombo.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// A control's id is the row's base plus its column, so bases must lie at least kColumns apart: row
// 3 ends at 3008 + 5 = 3013, just below row 4 at 3014.
constexpr int kRowBase[kSteerKinRows] = {1001, 2001, 3001, 3008, 3014};
constexpr int kColumns = 6;

wxString Shown(double value)
{
    std::wstring text;
    KZVLib::FormatDoubles(L"%.6g", {value}, text);
    return text;
}

} // namespace

int CKinSteeringDlg::RowId(int row, int column)
{
    return kRowBase[row] + column;
}

CKinSteeringDlg::CKinSteeringDlg(wxWindow* parent) : CKZVDialog(IDD, parent)
{
    SetTitle("Lenkkinematik");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_pCombo = new CFzCombo(this, IDC_VEHICLE);
    top->Add(m_pCombo, 1, wxALL, 4);
    m_pSwitch = new wxCheckBox(this, ui::ToWindowId(IDC_SWITCH), "Lenkkinematik");
    top->Add(m_pSwitch, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    column->Add(top, 0, wxEXPAND);

    auto* grid = new wxFlexGridSizer(kColumns, 4, 4);
    for (const char* head : {"", "x0 [°]", "k0 i", "k1 i", "k0 a", "k1 a"})
        grid->Add(new wxStaticText(this, wxID_ANY, head));
    for (int row = 0; row < kSteerKinRows; ++row) {
        grid->Add(new wxStaticText(this, ui::ToWindowId(RowId(row, 0)), wxString::Format("%d", row + 1)), 0,
                  wxALIGN_CENTER_VERTICAL);
        for (int c = 1; c < kColumns; ++c)
            grid->Add(new KZVLib::CKZVNumEdit(this, RowId(row, c), wxString(), wxDefaultPosition, wxSize(70, -1)));
    }
    column->Add(grid, 0, wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 4);
    SetSizerAndFit(column);

    m_pCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnVehicleChanged(); });
    m_pSwitch->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnSwitch(); });
}

int CKinSteeringDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    m_pCombo->FillCarList(0);
    // With an empty list Start() is not called at all. Either way the dialog ends here, so the
    // controls are not filled from a session that did not start.
    if (m_pCombo->GetCount() == 0 || !m_session.Start()) {
        EndDialog(kEndNoVehicle);
        return 1;
    }
    m_pCombo->SelectCar(0);
    FillControls();
    UpdateRows();
    return 1;
}

void CKinSteeringDlg::ReadControls()
{
    SteerKinCopy& copy = m_session.Copy();
    for (int row = 0; row < kSteerKinRows; ++row) {
        // Zeroed first, so a control that is not found gives 0 for its column. v[0] stands for the
        // label and does not go into the row.
        double v[kColumns] = {};
        for (int c = 1; c < kColumns; ++c)
            if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(RowId(row, c))))
                v[c] = KZVLib::CKZVNumEdit::LeadingNumber(edit->GetValue());
        PutRow(copy, row, {v[1], v[2], v[3], v[4], v[5]});
    }
    copy.on = m_pSwitch->GetValue() ? 1 : 0;
}

void CKinSteeringDlg::FillControls()
{
    const SteerKinCopy& copy = m_session.Copy();
    for (int row = 0; row < kSteerKinRows; ++row) {
        const SteerKinRow r = RowOf(copy, row);
        // The leading 0 fills the label's place, so that v[c] and RowId(row, c) use the same
        // column number.
        const double v[kColumns] = {0, r.kneeDeg, r.innerK0, r.innerK1, r.outerK0, r.outerK1};
        for (int c = 1; c < kColumns; ++c)
            if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(RowId(row, c)))) edit->ChangeValue(Shown(v[c]));
    }
    m_pSwitch->SetValue(copy.on == 1);
}

void CKinSteeringDlg::UpdateRows()
{
    const int vehicle = m_session.Vehicle();
    if (vehicle < 0 || vehicle >= g_nCars) return;
    const CCar& car = g_Cars[vehicle];
    // The switch is taken from the check box and not from the copy, so the rows follow what the
    // user sees.
    const auto rows = SteerKinRows(car.m_nWheels, car.IsTrailer() != 0, m_pSwitch->GetValue());
    for (int row = 0; row < kSteerKinRows; ++row)
        for (int c = 0; c < kColumns; ++c)
            if (wxWindow* item = GetDlgItem(RowId(row, c))) {
                item->Show(rows[row].shown);
                item->Enable(rows[row].enabled);
            }
    Layout();
}

void CKinSteeringDlg::OnVehicleChanged()
{
    // Until SwitchTo the copy belongs to the vehicle shown so far. Read any later, its edits would
    // land in the copy of the newly chosen vehicle.
    ReadControls();
    m_session.SwitchTo(m_pCombo->GetSelCar());
    FillControls();
    UpdateRows();
}

void CKinSteeringDlg::OnSwitch()
{
    ReadControls();
    UpdateRows();
}

void CKinSteeringDlg::OnOK()
{
    ReadControls();
    m_session.Ok();
    EndDialog(ui::IDOK);
}

int RunKinSteeringDlg(wxWindow* parent)
{
    CKinSteeringDlg dialog(parent);
    return ui::FromWindowId(ui::RunModal(dialog));
}
