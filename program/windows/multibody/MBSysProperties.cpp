/*
 * Edits one CMBSystemProps record in a modal dialog. Values go from m_Props to the fields in
 * PreTranslateData and back in PostTranslateData, so the caller must fill m_Props before the
 * dialog runs. Leaving the height field makes a full round trip through both: ControlNotify reads
 * the fields, scales length and width in m_Props and shows the record again.
 */
#include "program/windows/multibody/MBSysProperties.h"

#include "platform/ui/ControlLookup.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// Below this the old height gives no usable ratio [m].
constexpr double kSmallestHeight = 0.001;

} // namespace

CMBSysProperties::CMBSysProperties(wxWindow* parent) : DDXDialogBase(IDD, parent)
{
    SetTitle("System properties");
    // The limits are in metres, the unit of the record, while the factor serves the displayed
    // number.
    for (Tavlin::DDXDouble* size : {&m_width, &m_height, &m_length}) {
        size->SetRange(0.01, 10000);
        size->SetConvFactor(g_m2In);
        size->SetFFormat(3, 8);
    }
    for (Tavlin::DDXDouble* friction : {&m_frictionCars, &m_frictionGround}) {
        friction->SetRange(0, 100);
        friction->SetFFormat(3, 8);
    }
    m_mass.SetRange(0.01, 10000);
    m_mass.SetConvFactor(g_kg2Lb);
    m_mass.SetFFormat(1, 8);
    m_kFactor.SetRange(0, 1);
    m_kFactor.SetFFormat(3, 8);
    for (Tavlin::DDXControl* c : std::initializer_list<Tavlin::DDXControl*>{
             &m_width, &m_frictionCars, &m_frictionGround, &m_mass, &m_height, &m_length, &m_kFactor, &m_drawingContact,
             &m_occupant, &m_ellipsoidContact, &m_twoSided, &m_useODE})
        AddControl(c);

    // wxTE_PROCESS_ENTER makes Enter in a field raise a text event instead of pressing the default
    // button.
    const auto edit = [this](int id, bool enabled) {
        auto* e =
            new wxTextCtrl(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_ENTER);
        e->Enable(enabled);
        return e;
    };
    const auto label = [this](const wxString& text, int id = -1) {
        return new wxStaticText(this, id < 0 ? wxID_ANY : ui::ToWindowId(id), text);
    };
    auto* left = new wxFlexGridSizer(3, 4, 4);
    left->Add(label("Length"), 0, wxALIGN_CENTER_VERTICAL);
    // Disabled, like the width, because ControlNotify computes it from the height.
    left->Add(edit(IDC_LENGTH, false));
    left->Add(label("m", IDC_LENGTH_UNIT), 0, wxALIGN_CENTER_VERTICAL);
    left->Add(label("Width"), 0, wxALIGN_CENTER_VERTICAL);
    left->Add(edit(IDC_WIDTH, false));
    // The three length units take consecutive ids from IDC_LENGTH_UNIT, since OnInitDialog walks
    // them in a loop.
    left->Add(label("m", IDC_LENGTH_UNIT + 1), 0, wxALIGN_CENTER_VERTICAL);
    left->Add(label("Height"), 0, wxALIGN_CENTER_VERTICAL);
    left->Add(edit(IDC_HEIGHT, true));
    left->Add(label("m", IDC_LENGTH_UNIT + 2), 0, wxALIGN_CENTER_VERTICAL);
    left->Add(label("Mass"), 0, wxALIGN_CENTER_VERTICAL);
    left->Add(edit(IDC_MASS, true));
    left->Add(label("kg", IDC_MASS_UNIT), 0, wxALIGN_CENTER_VERTICAL);
    auto* right = new wxFlexGridSizer(2, 4, 4);
    right->Add(label("k-factor"), 0, wxALIGN_CENTER_VERTICAL);
    right->Add(edit(IDC_KFACTOR, true));
    right->Add(label("Friction to vehicles"), 0, wxALIGN_CENTER_VERTICAL);
    right->Add(edit(IDC_FRICTION_CARS, true));
    right->Add(label("Friction to ground"), 0, wxALIGN_CENTER_VERTICAL);
    right->Add(edit(IDC_FRICTION_GROUND, true));
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(left, 0, wxRIGHT, 12);
    columns->Add(right);
    auto* checks = new wxBoxSizer(wxVERTICAL);
    const std::pair<int, const char*> boxes[5] = {
        {IDC_DRAWING_CONTACT, "Contact with the 3D drawing"},
        {IDC_OCCUPANT, "Occupant"},
        {IDC_ELLIPSOID_CONTACT, "Contact with the vehicles' ellipsoids"},
        {IDC_TWO_SIDED, "Contact with both sides of vehicle drawings"},
        {IDC_USE_ODE, "Use the Open Dynamics Engine"},
    };
    for (const auto& [id, text] : boxes) checks->Add(new wxCheckBox(this, ui::ToWindowId(id), text), 0, wxTOP, 3);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(columns, 0, wxALL, 8);
    column->Add(checks, 0, wxLEFT | wxRIGHT, 8);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

// Hands the unit labels 1554 to 1556 and 1553 to the unit text helpers after the base class has
// initialised the dialog. The texts "m" and "kg" given in the constructor are just the starting
// wording.
int CMBSysProperties::OnInitDialog()
{
    const int result = DDXDialogBase::OnInitDialog();
    WxDialogItemTexts texts(this);
    for (int id = IDC_LENGTH_UNIT; id < IDC_LENGTH_UNIT + 3; ++id) ReplaceWayUnitDlgItemIn(texts, id);
    ReplaceMassUnitDlgItem(texts, IDC_MASS_UNIT);
    return result;
}

// Copies without looking at the direction of the exchange. It also notes the height about to be
// shown, which is the base for the next scaling in ControlNotify.
void CMBSysProperties::PreTranslateData(ui::DataExchange*)
{
    m_width.m_value = m_Props.m_dWidth;
    m_frictionCars.m_value = m_Props.m_dFrictionCars;
    m_frictionGround.m_value = m_Props.m_dFrictionGround;
    m_mass.m_value = m_Props.m_dMass;
    m_height.m_value = m_Props.m_dHeight;
    m_length.m_value = m_Props.m_dLength;
    m_kFactor.m_value = m_Props.m_dKFactor;
    m_drawingContact.m_value = m_Props.m_nDrawingContact;
    m_occupant.m_value = m_Props.m_nOccupant;
    m_ellipsoidContact.m_value = m_Props.m_nEllipsoidContact;
    m_twoSided.m_value = m_Props.m_nTwoSidedContact;
    m_useODE.m_value = m_Props.m_nUseODE;
    m_dShownHeight = m_Props.m_dHeight;
}

// Mirror of PreTranslateData. A new property needs a line in both: without the one here an edit is
// lost, without the one there the field does not start from the record.
void CMBSysProperties::PostTranslateData(ui::DataExchange*)
{
    m_Props.m_dWidth = m_width.m_value;
    m_Props.m_dFrictionCars = m_frictionCars.m_value;
    m_Props.m_dFrictionGround = m_frictionGround.m_value;
    m_Props.m_dMass = m_mass.m_value;
    m_Props.m_dHeight = m_height.m_value;
    m_Props.m_dLength = m_length.m_value;
    m_Props.m_dKFactor = m_kFactor.m_value;
    m_Props.m_nDrawingContact = m_drawingContact.m_value;
    m_Props.m_nOccupant = m_occupant.m_value;
    m_Props.m_nEllipsoidContact = m_ellipsoidContact.m_value;
    m_Props.m_nTwoSidedContact = m_twoSided.m_value;
    m_Props.m_nUseODE = m_useODE.m_value;
}

// Scales length and width by new height over old height. From 1.80 to 1.98 the ratio is 1.1, so a
// length of 0.50 becomes 0.55.
void CMBSysProperties::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    if (event.GetType() != ui::EN_KILLFOCUS || event.GetId() != IDC_HEIGHT) return;
    // Taken before UpdateData, because the exchange may set m_dShownHeight anew. The lower bound
    // keeps the division defined for a record whose height is zero.
    const double old = std::max(m_dShownHeight, kSmallestHeight);
    // A refused entry leaves length and width unscaled.
    if (!UpdateData(true)) return;
    const double r = m_Props.m_dHeight / old;
    m_Props.m_dLength *= r;
    m_Props.m_dWidth *= r;
    // Shows the scaled sizes and makes the new height the base, so the same change is not applied
    // twice.
    UpdateData(false);
}
