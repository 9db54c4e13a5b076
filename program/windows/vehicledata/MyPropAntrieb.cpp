/*
 * Lets the user edit one vehicle's drive train at a time in a working copy shared by two pages:
 * one exchanges numbers with controls, the other drags points of the torque curve. The copy is
 * loaded from g_Cars and written back on OK, on an Apply that leaves no page modified, and when
 * another vehicle is chosen, so Cancel does not undo a vehicle already switched away from. The
 * drive type lives as a list index on the first page and has to be converted to frontShare before
 * the copy is stored. A change of power or engine speed sets a flag, and leaving the page or the
 * vehicle then offers to recompute the curve.
 */
#include "program/windows/vehicledata/MyPropAntrieb.h"

#include "kzvlib/AppObject.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/MessageService.h"
#include "platform/gdi/DC.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/UnitTexts.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/windows/planview/ModelCommandHooks.h"
#include "program/model/vehicle/Car.h"

#include <wx/choice.h>
#include <wx/dc.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kStrDriveTrain = 40451, kStrTorque = 40450, kStrRecompute = 655;
// Both are the first of four consecutive string ids, 1250 to 1253 and 2810 to 2813, which the
// lists append in index order.
constexpr uint32_t kStrFirstEngine = 1250, kStrFirstDriveType = 2810;
constexpr int kConfirmSlot = 2;
// The control ids 4101 to 4116 and 4201 to 4216 and the elements ratio[1] to ratio[16] all rest on
// this count, so it cannot grow alone.
constexpr int kGearRows = 16;
constexpr int kGraphWidth = 320, kGraphHeight = 200;

int CarCount()
{
    // Loops over g_Cars rely on this bound to stay inside the array even if the stored count is
    // out of range.
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

double Nm2Ftlb()
{
    const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp();
    // Without an application object the factor is 1.0, which leaves torque values unscaled.
    return app ? app->GetNm2Ftlb() : 1.0;
}

double Round(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    // Halves round away from zero. Round(123.456, 2) scales to 12345.6, rounds to 12346 and
    // returns 123.46.
    return std::round(v * f) / f;
}

// A whole number in an edit, with the framework's range message.
void DDX_IntRange(ui::DataExchange* pDX, int id, int32_t& value, int min, int max)
{
    // The exchange works on a double, so the integer travels through v and is stored back only
    // when saving; 4500.5 would become 4501.
    double v = value;
    DDX_Double(pDX, id, v, 0);
    DDV_MinMaxDouble(pDX, v, min, max);
    if (pDX->m_bSaveAndValidate) value = int32_t(std::lround(v));
}

// The top speed in the display unit; read back only when the text changed,
// so that the rounding of the display never moves a value.
void DDX_MaxSpeed(ui::DataExchange* pDX, int id, double& kmh)
{
    // This is display units per km/h. For miles per hour it is about 0.6214, so 200 km/h shows as
    // 124.27, and converting that text back would give about 199.99. The comparison with shown
    // keeps the stored 200 as long as the text is untouched.
    const double factor = g_Mps2Vel / Tensa::kMsToKmh;
    const double shown = Round(kmh * factor, 2);
    double v = shown;
    DDX_Double(pDX, id, v, 2);
    // The limits are rounded like the displayed value, so a limit typed as it is shown passes.
    // Converting such a rounded limit back can land just outside the true range, which the clamp
    // on the next line corrects.
    DDV_MinMaxDouble(pDX, v, Round(kMinMaxSpeed * factor, 2), Round(kMaxMaxSpeed * factor, 2));
    if (pDX->m_bSaveAndValidate && v != shown) kmh = std::clamp(v / factor, kMinMaxSpeed, kMaxMaxSpeed);
}

void SetControlLabel(wxWindow* parent, int id, const wxString& text)
{
    // A missing control is skipped. Equal text is left alone because Paint comes through here ten
    // times per redraw, and setting unchanged labels would cause needless updates.
    if (wxWindow* w = ui::FindControl(parent, id))
        if (w->GetLabel() != text) w->SetLabel(text);
}

wxString Number(int value)
{
    return wxString::Format("%d", value);
}

// The vehicle list; its text shows in the front colour of the vehicle edited.
class VehicleCombo : public wxOwnerDrawnComboBox {
public:
    VehicleCombo(wxWindow* parent, int id, const CMyPropAntrieb* sheet)
        : wxOwnerDrawnComboBox(parent, ui::ToWindowId(id), wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0,
                               nullptr, wxCB_READONLY),
          m_pSheet(sheet)
    {}

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override
    {
        // With nothing selected there is no string to fetch, and -1 turned into an unsigned index
        // would be far out of range.
        if (item == wxNOT_FOUND) return;
        const int car = m_pSheet->Car();
        // The flag is set for the closed field and not for rows of the popup list, so just the
        // field takes the vehicle's colour.
        if ((flags & wxODCB_PAINTING_CONTROL) && car < CarCount())
            dc.SetTextForeground(KZVLib::ToWxColour(g_Cars[car].m_Colors[0]));
        dc.DrawText(GetString(unsigned(item)), rect.x + 3, rect.y + (rect.height - dc.GetCharHeight()) / 2);
    }

private:
    const CMyPropAntrieb* m_pSheet;
};

wxStaticText* AddLabel(wxWindow* parent, wxSizer* sizer, const wxString& text, int id = wxID_ANY)
{
    // wxID_ANY bypasses the id mapping so that wxWidgets picks an id for labels nobody looks up.
    auto* label = new wxStaticText(parent, id == wxID_ANY ? wxID_ANY : ui::ToWindowId(id), text);
    // A vertical box sizer does not accept vertical alignment for its items, so the flag is
    // dropped there. For a grid sizer the cast gives null and the label is centred.
    const auto* box = dynamic_cast<wxBoxSizer*>(sizer);
    sizer->Add(label, 0, wxALL | (box && box->GetOrientation() == wxVERTICAL ? 0 : wxALIGN_CENTER_VERTICAL), 2);
    return label;
}

void AddEdit(wxWindow* parent, wxSizer* sizer, int id)
{
    sizer->Add(new KZVLib::CKZVNumEdit(parent, id, wxString(), wxDefaultPosition, wxSize(70, -1)), 0,
               wxALL | wxALIGN_CENTER_VERTICAL, 2);
}

} // namespace

