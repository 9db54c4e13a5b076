/*
 * Holds three pages of the vehicle sheet: load, body shape and stability control. They share one
 * pattern: the constructor lays out controls and registers bindings, OnInitDialog adapts the units
 * before the base class initialises the page, and the enabling rules are worked out from the sheet
 * data for the current car. The load page has no event handling of its own here. The shape page is
 * also driven from outside, when an edit on the geometry page calls for new shape defaults.
 */
#include "kzvlib/AppObject.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/ui/ControlLookup.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/windows/vehicledata/VehiclePages.h"
#include "program/windows/vehicledata/VehiclePictures.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

// First of three consecutive string ids, 311 to 313, one for each entry of the shape list.
constexpr uint32_t kFirstShapeText = 311;
constexpr int kShapePicture = 238;

// Scale handed to the stability page's bindings, to go with the unit text that OnInitDialog sets
// from the same application object. Without an application object it is 1.0, which leaves the
// numbers in rad/s.
double AngularVelocityFactor()
{
    const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp();
    return app ? app->GetRadps2Gradps() : 1.0;
}

} // namespace

// ---- load

CPageLoad::CPageLoad(CVehiclePropertySheet& sheet) : CBoundVehiclePage(sheet, "ID_30", sheet.m_Data)
{
    wxFlexGridSizer* grid = BeginLayout(3);
    AddEdit(grid, "Front occupants", 1237, 1001, "kg");
    AddEdit(grid, "Rear occupants", 1238, 1002, "kg");
    AddEdit(grid, "Roof load", 1239, 1003, "kg");
    AddEdit(grid, "Boot load", 1240, 1004, "kg");
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(grid, 0, wxEXPAND);
    body->Add(new wxStaticText(this, wxID_ANY, "ID_1506"), 0, wxTOP, 8);
    auto* note = new wxStaticText(this, wxID_ANY, "ID_1507");
    // Breaks the note into lines of at most 360 pixels; otherwise its full length would set the
    // width of the page.
    note->Wrap(360);
    body->Add(note, 0, wxTOP, 4);
    FinishLayout(body);
    RegisterControls(m_Bind.Controls());
}

int CPageLoad::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    // Matches the unit label ids 1001 to 1004 given to the four edits in the constructor.
    for (int id = 1001; id <= 1004; ++id) ReplaceMassUnitDlgItem(texts, id);
    return CVehiclePropertyPage::OnInitDialog();
}

uint8_t* CPageLoad::Mark()
{
    return Data().IsVehicle(m_nCar) ? &Data().load[size_t(m_nCar)].mark : nullptr;
}

void CPageLoad::EnableControls()
{
    ApplyRules(LoadRules(Data(), m_nCar));
}

// ---- body shape

CPageVehShape::CPageVehShape(CVehiclePropertySheet& sheet)
    : CBoundVehiclePage(sheet, wxString(LoadAppString(310)), sheet.m_Data)
{
    wxFlexGridSizer* grid = BeginLayout(6);
    grid->Add(new wxStaticText(this, wxID_ANY, "Shape"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxChoice(this, ui::ToWindowId(1135)), 0, wxEXPAND);
    // The grid has six columns, a length triple beside a height triple. The label and the list
    // take two cells, so four fillers complete the row.
    for (int i = 0; i < 4; ++i) grid->AddSpacer(0);
    const wchar_t* names = L"abcdefg";
    // There are seven lengths but eight heights, so the last row has fillers in its left half. For
    // i = 2 the row holds length c with unit label 1003 and height h3 with unit label 1010; for i
    // = 7 it holds just h8 with label 1015.
    for (size_t i = 0; i < 8; ++i) {
        if (i < 7) {
            AddEdit(grid, wxString(names[i]), m_Bind.lengths[i]->GetCtrlId(), 1001 + int(i), "m");
        } else {
            for (int k = 0; k < 3; ++k) grid->AddSpacer(0);
        }
        AddEdit(grid, wxString::Format("h%d", int(i) + 1), m_Bind.heights[i]->GetCtrlId(), 1008 + int(i), "m");
    }
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(grid, 0);
    body->Add(new wxStaticBitmap(this, wxID_ANY, VehiclePicture(kShapePicture)), 0, wxLEFT, 8);
    FinishLayout(body);
    RegisterControls(m_Bind.Controls());
}

int CPageVehShape::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    // Covers both runs of unit labels from the constructor, 1001 to 1007 for the lengths and 1008
    // to 1015 for the heights.
    for (int id = 1001; id <= 1015; ++id) ReplaceWayUnitDlgItemIn(texts, id);
    if (auto* types = ui::FindControlAs<wxChoice>(this, 1135)) {
        // Emptied first, so that a second initialisation does not list the shapes twice.
        types->Clear();
        for (uint32_t i = 0; i < 3; ++i) types->Append(LoadAppString(kFirstShapeText + i));
    }
    return CVehiclePropertyPage::OnInitDialog();
}

