/*
 * Builds and runs four pages of the options sheet: simulation, defaults with units, saving with
 * undo, and MABA. The constructors make the controls; program settings are copied into members
 * there or in OnInitDialog, many of them turned into list indexes by OptionPages helpers.
 * DoDataExchange carries the members to the controls on UpdateData(false) and back on
 * UpdateData(true), checking number ranges as it goes. Clicks reach OnCommand, which refreshes the
 * members and greys the fields that depend on them. OnApply turns the members back into globals,
 * application fields and profile entries.
 */
#include "program/windows/frame/ui/OptionsSheet.h"

#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/LanguageSel.h"
#include "kzvlib/WindowTexts.h"
#include "platform//fw/NotifyCodes.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Notify.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/model/collision/ImpactSequence.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/UnitTexts.h"
#include "program/core/ValueRanges.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/LibSettings.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

// Ids for LoadAppString. Where a run is noted, the constant names its first text and Strings
// counts up from there, so the run has to stay without gaps and in the order of the list indexes.
enum : uint32_t {
    kStrNoTimeLimit = 1208,
    kStrVelUnits = 2087,    // 2087 .. 2090
    kStrUnitSystems = 2100, // 2100, 2101
    kStrAngVelUnits = 5235, // 5235, 5236
    kStrAutoSaveOff = 6230,
    kStrAutoSaveMinutes = 6231,
    kStrMetreText = 5203,
};

// Strings(kStrVelUnits, 4) loads 2087, 2088, 2089 and 2090 into places 0 to 3. The place becomes
// the index that the page exchanges, so the order of the ids matters. A count of 0 gives an empty
// list.
std::vector<std::wstring> Strings(uint32_t first, int count)
{
    std::vector<std::wstring> items;
    for (int i = 0; i < count; ++i) items.push_back(LoadAppString(first + static_cast<uint32_t>(i)));
    return items;
}

// The column owns the new row and deletes it with itself; callers add controls to the row but must
// not free it.
wxSizer* Row(wxSizer* column)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 0, wxEXPAND);
    return row;
}

// May be null: the pages test the result before using it and fall back on a default, such as
// angular velocity unit 1 or an empty language name.
KZVLib::CKZVWinApp* App()
{
    return AppObject();
}

// A value from a damaged project that is no number shows as the lower end of
// its range, so the page can be applied.
double FiniteOr(double v, double fallback)
{
    // Infinities are caught as well as NaN: FiniteOr(inf, 0) gives 0. A finite value passes
    // unchanged even when it lies outside the range of its field.
    return std::isfinite(v) ? v : fallback;
}

} // namespace

