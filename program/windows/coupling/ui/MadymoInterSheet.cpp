/*
 * Edits the occupant record of a vehicle on five pages and starts solver runs with it. Values pass
 * through two stages: UpdateData moves them between a page's controls and its members, and
 * ExchangeCarParams moves the members of all pages to or from the vehicle's m_Occupant. A page
 * loads the record when it becomes active and stores it when it is left, so the pages stay in step
 * through the record. The vehicle is chosen on the pulse page. Solver path and results folder are
 * not in the record; the options page keeps them in the profile.
 */
#include "program/windows/coupling/ui/MadymoInterSheet.h"

#include "kzvlib/AppObject.h"
#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVHelp.h"
#include "kzvlib/KZVHelpers.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/ContextHelp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Notify.h"
#include "program/windows/app/FzCombo.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovList.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/model/coupling/MadymoRun.h"
#include "program/windows/coupling/ui/MadymoStatusWnd.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/windows/planview/ModelCommandHooks.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/cshelp.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

constexpr const wchar_t* kSection = L"MADYMO";

// Without an application object the factor is 1.0, which Imperial takes as metric.
double Cm2In()
{
    const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp();
    return app ? app->Getcm2In() : 1.0;
}

bool Imperial()
{
    // An exact comparison is right here: 1.0 is the marker for metric units, not a computed
    // result.
    return Cm2In() != 1.0;
}

wxTextCtrl* AddEdit(wxWindow* parent, wxSizer* sizer, int id)
{
    auto* edit = new wxTextCtrl(parent, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(90, -1));
    sizer->Add(edit, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    return edit;
}

// An id is passed only for labels whose text is set later, such as units that depend on the unit
// system.
wxStaticText* AddLabel(wxWindow* parent, wxSizer* sizer, const wxString& text, int id = wxID_ANY)
{
    auto* label = new wxStaticText(parent, id == wxID_ANY ? wxID_ANY : ui::ToWindowId(id), text);
    sizer->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    return label;
}

wxChoice* AddChoice(wxWindow* parent, wxSizer* sizer, int id)
{
    auto* choice = new wxChoice(parent, ui::ToWindowId(id));
    sizer->Add(choice, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    return choice;
}

// A row of label, edit and unit.
void AddRow(wxWindow* parent, wxSizer* grid, const wxString& label, int id, const wxString& unit, int unitId = wxID_ANY)
{
    // Three cells fill one line of the three-column sizers. Lines built by hand need AddSpacer for
    // unused cells, or everything after them shifts.
    AddLabel(parent, grid, label);
    AddEdit(parent, grid, id);
    AddLabel(parent, grid, unit, unitId);
}

wxCheckBox* AddCheck(wxWindow* parent, wxSizer* sizer, int id, const wxString& text)
{
    auto* box = new wxCheckBox(parent, ui::ToWindowId(id), text);
    sizer->Add(box, 0, wxALL, 2);
    return box;
}

std::wstring Trimmed(const wxString& text)
{
    std::wstring s = text.ToStdWstring();
    const size_t first = s.find_first_not_of(L" \t");
    // A text of blanks alone has no first character to cut at, so it is returned as empty.
    if (first == std::wstring::npos) return {};
    return s.substr(first, s.find_last_not_of(L" \t") - first + 1);
}

// A value shown as value · factor with some decimals and checked in shown
// units. Leaving an edit untouched keeps the exact value, so that merely
// visiting a page does not round the record.
void DDX_Shown(ui::DataExchange* pDX, int id, double& value, double factor, int decimals, double min, double max)
{
    // Example with factor 1 and 2 decimals: 55.123 is shown as "55.12". If that text is still
    // there on reading, the value stays 55.123; if the user typed 56, it becomes 56 / factor.
    double shown = value * factor;
    if (!pDX->m_bSaveAndValidate) {
        DDX_Double(pDX, id, shown, decimals);
        return;
    }
    auto* edit = dynamic_cast<wxTextEntry*>(pDX->PrepareEditCtrl(id));
    if (!edit) return;
    // Compares the text with what the current value looks like when formatted. This works only
    // while the format matches the one DDX_Double shows.
    const bool untouched = Trimmed(edit->GetValue()) == fw::FromUtf8(KZVLib::FormatC("%.*f", decimals, shown));
    DDX_Double(pDX, id, shown, decimals);
    // The limits are in shown units, so callers scale them by the same factor. An untouched edit
    // is checked too.
    DDV_MinMaxDouble(pDX, shown, min, max);
    if (!untouched) value = shown / factor;
}

// Gives -1 without a sheet; Calculate likewise takes a negative number as no vehicle.
int SelectedCar(const CMadymoInterSheet* sheet)
{
    return sheet ? sheet->GetSelCar() : -1;
}

// Loads the record of the vehicle selected in the pulse page.
void LoadSelected(CMadymoInterSheet* sheet, ui::PropertyPage* page)
{
    // Refreshes the members of all pages but redraws only this one; another page draws its
    // controls when it becomes active itself.
    sheet->ExchangeCarParams(SelectedCar(sheet), false);
    page->UpdateData(false);
}

// Reads the page and stores all pages into the selected vehicle's record;
// false keeps the page in front.
bool StoreSelected(CMadymoInterSheet* sheet, ui::PropertyPage* page)
{
    // Only this page's controls are read. The other pages' members are already current, because
    // each page is stored when it is left.
    if (!page->UpdateData(true)) return false;
    sheet->ExchangeCarParams(SelectedCar(sheet), true);
    return true;
}

// The profile keeps these numbers as text. An empty entry, one that does not begin with a number,
// one out of range and an infinity or NaN all give the default.
double ProfileDouble(const wchar_t* key, double def)
{
    const std::wstring text = fw::AppProfile().GetString(kSection, key, L"");
    if (text.empty()) return def;
    try {
        size_t used = 0;
        const double value = std::stod(text, &used);
        return std::isfinite(value) ? value : def;
    } catch (...) {
        return def;
    }
}

std::wstring FormatDouble(double value)
{
    // Six decimals, so -0.025 is written as "-0.025000", which ProfileDouble reads back.
    return fw::FromUtf8(KZVLib::FormatC("%lf", value));
}

} // namespace

// ---- pulse page ----

CMadymoInterPagePuls::CMadymoInterPagePuls(wxWindow* parent, CMadymoInterSheet* sheet)
    : ui::PropertyPage(parent, LoadAppString(40803)), m_pSheet(sheet)
{
    KZVLib::BindContextHelp(this);
    auto* grid = new wxFlexGridSizer(3, 2, 4);
    AddLabel(this, grid, L"ID_9700");
    m_pCombo = new CFzCombo(this, ui::ToWindowId(IDC_MAD_CAR));
    grid->Add(m_pCombo, 0, wxALL, 2);
    grid->AddSpacer(0);
    AddLabel(this, grid, L"ID_9701");
    AddChoice(this, grid, IDC_MAD_COLLISION);
    grid->AddSpacer(0);
    AddRow(this, grid, L"ID_9702", IDC_MAD_TSTART, L"s");
    AddLabel(this, grid, L"ID_9703");
    AddChoice(this, grid, IDC_MAD_PULSE);
    grid->AddSpacer(0);
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(grid);
}

int CMadymoInterPagePuls::OnInitDialog()
{
    auto* collisions = ui::FindControlAs<wxChoice>(this, IDC_MAD_COLLISION);
    // The larger of the two counters gives the last index. With 1 and 3 it is max(1, 2) = 2, so
    // the list offers 1, 2 and 3. A negative result leaves the list empty with nothing selected.
    const int n = std::max<int>(g_LastCalcRurovNo, g_CurRurovNo - 1);
    for (int i = 0; i <= n; ++i) collisions->Append(std::to_wstring(i + 1));
    if (n >= 0) collisions->SetSelection(0);
    auto* pulses = ui::FindControlAs<wxChoice>(this, IDC_MAD_PULSE);
    pulses->Append(L"1 ms");
    // Entry 0 is 1 ms and entry i is i times 10 ms, up to 150 ms. The record keeps the index, so
    // changing the order would change the meaning of stored records.
    for (int i = 1; i < 16; ++i) pulses->Append(std::to_wstring(i * 10) + L" ms");
    m_pCombo->FillCarList(0);
    // Must be set before any exchange, since OnCommand stores into m_nCar when the selection
    // changes.
    m_nCar = m_pCombo->GetSelCar();
    UpdateData(false);
    OnCollisionChanged();
    return 1;
}

void CMadymoInterPagePuls::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_CBIndex(pDX, IDC_MAD_COLLISION, m_nCollision);
    ui::DDX_CBIndex(pDX, IDC_MAD_PULSE, m_nPulse);
    DDX_Double(pDX, IDC_MAD_TSTART, m_tStart);
    DDV_MinMaxDouble(pDX, m_tStart, -1000, 1000);
}

