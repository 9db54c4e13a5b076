/*
 * Runs the window that works a collision backwards, from the vehicles' motion after the impact to
 * that before it. The table m_Fields ties each number edit to a member and a unit, and
 * DoDataExchange moves the values between display units and the units of the calculation. Most
 * entries end in Recalculate, which reads the edits, takes path data over them if wanted, solves,
 * sets the locks and shows the results. The impact point, contact plane and g_ImpactParams are
 * globals outside the window. The counter m_nBusy keeps notifications raised by the window's own
 * work from starting another calculation.
 */
#include "program/windows/collision/RurovBackwardsWnd.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/RurovList.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/UnitTexts.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/windows/planview/ColvexView.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
using Tensa::kRadToDeg;
// Draw actions of the plan view's impact tools and its default.
constexpr int32_t kDrawImpactPoint = 28;
constexpr int32_t kDrawContactPlane = 29;
constexpr int32_t kDrawDefault = 12;
constexpr uint32_t kStatusColour = 255; // red

// The fields whose leaving recalculates without more ado.
constexpr int kRecalculatingFields[] = {1080, 1081, 1076, 1077, 1078, 1079, 1657, 1075,
                                        1697, 1698, 1051, 1053, 1070, 1072, 1073};

// The labels of z and T_z, which the window never shows.
constexpr int kHiddenLabels[] = {1712, 1708};

// For 270° the shifted angle is 450°, its remainder 90°, and the result -90°. The upper end folds
// over: 180° comes back as -180°.
double NormaliseAngle(double a)
{
    // [−π, π)
    a = std::fmod(a + kPi, 2.0 * kPi);
    // fmod keeps the sign of its first operand, so angles below -π leave a negative remainder:
    // -270° gives -90° here, 270° after the correction and 90° at the end.
    if (a < 0.0) a += 2.0 * kPi;
    return a - kPi;
}

// Set by the constructor and cleared by Unregister; null while no window is open.
CRurovBackwardsWnd* g_pRurovBackwardsWnd = nullptr;

bool IsImperial()
{
    return AppUnitWay() == 1;
}

std::wstring TwoDecimals(double value)
{
    return fw::FromUtf8(KZVLib::FormatC("%.2lf", value));
}

} // namespace

CRurovBackwardsWnd* OpenRurovBackwardsWnd()
{
    return g_pRurovBackwardsWnd;
}

RurovBackwardsToolWindow::RurovBackwardsToolWindow(CRurovBackwardsWnd& owner)
    : WxToolWindow(ToolSlot::BackwardImpactDlg, owner), m_owner(owner)
{}

bool RurovBackwardsToolWindow::IsOpen() const
{
    // Goes by the closing flag, so the window counts as closed as soon as OnCancel begins, even if
    // the object still exists.
    return !m_owner.IsClosing();
}

void RurovBackwardsToolWindow::Destroy()
{
    // Takes the same way as the user's closing, so that the window is also unregistered.
    m_owner.OnCancel();
}