// The lists are tied to the OptionPages helpers by place alone: 30 ms is the third penetration
// entry and so index 2. Adding or moving an entry here means changing both helpers of that
// setting, the one to the index and the one back.
CPageSimulation::CPageSimulation(wxWindow* parent) : COptionPage(parent, L"ID_410 Simulation")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    AddCheck(column, IDC_ENDSIM, L"ID_411 Endlagensimulation");
    AddCheck(column, IDC_CLIPCOL, L"ID_412 Stoßpunkt auf Überlappungsbereich begrenzen");
    AddCheck(column, IDC_DETECT, L"ID_415 Stoßerkennung");
    auto* grid = new wxFlexGridSizer(2, 2, 4);
    AddLabel(grid, L"ID_413 Stoss - Eindringtiefe:");
    AddChoice(grid, IDC_PENETRATION, {L"0 ms", L"15 ms", L"30 ms", L"45 ms", L"60 ms"});
    AddLabel(grid, L"ID_416 Integrationsschritt:");
    AddChoice(grid, IDC_INTEGR, {L"5 ms", L"10 ms", L"15 ms"});
    AddLabel(grid, L"ID_431 Speicherintervall:");
    AddChoice(grid, IDC_SAVEINTER, {L"15 ms", L"60 ms", L"300 ms"});
    AddLabel(grid, L"ID_414 max. Rechenzeit:");
    AddChoice(grid, IDC_TMAX, {L"1 s", L"2 s", L"3 s", L"4 s", L"5 s", L"10 s", L"15 s", L"20 s"});
    column->Add(grid, 0, wxALL, 3);
    AddCheck(column, IDC_AUTO, L"ID_681 Sekundärkollisionen automatisch berechnen");
    AddCheck(column, IDC_ASPRIMARY, L"ID_692 wie bei der Primärkollision");
    wxSizer* k = Row(column);
    // The first button opens the radio group and IDC_USEVSEP joins it. The exchange names the
    // group by this first button and counts from it, so m_nRadio is 0 for k and 1 for the
    // separation speed.
    AddRadio(k, IDC_USEK, L"ID_693 k", true);
    AddEdit(k, IDC_K);
    wxSizer* v = Row(column);
    AddRadio(v, IDC_USEVSEP, L"ID_694 Lösegeschw.", false);
    AddEdit(v, IDC_VSEP);
    AddLabel(v, L"km/h", IDC_VELUNIT);
    // Runs once all controls exist and before the fit, so the page is sized by the labels as they
    // will be shown.
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);

    // These settings are read when the page is constructed; those for secondary collisions follow
    // in OnInitDialog, once their unit label is set.
    m_bEndSim = g_EndSim != 0;
    m_bClipCol = g_bClipCol != 0;
    m_bDetect = g_bCollisionDetection != 0;
    m_nPenetration = OptionPages::PenetrationToIndex(g_dPenetrationDepth);
    m_nIntegr = OptionPages::IntegrStepToIndex(g_dIntegrStep);
    m_nSaveInter = OptionPages::SaveInterToIndex(g_SaveInter);
    m_nTMax = OptionPages::TMaxToIndex(g_TMax);
}

int CPageSimulation::OnInitDialog()
{
    const int result = COptionPage::OnInitDialog();
    // The entry for no time limit becomes index 8, after the eight fixed times. It has to be there
    // before UpdateData(false) selects by index, and the test for exactly 8 entries keeps a
    // repeated initialisation from adding it twice.
    if (auto* tmax = ui::FindControlAs<wxChoice>(this, IDC_TMAX); tmax && tmax->GetCount() == 8)
        tmax->Append(LoadAppString(kStrNoTimeLimit));
    WxDialogItemTexts texts(this);
    ReplaceVelUnitDlgItem(texts, IDC_VELUNIT);
    m_bAuto = g_bAutoSecondaryCollisions != 0;
    m_bAsPrimary = g_bSecCollAsPrimary != 0;
    m_nRadio = g_bSecCollUseK ? 0 : 1;
    m_dK = FiniteOr(g_SecCollK, -1);
    // The speed is held in the program's own unit and shown in the chosen one: with a factor of
    // 3.6, a stored 5 is shown as 18, and OnApply divides 18 by 3.6 to get 5 again.
    m_dVSep = FiniteOr(g_SecCollVSep * g_Mps2Vel, 0);
    UpdateData(false);
    Enable(IDC_TMAX, m_bEndSim != 0);
    Enable(IDC_INTEGR, m_bEndSim != 0);
    Enable(IDC_PENETRATION, m_bDetect != 0);
    EnableSecondary();
    return result;
}

// Each range check stands directly behind the exchange of its own field, as in MFC, so that a
// failure is tied to the right edit. Keep the pairs together when adding fields.
void CPageSimulation::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_Check(pDX, IDC_ENDSIM, m_bEndSim);
    ui::DDX_Check(pDX, IDC_CLIPCOL, m_bClipCol);
    ui::DDX_Check(pDX, IDC_DETECT, m_bDetect);
    ui::DDX_CBIndex(pDX, IDC_PENETRATION, m_nPenetration);
    ui::DDX_CBIndex(pDX, IDC_INTEGR, m_nIntegr);
    ui::DDX_CBIndex(pDX, IDC_SAVEINTER, m_nSaveInter);
    ui::DDX_CBIndex(pDX, IDC_TMAX, m_nTMax);
    ui::DDX_Check(pDX, IDC_AUTO, m_bAuto);
    ui::DDX_Check(pDX, IDC_ASPRIMARY, m_bAsPrimary);
    ui::DDX_Radio(pDX, IDC_USEK, m_nRadio);
    DDX_Double(pDX, IDC_K, m_dK);
    DDV_MinMaxDouble(pDX, m_dK, value_ranges::kSecondaryRestitution.lo, value_ranges::kSecondaryRestitution.hi);
    DDX_Double(pDX, IDC_VSEP, m_dVSep);
    // The limits hold for the number as shown, not as stored. With a factor of 3.6 the upper limit
    // of 100 is about 27.8 in the stored unit.
    DDV_MinMaxDouble(pDX, m_dVSep, 0, 100);
}