// Takes the start time from the chosen collision, replacing what was typed. It stays 0 when the
// list gives no record for the index.
void CMadymoInterPagePuls::OnCollisionChanged()
{
    if (!UpdateData(true) || m_nCollision < 0) return;
    m_tStart = 0;
    CRurovData record;
    if (g_RurovList.GetRurov(m_nCollision, &record)) {
        double t = record.time;
        // The time of the first vehicle's data set is preferred to the collision record's own, as
        // long as that set can still be found. The index is checked because it comes from a stored
        // record.
        if (record.car1 >= 0 && record.car1 < g_nCars)
            if (const CDataSet* set = LiveDataSet(g_Cars[record.car1], record.dataSet1, record.dataSetSerial1))
                t = set->time;
        // Rounds to four decimals: 1.23456 gives floor(12345.6 + 0.5) = 12346, so 1.2346.
        m_tStart = std::floor(t * 10000.0 + 0.5) / 10000.0;
    }
    UpdateData(false);
}

bool CMadymoInterPagePuls::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::CBN_SELCHANGE && id == IDC_MAD_COLLISION) {
        OnCollisionChanged();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_MAD_CAR) {
        // A text that is no number has been reported; the vehicle left keeps its record.
        if (UpdateData(true)) m_pSheet->ExchangeCarParams(m_nCar, true);
        // The combo box already shows the new vehicle while m_nCar still names the old one. So the
        // old record is stored first, then the number switches, then the new record is loaded; any
        // other order would write one vehicle's values into another.
        m_nCar = m_pCombo->GetSelCar();
        m_pSheet->ExchangeCarParams(m_nCar, false);
        UpdateData(false);
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

void CMadymoInterPagePuls::OnSetActive()
{
    m_pSheet->ExchangeCarParams(m_nCar, false);
    UpdateData(false);
}

bool CMadymoInterPagePuls::OnKillActive()
{
    return StoreSelected(m_pSheet, this);
}

double CMadymoInterPagePuls::GetPulseDuration() const
{
    // The leading :: calls the free function; without it the method would be found instead.
    return ::GetPulseDuration(m_nPulse);
}

int CMadymoInterPagePuls::GetSelCar() const
{
    return m_pCombo->GetSelCar();
}

// ---- seat page ----

CMadymoInterPageSeat::CMadymoInterPageSeat(wxWindow* parent, CMadymoInterSheet* sheet)
    : ui::PropertyPage(parent, LoadAppString(40794)), m_pSheet(sheet)
{
    auto* grid = new wxFlexGridSizer(3, 2, 4);
    AddRow(this, grid, L"Phi 1", IDC_MAD_PHI1, L"\u00B0");
    AddRow(this, grid, L"L1", IDC_MAD_L1, L"", 1001);
    AddRow(this, grid, L"Phi 2", IDC_MAD_PHI2, L"\u00B0");
    AddRow(this, grid, L"L2", IDC_MAD_L2, L"", 1002);
    AddRow(this, grid, L"h", IDC_MAD_H, L"", 1003);
    AddRow(this, grid, L"v", IDC_MAD_V, L"", 1004);
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(grid);
}

int CMadymoInterPageSeat::OnInitDialog()
{
    const std::wstring unit = LoadAppString(Imperial() ? 5207 : 5210);
    // These four ids are the unit labels the constructor left empty, one for each length.
    for (int id = 1001; id <= 1004; ++id)
        if (wxWindow* label = ui::FindControl(this, id)) label->SetLabel(unit);
    UpdateData(false);
    return 1;
}

void CMadymoInterPageSeat::DoDataExchange(ui::DataExchange* pDX)
{
    // The lengths are held in centimetres and the limits are scaled along. With a factor of 0.3937
    // the range of L1, 40 to 150 cm, is checked as 15.75 to 59.06 in.
    const double f = Cm2In();
    DDX_Double(pDX, IDC_MAD_PHI1, m_phi1);
    DDV_MinMaxDouble(pDX, m_phi1, -60, 60);
    DDX_Shown(pDX, IDC_MAD_L1, m_l1, f, 2, 40 * f, 150 * f);
    DDX_Double(pDX, IDC_MAD_PHI2, m_phi2);
    DDV_MinMaxDouble(pDX, m_phi2, -60, 60);
    DDX_Shown(pDX, IDC_MAD_L2, m_l2, f, 2, 5 * f, 50 * f);
    DDX_Shown(pDX, IDC_MAD_H, m_h, f, 2, -50 * f, 50 * f);
    DDX_Shown(pDX, IDC_MAD_V, m_v, f, 2, -50 * f, 50 * f);
}

void CMadymoInterPageSeat::OnSetActive()
{
    LoadSelected(m_pSheet, this);
}

bool CMadymoInterPageSeat::OnKillActive()
{
    return StoreSelected(m_pSheet, this);
}

// ---- seat-stiffness page ----

CMadymoInterPageSeatStiffness::CMadymoInterPageSeatStiffness(wxWindow* parent, CMadymoInterSheet* sheet)
    : ui::PropertyPage(parent, LoadAppString(40818)), m_pSheet(sheet)
{
    KZVLib::BindContextHelp(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxChoice(this, ui::ToWindowId(IDC_MAD_PRESET)), 0, wxALL, 4);
    auto* grid = new wxFlexGridSizer(3, 2, 4);
    AddRow(this, grid, L"MEl", IDC_MAD_MEL, L"Nm");
    AddRow(this, grid, L"MPl1", IDC_MAD_MPL1, L"Nm");
    AddRow(this, grid, L"MPl2", IDC_MAD_MPL2, L"Nm");
    AddRow(this, grid, L"PhiEl", IDC_MAD_PHIEL, L"\u00B0");
    AddRow(this, grid, L"PhiPl1", IDC_MAD_PHIPL1, L"\u00B0");
    AddRow(this, grid, L"PhiPl2", IDC_MAD_PHIPL2, L"\u00B0");
    AddRow(this, grid, L"ID_9718", IDC_MAD_HYST, L"Nm/\u00B0");
    column->Add(grid, 0, wxALL, 4);
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
}

int CMadymoInterPageSeatStiffness::OnInitDialog()
{
    auto* presets = ui::FindControlAs<wxChoice>(this, IDC_MAD_PRESET);
    // The order counts: ApplyPreset takes index 1 as the half and index 2 as the one-and-a-half
    // setting.
    for (uint32_t id : {40235u, 40236u, 40234u}) presets->Append(LoadAppString(id));
    m_nPreset = 0;
    UpdateData(false);
    ApplyPreset();
    return 1;
}

void CMadymoInterPageSeatStiffness::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_CBIndex(pDX, IDC_MAD_PRESET, m_nPreset);
    // Each range starts at the value before it.
    DDX_Shown(pDX, IDC_MAD_MEL, m_mEl, 1, 1, 0, 10000);
    // The lower limit is the member read one line earlier, so these lines must keep their order.
    // The moments have to rise from MEl to MPl2, and the angles below likewise.
    DDX_Shown(pDX, IDC_MAD_MPL1, m_mPl1, 1, 1, m_mEl, 10000);
    DDX_Shown(pDX, IDC_MAD_MPL2, m_mPl2, 1, 1, m_mPl1, 10000);
    DDX_Shown(pDX, IDC_MAD_PHIEL, m_phiEl, 1, 1, 0, 90);
    DDX_Shown(pDX, IDC_MAD_PHIPL1, m_phiPl1, 1, 1, m_phiEl, 90);
    DDX_Shown(pDX, IDC_MAD_PHIPL2, m_phiPl2, 1, 1, m_phiPl1, 90);
    // The hysteresis slope must be at least 1 % steeper than the elastic slope MEl / PhiEl. With
    // 1091 Nm and 7° the minimum is 1091 * 1.01 / 7 = 157.4. An angle near zero would divide by
    // almost nothing, so the minimum becomes the upper limit.
    const double minimum = std::fabs(m_phiEl) <= 0.001 ? 1000000.0 : m_mEl * 1.01 / m_phiEl;
    DDX_Shown(pDX, IDC_MAD_HYST, m_hysteresis, 1, 1, minimum, 1000000);
}