CRurovBackwardsWnd::CRurovBackwardsWnd(wxWindow* parent) : CKZVDialog(kTemplate, parent)
{
    m_ResultStored = [] {
        // The application is looked up at each call, so the callback does nothing when there is
        // none.
        if (CColvexApp* app = AppIfAny()) app->UpdateValuesWnd();
    };
    // Each row gives the edit's id, the member, the unit and the decimals shown. The pointers lead
    // into this object and stay valid as long as it lives. A new number edit needs a row here as
    // well as a control in BuildControls; kImpulse has none because ShowFields writes it as text.
    m_Fields = {
        {1011, &m_dV[0], Unit::Velocity, 1},
        {1013, &m_dV[1], Unit::Velocity, 1},
        {1697, &m_dCourse[0], Unit::Angle, 1},
        {1698, &m_dCourse[1], Unit::Angle, 1},
        {1666, &m_dYaw[0], Unit::Angle, 1},
        {1667, &m_dYaw[1], Unit::Angle, 1},
        {1072, &m_dYawRate[0], Unit::AngVel, 2},
        {1073, &m_dYawRate[1], Unit::AngVel, 2},
        {1657, &m_dVPost[0], Unit::Velocity, 1},
        {1075, &m_dVPost[1], Unit::Velocity, 1},
        {1076, &m_dCoursePost[0], Unit::Angle, 1},
        {1077, &m_dCoursePost[1], Unit::Angle, 1},
        {1078, &m_dYawPost[0], Unit::Angle, 1},
        {1079, &m_dYawPost[1], Unit::Angle, 1},
        {1080, &m_dYawRatePost[0], Unit::AngVel, 2},
        {1081, &m_dYawRatePost[1], Unit::AngVel, 2},
        {1087, &m_dYawRateInd[0], Unit::AngVel, 2},
        {1088, &m_dYawRateInd[1], Unit::AngVel, 2},
        {1051, &m_dEES[0], Unit::Velocity, 1},
        {1053, &m_dEES[1], Unit::Velocity, 1},
        {1052, &m_dLeverArm[0], Unit::Length, 2},
        {1054, &m_dLeverArm[1], Unit::Length, 2},
        {1055, &m_dImpulseDir[0], Unit::AngleNormalised, 1},
        {1056, &m_dImpulseDir[1], Unit::AngleNormalised, 1},
        {1057, &m_dDeformation[0], Unit::Depth, 2},
        {1058, &m_dDeformation[1], Unit::Depth, 2},
        {1059, &m_dStiffness[0], Unit::Stiffness, 1},
        {1060, &m_dStiffness[1], Unit::Stiffness, 1},
        {3401, &m_dDeltaV[0], Unit::Velocity, 1},
        {3402, &m_dDeltaV[1], Unit::Velocity, 1},
        {3301, &m_dImpactPointSpeed[0], Unit::Velocity, 1},
        {3302, &m_dImpactPointSpeed[1], Unit::Velocity, 1},
        {1065, &m_dDuration[0], Unit::Plain, 3},
        {1066, &m_dDuration[1], Unit::Plain, 3},
        {1067, &m_dDecel[0], Unit::Decel, 2},
        {1068, &m_dDecel[1], Unit::Decel, 2},
        {1070, &m_dRestitution, Unit::Plain, 2},
        {1071, &m_dSepSpeed, Unit::Velocity, 1},
        {1074, &m_dFrictionRatio, Unit::Plain, 2},
        {kPlaneAngleXY, &m_dPlaneAngleXY, Unit::Angle, 1},
        {kPlaneAngleZ, &m_dPlaneAngleZ, Unit::Angle, 1},
        {kImpactX, &m_dImpactPoint[0], Unit::Length, 2},
        {kImpactY, &m_dImpactPoint[1], Unit::Length, 2},
        {kImpactZ, &m_dImpactPoint[2], Unit::Length, 2},
    };
    SetTitle(LoadAppString(kStrCaption));
    BuildControls();
    g_pRurovBackwardsWnd = this;
    g_pRurovBackwardsDlg = this;
    SetRurovToolShare(kRurovToolBackwardWindow, true);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
    BindEscapeToCancel(this);
}

CRurovBackwardsWnd::~CRurovBackwardsWnd()
{
    // Covers a window that is destroyed without OnCancel, for example along with its parent.
    Unregister();
}

void CRurovBackwardsWnd::Unregister()
{
    // The comparison makes a second call harmless and keeps an old window, destroyed late, from
    // clearing the registration of a newer one.
    if (g_pRurovBackwardsWnd != this) return;
    g_pRurovBackwardsWnd = nullptr;
    g_pRurovBackwardsDlg = nullptr;
    SetRurovToolShare(kRurovToolBackwardWindow, false);
}

