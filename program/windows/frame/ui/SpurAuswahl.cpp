/*
 * Edits the track parameters that each vehicle keeps in g_Cars: a point on it, a start and an end
 * time and a collision option. LoadCar fills the controls from the vehicle chosen in the list and
 * sets m_nShown; StoreShown writes them back to that vehicle on a vehicle change and on Ok. The
 * point's x and y can be typed, taken from a radio button through PointOf, or picked in the plan
 * view through TakePoint. The last two ways read the controls first, because UpdateData(false)
 * then rewrites the fields.
 */
#include "program/windows/frame/ui/SpurAuswahl.h"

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
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr int kBitmapPick = 2010;
constexpr double kWayLimit = 1000.0; // either way, in the display unit
constexpr double kTimeLimit = 1.0e6; // [s] either way
// Index into the wheel arrays, which run front left, front right, rear left, rear right, in the
// order of the radio buttons 1 to 4.
constexpr int kRearLeftWheel = 2;

} // namespace

CSpurAuswahl::CSpurAuswahl(wxWindow* parent)
    : DDXDialogBase(IDD, parent), m_Pick(*this, [this](CColvexView& view, POINT client) { TakePoint(view, client); })
{
    SetTitle("ID_150 Spurenauswahl");
    for (size_t k = 0; k < m_Values.size(); ++k) {
        Tavlin::DDXDouble& v = m_Values[k];
        // These styles make the limits count in the unit shown, so x and y accept up to 1000 of
        // whichever unit is displayed.
        v.SetStyle(v.GetStyle() | Tavlin::DDXEdit::MinInDisplayUnits | Tavlin::DDXEdit::MaxInDisplayUnits);
        // Entries 0 and 1 are x and y, 2 and 3 the start and end times; LoadCar and StoreShown use
        // the same order.
        const double limit = k < 2 ? kWayLimit : kTimeLimit;
        v.SetRange(-limit, limit);
        v.SetFFormat(2, 12);
        AddControl(&v);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_pCar = new CFzCombo(this, IDC_CAR);
    column->Add(m_pCar, 0, wxEXPAND | wxALL, 6);
    const char* names[6] = {"ID_151 Schwerpunkt",         "ID_152 Reifen links vorne",   "ID_153 Reifen rechts vorne",
                            "ID_154 Reifen links hinten", "ID_155 Reifen rechts hinten", "ID_158 Mitte Hinterachse"};
    // The radio ids run on from IDC_CENTRE in the order of kPoints and of PointOf's k. Only the
    // first starts a group, so the six exclude one another.
    for (int k = 0; k < 6; ++k)
        column->Add(new wxRadioButton(this, ui::ToWindowId(IDC_CENTRE + k), names[k], wxDefaultPosition, wxDefaultSize,
                                      k == 0 ? wxRB_GROUP : 0),
                    0, wxLEFT | wxRIGHT | wxTOP, 6);
    auto* grid = new wxFlexGridSizer(3, 4, 4);
    const struct {
        const char* label;
        int edit;
        int unit;
        const char* unitText;
    } rows[] = {{"x:", IDC_X, IDC_UNIT_X, "m"},
                {"y:", IDC_Y, IDC_UNIT_Y, "m"},
                {"ID_156 t Start:", IDC_T_START, 1550, "s"},
                {"ID_157 t Ende:", IDC_T_END, 1551, "s"}};
    for (const auto& r : rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, r.label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, ui::ToWindowId(r.edit), wxEmptyString, wxDefaultPosition, wxSize(80, -1)));
        grid->Add(new wxStaticText(this, ui::ToWindowId(r.unit), r.unitText), 0, wxALIGN_CENTER_VERTICAL);
    }
    auto* values = new wxBoxSizer(wxHORIZONTAL);
    values->Add(grid, 0, wxRIGHT, 8);
    values->Add(new wxButton(this, ui::ToWindowId(IDC_PICK), "Pick", wxDefaultPosition, wxSize(40, -1), wxBU_EXACTFIT),
                0, wxALIGN_TOP);
    column->Add(values, 0, wxALL, 6);
    column->Add(new wxCheckBox(this, ui::ToWindowId(IDC_END_AT_COLLISION), "ID_159 Ende bei Kollision"), 0,
                wxLEFT | wxRIGHT, 6);
    auto* ok = new wxButton(this, wxID_OK, "ID_6 Ok");
    ok->SetDefault();
    column->Add(ok, 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(column);
    // Without a Cancel button the close box drops the shown vehicle's edits.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndDialog(ui::IDCANCEL); });
}

int CSpurAuswahl::OnInitDialog()
{
    // The unit system may have changed since the dialog was made.
    for (size_t k = 0; k < 2; ++k) m_Values[k].SetConvFactor(g_m2In);
    m_pCar->FillCarList(0);
    KZVLib::CKZVBmpButton picture;
    picture.SubclassDlgItem(IDC_PICK, this, kBitmapPick, -1);
    // LoadCar needs both the conversion factors and the filled list from above, as it shows the
    // values of the list's selected vehicle.
    LoadCar(m_pCar->GetSelCar());
    const int result = DDXDialogBase::OnInitDialog();
    WxDialogItemTexts texts(this);
    for (int id : {IDC_UNIT_X, IDC_UNIT_Y}) ReplaceWayUnitDlgItemIn(texts, id);
    if (GetParent()) CentreOnParent();
    return result;
}