void CMadymoInterPageSeatStiffness::ApplyPreset()
{
    // The values are replaced anyway; a text that is no number has been reported.
    UpdateData(true);
    // The base values come from the profile, with these defaults, and not from the record, so
    // choosing a preset twice does not scale twice.
    m_mEl = ProfileDouble(L"MEL", 1091);
    m_mPl1 = ProfileDouble(L"MPL1", 1818);
    m_mPl2 = ProfileDouble(L"MPL2", 1848);
    m_phiEl = ProfileDouble(L"PHIEL", 7);
    m_phiPl1 = ProfileDouble(L"PHIPL1", 15);
    m_phiPl2 = ProfileDouble(L"PHIPL2", 20);
    // Ten per cent above the elastic slope, and so over the 1 % that DoDataExchange asks for: 1091
    // * 1.1 / 7 = 171.4.
    m_hysteresis = std::fabs(m_phiEl) <= 0.001 ? 1000000.0 : m_mEl * 1.1 / m_phiEl;
    // The factor scales the moments and the hysteresis but not the angles. At 0.5, MEl becomes
    // 545.5 and the hysteresis 85.7, so with an ordinary angle their ratio, and with it the limit,
    // still holds.
    const double factor = m_nPreset == 1 ? 0.5 : m_nPreset == 2 ? 1.5 : 1.0;
    m_mEl *= factor;
    m_mPl1 *= factor;
    m_mPl2 *= factor;
    m_hysteresis *= factor;
    UpdateData(false);
}