uint8_t* CPageVehShape::Mark()
{
    return Data().IsVehicle(m_nCar) ? &Data().shape[size_t(m_nCar)].mark : nullptr;
}

void CPageVehShape::EnableControls()
{
    ApplyRules(ShapeRules(Data(), m_nCar));
}

// Called from the geometry page, possibly for a car this page is not showing or before the page
// has been initialised. A change in the data marks the page as modified in either case, but the
// controls are rewritten only if they exist and show that car.
void CPageVehShape::ApplyShapeDefaults(int car)
{
    if (!Data().ApplyShapeDefaults(car)) return;
    SetModified(true);
    if (IsInitialized() && car == m_nCar) UpdateData(false);
}

void CPageVehShape::OnControl(Tavlin::ControlEvent& event)
{
    if (event.GetId() != 1135) return;
    // The chosen type must be in the record before the defaults are applied, because
    // ApplyShapeDefaults gets just the car number and has to find the type there.
    Data().shape[size_t(m_nCar)].shape.type = m_Bind.type.m_value;
    Data().ApplyShapeDefaults(m_nCar);
    UpdateData(false);
}

// ---- stability control

CPageStabCtrl::CPageStabCtrl(CVehiclePropertySheet& sheet)
    : CBoundVehiclePage(sheet, "ID_1700", sheet.m_Data, AngularVelocityFactor())
{
    wxFlexGridSizer* grid = BeginLayout(3);
    grid->Add(new wxCheckBox(this, ui::ToWindowId(1648), "Stability control"), 0, wxALIGN_CENTER_VERTICAL);
    // The check box fills one cell, and two fillers complete its row of three.
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    AddEdit(grid, "Cycle time", 1646, -1, "s");
    AddEdit(grid, "Yaw-rate threshold", 1647, 1670, "rad/s");
    AddEdit(grid, "Intervention factor", 1649, -1, "");
    FinishLayout(grid);
    RegisterControls(m_Bind.Controls());
}

int CPageStabCtrl::OnInitDialog()
{
    // The label text is copied out, changed in place by the application object and put back.
    // Without that object the label keeps "rad/s", which agrees with the factor of 1.0 used for
    // the values.
    if (const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp())
        if (wxWindow* label = ui::FindControl(this, 1670)) {
            std::wstring text = label->GetLabel().ToStdWstring();
            app->ReplaceAngVelUnitString(text);
            label->SetLabel(text);
        }
    return CVehiclePropertyPage::OnInitDialog();
}

uint8_t* CPageStabCtrl::Mark()
{
    return Data().IsVehicle(m_nCar) ? &Data().stabCtrl[size_t(m_nCar)].mark : nullptr;
}

void CPageStabCtrl::EnableControls()
{
    ApplyRules(StabCtrlRules(Data(), m_nCar));
}

void CPageStabCtrl::OnControl(Tavlin::ControlEvent& event)
{
    if (event.GetId() != 1648) return;
    // Stored before EnableControls, whose rules read the record and not the check box.
    Data().stabCtrl[size_t(m_nCar)].block.on = m_Bind.on.m_value;
    EnableControls();
}
