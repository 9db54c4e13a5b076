/*
 * Shows the diagram offsets of one vehicle at a time and stores a change as soon as a box is
 * clicked or a field is left. LoadVehicle copies the chosen vehicle's values into m_Values,
 * DoDataExchange moves them to and from the controls, and OnValueChanged writes them into the
 * vehicle and has the diagrams redrawn. No copy of the old values is kept here, so Cancel does not
 * bring them back.
 */
#include "program/windows/diagrams/DiaOffsetDlg.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Modal.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/model/vehicle/Car.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr uint32_t kStrCaption = 40870;

} // namespace

CDiaOffsetDlg::CDiaOffsetDlg(wxWindow* parent) : CKZVDialog(IDD, parent)
{
    SetTitle(LoadAppString(kStrCaption));
    BuildControls();
}

void CDiaOffsetDlg::BuildControls()
{
    // An id of 0 stands for a label that no other code looks up.
    auto label = [this](int id, const wchar_t* text) {
        return new wxStaticText(this, id ? ui::ToWindowId(id) : wxID_ANY, text);
    };
    auto edit = [this](int id) {
        return new KZVLib::CKZVNumEdit(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(80, -1));
    };
    auto check = [this](int id, const wchar_t* text) { return new wxCheckBox(this, ui::ToWindowId(id), text); };
    m_pVehicleCombo = new CFzCombo(this, IDC_VEHICLE);

    auto* grid = new wxFlexGridSizer(3, 4, 8);
    grid->Add(label(0, L"ID_885"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pVehicleCombo, 0, wxEXPAND);
    grid->AddSpacer(0);
    grid->Add(label(IDC_WAY_LABEL, L"ID_871"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(edit(IDC_WAY_WAY));
    grid->Add(check(IDC_WAY_MIRROR, L"ID_874"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(label(0, L"ID_873"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(edit(IDC_WAY_TIME));
    grid->Add(check(IDC_TIME_MIRROR, L"ID_875"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(label(IDC_SPEED_LABEL, L"ID_872"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(edit(IDC_SPEED_WAY));
    grid->Add(check(IDC_SPEED_MIRROR, L"ID_874"), 0, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxEXPAND | wxALL, 8);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

int CDiaOffsetDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    WxDialogItemTexts texts(this);
    ReplaceWayUnitDlgItemBr(texts, IDC_WAY_LABEL);
    ReplaceWayUnitDlgItemBr(texts, IDC_SPEED_LABEL);
    // The list must be filled before a car can be selected, and the selection gives the index that
    // LoadVehicle reads. UpdateData comes last because it copies m_Values into the controls.
    m_pVehicleCombo->FillCarList(0);
    m_pVehicleCombo->SelectCar(0);
    m_nVehicle = m_pVehicleCombo->GetSelCar();
    LoadVehicle();
    UpdateData(false);
    return 1;
}

void CDiaOffsetDlg::LoadVehicle()
{
    // An index that is no car, as with an empty list, gives default values instead of reaching
    // into g_Cars.
    m_Values = IsCarIndex(m_nVehicle) ? GetDiaOffsetValues(g_Cars[m_nVehicle]) : DiaOffsetValues{};
}

void CDiaOffsetDlg::DoDataExchange(ui::DataExchange* pDX)
{
    // Distances are shown in the length unit.
    double speedWay = m_Values.speedWayOffset * g_m2Ft;
    double wayWay = m_Values.wayWayOffset * g_m2Ft;
    DDX_Double(pDX, IDC_SPEED_WAY, speedWay);
    DDX_Double(pDX, IDC_WAY_WAY, wayWay);
    DDX_Double(pDX, IDC_WAY_TIME, m_Values.wayTimeOffset);
    ui::DDX_Check(pDX, IDC_WAY_MIRROR, m_Values.wayMirrored);
    ui::DDX_Check(pDX, IDC_TIME_MIRROR, m_Values.timeMirrored);
    ui::DDX_Check(pDX, IDC_SPEED_MIRROR, m_Values.speedMirrored);
    if (pDX->m_bSaveAndValidate) {
        m_Values.speedWayOffset = speedWay / g_m2Ft;
        m_Values.wayWayOffset = wayWay / g_m2Ft;
    }
}

void CDiaOffsetDlg::OnSelChangeVehicle()
{
    UpdateData(true);
    // The index has to change before LoadVehicle, which goes by it.
    m_nVehicle = m_pVehicleCombo->GetSelCar();
    LoadVehicle();
    UpdateData(false);
}

void CDiaOffsetDlg::OnValueChanged()
{
    // When the fields cannot be read the vehicle keeps its values.
    if (!UpdateData(true)) return;
    // A dialog without an owner only shows.
    if (!GetParent() || !IsCarIndex(m_nVehicle)) return;
    SetDiaOffsetValues(g_Cars[m_nVehicle], m_Values);
    g_DiaWindows.InvalidateAll(1);
}

// Edits count when the focus leaves them, so a half-typed number is not stored. Other
// notifications of these controls are reported as not handled.
bool CDiaOffsetDlg::OnCommand(int code, int id, wxWindow* control)
{
    (void)control;
    switch (id) {
    case IDC_VEHICLE:
        if (code == ui::CBN_SELCHANGE) OnSelChangeVehicle();
        return code == ui::CBN_SELCHANGE;
    case IDC_SPEED_MIRROR:
    case IDC_WAY_MIRROR:
    case IDC_TIME_MIRROR:
        if (code == ui::BN_CLICKED) OnValueChanged();
        return code == ui::BN_CLICKED;
    case IDC_SPEED_WAY:
    case IDC_WAY_WAY:
    case IDC_WAY_TIME:
        if (code == ui::EN_KILLFOCUS) OnValueChanged();
        return code == ui::EN_KILLFOCUS;
    default: return false;
    }
}

void RunDiaOffsetDlg(wxWindow* owner)
{
    CDiaOffsetDlg dialog(owner);
    ui::RunModal(dialog);
}