void CRurovBackwardsWnd::BuildControls()
{
    auto label = [this](int id, const wxString& text) {
        // Labels with an id are found again by ReplaceUnitLabels; 0 is for those whose text needs
        // no unit change.
        return new wxStaticText(this, id > 0 ? ui::ToWindowId(id) : wxID_ANY, text);
    };
    auto edit = [this](int id) {
        return new KZVLib::CKZVNumEdit(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(70, -1));
    };

    // Three columns filled in the order of the Add calls, so every row below has to add exactly
    // three items.
    auto* top = new wxFlexGridSizer(3, 4, 4);
    top->Add(label(0, L""));
    m_pCars[0] = new CFzCombo(this, ui::ToWindowId(kCar1));
    m_pCars[1] = new CFzCombo(this, ui::ToWindowId(kCar2));
    top->Add(m_pCars[0], 0, wxEXPAND);
    top->Add(m_pCars[1], 0, wxEXPAND);

    // One row per quantity of both vehicles: label, vehicle 1, vehicle 2.
    const struct {
        int label;
        const wchar_t* text;
        int id1, id2;
    } rows[] = {
        {1673, L"v [km/h]", 1011, 1013},
        {0, L"\u03BD [\u00B0]", 1697, 1698},
        {0, L"\u03C8 [\u00B0]", 1666, 1667},
        {1679, L"\u03C9 [rad/s]", 1072, 1073},
        {1674, L"v' [km/h]", 1657, 1075},
        {0, L"\u03BD' [\u00B0]", 1076, 1077},
        {0, L"\u03C8' [\u00B0]", 1078, 1079},
        {1680, L"\u03C9' [rad/s]", 1080, 1081},
        {1681, L"\u03C9ind [rad/s]", 1087, 1088},
        {1003, L"EES [km/h]", kEES1, kEES2},
        {1378, L"N [m]", 1052, 1054},
        {0, L"\u03C1 [\u00B0]", 1055, 1056},
        {1701, L"s [m]", 1057, 1058},
        {kStiffnessLabel, L"c [kN/m]", 1059, 1060},
        {1675, L"\u0394v [km/h]", 3401, 3402},
        {1676, L"vSt [km/h]", 3301, 3302},
        {0, L"t [s]", 1065, 1066},
        {1702, L"a [m/s\u00B2]", 1067, 1068},
    };
    for (const auto& row : rows) {
        top->Add(label(row.label, row.text), 0, wxALIGN_CENTER_VERTICAL);
        top->Add(edit(row.id1));
        top->Add(edit(row.id2));
    }

    // The collision's own quantities: label, value, and the texts beside k and vSep.
    const struct {
        int label;
        const wchar_t* text;
        int id;
        int beside;
    } singles[] = {
        {kImpulseLabel, L"S [Ns]", kImpulse, 0}, {0, L"k", 1070, kRatio},
        {1705, L"vSep [km/h]", 1071, kRelSpeed}, {0, L"R", 1074, 0},
        {0, L"Txy [\u00B0]", kPlaneAngleXY, 0},  {1712, L"Tz [\u00B0]", kPlaneAngleZ, 0},
        {1706, L"x [m]", kImpactX, 0},           {1707, L"y [m]", kImpactY, 0},
        {1708, L"z [m]", kImpactZ, 0},
    };
    for (const auto& s : singles) {
        top->Add(label(s.label, s.text), 0, wxALIGN_CENTER_VERTICAL);
        top->Add(edit(s.id));
        if (s.beside) {
            auto* beside = new wxTextCtrl(this, ui::ToWindowId(s.beside), wxString(), wxDefaultPosition, wxSize(70, -1),
                                          wxTE_READONLY);
            top->Add(beside);
        } else {
            // Fills the third column, so that the next quantity starts on a new row.
            top->Add(label(0, L""));
        }
    }

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* model = new wxChoice(this, ui::ToWindowId(kModel));
    column->Add(model, 0, wxALL | wxEXPAND, 4);
    column->Add(new wxCheckBox(this, ui::ToWindowId(kTakeData), L"ID_1649"), 0, wxALL, 4);
    auto* given = new wxBoxSizer(wxHORIZONTAL);
    given->Add(new wxRadioButton(this, ui::ToWindowId(kCourse1Given), L"ID_1715", wxDefaultPosition, wxDefaultSize,
                                 wxRB_GROUP),
               0, wxALL, 4);
    given->Add(new wxRadioButton(this, ui::ToWindowId(kCourse2Given), L"ID_1716"), 0, wxALL, 4);
    column->Add(given);
    column->Add(top, 0, wxALL, 4);
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    tools->Add(new wxCheckBox(this, ui::ToWindowId(kImpactPointTool), L"ID_1665"), 0, wxALL, 4);
    tools->Add(new wxCheckBox(this, ui::ToWindowId(kContactPlaneTool), L"ID_1668"), 0, wxALL, 4);
    column->Add(tools);
    m_pStatus = new wxStaticText(this, ui::ToWindowId(kStatus), wxString(), wxDefaultPosition, wxSize(260, -1));
    column->Add(m_pStatus, 0, wxALL | wxEXPAND, 4);
    column->Add(new wxButton(this, ui::ToWindowId(kCalculate), LoadAppString(kStrCalculate)), 0, wxALL | wxALIGN_RIGHT,
                4);
    SetSizerAndFit(column);
}