// Decides from the members, not from the controls, so callers must have set or exchanged them
// first. The two radio buttons share one rule, while each edit has its own, because only the
// chosen quantity is to be typed in.
void CPageSimulation::EnableSecondary()
{
    const auto e = OptionPages::SecondaryCollisionRules(m_bAuto != 0, m_bAsPrimary != 0, m_nRadio == 0);
    Enable(IDC_ASPRIMARY, e.asPrimary);
    Enable(IDC_USEK, e.radios);
    Enable(IDC_USEVSEP, e.radios);
    Enable(IDC_K, e.restitution);
    Enable(IDC_VSEP, e.separation);
}

bool CPageSimulation::OnCommand(int code, int id, wxWindow* control)
{
    if (code != ui::BN_CLICKED) return COptionPage::OnCommand(code, id, control);
    switch (id) {
    case IDC_ENDSIM:
        // Brings the new tick into m_bEndSim; without it the two calls below would enable the
        // lists by the state before the click.
        UpdateData(true);
        Enable(IDC_TMAX, m_bEndSim != 0);
        Enable(IDC_INTEGR, m_bEndSim != 0);
        return true;
    case IDC_DETECT:
        UpdateData(true);
        Enable(IDC_PENETRATION, m_bDetect != 0);
        return true;
    case IDC_AUTO:
    case IDC_ASPRIMARY:
    case IDC_USEK:
    case IDC_USEVSEP:
        UpdateData(true);
        EnableSecondary();
        return true;
    default: return COptionPage::OnCommand(code, id, control);
    }
}

bool CPageSimulation::OnApply()
{
    UpdateData(false);
    g_EndSim = m_bEndSim;
    g_bClipCol = m_bClipCol;
    g_bCollisionDetection = m_bDetect;
    g_dPenetrationDepth = OptionPages::IndexToPenetration(m_nPenetration);
    g_dIntegrStep = OptionPages::IndexToIntegrStep(m_nIntegr);
    g_SaveInter = OptionPages::IndexToSaveInter(m_nSaveInter);
    g_TMax = OptionPages::IndexToTMax(m_nTMax);
    g_bAutoSecondaryCollisions = m_bAuto;
    g_bSecCollAsPrimary = m_bAsPrimary;
    // The radio index is turned round: 0, the k button, stores 1, and 1 stores 0.
    g_bSecCollUseK = m_nRadio == 0 ? 1 : 0;
    // A stored value that is no number was shown but never read back: keep it out.
    if (std::isfinite(m_dK)) g_SecCollK = m_dK;
    if (std::isfinite(m_dVSep)) g_SecCollVSep = m_dVSep / g_Mps2Vel;
    return ui::PropertyPage::OnApply();
}