bool CMadymoInterPageSeatStiffness::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::CBN_SELCHANGE && id == IDC_MAD_PRESET) {
        ApplyPreset();
        return true;
    }
    // Checks the whole page as soon as an edit loses the focus, because the limits depend on the
    // neighbouring values.
    if (code == ui::EN_KILLFOCUS && id != IDC_MAD_PRESET) {
        UpdateData(true);
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

void CMadymoInterPageSeatStiffness::OnSetActive()
{
    LoadSelected(m_pSheet, this);
}

bool CMadymoInterPageSeatStiffness::OnKillActive()
{
    return StoreSelected(m_pSheet, this);
}

// ---- occupant page ----

CMadymoInterPageOccupant::CMadymoInterPageOccupant(wxWindow* parent, CMadymoInterSheet* sheet)
    : ui::PropertyPage(parent, LoadAppString(5012)), m_pSheet(sheet)
{
    KZVLib::BindContextHelp(this);
    // A starting position from the first vehicle's geometry, which lasts until a record is loaded
    // over it. Without vehicles the member's own default stays.
    if (g_nCars > 0) m_x = g_Cars[0].m_dFrontOverhang + g_Cars[0].m_dWheelX[0];
    auto* grid = new wxFlexGridSizer(3, 2, 4);
    AddRow(this, grid, L"ID_9704", IDC_MAD_MASS, L"", IDC_MAD_MASS_UNIT);
    AddLabel(this, grid, L"ID_9705");
    AddChoice(this, grid, IDC_MAD_SEATSIDE);
    grid->AddSpacer(0);
    AddRow(this, grid, L"x", IDC_MAD_X, L"", 1000);
    AddRow(this, grid, L"y", IDC_MAD_Y, L"", 1001);
    AddRow(this, grid, L"z", IDC_MAD_Z, L"", 1002);
    AddCheck(this, grid, IDC_MAD_LHD, L"ID_9706");
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(grid);
}

int CMadymoInterPageOccupant::OnInitDialog()
{
    // Mass and length have separate unit settings, so each label tests its own factor.
    ui::FindControl(this, IDC_MAD_MASS_UNIT)->SetLabel(LoadAppString(g_kg2Lb != 1.0 ? 5302 : 5301));
    const std::wstring unit = LoadAppString(Imperial() ? 5207 : 5210);
    // Ids 1001 and 1002 are also used for labels on the seat page; the search starts at this page
    // to get the right ones.
    for (int id = 1000; id <= 1002; ++id) ui::FindControl(this, id)->SetLabel(unit);
    auto* sides = ui::FindControlAs<wxChoice>(this, IDC_MAD_SEATSIDE);
    sides->Append(LoadAppString(190));
    sides->Append(LoadAppString(191));
    UpdateData(false);
    return 1;
}

void CMadymoInterPageOccupant::DoDataExchange(ui::DataExchange* pDX)
{
    // The positions are held in metres, so 1.5 is shown as 150 in centimetres. Their limits of
    // 10000 are plain shown units and do not scale, unlike the mass limits in the next line.
    const double f = 100 * Cm2In();
    DDX_Shown(pDX, IDC_MAD_MASS, m_mass, g_kg2Lb, 2, 40 * g_kg2Lb, 200 * g_kg2Lb);
    ui::DDX_CBIndex(pDX, IDC_MAD_SEATSIDE, m_nSeatSide);
    DDX_Shown(pDX, IDC_MAD_X, m_x, f, 2, -10000, 10000);
    DDX_Shown(pDX, IDC_MAD_Y, m_y, f, 2, -10000, 10000);
    DDX_Shown(pDX, IDC_MAD_Z, m_z, f, 2, -10000, 10000);
    ui::DDX_Check(pDX, IDC_MAD_LHD, m_bLeftHandDrive);
}

bool CMadymoInterPageOccupant::OnCommand(int code, int id, wxWindow* control)
{
    // An entry out of range is reported as soon as the edit is left.
    if (code == ui::EN_KILLFOCUS && (id == IDC_MAD_X || id == IDC_MAD_Y || id == IDC_MAD_Z)) {
        UpdateData(true);
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

void CMadymoInterPageOccupant::OnSetActive()
{
    LoadSelected(m_pSheet, this);
}

bool CMadymoInterPageOccupant::OnKillActive()
{
    return StoreSelected(m_pSheet, this);
}

// ---- options page ----

CMadymoInterPageOptions::CMadymoInterPageOptions(wxWindow* parent, CMadymoInterSheet* sheet)
    : ui::PropertyPage(parent, LoadAppString(50129)), m_pSheet(sheet)
{
    KZVLib::BindContextHelp(this);
    // Starting values from the last use. Those that also belong to the vehicle's record are
    // replaced when the page becomes active; solver and results folder stay as read here.
    const fw::Profile& profile = fw::AppProfile();
    m_strSolver = profile.GetString(kSection, L"MADYMOSOLVER", L"solver3d.exe");
    m_bAirbag = profile.GetInt(kSection, L"AIRBAG", 0);
    m_bPretensioner = profile.GetInt(kSection, L"PRETENTIONER", 0);
    m_bSeatBelt = profile.GetInt(kSection, L"SEATBELT", 0);
    m_bShoulderOnly = profile.GetInt(kSection, L"SHOULDERBELTONLY", 0);
    m_bLapOnly = profile.GetInt(kSection, L"LAPBELTONLY", 0);
    m_bSideImpact = profile.GetInt(kSection, L"SIDEIMPACT", 0);
    m_bSideContact = profile.GetInt(kSection, L"SIDECONTACT", 1);
    m_tAirbag = ProfileDouble(L"T_AIRBAG", -0.025);
    m_tPretensioner = ProfileDouble(L"T_PRETENTIONER", -0.035);
    m_strResults = profile.GetString(kSection, L"DESTDIR", L"");

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* files = new wxFlexGridSizer(3, 2, 4);
    AddLabel(this, files, L"ID_9707");
    files->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_MAD_SOLVER), wxString(), wxDefaultPosition, wxSize(260, -1)), 0,
               wxALL, 2);
    files->Add(new wxButton(this, ui::ToWindowId(IDC_MAD_SOLVER_BROWSE), L"..."), 0, wxALL, 2);
    AddLabel(this, files, L"ID_9708");
    files->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_MAD_RESULTS), wxString(), wxDefaultPosition, wxSize(260, -1)), 0,
               wxALL, 2);
    files->Add(new wxButton(this, ui::ToWindowId(IDC_MAD_RESULTS_BROWSE), L"..."), 0, wxALL, 2);
    column->Add(files, 0, wxALL, 4);

    auto* grid = new wxFlexGridSizer(3, 2, 4);
    AddLabel(this, grid, L"ID_9709");
    AddChoice(this, grid, IDC_MAD_MAXTIME);
    AddLabel(this, grid, L"", IDC_MAD_TIMERANGE);
    AddCheck(this, grid, IDC_MAD_AIRBAG, L"ID_9710");
    AddEdit(this, grid, IDC_MAD_AIRBAG_TIME);
    AddLabel(this, grid, L"s");
    AddCheck(this, grid, IDC_MAD_SEATBELT, L"ID_9711");
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    AddCheck(this, grid, IDC_MAD_PRETENSIONER, L"ID_9712");
    AddEdit(this, grid, IDC_MAD_PRET_TIME);
    AddLabel(this, grid, L"s");
    column->Add(grid, 0, wxALL, 4);
    AddCheck(this, column, IDC_MAD_SHOULDER_ONLY, L"ID_9713");
    AddCheck(this, column, IDC_MAD_LAP_ONLY, L"ID_9714");
    AddCheck(this, column, IDC_MAD_SIDE_IMPACT, L"ID_9715");
    AddCheck(this, column, IDC_MAD_SIDE_CONTACT, L"ID_9716");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_MAD_CALCULATE), L"ID_9719"), 0, wxALL, 2);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_MAD_CALCULATE_ALL), L"ID_9717"), 0, wxALL, 2);
    column->Add(buttons, 0, wxALL, 4);
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
}