KZVLib::CKZVNumEdit* CRurovBackwardsWnd::Edit(int id) const
{
    return ui::FindControlAs<KZVLib::CKZVNumEdit>(this, id);
}

// The layout is built with metric unit texts, which are exchanged here for those of the chosen
// unit system. The labels must exist already, and the window is sized again at the end.
void CRurovBackwardsWnd::ReplaceUnitLabels()
{
    WxDialogItemTexts texts(this);
    if (const KZVLib::CKZVWinApp* app = AppObject()) {
        for (int id : {1679, 1680, 1681}) {
            std::wstring text = texts.GetItemText(id);
            app->ReplaceAngVelUnitString(text);
            texts.SetItemText(id, text);
        }
    }
    for (int id : {1673, 1674, 1003, 1675, 1676, 1705}) ReplaceVelUnitDlgItem(texts, id);
    for (int id : {1378, 1706, 1707, 1708}) ReplaceWayUnitDlgItem(texts, id);
    ReplaceWayUnitDlgItemIn(texts, 1701);
    ReplaceAccelUnitDlgItem(texts, 1702);
    // These two labels are replaced whole. They go with g_N2Lbf in ShowFields and g_Npm2Lbpin in
    // Factor, and have to change together with them.
    if (IsImperial()) {
        texts.SetItemText(kImpulseLabel, L"lb-s");
        texts.SetItemText(kStiffnessLabel, L"lb/in");
    }
    for (int id : kHiddenLabels)
        if (wxWindow* w = ui::FindControl(this, id)) w->Hide();
    // The language's texts are longer than the placeholders the layout was made for.
    GetSizer()->SetSizeHints(this);
}

int CRurovBackwardsWnd::OnInitDialog()
{
    // Stays raised during the whole start, so that filling the lists and edits does not set off
    // calculations on half-restored values.
    ++m_nBusy;
    CKZVDialog::OnInitDialog();
    ReplaceUnitLabels();
    const int dblClick = fw::AppProfile().GetInt(L"KINVST", L"USEDBLCLICK", 0);
    for (int id : {kEES1, kEES2}) {
        KZVLib::CKZVNumEdit* ees = Edit(id);
        // The profile setting picks one of two ways to switch an EES between given and computed: 0
        // offers the context menu, anything else the double click. Both edits start locked, and
        // RestoreInputs opens those stored as given.
        ees->m_bDblClkToggle = dblClick != 0;
        ees->m_bContextMenu = dblClick == 0;
        ees->m_bInputOff = 1;
        ees->UpdateState();
    }
    m_pStatus->SetForegroundColour(KZVLib::ToWxColour(kStatusColour));
    m_pStatus->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    m_pCars[0]->FillCarList(0);
    m_pCars[1]->FillCarList(1);
    if (auto* model = ui::FindControlAs<wxChoice>(this, kModel)) {
        model->Clear();
        for (uint32_t s : {kStrModel0, kStrModel1, kStrModel2}) model->Append(LoadAppString(s));
    }
    Move(0, GetPosition().y);

    for (int k = 0; k < 3; ++k) m_dImpactPoint[k] = g_ImpactPoint[k];
    // The range check relies on Momentum being the lowest and AngularMomentum the highest model; a
    // stored mode outside falls back to Momentum.
    m_nModel =
        g_ImpactParams.mode >= Momentum && g_ImpactParams.mode <= AngularMomentum ? g_ImpactParams.mode : Momentum;
    // RestoreInputs looks the stored values up by vehicle, so the pair has to be read from the
    // lists first.
    ReadPair();
    RestoreInputs();

    m_nStatus = 0;
    m_strStatus.clear();
    // The restored members have to reach the edits before ReadFields below, which would otherwise
    // overwrite them with what the empty edits hold.
    ShowFields();
    if (m_bTakeData) TakePathData();
    ReadFields();
    Solve();
    UpdateControls();
    ShowFields();
    RedrawPlanView();
    UpdateControls();
    --m_nBusy;
    return 1;
}

