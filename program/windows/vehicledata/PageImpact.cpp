/*
 * Lets the user fix single impact parameters and describe the chassis contact by friction,
 * restitution, deflection and stiffness. The constructor lays out check boxes with their edits
 * above a group for the chassis classes, and registers the bindings once the controls exist.
 * OnControl passes entries on to the sheet data, which does the computing, and then shows the
 * results through the same bindings. Deflection and stiffness depend on each other, so entering
 * one refreshes the other.
 */
#include "platform/ui/ControlLookup.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/windows/vehicledata/VehiclePages.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CPageImpact::CPageImpact(CVehiclePropertySheet& sheet)
    : CBoundVehiclePage(sheet, wxString(LoadAppString(107)), sheet.m_Data)
{
    wxFlexGridSizer* presets = BeginLayout(3);
    // One row per parameter: check box id, edit id, unit label id, label and unit. A unit id of -1
    // becomes wxID_ANY; the height row has a real one, 1378, because OnInitDialog replaces its
    // unit.
    const struct {
        int check, edit, unit;
        const char* label;
        const char* unitText;
    } rows[] = {{1624, 1625, -1, "Contact plane", "\u00B0"},
                {1632, 1633, -1, "Inclination", "\u00B0"},
                {1626, 1628, -1, "k-factor", ""},
                {1627, 1629, -1, "Contact friction", ""},
                {1630, 1631, 1378, "Impact-point height", "m"}};
    for (const auto& r : rows) {
        presets->Add(new wxCheckBox(this, ui::ToWindowId(r.check), r.label), 0, wxALIGN_CENTER_VERTICAL);
        presets->Add(new wxTextCtrl(this, ui::ToWindowId(r.edit), wxString(), wxDefaultPosition, wxSize(90, -1),
                                    wxTE_PROCESS_ENTER),
                     0, wxEXPAND);
        presets->Add(new wxStaticText(this, r.unit < 0 ? wxID_ANY : ui::ToWindowId(r.unit), r.unitText), 0,
                     wxALIGN_CENTER_VERTICAL);
    }
    auto* chassis = new wxStaticBoxSizer(wxVERTICAL, this, "ID_240");
    auto* classes = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP opens a new radio group here, and the two buttons that follow without the flag
    // join it, so the three exclude one another.
    classes->Add(new wxRadioButton(this, ui::ToWindowId(1237), "Hard", wxDefaultPosition, wxDefaultSize, wxRB_GROUP));
    classes->Add(new wxRadioButton(this, ui::ToWindowId(1238), "Medium"));
    classes->Add(new wxRadioButton(this, ui::ToWindowId(1239), "Soft"));
    chassis->Add(classes, 0, wxALL, 4);
    auto* values = new wxFlexGridSizer(3, 4, 8);
    AddEdit(values, "Friction", 1352, -1, "");
    AddEdit(values, "Restitution", 1067, -1, "");
    AddEdit(values, "Static deflection", 1068, 1353, "m");
    AddEdit(values, "Stiffness", 1070, 1354, "N/m");
    chassis->Add(values, 0, wxALL, 4);
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(presets, 0, wxEXPAND);
    body->Add(chassis, 0, wxEXPAND | wxTOP, 8);
    FinishLayout(body);
    RegisterControls(m_Bind.Controls());
}

int CPageImpact::OnInitDialog()
{
    const int result = CVehiclePropertyPage::OnInitDialog();
    WxDialogItemTexts texts(this);
    ReplaceWayUnitDlgItemIn(texts, 1353);
    ReplaceStiffUnitDlgItem(texts, 1354);
    // The contact mesh takes the stiffness per area.
    if (g_bMeshContact) texts.SetItemText(1354, texts.GetItemText(1354) + L"/m\u00B2");
    ReplaceWayUnitDlgItem(texts, 1378);
    return result;
}

uint8_t* CPageImpact::Mark()
{
    return Data().IsVehicle(m_nCar) ? &Data().impact[size_t(m_nCar)].mark : nullptr;
}

// The rules are derived from the data and not from the controls, so a changed flag must be stored
// in the record before this is called.
void CPageImpact::EnableControls()
{
    ApplyRules(ImpactRules(Data(), m_nCar));
}

void CPageImpact::OnControl(Tavlin::ControlEvent& event)
{
    // A reference into the data, not a copy. After DeflectionEntered or StiffnessEntered has run,
    // reading r gives the value as it now stands in the record.
    ImpactRecord& r = Data().impact[size_t(m_nCar)];
    const int id = event.GetId();
    if (id == 1068 && event.GetType() == ui::EN_KILLFOCUS) {
        Data().DeflectionEntered(m_nCar, m_Bind.deflection.m_value);
        m_Bind.stiffness.m_value = r.stiffness;
        // Writes back just the partner field, so the other controls on the page are left as they
        // are.
        m_Bind.stiffness.UpdateData(false);
    } else if (id == 1070 && event.GetType() == ui::EN_KILLFOCUS) {
        Data().StiffnessEntered(m_nCar, m_Bind.stiffness.m_value);
        m_Bind.deflection.m_value = r.deflection;
        m_Bind.deflection.UpdateData(false);
    } else if (id >= 1237 && id <= 1239) {
        Data().ApplyChassisClass(m_nCar, m_Bind.cls.m_value);
        // A chassis class can change several values at once, so the whole page is redisplayed
        // here.
        UpdateData(false);
    } else if (const int flag = m_Bind.FlagIndex(id); flag >= 0) {
        r.fixed[flag] = m_Bind.fixed[flag].m_value;
        EnableControls();
    }
}
