/*
 * Edits a sensor position for each vehicle, typed as x, y and z or picked in the plan view. The
 * fields show one vehicle at a time, m_nShown; LoadShown copies its slot of m_Positions into them
 * and StoreShown checks them and copies them back. Changing the vehicle, picking a point and OK
 * all store first, so typed values are not lost. EditSensorPositions writes the whole set back
 * after OK.
 */
#include "program/windows/frame/ui/SensorPosDlg.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/windows/planview/ColvexView.h"
#include "program/model/vehicle/Car.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

constexpr int kBitmapPick = 2010;
constexpr double kLimit = 1000.0; // either way, in the display unit

} // namespace

CSensorPosDlg::CSensorPosDlg(wxWindow* parent)
    : DDXDialogBase(IDD, parent), m_Pick(*this, [this](CColvexView& view, POINT client) { TakePoint(view, client); })
{
    SetTitle("ID_860 Sensor Lage");
    for (Tavlin::DDXDouble& coord : m_Coords) {
        // The limits are meant in the unit on display, so the 1000 is not converted from metres.
        coord.SetStyle(coord.GetStyle() | Tavlin::DDXEdit::MinInDisplayUnits | Tavlin::DDXEdit::MaxInDisplayUnits);
        coord.SetRange(-kLimit, kLimit);
        coord.SetFFormat(3, 10);
        AddControl(&coord);
    }
    auto* car = new wxBoxSizer(wxHORIZONTAL);
    car->Add(new wxStaticText(this, wxID_ANY, "ID_331 Fahrzeug:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_pCar = new CFzCombo(this, IDC_CAR);
    car->Add(m_pCar, 1);
    auto* grid = new wxFlexGridSizer(3, 4, 4);
    const char* axes[3] = {"x:", "y:", "z:"};
    const int edits[3] = {IDC_X, IDC_Y, IDC_Z};
    for (int a = 0; a < 3; ++a) {
        grid->Add(new wxStaticText(this, wxID_ANY, axes[a]), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, ui::ToWindowId(edits[a]), wxEmptyString, wxDefaultPosition, wxSize(90, -1)));
        // The unit labels need consecutive ids, since OnInitDialog walks them from IDC_UNIT1.
        grid->Add(new wxStaticText(this, ui::ToWindowId(IDC_UNIT1 + a), "m"), 0, wxALIGN_CENTER_VERTICAL);
    }
    auto* coords = new wxBoxSizer(wxHORIZONTAL);
    coords->Add(grid, 0, wxRIGHT, 8);
    coords->Add(new wxButton(this, ui::ToWindowId(IDC_PICK), "Pick", wxDefaultPosition, wxSize(40, -1), wxBU_EXACTFIT),
                0, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(car, 0, wxEXPAND | wxALL, 6);
    column->Add(new wxStaticText(this, wxID_ANY, "ID_861 Sensorposition relativ zum Schwerpunkt:"), 0, wxLEFT | wxRIGHT,
                6);
    column->Add(coords, 0, wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

// The order matters: the list must be filled before its selection is read, and the conversion
// factors must be set before LoadShown puts values into the fields.
int CSensorPosDlg::OnInitDialog()
{
    m_pCar->FillCarList(-1);
    m_nShown = m_pCar->GetSelCar();
    // The unit system may have changed since the dialog was made.
    for (Tavlin::DDXDouble& coord : m_Coords) coord.SetConvFactor(g_m2In);
    KZVLib::CKZVBmpButton picture;
    picture.SubclassDlgItem(IDC_PICK, this, kBitmapPick, -1);
    LoadShown();
    const int result = DDXDialogBase::OnInitDialog();
    WxDialogItemTexts texts(this);
    for (int id = IDC_UNIT1; id < IDC_UNIT1 + 3; ++id) ReplaceWayUnitDlgItemIn(texts, id);
    return result;
}

void CSensorPosDlg::LoadShown()
{
    if (m_nShown < 0 || m_nShown >= kSensorSlots) return;
    for (size_t a = 0; a < m_Coords.size(); ++a) m_Coords[a].m_value = m_Positions.pos[size_t(m_nShown)][a];
    UpdateData(false);
    // A value from a damaged project that the range refuses is read back
    // and checked like a typed one, so that it cannot pass on untouched.
    for (const Tavlin::DDXDouble& coord : m_Coords)
        if (!(std::fabs(coord.m_value * coord.GetConvFactor()) <= kLimit))
            if (auto* edit = ui::FindControlAs<wxTextCtrl>(this, coord.GetCtrlId())) edit->MarkDirty();
}

// Without a valid slot there is nothing to store and the result is true, so OK can still close the
// dialog. A refused value leaves m_Positions unchanged.
bool CSensorPosDlg::StoreShown()
{
    if (m_nShown < 0 || m_nShown >= kSensorSlots) return true;
    if (!UpdateData(true)) return false;
    for (size_t a = 0; a < m_Coords.size(); ++a) m_Positions.pos[size_t(m_nShown)][a] = m_Coords[a].m_value;
    return true;
}

// m_nShown still names the previous vehicle while storing, although the combo has moved on;
// changing it earlier would put the typed values into the wrong slot.
void CSensorPosDlg::OnCarChanged()
{
    // A refused value keeps the vehicle shown, as it keeps the dialog open on OK.
    if (!StoreShown()) {
        m_pCar->SelectCar(m_nShown);
        return;
    }
    m_nShown = m_pCar->GetSelCar();
    LoadShown();
}

void CSensorPosDlg::TakePoint(CColvexView& view, POINT client)
{
    // The index must fit both the sensor slots and g_Cars. Storing first brings pending edits into
    // the position that the pick then works on, and LoadShown afterwards shows the result.
    if (m_nShown < 0 || m_nShown >= kSensorSlots || !IsCarIndex(m_nShown) || !StoreShown()) return;
    const Tensa::Vector2d world = view.DevToWorld(client);
    PickSensorPosition(g_Cars[m_nShown], world.x, world.y, m_Positions.pos[size_t(m_nShown)]);
    view.Invalidate(true);
    LoadShown();
}

bool CSensorPosDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && id == IDC_PICK) {
        StartPick();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_CAR) {
        OnCarChanged();
        return true;
    }
    return DDXDialogBase::OnCommand(code, id, control);
}

void CSensorPosDlg::OnOK()
{
    if (!StoreShown()) return;
    EndDialog(ui::IDOK);
}

// The positions are set before the dialog runs because its initialization fills the fields from
// them. Edits stay in the dialog's copy, so cancelling drops them for all vehicles.
int EditSensorPositions(wxWindow* parent)
{
    CSensorPosDlg dialog(parent);
    dialog.m_Positions = LoadSensorPositions();
    const int result = ui::FromWindowId(ui::RunModal(dialog));
    if (result == ui::IDOK) StoreSensorPositions(dialog.m_Positions);
    return result;
}