void CRurovBackwardsWnd::RestoreInputs()
{
    m_bTakeData = g_ImpactParams.fromPathBackwards;
    for (int i = 0; i < 2; ++i) {
        // i is the vehicle's place in this window, slot its number among all vehicles. The tables
        // in g_ImpactParams go by slot, so the values follow a vehicle whichever list it is chosen
        // in.
        const int slot = m_nCar[i];
        if (!IsCarIndex(slot)) continue;
        m_dVPost[i] = g_ImpactParams.postSpeed[slot];
        m_dCoursePost[i] = g_ImpactParams.postCourse[slot];
        m_dYawPost[i] = g_ImpactParams.postYaw[slot];
        m_dYawRatePost[i] = g_ImpactParams.postYawRate[slot];
        const double ees = g_ImpactParams.ees[slot];
        // The sign only marks the origin: -12.5 comes back as 12.5 with the edit open, 12.5 as
        // 12.5 with the edit locked. signbit also tells -0.0 from 0.0, so a given zero stays
        // given, which a test for less than zero would lose.
        m_dEES[i] = std::fabs(ees);
        if (m_nModel != MomentumEnergy) {
            // Given values are stored negated; a fresh table's 0 was never given.
            SetReadOnly(i == 0 ? kEES1 : kEES2, !std::signbit(ees));
        }
        // Only in this model is one of the two courses an entry, so only here are they restored.
        if (m_nModel == MomentumEnergy) m_dCourse[i] = g_ImpactParams.preCourse[slot];
    }
    if (m_nModel != Momentum) m_dRestitution = g_ImpactParams.coeffRest;
    if (m_nModel == AngularMomentum) m_dYawRate[0] = m_dYawRate[1] = 0.0;
}

// The factor from the member's unit to the display unit. DoDataExchange multiplies by it to show
// and divides by it to read, so it must not be zero.
double CRurovBackwardsWnd::Factor(Unit unit) const
{
    const KZVLib::CKZVWinApp* app = AppObject();
    switch (unit) {
    case Unit::Velocity: return g_Mps2Vel;
    case Unit::Angle:
    case Unit::AngleNormalised: return kRadToDeg;
    case Unit::AngVel: return app ? app->GetRadps2Gradps() : kRadToDeg;
    case Unit::Length: return g_m2Ft;
    case Unit::Depth: return g_m2In;
    // In metric units 0.001 turns N/m into kN/m: 250000 is shown as 250.
    case Unit::Stiffness: return IsImperial() ? g_Npm2Lbpin : 0.001;
    case Unit::Decel: return app ? app->GetMpss2G() : 1.0;
    case Unit::Plain: break;
    }
    return 1.0;
}