CPageDefaults::CPageDefaults(wxWindow* parent) : COptionPage(parent, L"ID_440 Vorgaben")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    AddLabel(column, L"ID_444 Sequenzen", 2002);
    auto* grid = new wxFlexGridSizer(3, 2, 4);
    AddLabel(grid, L"ID_441 Reibungskoeff.:", 2003);
    AddNumEdit(grid, IDC_MUE);
    // Friction has no unit, but the grid has three columns: the empty label fills the third cell,
    // or the next caption would slip up into this row.
    AddLabel(grid, L"");
    AddLabel(grid, L"ID_442 Reaktionszeit:", 2004);
    AddNumEdit(grid, IDC_REACT);
    AddLabel(grid, L"sec", 2007);
    AddLabel(grid, L"ID_443 Schwellzeit:", 2005);
    AddNumEdit(grid, IDC_THRESHOLD);
    AddLabel(grid, L"sec", 2006);
    AddLabel(grid, L"ID_432 Standard Schwerpunktshöhe:", 2008);
    AddNumEdit(grid, IDC_COGHEIGHT);
    AddLabel(grid, L"m", IDC_COGUNIT);
    column->Add(grid, 0, wxALL, 3);
    AddCheck(column, IDC_LINRISE, L"ID_433 linearer Anstieg in der Schwellphase");
    AddLabel(column, L"ID_446 Einheiten");
    auto* units = new wxFlexGridSizer(2, 2, 4);
    AddLabel(units, L"ID_447 Geschwindigkeit:");
    AddChoice(units, IDC_UNITV, Strings(kStrVelUnits, 4));
    AddLabel(units, L"ID_448 Weg:");
    AddChoice(units, IDC_UNITWAY, Strings(kStrUnitSystems, 2));
    AddLabel(units, L"ID_475 Winkelgeschwindigkeit:");
    AddChoice(units, IDC_ANGVEL, Strings(kStrAngVelUnits, 2));
    AddLabel(units, L"ID_449 Sprachauswahl:");
    // As a child window the combo is deleted by the page. It stays without languages until
    // OnInitDialog fills it.
    m_pLanguage = new KZVLib::CLanguageSelCombo(this, IDC_LANGUAGE);
    units->Add(m_pLanguage, 0, wxALL, 3);
    column->Add(units, 0, wxALL, 3);
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);

    m_dMue = g_dDefMue;
    m_dReact = g_dDefReakt;
    m_dThreshold = g_dDefSchwellen;
    m_bLinRise = g_LinBrakeLag != 0;
    // The height lives in the profile as text, not in a global, and OnApply writes it under the
    // same section and key. It is kept in metres whatever unit the page shows.
    const std::wstring height = fw::AppProfile().GetString(L"PARAMETERS", L"COGHEIGHT", L"0.0");
    m_dCogHeight = OptionPages::ParseCogHeight(fw::ToUtf8(height).c_str());
    m_nUnitV = OptionPages::VelocityUnitToIndex(AppUnitV());
    // Only 1 selects the second unit system; any other stored value shows the first.
    m_nUnitWay = AppUnitWay() == 1 ? 1 : 0;
    m_nAngVel = OptionPages::AngVelUnitToIndex(App() ? App()->m_nAngVelUnit : 1);
}

int CPageDefaults::OnInitDialog()
{
    const int result = COptionPage::OnInitDialog();
    // The list must be filled before SelectLanguage can find an entry in it.
    m_pLanguage->AddLanguages();
    if (App()) {
        std::wstring file = App()->GetLangFile();
        // Folds a local copy to upper case for the lookup; the application keeps its file name as
        // it was.
        for (auto& c : file) c = static_cast<wchar_t>(std::towupper(c));
        m_pLanguage->SelectLanguage(file);
    }
    ShowCogUnit();
    UpdateData(false);
    return result;
}

// Puts the metre text back before the unit is replaced, so that each switch starts from the same
// label and not from the unit the previous call left there.
void CPageDefaults::ShowCogUnit()
{
    WxDialogItemTexts texts(this);
    texts.SetItemText(IDC_COGUNIT, LoadAppString(kStrMetreText));
    ReplaceWayUnitDlgItemIn(texts, IDC_COGUNIT);
}

