/*
 * Shows a vehicle's avoidance figures and lets the user edit the permitted speed behind them. The
 * speed travels from the edit field through UpdateData into m_dSpeed and from there into the
 * vehicle; BuildReport reads the vehicle, so the store has to come before the report. Choosing
 * another vehicle and leaving the field both run OnVehicleChanged. The constructor builds and
 * binds the controls, and OnInitDialog fills them.
 */
#include "program/windows/kinematics/AvoidanceDlg.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "kzvlib/CLocaleText.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "program/windows/app/FzCombo.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/kinematics/AvoidanceReport.h"
#include "program/model/vehicle/Car.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace GUI {

namespace {

constexpr double kMaxSpeed = 300; // in the user's unit

// The vehicle count and the table size both bound the index. With no vehicles even 0 is refused,
// which leaves the speed at 0 and the report empty.
bool ValidCar(int car)
{
    return car >= 0 && car < g_nCars && car < kCarTableSize;
}

} // namespace

CAvoidanceDlg::CAvoidanceDlg(wxWindow* parent) : CKZVDialog(IDD, parent)
{
    SetTitle("Vermeidbarkeit");
    SetWindowStyle(GetWindowStyle() | wxRESIZE_BORDER);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_pCombo = new CFzCombo(this, IDC_VEHICLE);
    top->Add(m_pCombo, 1, wxALL | wxEXPAND, 4);
    auto* copy = new wxButton(this, ui::ToWindowId(IDC_COPY), "Kopie");
    top->Add(copy, 0, wxALL, 4);
    column->Add(top, 0, wxEXPAND);
    auto* speed = new wxBoxSizer(wxHORIZONTAL);
    speed->Add(new wxStaticText(this, wxID_ANY, "vzul"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    auto* edit = new KZVLib::CKZVNumEdit(this, IDC_SPEED, wxString(), wxDefaultPosition, wxSize(80, -1));
    speed->Add(edit, 0, wxALL, 4);
    std::wstring unit = L"km/h";
    ReplaceVelUnitText(unit);
    speed->Add(new wxStaticText(this, ui::ToWindowId(IDC_UNIT), unit), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    column->Add(speed, 0);
    m_pReport = new wxTextCtrl(this, ui::ToWindowId(IDC_REPORT), wxString(), wxDefaultPosition, wxSize(420, 260),
                               wxTE_MULTILINE | wxTE_READONLY);
    column->Add(m_pReport, 1, wxEXPAND | wxALL, 4);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
    ui::KeepPlacement(this, "CAvoidanceDlg");

    m_pCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnVehicleChanged(); });
    copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCopyVehicle(); });
    edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        OnSpeedLeft();
        // The focus event is passed on so that the control can finish losing the focus.
        e.Skip();
    });
}

int CAvoidanceDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    m_nCar = ValidCar(s_nLastCar) ? s_nLastCar : 0;
    m_pCombo->FillCarList(m_nCar);
    m_pCombo->SelectCar(m_nCar);
    m_dSpeed = ValidCar(m_nCar) ? g_Cars[m_nCar].m_dPermissibleSpeed : 0;
    BuildReport();
    UpdateData(false);
    return 1;
}

void CAvoidanceDlg::DoDataExchange(ui::DataExchange* pDX)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(pDX->PrepareEditCtrl(IDC_SPEED));
    if (!edit) return;
    if (!pDX->m_bSaveAndValidate) {
        std::wstring shown;
        // Rounded to two decimals, and %.6g drops trailing zeros: 13.8889 m/s at a factor of 3.6
        // shows as 50.
        KZVLib::FormatDoubles(L"%.6g", {std::round(m_dSpeed * g_Mps2Vel * 100) / 100}, shown);
        edit->ChangeValue(shown);
        return;
    }
    const double shown = KZVLib::CKZVNumEdit::LeadingNumber(edit->GetValue());
    // Written as a negated range so that a NaN is refused as well. The limits apply to the shown
    // figure, not to m/s.
    if (!(shown >= 0 && shown <= kMaxSpeed)) {
        fw::ShowMessage(L"Please enter a speed between 0 and 300.", fw::MB_OK | fw::MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    m_dSpeed = g_Mps2Vel > 0 ? shown / g_Mps2Vel : 0;
}

void CAvoidanceDlg::OnVehicleChanged()
{
    if (!UpdateData(true)) return;
    // m_nCar is still the vehicle the field belongs to, so its speed is stored before the choice
    // is taken over. With 50 typed for vehicle 0 and vehicle 1 picked, 0 keeps the 50 and the
    // field then shows the speed of 1.
    if (ValidCar(m_nCar)) g_Cars[m_nCar].m_dPermissibleSpeed = m_dSpeed;
    const int chosen = m_pCombo->GetSelCar();
    if (ValidCar(chosen)) m_nCar = s_nLastCar = chosen;
    if (ValidCar(m_nCar)) m_dSpeed = g_Cars[m_nCar].m_dPermissibleSpeed;
    UpdateData(false);
    BuildReport();
}

void CAvoidanceDlg::OnSpeedLeft()
{
    // the combo still shows the same vehicle: the typed speed is stored
    OnVehicleChanged();
}

void CAvoidanceDlg::OnCopyVehicle()
{
    OptimizerHost& host = GetOptimizerHost();
    if (host.HasMainFrame()) host.SendCommand(kCmdShowFirstStep);
    if (g_nCars > 0 && ValidCar(m_nCar)) CCar::DuplicateCar(m_nCar, 1);
    // The list is filled anew because of the copy; the selection stays on the original.
    m_pCombo->FillCarList(m_nCar);
    m_pCombo->SelectCar(m_nCar);
}

void CAvoidanceDlg::BuildReport()
{
    std::wstring report;
    if (ValidCar(m_nCar)) report = AvoidanceReport(g_Cars[m_nCar], [](uint32_t id) { return LoadAppString(id); });
    m_pReport->ChangeValue(report);
}

} // namespace GUI

int RunAvoidanceDlg(wxWindow* parent)
{
    GUI::CAvoidanceDlg dialog(parent);
    return ui::FromWindowId(ui::RunModal(dialog));
}