void CRurovBackwardsWnd::DoDataExchange(ui::DataExchange* pDX)
{
    CKZVDialog::DoDataExchange(pDX);
    ui::DDX_CBIndex(pDX, kModel, m_nModel);
    // An empty selection or an index outside the three models would reach the calculation, so it
    // is set to Momentum.
    if (pDX->m_bSaveAndValidate && (m_nModel < Momentum || m_nModel > AngularMomentum)) m_nModel = Momentum;
    ui::DDX_Check(pDX, kTakeData, m_bTakeData);
    ui::DDX_Check(pDX, kImpactPointTool, m_bTool[0]);
    ui::DDX_Check(pDX, kContactPlaneTool, m_bTool[1]);
    auto* course1 = ui::FindControlAs<wxRadioButton>(this, kCourse1Given);
    auto* course2 = ui::FindControlAs<wxRadioButton>(this, kCourse2Given);
    if (course1 && course2) {
        if (pDX->m_bSaveAndValidate) {
            m_nGivenCourse = course2->GetValue() ? 1 : 0;
        } else {
            course1->SetValue(m_nGivenCourse == 0);
            course2->SetValue(m_nGivenCourse != 0);
        }
    }
    if (pDX->m_bSaveAndValidate) {
        ReadPair();
    } else {
        // Selects only where the list shows another vehicle, so a list that is already right is
        // left alone.
        for (int i = 0; i < 2; ++i)
            if (m_pCars[i]->GetSelCar() != m_nCar[i]) m_pCars[i]->SelectCar(m_nCar[i]);
    }
    for (const Field& f : m_Fields) {
        const double factor = Factor(f.unit);
        double shown = *f.value;
        // Only the number shown is brought into range; the member keeps its angle until the edit
        // is read.
        if (f.unit == Unit::AngleNormalised) shown = NormaliseAngle(shown);
        shown *= factor;
        DDX_Double(pDX, f.id, shown, f.decimals);
        // With km/h shown, 36 in the edit becomes 10 m/s in the member.
        if (pDX->m_bSaveAndValidate) *f.value = shown / factor;
    }
}

void CRurovBackwardsWnd::ReadPair()
{
    for (int i = 0; i < 2; ++i) m_nCar[i] = m_pCars[i]->GetSelCar();
}

bool CRurovBackwardsWnd::ReadFields()
{
    const bool read = UpdateData(true);
    // The given state is the edits' input state; vehicle 2's counts only
    // while vehicle 1's is computed.
    const KZVLib::CKZVNumEdit* ees1 = Edit(kEES1);
    const KZVLib::CKZVNumEdit* ees2 = Edit(kEES2);
    // An edit that is open for input counts as given. With both open the flags become true and
    // false, so at most one EES is given.
    m_bEESGiven[0] = ees1 && !ees1->m_bInputOff;
    m_bEESGiven[1] = ees2 && !ees2->m_bInputOff && !m_bEESGiven[0];
    return read;
}

void CRurovBackwardsWnd::ShowFields()
{
    UpdateData(false);
    m_pStatus->SetLabel(m_strStatus);
    // These texts are not in m_Fields, so the exchange does not reach them. They are for show only
    // and are never read back.
    WxDialogItemTexts texts(this);
    texts.SetItemText(kImpulse, fw::FromUtf8(KZVLib::FormatC("%.1f", m_Impulse.Length() * g_N2Lbf)));
    texts.SetItemText(kRatio, TwoDecimals(m_dSpeedRatio));
    texts.SetItemText(kRelSpeed, TwoDecimals(m_dRelSpeedShown));
}

void CRurovBackwardsWnd::SetReadOnly(int id, bool readOnly)
{
    KZVLib::CKZVNumEdit* edit = Edit(id);
    // An edit already in the wanted state is left alone, so UpdateState runs only on a real
    // change; an id without a number edit is ignored.
    if (!edit || edit->m_bInputOff == int(readOnly)) return;
    edit->m_bInputOff = readOnly ? 1 : 0;
    edit->UpdateState();
}