void CPageDefaults::DoDataExchange(ui::DataExchange* pDX)
{
    DDX_Double(pDX, IDC_MUE, m_dMue);
    DDV_MinMaxDouble(pDX, m_dMue, value_ranges::kDefaultFriction.lo, value_ranges::kDefaultFriction.hi);
    DDX_Double(pDX, IDC_REACT, m_dReact);
    DDV_MinMaxDouble(pDX, m_dReact, 0, 10);
    DDX_Double(pDX, IDC_THRESHOLD, m_dThreshold);
    DDV_MinMaxDouble(pDX, m_dThreshold, 0, 10);
    ui::DDX_Check(pDX, IDC_LINRISE, m_bLinRise);
    // The height in the small length unit, three decimals; metres inside. A
    // field left as shown keeps the stored metres: three decimals would drift.
    double shown = m_dCogHeight * g_m2In;
    if (!std::isfinite(shown)) shown = 0;
    // m_strCogShown is the text the edit held right after the last showing. If it is unchanged on
    // reading, the member stays as it is. With a factor of 39.37, 0.333 m shows as 13.110, and
    // reading that back would give about 0.332995 m.
    if (auto* edit = ui::FindControlAs<wxTextCtrl>(this, IDC_COGHEIGHT);
        edit && pDX->m_bSaveAndValidate && edit->GetValue() == m_strCogShown) {
        pDX->PrepareEditCtrl(IDC_COGHEIGHT);
    } else {
        DDX_Double(pDX, IDC_COGHEIGHT, shown, 3);
        // The limits of 10 m either way are converted like the value itself: with a factor of
        // 39.37 the field accepts -393.7 to 393.7.
        DDV_MinMaxDouble(pDX, shown, -10 * g_m2In, 10 * g_m2In);
        if (pDX->m_bSaveAndValidate)
            m_dCogHeight = shown / g_m2In;
        else if (edit)
            m_strCogShown = edit->GetValue();
    }
    ui::DDX_CBIndex(pDX, IDC_UNITV, m_nUnitV);
    ui::DDX_CBIndex(pDX, IDC_UNITWAY, m_nUnitWay);
    ui::DDX_CBIndex(pDX, IDC_ANGVEL, m_nAngVel);
}

// Takes effect at once, without waiting for OnApply. The order matters because DoDataExchange
// converts with g_m2In: a height typed as 0.5 under a factor of 1 must be read before the factor
// becomes 39.37, and then shows as 19.685.
void CPageDefaults::OnUnitSystemChosen()
{
    // The fields are read in the unit they were shown in, then shown in the new one.
    if (!UpdateData(true)) {
        // The number fields are exchanged before the lists, so a rejected number can end the
        // exchange before the new unit system is read. It is then taken straight from the combo.
        if (auto* combo = ui::FindControlAs<wxChoice>(this, IDC_UNITWAY)) m_nUnitWay = combo->GetSelection();
    }
    const bool imperial = m_nUnitWay == 1;
    if (App()) App()->m_nUnitWay = imperial ? 1 : 0;
    SetLengthUnitFactors(imperial);
    DXFSwitchToUnits(imperial ? 1 : 0, m_nUnitV);
    ShowCogUnit();
    // This also renews m_strCogShown, so the next read compares the height with its text in the
    // new unit.
    UpdateData(false);
}

bool CPageDefaults::OnCommand(int code, int id, wxWindow* control)
{
    // Only this list acts on selection, since it changes how the height on the same page is shown.
    // The other lists are handled by OnApply.
    if (id == IDC_UNITWAY && code == ui::CBN_SELCHANGE) {
        OnUnitSystemChosen();
        return true;
    }
    return COptionPage::OnCommand(code, id, control);
}

bool CPageDefaults::OnApply()
{
    // A rejected field ends the method before the first assignment, so the settings below are not
    // written in part.
    if (!UpdateData(true)) return false;
    // The default friction reaches the wheels only when it changed: an OK for
    // another setting keeps per-wheel values set elsewhere.
    const double mueBefore = g_dDefMue;
    g_dDefMue = m_dMue;
    OptionPages::ApplyDefaultFriction(g_Cars, g_nCars, mueBefore, m_dMue);
    g_dDefReakt = m_dReact;
    g_dDefSchwellen = m_dThreshold;
    g_LinBrakeLag = m_bLinRise;
    if (App()) App()->WriteProfileDouble(L"PARAMETERS", L"COGHEIGHT", m_dCogHeight);
    // The old unit is fetched before ApplyVelocityUnit and the assignment to the application; read
    // later, it would always equal the new one and the comparison below would see no change.
    const int unitBefore = AppUnitV();
    const int16_t unit = OptionPages::ApplyVelocityUnit(m_nUnitV);
    const bool imperial = m_nUnitWay == 1;
    SetLengthUnitFactors(imperial);
    if (App()) {
        App()->m_nUnitV = unit;
        App()->m_nUnitWay = imperial ? 1 : 0;
    }
    DXFSwitchToUnits(imperial ? 1 : 0, unit);
    // The language name is taken before and after the change for the same comparison. Without an
    // application object both are empty and count as equal.
    const std::wstring languageBefore = App() ? App()->GetLangFile() : std::wstring();
    m_pLanguage->ChangeAppLanguage();
    const std::wstring language = App() ? App()->GetLangFile() : std::wstring();
    if (OptionPages::ToolWindowsMustClose(languageBefore, language, unitBefore, unit)) CloseToolWindows();
    if (App()) App()->m_nAngVelUnit = OptionPages::IndexToAngVelUnit(m_nAngVel);
    return ui::PropertyPage::OnApply();
}