void CSpurAuswahl::LoadCar(int car)
{
    // An invalid index leaves the controls and m_nShown as they are.
    if (!IsCarIndex(car)) return;
    const CarTrackParams& t = g_Cars[car].m_TrackParams;
    // The point is tested as a bit, so a value with no bit of kPoints set turns none of the six
    // buttons on.
    for (int k = 0; k < 6; ++k)
        if (auto* radio = ui::FindControlAs<wxRadioButton>(this, IDC_CENTRE + k))
            radio->SetValue((t.point & kPoints[k]) != 0);
    const double values[4] = {t.x, t.y, t.tStart, t.tEnd};
    for (size_t k = 0; k < m_Values.size(); ++k) m_Values[k].m_value = values[k];
    if (auto* check = ui::FindControlAs<wxCheckBox>(this, IDC_END_AT_COLLISION)) check->SetValue(t.endAtCollision);
    m_nShown = car;
    UpdateData(false);
}

bool CSpurAuswahl::ReadControls()
{
    // Every field is read back as it shows, as typed ones are: the shown
    // decimals are what is stored, and a damaged value is checked, not kept.
    for (const Tavlin::DDXDouble& v : m_Values)
        if (auto* edit = ui::FindControlAs<wxTextCtrl>(this, v.GetCtrlId())) edit->MarkDirty();
    return UpdateData(true);
}

// With no valid vehicle shown there is nothing to store and the caller may go on. The values go
// straight into g_Cars, so those stored on a vehicle change remain even when the dialog is later
// closed without Ok.
bool CSpurAuswahl::StoreShown()
{
    if (!IsCarIndex(m_nShown)) return true;
    if (!ReadControls()) return false;
    CarTrackParams& t = g_Cars[m_nShown].m_TrackParams;
    // When no button is on, the vehicle keeps its present point.
    for (int k = 0; k < 6; ++k)
        if (auto* radio = ui::FindControlAs<wxRadioButton>(this, IDC_CENTRE + k); radio && radio->GetValue())
            t.point = kPoints[k];
    t.x = m_Values[0].m_value;
    t.y = m_Values[1].m_value;
    t.tStart = m_Values[2].m_value;
    t.tEnd = m_Values[3].m_value;
    const auto* check = ui::FindControlAs<wxCheckBox>(this, IDC_END_AT_COLLISION);
    t.endAtCollision = check && check->GetValue();
    return true;
}

// The list already stands on the new vehicle when this runs, while m_nShown is still the old one,
// which is where StoreShown writes.
void CSpurAuswahl::OnCarChanged()
{
    // A refused value keeps the vehicle shown.
    if (!StoreShown()) {
        m_pCar->SelectCar(m_nShown);
        return;
    }
    LoadCar(m_pCar->GetSelCar());
}

// Gives the position of radio choice k in the vehicle's own frame; x and y stay untouched when it
// returns false. Choice 3 reads wheel 2, the rear left. Choice 5, the middle of the rear axle,
// takes that wheel's x with y = 0.
bool CSpurAuswahl::PointOf(int k, double& x, double& y) const
{
    const int car = m_pCar->GetSelCar();
    if (!IsCarIndex(car) || k < 0 || k >= 6) return false;
    const CCar& c = g_Cars[car];
    if (k == 0) {
        x = y = 0.0;
    } else if (k <= 4) {
        x = c.m_dWheelX[k - 1];
        y = c.m_dWheelY[k - 1];
    } else {
        x = c.m_dWheelX[kRearLeftWheel];
        y = 0.0;
    }
    return true;
}

void CSpurAuswahl::OnPointChosen(int k)
{
    if (!ReadControls()) return;
    double x = 0, y = 0;
    if (!PointOf(k, x, y)) return;
    m_Values[0].m_value = x;
    m_Values[1].m_value = y;
    UpdateData(false);
}

// The position is turned from world into vehicle coordinates, as x and y are kept relative to the
// vehicle. The radio buttons stay as they are.
void CSpurAuswahl::TakePoint(CColvexView& view, POINT client)
{
    const int car = m_pCar->GetSelCar();
    if (!IsCarIndex(car) || !ReadControls()) return;
    const Tensa::Vector2d world = view.DevToWorld(client);
    // The transform is brought up to date by its getter when it is stale.
    const Tensa::Vector3d local =
        g_Cars[car].GetDynParams().GetWorldToLocalTransform().Transform(Tensa::Vector3d(world.x, world.y, 0.0));
    m_Values[0].m_value = local.x;
    m_Values[1].m_value = local.y;
    UpdateData(false);
}

bool CSpurAuswahl::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && id == IDC_PICK) {
        StartPick();
        return true;
    }
    // The offset from IDC_CENTRE is the k of PointOf, 0 to 5.
    if (code == ui::BN_CLICKED && id >= IDC_CENTRE && id < IDC_CENTRE + 6) {
        OnPointChosen(id - IDC_CENTRE);
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_CAR) {
        OnCarChanged();
        return true;
    }
    return DDXDialogBase::OnCommand(code, id, control);
}

void CSpurAuswahl::OnOK()
{
    if (!StoreShown()) return;
    EndDialog(ui::IDOK);
}

int RunSpurAuswahl(wxWindow* parent)
{
    CSpurAuswahl dialog(parent);
    return ui::FromWindowId(ui::RunModal(dialog));
}