// Sets the locks from the model, the given course and the path-data box. These members have to be
// current, so after a click or a new selection ReadFields comes first.
void CRurovBackwardsWnd::UpdateControls()
{
    const bool energy = m_nModel == MomentumEnergy;
    for (int id : {1011, 1013, 1666, 1667, 1078, 1079}) SetReadOnly(id, true);
    // In the energy model exactly one course is open: with m_nGivenCourse 0 that is edit 1697, and
    // 1698 is locked. In the other models both are locked.
    SetReadOnly(1697, !(energy && m_nGivenCourse == 0));
    SetReadOnly(1698, !(energy && m_nGivenCourse == 1));
    for (int id : {1072, 1073}) SetReadOnly(id, energy);
    // While the path supplies the motion after the impact, typed values would be overwritten at
    // the next calculation, so these edits are locked.
    for (int id : {1657, 1075, 1076, 1077, 1080, 1081}) SetReadOnly(id, m_bTakeData != 0);
    // The other models leave both edits as they are, because there the lock itself carries the
    // user's choice of a given EES, which ReadFields picks up.
    if (energy) {
        SetReadOnly(kEES1, false);
        SetReadOnly(kEES2, false);
    }
    // Results in every model, so they are locked whatever is chosen.
    for (int id : {1052, 1054, 1055, 1056, 1057, 1058,          1059, 1060, 3401, 3402, 3301,
                   3302, 1065, 1066, 1067, 1068, int(kImpulse), 1070, 1071, 1074, 1087, 1088})
        SetReadOnly(id, true);
    for (int id : {kCourse1Given, kCourse2Given})
        if (wxWindow* radio = ui::FindControl(this, id)) radio->Enable(energy);
    for (int id : {kPlaneAngleZ, kImpactZ}) {
        if (wxWindow* w = ui::FindControl(this, id)) {
            w->Enable(false);
            w->Hide();
        }
    }
}

void CRurovBackwardsWnd::TakePathData()
{
    TakeFromPathBackwards();
    // Shown at once, because a following ReadFields takes the members from the edits and would
    // bring the old values back.
    ShowFields();
}

// Reading comes before the path data, so that the path's values win over what the edits hold. The
// locks and the display follow the solution. m_nBusy is a counter and not a flag because callers
// such as OnCommand may have raised it already; redraw 0 leaves the plan view as it is.
int CRurovBackwardsWnd::Recalculate(int redraw)
{
    ++m_nBusy;
    ReadFields();
    if (m_bTakeData) TakePathData();
    Solve();
    UpdateControls();
    ShowFields();
    if (redraw) RedrawPlanView();
    --m_nBusy;
    return 1;
}

void CRurovBackwardsWnd::CalculateFromButton()
{
    // The impact point is checked here, ahead of the calculation; leaving a field goes straight to
    // Recalculate.
    const double point[2] = {g_ImpactPoint.x, g_ImpactPoint.y};
    ::ValidateImpactPoint(point);
    Recalculate(1);
}

// Switches a plan-view tool on or off after a click on its box. The two tools exclude each other:
// switching one on clears the other's flag, and ShowFields then takes the tick away. ReadFields
// has to come first, as it brings the new state of the box into m_bTool.
void CRurovBackwardsWnd::SelectTool(int id, int drawAction, int other)
{
    ReadFields();
    const bool on = m_bTool[id == kImpactPointTool ? 0 : 1] != 0;
    // Drops a pick already begun, so that the new action does not start halfway through the old
    // one.
    ResetPickStates();
    if (on) {
        g_DrawHandler.SetCurrDrawAction(drawAction);
        // The pair goes into globals, where it can be found outside this window while the tool is
        // active.
        g_RurovCar1 = m_nCar[0];
        g_RurovCar2 = m_nCar[1];
        m_bTool[other == kImpactPointTool ? 0 : 1] = 0;
    } else {
        g_DrawHandler.SetCurrDrawAction(kDrawDefault);
    }
    ShowFields();
}

void CRurovBackwardsWnd::RedrawPlanView()
{
    if (CColvexView* view = ThePlanView()) view->Invalidate();
}