CPageAntrieb::CPageAntrieb(wxWindow* parent, CMyPropAntrieb* sheet)
    : ui::PropertyPage(parent, LoadAppString(kStrDriveTrain)), m_pSheet(sheet)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_pVehicles = new VehicleCombo(this, IDC_DRIVE_CAR, sheet);
    column->Add(m_pVehicles, 0, wxALL, 4);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    auto* grid = new wxFlexGridSizer(3, 2, 4);
    const struct {
        const char* label;
        int id;
        const char* unit;
        int unitId;
    } rows[] = {{"ID_455 max. Leistung:", IDC_DRIVE_POWER, "ID_459 PS", wxID_ANY},
                {"ID_456 U/min.:", IDC_DRIVE_RATED_RPM, "", wxID_ANY},
                {"ID_460 max. Geschwindigkeit:", IDC_DRIVE_MAX_SPEED, "[km/h]", IDC_DRIVE_SPEED_UNIT},
                {"ID_463 max. Drehzahl:", IDC_DRIVE_MAX_RPM, "", wxID_ANY},
                {"ID_680 Wirkungsgrad:", IDC_DRIVE_EFFICIENCY, "%", wxID_ANY}};
    for (const auto& r : rows) {
        AddLabel(this, grid, r.label);
        AddEdit(this, grid, r.id);
        AddLabel(this, grid, r.unit, r.unitId);
    }
    AddLabel(this, grid, "ID_465 Antriebsart:");
    grid->Add(new wxChoice(this, ui::ToWindowId(IDC_DRIVE_TYPE), wxDefaultPosition, wxSize(140, -1)), 0, wxALL, 2);
    // The grid fills three columns from left to right, so a row without a unit still needs a third
    // cell; without it the following rows would shift by one.
    grid->AddSpacer(0);
    AddLabel(this, grid, "ID_461 Anzahl der G\u00E4nge:");
    AddEdit(this, grid, IDC_DRIVE_GEARS);
    grid->AddSpacer(0);
    AddLabel(this, grid, "ID_457 Achs\u00FCbersetzung:");
    AddEdit(this, grid, IDC_DRIVE_FINAL);
    grid->AddSpacer(0);
    body->Add(grid, 0, wxALL, 4);

    auto* gears = new wxFlexGridSizer(3, 1, 4);
    AddLabel(this, gears, "");
    AddLabel(this, gears, "ID_458 Getriebe\u00FCbersetzung: (vmax)", IDC_DRIVE_GEAR_LABEL);
    AddLabel(this, gears, "");
    for (int g = 0; g < kGearRows; ++g) {
        AddLabel(this, gears, Number(g + 1));
        // Gear g + 1 gets the ids at offset g, so gear 1 is 4101 and 4201, and gear 16 is 4116 and
        // 4216. The other methods find the rows by the same offset.
        AddEdit(this, gears, IDC_DRIVE_RATIO1 + g);
        AddLabel(this, gears, "288", IDC_DRIVE_SPEED1 + g)->SetMinSize(wxSize(40, -1));
    }
    body->Add(gears, 0, wxALL, 4);
    column->Add(body, 0, wxALL, 4);
    // The fit measures the labels as they stand, so this call on the window's texts comes first.
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
}