CPageSave::CPageSave(wxWindow* parent) : COptionPage(parent, L"ID_286 Speichern")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    std::vector<std::wstring> autoSave{LoadAppString(kStrAutoSaveOff)};
    // Off is index 0 and the minutes follow, so index 5 is 5 minutes but index 6 is 10.
    // AutoSaveToIndex and IndexToAutoSave have to match this list.
    for (int minutes : {1, 2, 3, 4, 5, 10}) autoSave.push_back(FormatCountText(kStrAutoSaveMinutes, minutes));
    wxSizer* row = Row(column);
    AddLabel(row, L"ID_445 automatische Speicherung:");
    AddChoice(row, IDC_AUTOSAVE, autoSave);
    AddLabel(column, L"ID_810 Rückgängig");
    AddCheck(column, IDC_UNDO, L"ID_812 eingeschaltet");
    std::vector<std::wstring> steps;
    // The labels come from the helper that OnApply uses to store the depth, so the number shown is
    // the number applied. The 14 is the count of indexes the helper is asked for.
    for (int i = 0; i < 14; ++i) steps.push_back(std::to_wstring(OptionPages::IndexToUndoDepth(i)));
    row = Row(column);
    AddLabel(row, L"ID_811 Schrittzahl:");
    AddChoice(row, IDC_STEPS, steps);
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
    m_nAutoSave = OptionPages::AutoSaveToIndex(g_nAutoSaveInter);
    m_bUndo = g_bUndoOn != 0;
    m_nSteps = OptionPages::UndoDepthToIndex(g_UndoRedo.m_nDepth);
}

int CPageSave::OnInitDialog()
{
    const int result = COptionPage::OnInitDialog();
    UpdateData(false);
    Enable(IDC_STEPS, m_bUndo != 0);
    return result;
}

// Sets the step list again each time the page comes to the front, from the tick last exchanged.
void CPageSave::OnSetActive()
{
    COptionPage::OnSetActive();
    Enable(IDC_STEPS, m_bUndo != 0);
}

void CPageSave::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_CBIndex(pDX, IDC_AUTOSAVE, m_nAutoSave);
    ui::DDX_Check(pDX, IDC_UNDO, m_bUndo);
    ui::DDX_CBIndex(pDX, IDC_STEPS, m_nSteps);
}

bool CPageSave::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_UNDO && code == ui::BN_CLICKED) {
        // The tick has to reach m_bUndo before it can decide whether the step list is enabled.
        UpdateData(true);
        Enable(IDC_STEPS, m_bUndo != 0);
        return true;
    }
    return COptionPage::OnCommand(code, id, control);
}

bool CPageSave::OnApply()
{
    UpdateData(true);
    g_nAutoSaveInter = static_cast<int16_t>(OptionPages::IndexToAutoSave(m_nAutoSave));
    g_bUndoOn = m_bUndo;
    g_UndoRedo.m_nDepth = OptionPages::IndexToUndoDepth(m_nSteps);
    // Both entries are written from the globals set just above, so the assignments must stay in
    // front.
    fw::AppProfile().WriteInt(L"PARAMETERS", L"UNDO_ON", g_bUndoOn);
    fw::AppProfile().WriteInt(L"PARAMETERS", L"UNDO_STEPS", g_UndoRedo.m_nDepth);
    return ui::PropertyPage::OnApply();
}