// Writes the settings back when the page is destroyed, however the sheet was closed. The members
// may come from the vehicle loaded last, so that vehicle's options become the starting values next
// time. The keys must stay the same as in the constructor.
CMadymoInterPageOptions::~CMadymoInterPageOptions()
{
    fw::Profile& profile = fw::AppProfile();
    profile.WriteString(kSection, L"MADYMOSOLVER", m_strSolver);
    profile.WriteInt(kSection, L"AIRBAG", m_bAirbag);
    profile.WriteInt(kSection, L"PRETENTIONER", m_bPretensioner);
    profile.WriteInt(kSection, L"SEATBELT", m_bSeatBelt);
    profile.WriteInt(kSection, L"SHOULDERBELTONLY", m_bShoulderOnly);
    profile.WriteInt(kSection, L"LAPBELTONLY", m_bLapOnly);
    profile.WriteInt(kSection, L"SIDEIMPACT", m_bSideImpact);
    profile.WriteInt(kSection, L"SIDECONTACT", m_bSideContact);
    profile.WriteString(kSection, L"T_AIRBAG", FormatDouble(m_tAirbag));
    profile.WriteString(kSection, L"T_PRETENTIONER", FormatDouble(m_tPretensioner));
    profile.WriteString(kSection, L"DESTDIR", m_strResults);
}