void CPageAntrieb::FillVehicleList()
{
    m_pVehicles->Clear();
    // Vehicles are appended in array order, so a list position is also the index into g_Cars,
    // which ChangeVehicle relies on.
    for (int c = 0; c < CarCount(); ++c)
        m_pVehicles->Append(wxString::Format("%2d - %ls", c + 1, g_Cars[c].m_strName.c_str()));
    if (m_pSheet->Car() < int(m_pVehicles->GetCount())) m_pVehicles->SetSelection(m_pSheet->Car());
}

int CPageAntrieb::OnInitDialog()
{
    ui::PropertyPage::OnInitDialog();
    // Storing the clamped index keeps the copy and the vehicle it belongs to in step for the later
    // write-back.
    m_pSheet->m_nCar = m_pSheet->Car();
    if (m_pSheet->m_nCar < CarCount()) {
        CarEngineData& record = g_Cars[m_pSheet->m_nCar].m_Engine;
        // The check and the reset work on the entry in g_Cars itself, before it is copied, so
        // defaults set here do not wait for OK.
        if (!record.Validate()) record.SetDefaults();
        m_pSheet->m_Data = record;
    }
    FillVehicleList();
    WxDialogItemTexts texts(this);
    ReplaceVelUnitDlgItemBr(texts, IDC_DRIVE_SPEED_UNIT);
    std::wstring gearLabel = texts.GetItemText(IDC_DRIVE_GEAR_LABEL);
    ReplaceVelUnitStringBr(gearLabel);
    texts.SetItemText(IDC_DRIVE_GEAR_LABEL, gearLabel);
    if (auto* types = ui::FindControlAs<wxChoice>(this, IDC_DRIVE_TYPE)) {
        types->Clear();
        for (uint32_t i = 0; i < 4; ++i) types->Append(LoadAppString(kStrFirstDriveType + i));
    }
    // DoDataExchange shows the index and not frontShare, so the index must be set, and the list
    // filled, before the values are shown.
    m_nDriveType = DriveTypeOfFrontShare(m_pSheet->m_Data.frontShare);
    UpdateData(false);
    return 1;
}

void CPageAntrieb::OnSetActive()
{
    // EnableGearRows ends by showing the copy again, so the index is derived first here too.
    m_nDriveType = DriveTypeOfFrontShare(m_pSheet->m_Data.frontShare);
    EnableGearRows();
}

bool CPageAntrieb::OnKillActive()
{
    // A refused value returns false and keeps the page active. The question comes after the
    // exchange so that the curve is computed from the values just typed.
    if (!UpdateData(true)) return false;
    if (m_bEngineChanged) AskTorqueCurve();
    return true;
}