// The labels are shown as written here: they carry no ID_ prefix and do not go through
// SetupWindowTexts.
CPageMaba::CPageMaba(wxWindow* parent) : COptionPage(parent, L"MABA")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    AddCheck(column, IDC_MODEL, L"MABA Berechnungsmodell verwenden");
    AddCheck(column, IDC_SLOPES, L"Element DXF als Neigungen übernehmen");
    AddCheck(column, IDC_RAIL, L"Schienengeführte Elemente");
    AddCheck(column, IDC_NOTRAILER, L"keine Stoßerkennung für Anhänger durchführen");
    wxSizer* row = Row(column);
    AddLabel(row, L"Stoßdauer in der Kupplung:");
    AddEdit(row, IDC_DURATION);
    AddLabel(row, L"s");
    row = Row(column);
    AddLabel(row, L"maximale Querverschiebung");
    AddEdit(row, IDC_MAXDISP);
    AddLabel(row, L"m");
    row = Row(column);
    AddRadio(row, IDC_2D, L"2D Berechnung", true);
    AddRadio(row, IDC_3D, L"3D Berechnung", false);
    SetSizerAndFit(column);
}

int CPageMaba::OnInitDialog()
{
    const int result = COptionPage::OnInitDialog();
    // The mode packs four switches into bits: 1 model, 2 rail, 4 slopes, 8 no trailer. A mode of 5
    // therefore ticks model and slopes. MabaModeFromChecks packs them again in OnApply and has to
    // use the same bits.
    m_bModel = (g_nMabaMode & 0x1) != 0;
    m_bRail = (g_nMabaMode & 0x2) != 0;
    m_bSlopes = (g_nMabaMode & 0x4) != 0;
    m_bNoTrailer = (g_nMabaMode & 0x8) != 0;
    // The fallback of 0.001 is the lowest duration the range check accepts; 0 would be refused on
    // Apply.
    m_dDuration = FiniteOr(g_RurovDuration, 0.001);
    m_dMaxDisp = FiniteOr(g_dMabaMaxDisp, 0);
    UpdateData(false);
    EnableRules();
    return result;
}

void CPageMaba::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_Check(pDX, IDC_MODEL, m_bModel);
    ui::DDX_Check(pDX, IDC_SLOPES, m_bSlopes);
    ui::DDX_Check(pDX, IDC_RAIL, m_bRail);
    ui::DDX_Check(pDX, IDC_NOTRAILER, m_bNoTrailer);
    DDX_Double(pDX, IDC_DURATION, m_dDuration);
    DDV_MinMaxDouble(pDX, m_dDuration, 0.001, 1);
    DDX_Double(pDX, IDC_MAXDISP, m_dMaxDisp);
    DDV_MinMaxDouble(pDX, m_dMaxDisp, 0, 100);
}

// Four controls follow one shared rule; the displacement field has its own, because it depends on
// the rail tick too. Works from the members, so exchange them first.
void CPageMaba::EnableRules()
{
    const auto e = OptionPages::MabaRules(m_bModel != 0, m_bRail != 0);
    for (int id : {IDC_SLOPES, IDC_RAIL, IDC_NOTRAILER, IDC_DURATION}) Enable(id, e.dependent);
    Enable(IDC_MAXDISP, e.maxDisplacement);
}

bool CPageMaba::OnCommand(int code, int id, wxWindow* control)
{
    // Only these two boxes feed the rules, so clicks on the others go to the base class.
    if (code == ui::BN_CLICKED && (id == IDC_MODEL || id == IDC_RAIL)) {
        UpdateData(true);
        EnableRules();
        return true;
    }
    return COptionPage::OnCommand(code, id, control);
}

bool CPageMaba::OnApply()
{
    // Nothing is stored when the duration or the displacement is rejected.
    if (!UpdateData(true)) return false;
    g_nMabaMode = OptionPages::MabaModeFromChecks(m_bModel != 0, m_bSlopes != 0, m_bRail != 0, m_bNoTrailer != 0);
    g_RurovDuration = m_dDuration;
    g_dMabaMaxDisp = m_dMaxDisp;
    return ui::PropertyPage::OnApply();
}