int CMadymoInterPageOptions::OnInitDialog()
{
    auto* times = ui::FindControlAs<wxChoice>(this, IDC_MAD_MAXTIME);
    times->Append(L"0     ms");
    // Rounded and not cut off, since a time in seconds times 1000 can land just under the whole
    // millisecond. The position in the list is what the record keeps.
    for (int i = 1; i < 20; ++i) times->Append(std::to_wstring(int(std::lround(GetMaxSimTime(i) * 1000))) + L" ms");
    UpdateData(false);
    UpdateControlStates();
    return 1;
}

void CMadymoInterPageOptions::DoDataExchange(ui::DataExchange* pDX)
{
    const double tMax = GetMaxSimTime(m_nMaxSimTime);
    ui::DDX_Text(pDX, IDC_MAD_SOLVER, m_strSolver);
    ui::DDX_Text(pDX, IDC_MAD_RESULTS, m_strResults);
    ui::DDX_CBIndex(pDX, IDC_MAD_MAXTIME, m_nMaxSimTime);
    ui::DDX_Check(pDX, IDC_MAD_AIRBAG, m_bAirbag);
    DDX_Double(pDX, IDC_MAD_AIRBAG_TIME, m_tAirbag);
    // Both trigger times may lie up to 0.09 s before zero and no later than the simulated time.
    DDV_MinMaxDouble(pDX, m_tAirbag, -0.09, tMax);
    ui::DDX_Check(pDX, IDC_MAD_SEATBELT, m_bSeatBelt);
    ui::DDX_Check(pDX, IDC_MAD_SHOULDER_ONLY, m_bShoulderOnly);
    ui::DDX_Check(pDX, IDC_MAD_LAP_ONLY, m_bLapOnly);
    ui::DDX_Check(pDX, IDC_MAD_SIDE_IMPACT, m_bSideImpact);
    ui::DDX_Check(pDX, IDC_MAD_SIDE_CONTACT, m_bSideContact);
    ui::DDX_Check(pDX, IDC_MAD_PRETENSIONER, m_bPretensioner);
    DDX_Double(pDX, IDC_MAD_PRET_TIME, m_tPretensioner);
    DDV_MinMaxDouble(pDX, m_tPretensioner, -0.09, tMax);
    // The range is output only, so it is written when showing and not read back.
    if (!pDX->m_bSaveAndValidate)
        if (wxWindow* text = ui::FindControl(this, IDC_MAD_TIMERANGE)) text->SetLabel(m_strTimeRange);
}

// The range runs from 0.1 s before the pulse page's start time to the end of the simulation: a
// start of 1.2 s and a maximum of 0.2 s give "(1.100 s - 1.400 s)". Call it after either of the
// two changes.
void CMadymoInterPageOptions::UpdateTimeRange()
{
    const double tStart = m_pSheet->m_pPuls->m_tStart;
    m_strTimeRange =
        fw::FromUtf8(KZVLib::FormatC("(%.3lf s - %.3lf s)", tStart - 0.1, tStart + GetMaxSimTime(m_nMaxSimTime)));
    if (wxWindow* text = ui::FindControl(this, IDC_MAD_TIMERANGE)) text->SetLabel(m_strTimeRange);
}