void CPageAntrieb::DoDataExchange(ui::DataExchange* pDX)
{
    // Saving writes straight into the shared working copy; g_Cars stays untouched until a
    // write-back.
    CarEngineData& e = m_pSheet->m_Data;
    DDX_Double(pDX, IDC_DRIVE_POWER, e.power, 1);
    DDV_MinMaxDouble(pDX, e.power, 1, 1000);
    // The drive-train check resets anything outside these ranges, and every
    // value of the vehicle with it; so they are refused here.
    DDX_IntRange(pDX, IDC_DRIVE_RATED_RPM, e.ratedRpm, kMinEngineRpm, kMaxEngineRpm);
    DDX_MaxSpeed(pDX, IDC_DRIVE_MAX_SPEED, e.maxSpeed);
    DDX_IntRange(pDX, IDC_DRIVE_MAX_RPM, e.maxRpm, kMinEngineRpm, kMaxEngineRpm);
    // The copy holds a fraction and the edit a percentage. Rounding to ten decimals removes binary
    // noise: 0.07 * 100 gives 7.000000000000001, which becomes 7. An unchanged figure is not
    // stored back.
    double percent = Round(e.efficiency * 100, 10);
    const double shownPercent = percent;
    DDX_Double(pDX, IDC_DRIVE_EFFICIENCY, percent);
    DDV_MinMaxDouble(pDX, percent, 0, 100);
    if (pDX->m_bSaveAndValidate && percent != shownPercent) e.efficiency = percent / 100;
    ui::DDX_CBIndex(pDX, IDC_DRIVE_TYPE, m_nDriveType);
    // An index outside the four drive types, such as -1 for no selection, is brought into range
    // before it is converted to a front share.
    m_nDriveType = std::clamp(m_nDriveType, 0, 3);
    // The gear count must be exchanged before the ratios, because the loop below stops at it. With
    // five gears, saving reads rows 1 to 5 and breaks at 6, while showing fills all 16 rows.
    // Element 0 of ratio is the final drive, so gear g is ratio[g].
    DDX_IntRange(pDX, IDC_DRIVE_GEARS, e.gearCount, 1, kGearRows);
    DDX_Double(pDX, IDC_DRIVE_FINAL, e.ratio[0]);
    DDV_MinMaxDouble(pDX, e.ratio[0], kMinRatio, kMaxRatio);
    for (int g = 1; g <= kGearRows; ++g) {
        // Gears beyond the gearbox are shown, not read.
        if (pDX->m_bSaveAndValidate && g > e.gearCount) break;
        DDX_Double(pDX, IDC_DRIVE_RATIO1 + g - 1, e.ratio[g]);
        DDV_MinMaxDouble(pDX, e.ratio[g], kMinRatio, kMaxRatio);
    }
    // This runs in both directions, so a plain UpdateData(true) is enough for OnCommand to refresh
    // the speeds after a ratio changes.
    ShowGearSpeeds();
}

void CPageAntrieb::ShowGearSpeeds()
{
    const CarEngineData& e = m_pSheet->m_Data;
    const int car = m_pSheet->Car();
    // The radius depends on the front share, which is why a new drive type also refreshes the
    // speeds. Without a vehicle, 0.31 stands in.
    const double radius = car < CarCount() ? DrivenAxleRadius(g_Cars[car], e.frontShare) : 0.31;
    for (int g = 1; g <= kGearRows; ++g) {
        const std::optional<double> v = GearTopSpeed(e, g, radius);
        char text[64] = "";
        // A gear without a finite result keeps an empty label. The speed is in m/s and the empty
        // precision means no decimals: 50 m/s shows as 180 on a km/h display.
        if (v && std::isfinite(*v)) std::snprintf(text, sizeof text, "%.lf", *v * g_Mps2Vel);
        SetControlLabel(this, IDC_DRIVE_SPEED1 + g - 1, text);
    }
}

void CPageAntrieb::EnableGearRows()
{
    CarEngineData& e = m_pSheet->m_Data;
    // The unused ratios are reset first so that the final UpdateData(false) shows the new values.
    // That call overwrites the edits, so text not yet taken over must be read before calling this
    // method.
    ResetUnusedGears(e);
    for (int g = 1; g <= kGearRows; ++g)
        if (wxWindow* edit = ui::FindControl(this, IDC_DRIVE_RATIO1 + g - 1)) edit->Enable(g <= e.gearCount);
    UpdateData(false);
}

