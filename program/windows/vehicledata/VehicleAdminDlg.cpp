/*
 * Manages the vehicle table from a modal dialog with two vehicle lists. The first list names the
 * vehicle to duplicate or delete, and both together name the pair to exchange. The buttons change
 * the global vehicle data at once, so leaving the dialog takes nothing back. Afterwards both lists
 * are refilled, because they show the same table.
 */
#include "program/windows/vehicledata/VehicleAdminDlg.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/windows/app/FzCombo.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CVehicleAdminDlg::CVehicleAdminDlg(wxWindow* parent) : CKZVDialog(IDD, parent)
{
    SetTitle("ID_2100 Fahrzeug Verwaltung");
    auto* grid = new wxFlexGridSizer(3, 6, 6);
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_2101 Fahrzeug 1:"), 0, wxALIGN_CENTER_VERTICAL);
    m_pCars[0] = new CFzCombo(this, IDC_CAR1);
    grid->Add(m_pCars[0], 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(
        new wxButton(this, ui::ToWindowId(IDC_DUPLICATE), "+", wxDefaultPosition, wxSize(32, -1), wxBU_EXACTFIT), 0,
        wxRIGHT, 2);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_DELETE), "-", wxDefaultPosition, wxSize(32, -1), wxBU_EXACTFIT),
                 0);
    grid->Add(buttons, 0);
    // The spacers fill the empty cells of the three-column grid, which puts the exchange button in
    // the middle column, between the two lists.
    grid->AddSpacer(0);
    grid->Add(new wxButton(this, ui::ToWindowId(IDC_EXCHANGE), "<>", wxDefaultPosition, wxSize(32, -1), wxBU_EXACTFIT),
              0, wxALIGN_CENTER_HORIZONTAL);
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_2102 Fahrzeug 2:"), 0, wxALIGN_CENTER_VERTICAL);
    m_pCars[1] = new CFzCombo(this, IDC_CAR2);
    grid->Add(m_pCars[1], 0, wxEXPAND);
    grid->AddSpacer(0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    column->Add(ok, 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(column);
}

int CVehicleAdminDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    RefillCombos();
    for (int id : {IDC_DUPLICATE, IDC_DELETE, IDC_EXCHANGE}) {
        KZVLib::CKZVBmpButton picture;
        picture.SubclassDlgItem(id, this, id, -1);
    }
    return 1;
}

bool CVehicleAdminDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED) {
        switch (id) {
        case IDC_DUPLICATE: OnDuplicate(); return true;
        case IDC_DELETE: OnDelete(); return true;
        case IDC_EXCHANGE: OnExchange(); return true;
        default: break;
        }
    }
    return CKZVDialog::OnCommand(code, id, control);
}

void CVehicleAdminDlg::RefillCombos()
{
    for (CFzCombo* combo : m_pCars) combo->FillCarList(0);
}

void CVehicleAdminDlg::OnDuplicate()
{
    const int src = m_pCars[0]->GetSelCar();
    // A negative index means that no vehicle is selected.
    if (src < 0 || !g_pCarList) return;
    // A full table adds nothing: copying then would overwrite the last vehicle.
    if (!g_pCarList->AddCar(false)) return;
    // AddCar has already raised g_nCars, so the new vehicle is the last one: with three vehicles
    // before, the copy goes to index 3.
    CCar::CopyCar(src, g_nCars - 1);
    // A copy of a tractor or a trailer starts uncoupled.
    g_Cars[g_nCars - 1].m_nTowingVehicle = -1;
    g_Cars[g_nCars - 1].m_nTowedTrailer = -1;
    RefillCombos();
}

void CVehicleAdminDlg::OnDelete()
{
    DeleteCar(m_pCars[0]->GetSelCar());
    RefillCombos();
}

void CVehicleAdminDlg::OnExchange()
{
    // The lists are refilled only if the exchange took place; otherwise they keep their
    // selections.
    if (ExchangeCars(m_pCars[0]->GetSelCar(), m_pCars[1]->GetSelCar())) RefillCombos();
}

void RunVehicleAdminDlg(wxWindow* parent)
{
    // The dialog lives on the stack and is gone when the modal loop returns. Its result is not
    // needed, as the buttons have already done their work.
    CVehicleAdminDlg dialog(parent);
    ui::RunModal(dialog);
}