void CMadymoInterPageOptions::UpdateControlStates()
{
    // Begins by reading the controls into the members. Code that has changed a member must call
    // UpdateData(false) first, or the old control state overwrites the change.
    UpdateData(true);
    const std::filesystem::path solver(fw::ToUtf8(m_strSolver));
    std::error_code ec;
    const bool present = !m_strSolver.empty() && MyFileExists(m_strSolver.c_str());
    // A file named Solver_Locked beside the solver keeps the Calculate button disabled. The error
    // code keeps an unreadable folder from throwing; it then counts as not locked.
    const bool locked = std::filesystem::exists(solver.parent_path() / "Solver_Locked", ec);
    auto enable = [this](int id, bool on) {
        if (wxWindow* control = ui::FindControl(this, id)) control->Enable(on);
    };
    enable(IDC_MAD_CALCULATE, present && !locked);
    enable(IDC_MAD_AIRBAG_TIME, m_bAirbag != 0);
    // The pretensioner needs a belt and is not offered for a side impact; its time edit in the
    // next line needs both boxes ticked.
    enable(IDC_MAD_PRETENSIONER, m_bSeatBelt && !m_bSideImpact);
    enable(IDC_MAD_PRET_TIME, m_bPretensioner && m_bSeatBelt);
    for (int id : {IDC_MAD_SHOULDER_ONLY, IDC_MAD_LAP_ONLY, IDC_MAD_SIDE_IMPACT}) enable(id, m_bSeatBelt != 0);
    fw::Profile& profile = fw::AppProfile();
    // The button for all cases stays hidden unless the profile asks for it. Writing the value back
    // below creates the entry with 0 where it did not exist.
    const int all = profile.GetInt(kSection, L"CALCALLCASES", 0);
    if (wxWindow* button = ui::FindControl(this, IDC_MAD_CALCULATE_ALL)) button->Show(all != 0);
    profile.WriteInt(kSection, L"CALCALLCASES", all);
}

// Picks a folder by way of a file dialog: a file name is filled in beforehand, and only the parent
// folder of the chosen path is kept. Cancelling changes nothing.
void CMadymoInterPageOptions::ChooseResultsFolder()
{
    FileDialogSetup setup;
    setup.open = true;
    setup.initialFolder = m_strResults;
    setup.fileName = L"Madymo";
    setup.defaultExtension = L"Madymo";
    setup.filters = {{L"Madymo", L".Madymo"}};
    std::wstring chosen;
    if (!ShowFileDialog(this, setup, chosen)) return;
    m_strResults = KZVFixPath(fw::FromUtf8(std::filesystem::path(fw::ToUtf8(chosen)).parent_path().string()));
    UpdateData(false);
}

void CMadymoInterPageOptions::Calculate(bool allCases)
{
    if (!UpdateData(true)) return;
    const int car = m_pSheet->GetSelCar();
    if (car < 0) return;
    // Stores all pages first, because the run takes its parameters from the vehicle's record and
    // not from the pages.
    m_pSheet->ExchangeCarParams(car, true);
    MadymoRunValues values;
    values.params = g_Cars[car].m_Occupant;
    values.car = car;
    values.solverPath = m_strSolver;
    values.resultsFolder = m_strResults;
    // The series reports through a status window, a single run through a plain status object.
    if (allCases) {
        CMadymoStatus status(this);
        OnCalculateAll(values, status);
    } else {
        MadymoStatus status;
        RunSolver(values, false, status);
    }
    // The runs may have changed the record (the series keeps its last case).
    g_Cars[car].m_Occupant = values.params;
    // Brings the record back to the pages and then to the controls. This has to come before
    // UpdateControlStates, which reads the controls.
    m_pSheet->ExchangeCarParams(car, false);
    UpdateData(false);
    UpdateTimeRange();
    UpdateControlStates();
}