void CPageAntrieb::AskTorqueCurve()
{
    if (ConfirmTaskDialog(this, LoadAppString(kStrRecompute), 0, kConfirmSlot) == fw::IDYES)
        m_pSheet->m_Data.CalcTorqueCurve();
    // Either answer clears the flag, so a refusal keeps the present curve and is not asked about
    // again until another engine value changes.
    m_bEngineChanged = false;
}

void CPageAntrieb::ChangeVehicle()
{
    // The old index is taken before the sheet moves on, because the edited copy still has to be
    // stored under it.
    const int old = m_pSheet->Car();
    const int next = m_pVehicles->GetSelection();
    // A refused value keeps the vehicle shown.
    if (!UpdateData(true) || next < 0 || next >= CarCount()) {
        m_pVehicles->SetSelection(old);
        return;
    }
    m_pSheet->m_nCar = next;
    // From here the order matters: front share and curve are completed in the copy, the copy is
    // stored under the old vehicle, and only then does the next record replace it. Loading earlier
    // would lose the edits.
    m_pSheet->m_Data.frontShare = FrontShareOfDriveType(m_nDriveType);
    if (m_bEngineChanged) AskTorqueCurve();
    g_Cars[old].m_Engine = m_pSheet->m_Data;
    CarEngineData& record = g_Cars[next].m_Engine;
    if (!record.Validate()) record.SetDefaults();
    m_pSheet->m_Data = record;
    m_nDriveType = DriveTypeOfFrontShare(record.frontShare);
    UpdateData(false);
    // Reading back at once sends the new vehicle's values through the same range checks as typed
    // ones.
    UpdateData(true);
    EnableGearRows();
    // The field's colour comes from the sheet's current vehicle, which changed after the user
    // picked the entry, so it is painted again.
    m_pVehicles->Refresh();
}

bool CPageAntrieb::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::CBN_SELCHANGE && id == IDC_DRIVE_CAR) {
        ChangeVehicle();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_DRIVE_TYPE) {
        if (UpdateData(true)) {
            // The front share follows the index only after the whole page was accepted, and the
            // speeds are then recalculated with the new driven axle.
            m_pSheet->m_Data.frontShare = FrontShareOfDriveType(m_nDriveType);
            ShowGearSpeeds();
        }
        return true;
    }
    const bool engine = id == IDC_DRIVE_POWER || id == IDC_DRIVE_RATED_RPM || id == IDC_DRIVE_MAX_RPM;
    if (code == ui::EN_CHANGE && engine) {
        m_bEngineChanged = true;
        return true;
    }
    if (code == ui::EN_KILLFOCUS) {
        if (engine) m_bEngineChanged = true;
        if (id == IDC_DRIVE_GEARS) {
            // This waits until the edit is left: while 12 is being typed the text is briefly 1,
            // and acting on it would reset gears 2 and up.
            if (UpdateData(true)) EnableGearRows();
            return true;
        }
        const bool ratio = id >= IDC_DRIVE_RATIO1 && id < IDC_DRIVE_RATIO1 + kGearRows;
        // These values feed the gear speeds, which the exchange refreshes. Power and rated speed
        // do not, so for them setting the flag is enough.
        if (id == IDC_DRIVE_MAX_RPM || id == IDC_DRIVE_FINAL || ratio) {
            UpdateData(true);
            return true;
        }
        if (engine) return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

bool CPageAntrieb::OnApply()
{
    // The exchange updates just the index, so the share is converted here before the base class
    // applies the page.
    m_pSheet->m_Data.frontShare = FrontShareOfDriveType(m_nDriveType);
    return ui::PropertyPage::OnApply();
}

CPageMoment::CPageMoment(wxWindow* parent, CMyPropAntrieb* sheet)
    : ui::PropertyPage(parent, LoadAppString(kStrTorque)), m_pSheet(sheet)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    AddLabel(this, top, "M [Nm], P[kW]", IDC_TORQUE_UNIT_LABEL);
    m_pEngines = new wxChoice(this, ui::ToWindowId(IDC_TORQUE_ENGINE), wxDefaultPosition, wxSize(160, -1));
    top->Add(m_pEngines, 0, wxALL, 2);
    column->Add(top, 0, wxALL, 4);

    auto* graph = new wxFlexGridSizer(2, 2, 2);
    auto* torqueAxis = new wxBoxSizer(wxVERTICAL);
    // The labels are added from the top down, so the highest torque, index 4, comes first. The
    // stretch space after each label puts it at the upper end of its fifth of the axis; the speed
    // axis below places its space first, which puts labels at the right end.
    for (int i = 4; i >= 0; --i) {
        torqueAxis->Add(new wxStaticText(this, ui::ToWindowId(IDC_TORQUE_NM1 + i), "000"), 0, wxALIGN_RIGHT);
        torqueAxis->AddStretchSpacer();
    }
    graph->Add(torqueAxis, 0, wxEXPAND);
    m_pGraph = new ui::DrawingSurface(this, IDC_TORQUE_GRAPH, wxSize(kGraphWidth, kGraphHeight));
    m_pGraph->SetMinSize(wxSize(kGraphWidth, kGraphHeight));
    m_pGraph->SetRedraw([this](CDC& dc, const RECT& client) { Paint(dc, client); });
    m_pGraph->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { OnDown(e.GetX(), e.GetY()); });
    m_pGraph->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { OnMove(e.GetX(), e.GetY()); });
    m_pGraph->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { OnUp(); });
    // When the system takes the mouse away no button-up may arrive, so the drag is ended here.
    m_pGraph->SetCaptureLost([this] { m_bDragging = false; });
    graph->Add(m_pGraph, 1, wxEXPAND);
    graph->AddSpacer(0);
    auto* rpmAxis = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 5; ++i) {
        rpmAxis->AddStretchSpacer();
        rpmAxis->Add(new wxStaticText(this, ui::ToWindowId(IDC_TORQUE_RPM1 + i), "0000"));
    }
    graph->Add(rpmAxis, 0, wxEXPAND);
    column->Add(graph, 1, wxEXPAND | wxALL, 4);
    AddLabel(this, column, "n (rpm)", IDC_TORQUE_RPM_LABEL);
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
}