bool CRurovBackwardsWnd::OnCommand(int code, int id, wxWindow* control)
{
    // Controls can send notifications while the window is being built or torn down; these go to
    // the base class only.
    if (m_bClosing || !IsInitialized()) return CKZVDialog::OnCommand(code, id, control);
    if (code == ui::EN_KILLFOCUS) {
        // Focus moved by a handler's own message or field check is no entry.
        if (m_nBusy) return false;
        const auto recalculates = [id] {
            for (int f : kRecalculatingFields)
                if (f == id) return true;
            return false;
        };
        if (id == kImpactX || id == kImpactY || id == kImpactZ) {
            // Raised while the fields are read, since a field check may move the focus and bring
            // another EN_KILLFOCUS. It is lowered again before Recalculate, which does its own
            // counting.
            ++m_nBusy;
            ReadFields();
            // The id's distance from kImpactX is the coordinate's index, so the three ids have to
            // stay consecutive. Only the coordinate just left is written; the other two keep their
            // values.
            g_ImpactPoint[id - kImpactX] = m_dImpactPoint[id - kImpactX];
            --m_nBusy;
            Recalculate(1);
            return false;
        }
        if (id == kPlaneAngleXY) {
            ++m_nBusy;
            ReadFields();
            // The plane is kept as a unit vector and not as an angle: 0° gives (1, 0) and 90°
            // gives (0, 1). The member is in radians already.
            g_ContactPlaneDir = Tensa::Vector2d(std::cos(m_dPlaneAngleXY), std::sin(m_dPlaneAngleXY));
            --m_nBusy;
            Recalculate(1);
            return false;
        }
        if (id == kPlaneAngleZ) {
            ++m_nBusy;
            ReadFields();
            g_ContactPlanePsi = m_dPlaneAngleZ;
            --m_nBusy;
            Recalculate(1);
            return false;
        }
        if (recalculates()) Recalculate(1);
        return false;
    }
    if (m_nBusy) return CKZVDialog::OnCommand(code, id, control);

    if (code == ui::BN_CLICKED) {
        // Every way out of the switch has to lower the counter again, which is why the default
        // case does so before it returns. A count left raised would block all later calculations.
        ++m_nBusy;
        switch (id) {
        case kCalculate: CalculateFromButton(); break;
        case kCourse1Given:
        case kCourse2Given:
            // Reads the new choice first, so that UpdateControls opens the right course edit
            // before the calculation.
            ReadFields();
            UpdateControls();
            CalculateFromButton();
            break;
        // Ticking the box fetches and shows the path's values and locks their edits, but
        // Recalculate is not called here. Clearing it keeps the values and opens the edits again.
        case kTakeData:
            ReadFields();
            if (m_bTakeData) TakePathData();
            UpdateControls();
            break;
        case kContactPlaneTool: SelectTool(id, kDrawContactPlane, kImpactPointTool); break;
        case kImpactPointTool: SelectTool(id, kDrawImpactPoint, kContactPlaneTool); break;
        default: --m_nBusy; return CKZVDialog::OnCommand(code, id, control);
        }
        --m_nBusy;
        return true;
    }
    if (code == ui::CBN_SELCHANGE) {
        if (id == kModel) {
            ++m_nBusy;
            ReadFields();
            // The new model's locks have to be in place before Recalculate, because its ReadFields
            // derives the given EES from whether the edits are open.
            UpdateControls();
            --m_nBusy;
            Recalculate(1);
            return true;
        }
        if (id == kCar1 || id == kCar2) {
            // A new pair alone does not recalculate.
            ReadPair();
            if (m_bTakeData) {
                ++m_nBusy;
                TakePathData();
                --m_nBusy;
            }
            return true;
        }
    }
    return CKZVDialog::OnCommand(code, id, control);
}

void CRurovBackwardsWnd::OnCancel()
{
    // A second call while the window is closing returns here, so it is destroyed only once.
    if (m_bClosing) return;
    m_bClosing = true;
    // Done before Destroy, so that the globals no longer point to a window about to go.
    Unregister();
    Destroy();
}