bool CMadymoInterPageOptions::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED) {
        switch (id) {
        case IDC_MAD_SOLVER_BROWSE: {
            // Reads the page first, so that the UpdateData(false) below does not wipe out other
            // entries not yet taken over.
            UpdateData(true);
            // The path is held to 255 characters, before the dialog and after it.
            std::wstring path = m_strSolver.substr(0, 255);
            // A cancelled choice keeps the program the user had.
            if (SelectFileDlg(this, path, true, -1)) m_strSolver = path.substr(0, 255);
            UpdateData(false);
            UpdateControlStates();
            return true;
        }
        case IDC_MAD_RESULTS_BROWSE: ChooseResultsFolder(); return true;
        case IDC_MAD_AIRBAG:
        case IDC_MAD_SEATBELT:
        case IDC_MAD_PRETENSIONER: UpdateControlStates(); return true;
        case IDC_MAD_SHOULDER_ONLY:
        case IDC_MAD_LAP_ONLY:
            UpdateData(true);
            // Shoulder belt only and lap belt only exclude each other: ticking one clears the
            // other. Both may be off.
            if (id == IDC_MAD_SHOULDER_ONLY && m_bShoulderOnly) m_bLapOnly = 0;
            if (id == IDC_MAD_LAP_ONLY && m_bLapOnly) m_bShoulderOnly = 0;
            UpdateData(false);
            return true;
        case IDC_MAD_SIDE_IMPACT:
            // The first call reads the new tick. A side impact then clears the pretensioner,
            // UpdateData shows that, and the second call disables the pretensioner's time edit.
            // Without the UpdateData between them, the second call would read the old tick back.
            UpdateControlStates();
            if (m_bSideImpact) m_bPretensioner = 0;
            UpdateData(false);
            UpdateControlStates();
            return true;
        case IDC_MAD_CALCULATE: Calculate(false); return true;
        case IDC_MAD_CALCULATE_ALL: Calculate(true); return true;
        default: break;
        }
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_MAD_MAXTIME) {
        UpdateData(true);
        UpdateTimeRange();
        return true;
    }
    if (code == ui::EN_KILLFOCUS) {
        if (id == IDC_MAD_SOLVER) {
            // The typed name may or may not be an existing file, so the Calculate button is judged
            // anew.
            UpdateControlStates();
            return true;
        }
        if (id == IDC_MAD_AIRBAG_TIME || id == IDC_MAD_PRET_TIME) {
            UpdateData(true);
            return true;
        }
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

void CMadymoInterPageOptions::OnSetActive()
{
    // Loading comes first: the time range uses the index just loaded, and the control states
    // depend on the boxes just drawn.
    LoadSelected(m_pSheet, this);
    UpdateTimeRange();
    UpdateControlStates();
}

bool CMadymoInterPageOptions::OnKillActive()
{
    return StoreSelected(m_pSheet, this);
}

// ---- sheet ----

CMadymoInterSheet::CMadymoInterSheet(wxWindow* parent)
    : ui::PropertySheet(LoadAppString(40804), parent), m_pPuls(new CMadymoInterPagePuls(GetBookCtrl(), this)),
      m_pSeat(new CMadymoInterPageSeat(GetBookCtrl(), this)),
      m_pStiffness(new CMadymoInterPageSeatStiffness(GetBookCtrl(), this)),
      m_pOccupant(new CMadymoInterPageOccupant(GetBookCtrl(), this)),
      m_pOptions(new CMadymoInterPageOptions(GetBookCtrl(), this))
{
    // The pages are children of the book control, which destroys them; the sheet's pointers do not
    // own them. This order is the order of the tabs.
    AddPage(m_pPuls);
    AddPage(m_pSeat);
    AddPage(m_pStiffness);
    AddPage(m_pOccupant);
    AddPage(m_pOptions);
    // The title bar's close is refused; OK and Cancel close the sheet.
    Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
        // A close that cannot be refused is passed on to the default handling.
        if (!event.CanVeto())
            event.Skip();
        else
            event.Veto();
    });
    Fit();
}

int CMadymoInterSheet::GetSelCar() const
{
    return m_pPuls->GetSelCar();
}

// The one place that pairs page members with record fields, so a new field needs its line here to
// be kept. It copies members only: callers read the controls before storing and redraw them after
// loading. A number that is no vehicle's is ignored.
void CMadymoInterSheet::ExchangeCarParams(int car, bool store)
{
    if (!IsCarIndex(car)) return;
    CarMadymoParams& r = g_Cars[car].m_Occupant;
    // One lambda serves both directions, so loading and storing cannot drift apart. It is a plain
    // copy and has nothing to do with std::move.
    auto move = [store](auto& page, auto& record) {
        if (store)
            record = page;
        else
            page = record;
    };
    CMadymoInterPagePuls& p = *m_pPuls;
    move(p.m_nCollision, r.collisionIndex), move(p.m_tStart, r.tStart), move(p.m_nPulse, r.pulseDurationIndex);
    CMadymoInterPageSeat& s = *m_pSeat;
    move(s.m_phi1, r.phi1), move(s.m_l1, r.l1), move(s.m_phi2, r.phi2), move(s.m_l2, r.l2);
    move(s.m_h, r.h), move(s.m_v, r.v);
    CMadymoInterPageOccupant& o = *m_pOccupant;
    move(o.m_mass, r.mass), move(o.m_nSeatSide, r.seatSide), move(o.m_x, r.x), move(o.m_y, r.y), move(o.m_z, r.z);
    move(o.m_bLeftHandDrive, r.leftHandDrive);
    CMadymoInterPageSeatStiffness& k = *m_pStiffness;
    move(k.m_phiEl, r.phiEl), move(k.m_mEl, r.mEl), move(k.m_phiPl1, r.phiPl1), move(k.m_phiPl2, r.phiPl2);
    move(k.m_mPl1, r.mPl1), move(k.m_mPl2, r.mPl2), move(k.m_hysteresis, r.hysteresis);
    move(k.m_nPreset, r.stiffnessPreset);
    CMadymoInterPageOptions& x = *m_pOptions;
    move(x.m_nMaxSimTime, r.maxSimTimeIndex), move(x.m_tAirbag, r.airbagTime);
    move(x.m_tPretensioner, r.pretensionerTime), move(x.m_bAirbag, r.airbag), move(x.m_bSeatBelt, r.seatBelt);
    move(x.m_bPretensioner, r.pretensioner), move(x.m_bShoulderOnly, r.shoulderBeltOnly);
    move(x.m_bLapOnly, r.lapBeltOnly), move(x.m_bSideImpact, r.sideImpact), move(x.m_bSideContact, r.sideContact);
}

void InstallOccupantCouplingSheet(wxWindow* parent)
{
    // The hook keeps the bare parent pointer, so it must be removed before that window goes. The
    // sheet lives only for one call, and its end writes the options to the profile.
    TheModelCommandHooks().occupantCouplingSheet = [parent] {
        CMadymoInterSheet sheet(parent);
        sheet.DoModal();
    };
}

void RemoveOccupantCouplingSheet()
{
    // Empties the hook, and the stored parent pointer goes with it.
    TheModelCommandHooks().occupantCouplingSheet = nullptr;
}