void CPageMoment::OnSetActive()
{
    // The page has no initialisation of its own and loads everything on activation, since the
    // other page may have changed the vehicle or its data.
    m_nCar = m_pSheet->Car();
    m_bDragging = false;
    const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp();
    SetControlLabel(this, IDC_TORQUE_RPM_LABEL, EngineSpeedAxisLabel(app ? app->GetLangFile() : std::wstring()));
    std::wstring units = L"M [Nm], P[kW]";
    ReplaceTorquePowerUnitString(units);
    SetControlLabel(this, IDC_TORQUE_UNIT_LABEL, units);
    m_pEngines->Clear();
    for (uint32_t i = 0; i < 4; ++i) m_pEngines->Append(LoadAppString(kStrFirstEngine + i));
    m_pEngines->SetSelection(std::clamp(m_pSheet->m_Data.engineType, 0, 3));
    m_pGraph->Surface().Invalidate();
}

bool CPageMoment::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::CBN_SELCHANGE && id == IDC_TORQUE_ENGINE) {
        m_pSheet->m_Data.engineType = std::max(m_pEngines->GetSelection(), 0);
        // Choosing an engine recomputes the curve without a question, which replaces points
        // dragged by hand.
        m_pSheet->m_Data.CalcTorqueCurve();
        m_pGraph->Surface().Invalidate();
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

void CPageMoment::Paint(CDC& dc, const RECT& client)
{
    const uint32_t color = m_nCar < CarCount() ? g_Cars[m_nCar].m_Colors[0] : 0;
    // Drawing returns the scales the axis labels need, so labels change together with the graph. A
    // top speed of 7000 gives 1400, 2800, 4200, 5600 and 7000; a torque step of 50 gives 50 to
    // 250.
    m_scales = DrawTorqueGraph(dc, client, m_pSheet->m_Data, Nm2Ftlb(), color);
    for (int i = 0; i < 5; ++i) {
        SetControlLabel(this, IDC_TORQUE_RPM1 + i, Number(m_scales.rpmTop * (i + 1) / 5));
        SetControlLabel(this, IDC_TORQUE_NM1 + i, Number(m_scales.torqueStep * (i + 1)));
    }
}

void CPageMoment::OnDown(int x, int y)
{
    const wxSize size = m_pGraph->GetClientSize();
    if (x < 0 || y < 0 || x >= size.x || y >= size.y) return;
    m_bDragging = true;
    m_nDragX = x;
    // Capture keeps the moves coming when the pointer leaves the graph, and the call after it
    // makes a plain click act on the curve too.
    m_pGraph->Surface().SetCapture();
    Drag(x, y);
}

void CPageMoment::OnMove(int x, int y)
{
    if (m_bDragging) Drag(x, y);
}

void CPageMoment::Drag(int x, int y)
{
    const wxSize size = m_pGraph->GetClientSize();
    const RECT client{0, 0, size.x, size.y};
    // The scales are taken from the current data at each step, because the previous step may have
    // changed the curve they depend on.
    m_scales = TorqueGraphScalesOf(m_pSheet->m_Data, client, Nm2Ftlb());
    // The pointer stays on the graph while the button is down.
    const POINT at{std::clamp(x, 0, std::max(size.x - 1, 0)), std::clamp(y, 0, std::max(size.y - 1, 0))};
    CDC* dc = m_pGraph->Surface().AcquireDC();
    if (!dc) return;
    DragCurvePoint(at, dc, client, m_pSheet->m_Data, m_scales.perRpm, m_scales.perNm);
    // Each device context that was acquired is given back here; the early return above has none to
    // release.
    m_pGraph->Surface().ReleaseDC(dc);
}

void CPageMoment::OnUp()
{
    if (!m_bDragging) return;
    m_pGraph->Surface().ReleaseCapture();
    m_bDragging = false;
    // The axis labels are set in Paint, so they catch up with the dragged curve at this full
    // redraw.
    m_pGraph->Surface().Invalidate();
}

// The pages receive the sheet while it is still being constructed. Their constructors just keep
// the pointer, so the copy can be filled afterwards; it starts with vehicle 0 to match m_nCar.
CMyPropAntrieb::CMyPropAntrieb(wxWindow* parent)
    : ui::PropertySheet(LoadAppString(kStrDriveTrain), parent), m_pDrive(new CPageAntrieb(GetBookCtrl(), this)),
      m_pTorque(new CPageMoment(GetBookCtrl(), this))
{
    if (CarCount() > 0) m_Data = g_Cars[0].m_Engine;
    AddPage(m_pDrive);
    AddPage(m_pTorque);
    Fit();
}

int CMyPropAntrieb::Car() const
{
    // With three vehicles a stored 5 becomes 2. With none the result is still 0, so callers
    // compare it with CarCount() before indexing.
    return std::clamp(m_nCar, 0, std::max(CarCount() - 1, 0));
}

void CMyPropAntrieb::WriteCopy()
{
    if (CarCount() > 0) g_Cars[Car()].m_Engine = m_Data;
}

void CMyPropAntrieb::OnOK()
{
    // Clearing the code first makes the test below reliable: it holds IDOK only if the base class
    // closed the sheet with it, and the copy is not written when a page refused.
    SetReturnCode(0);
    ui::PropertySheet::OnOK();
    if (GetReturnCode() == ui::ToWindowId(ui::IDOK)) WriteCopy();
}

bool CMyPropAntrieb::OnCommand(int code, int id, wxWindow* control)
{
    // The base class handles Apply first. A page still marked modified afterwards was not applied,
    // and one such page is enough to hold back the write.
    const bool handled = ui::PropertySheet::OnCommand(code, id, control);
    if (code == ui::BN_CLICKED && id == kApplyId) {
        bool applied = true;
        for (int i = 0; i < GetPageCount(); ++i) applied = applied && !GetPage(i)->IsModified();
        if (applied) WriteCopy();
    }
    return handled;
}

int RunDriveTrainSheet(wxWindow* parent)
{
    // Without a vehicle there is nothing to edit, so no sheet is built and callers see a cancel.
    if (CarCount() == 0) return ui::IDCANCEL;
    CMyPropAntrieb sheet(parent);
    return sheet.DoModal();
}

void InstallDriveTrainSheet(wxWindow* parent)
{
    // The hook keeps the plain pointer, so the parent window has to outlive it.
    TheModelCommandHooks().driveTrainSheet = [parent] { RunDriveTrainSheet(parent); };
}
