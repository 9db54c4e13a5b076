/*
 * Builds the air-resistance sheet and moves its values between controls and model. The car page
 * shows one vehicle at a time: TransferVehicle loads it from g_Cars, and stores it back when
 * another vehicle is chosen or the sheet is applied. The wind page loads its settings once and
 * stores them on apply. Some control ids, such as 1067, occur on both pages, so controls must be
 * looked up from their own page and not from the sheet.
 */
#include "program/windows/vehicledata/WindSheet.h"

#include "kzvlib/WindowTexts.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/model/vehicle/Car.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr uint32_t kStrAirResistance = 40610;
constexpr uint32_t kStrCrossWind = 40630;

wxTextCtrl* AddEdit(wxWindow* parent, wxSizer* sizer, int id)
{
    auto* edit = new wxTextCtrl(parent, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(90, -1));
    sizer->Add(edit, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    return edit;
}

void AddLabel(wxWindow* parent, wxSizer* sizer, const wchar_t* text, int id = wxID_ANY)
{
    // wxID_ANY is passed on untranslated; just the real resource ids go through ToWindowId.
    sizer->Add(new wxStaticText(parent, id == wxID_ANY ? wxID_ANY : ui::ToWindowId(id), text), 0,
               wxALL | wxALIGN_CENTER_VERTICAL, 2);
}

} // namespace

CWindPageCarParas::CWindPageCarParas(wxWindow* parent) : ui::PropertyPage(parent, LoadAppString(kStrAirResistance))
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_pCombo = new CFzCombo(this, ui::ToWindowId(IDC_WIND_CAR_COMBO));
    column->Add(m_pCombo, 0, wxEXPAND | wxALL, 4);
    // With the density shown, the factor in front is 0.6: Cw·A = 0.7 at v = 20 gives 0.6 · 0.7 ·
    // 400 = 168.
    column->Add(new wxStaticText(this, wxID_ANY, L"F = \u03C1/2 \u00B7 Cw \u00B7 A \u00B7 v\u00B2, \u03C1 = 1.2"), 0,
                wxALL, 4);
    // Rows front, side, rear, lift; columns Cw·A, horizontal and vertical point.
    auto* grid = new wxFlexGridSizer(4, 2, 4);
    AddLabel(this, grid, L"");
    AddLabel(this, grid, L"ID_611");
    AddLabel(this, grid, L"ID_616");
    AddLabel(this, grid, L"ID_617");
    // Placeholders, which SetupWindowTexts below replaces with the texts for display.
    const wchar_t* rows[4] = {L"ID_612", L"ID_613", L"ID_614", L"ID_623"};
    for (int r = 0; r < 4; ++r) {
        AddLabel(this, grid, rows[r]);
        // The id table runs column by column: four ids for Cw·A, four for the horizontal point,
        // three for the vertical one. Row 1 thus takes entries 1, 5 and 9, which are 1067, 1069
        // and 1071.
        AddEdit(this, grid, kWindCarControls[r]);
        AddEdit(this, grid, kWindCarControls[4 + r]);
        // Lift has no vertical point, and index 8 + 3 would lie past the eleven ids. The spacer
        // fills the cell so that the grid keeps four per row.
        if (r < 3)
            AddEdit(this, grid, kWindCarControls[8 + r]);
        else
            grid->AddSpacer(0);
    }
    column->Add(new wxStaticText(this, wxID_ANY, L"ID_615"), 0, wxALL, 4);
    column->Add(grid, 0, wxALL, 4);
    // The texts before the layout, so the sizes fit them.
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
}

int CWindPageCarParas::OnInitDialog()
{
    m_pCombo->FillCarList(-1);
    // When the combo yields no valid vehicle, TransferVehicle returns at once and the page stays
    // empty.
    m_nCar = m_pCombo->GetSelCar();
    TransferVehicle(0);
    return 1;
}

void CWindPageCarParas::DoDataExchange(ui::DataExchange* pDX)
{
    // Exchanges value i with control i, so kWindCarControls and the value array must keep the same
    // order.
    for (int i = 0; i < kWindCarValues; ++i) DDX_Double(pDX, kWindCarControls[i], m_values[size_t(i)]);
}

void CWindPageCarParas::TransferVehicle(int direction)
{
    if (!IsCarIndex(m_nCar)) return;
    CCar& car = g_Cars[m_nCar];
    if (direction == 0) {
        m_values = LoadCarWindValues(car.GetWindParams());
        UpdateData(false);
        // Reads the text back from the edits instead of formatting the values again. A number
        // shown with fewer digits than it has then counts as unchanged, and its rounded form need
        // not replace the exact one.
        for (int i = 0; i < kWindCarValues; ++i) m_shown[size_t(i)] = EditText(kWindCarControls[i]);
        return;
    }
    // A text that is no number has been reported; the vehicle stays as it was.
    if (!UpdateData(true)) return;
    WindCarChanges changed{};
    bool any = false;
    for (int i = 0; i < kWindCarValues; ++i) {
        const wxString text = EditText(kWindCarControls[i]);
        changed[size_t(i)] = text != m_shown[size_t(i)];
        any = any || changed[size_t(i)];
        // Makes the current text the new reference, so applying twice without typing in between
        // stores nothing the second time.
        m_shown[size_t(i)] = text;
    }
    if (!any) return;
    // Works on a copy: the changed values are merged into the vehicle's present parameters, and
    // the result is set as a whole.
    CarWindParams params = car.GetWindParams();
    StoreCarWindValues(params, m_values, changed);
    car.SetWindParams(params);
}

wxString CWindPageCarParas::EditText(int id) const
{
    const auto* edit = ui::FindControlAs<wxTextCtrl>(this, id);
    // A missing control gives an empty text at load and at store alike, so its value never counts
    // as changed.
    return edit ? edit->GetValue() : wxString();
}

bool CWindPageCarParas::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_WIND_CAR_COMBO && code == ui::CBN_SELCHANGE) {
        // The order matters: the first transfer still stores to the old vehicle, and the second
        // one loads the vehicle chosen now.
        TransferVehicle(1);
        m_nCar = m_pCombo->GetSelCar();
        TransferVehicle(0);
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

bool CWindPageCarParas::OnApply()
{
    TransferVehicle(1);
    return ui::PropertyPage::OnApply();
}

CWindPageWindParas::CWindPageWindParas(wxWindow* parent) : ui::PropertyPage(parent, LoadAppString(kStrCrossWind))
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxCheckBox(this, ui::ToWindowId(IDC_WIND_AIRDRAG), L"ID_631"), 0, wxALL, 4);
    auto* grid = new wxFlexGridSizer(3, 2, 4);
    AddLabel(this, grid, L"ID_632");
    AddEdit(this, grid, IDC_WIND_DIRECTION);
    AddLabel(this, grid, L"[\u00B0]");
    AddLabel(this, grid, L"ID_633");
    AddEdit(this, grid, IDC_WIND_SPEED);
    // This label has an id because OnInitDialog passes it to the velocity-unit replacement; the
    // text here is just the starting point.
    AddLabel(this, grid, L"[km/h]", IDC_WIND_SPEED_UNIT);
    AddLabel(this, grid, L"ID_634");
    AddEdit(this, grid, IDC_WIND_TSTART);
    AddLabel(this, grid, L"s");
    AddLabel(this, grid, L"ID_635");
    AddEdit(this, grid, IDC_WIND_TEND);
    AddLabel(this, grid, L"s");
    column->Add(grid, 0, wxALL, 4);
    // The texts before the layout, so the sizes fit them.
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
}

int CWindPageWindParas::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    ReplaceVelUnitDlgItemBr(texts, IDC_WIND_SPEED_UNIT);
    m_values = LoadWindSettings();
    UpdateData(false);
    // Must follow LoadWindSettings, as the edits are enabled by m_values.check and not by the
    // check box itself.
    EnableEdits();
    return 1;
}

void CWindPageWindParas::DoDataExchange(ui::DataExchange* pDX)
{
    // The check box is exchanged ahead of the numbers, so a click handler has its new state even
    // if a number after it is refused.
    ui::DDX_Check(pDX, IDC_WIND_AIRDRAG, m_values.check);
    DDX_Double(pDX, IDC_WIND_DIRECTION, m_values.direction);
    DDX_Double(pDX, IDC_WIND_SPEED, m_values.speed);
    DDX_Double(pDX, IDC_WIND_TSTART, m_values.tStart);
    DDX_Double(pDX, IDC_WIND_TEND, m_values.tEnd);
}

void CWindPageWindParas::EnableEdits()
{
    for (int id : {IDC_WIND_DIRECTION, IDC_WIND_SPEED, IDC_WIND_TSTART, IDC_WIND_TEND})
        if (wxWindow* edit = ui::FindControl(this, id)) edit->Enable(m_values.check != 0);
}

bool CWindPageWindParas::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_WIND_AIRDRAG && code == ui::BN_CLICKED) {
        // Brings the click into m_values.check, which EnableEdits reads; without it the edits
        // would follow the previous state.
        UpdateData(true);
        EnableEdits();
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

bool CWindPageWindParas::OnApply()
{
    // A text that is no number keeps the sheet open rather than store a
    // value the user did not give.
    if (!UpdateData(true)) return false;
    // The settings are stored here and not while typing, so changes on this page have no effect
    // until they are applied.
    StoreWindSettings(m_values);
    return ui::PropertyPage::OnApply();
}

// The pages need the book control as parent, which exists once the base class is constructed. The
// sheet shares its caption with the car page.
CWindSheet::CWindSheet(wxWindow* parent)
    : ui::PropertySheet(LoadAppString(kStrAirResistance), parent), m_pCarPage(new CWindPageCarParas(GetBookCtrl())),
      m_pWindPage(new CWindPageWindParas(GetBookCtrl()))
{
    AddPage(m_pCarPage);
    AddPage(m_pWindPage);
    Fit();
}

int RunWindSheet(wxWindow* parent)
{
    CWindSheet sheet(parent);
    return sheet.DoModal();
}
