/*
 * Edits one braking or acceleration phase of a car: wheel levels, requested acceleration, ramp,
 * length, direction and the choice of steering or lane change. The request and the wheel levels
 * are two views of the same thing: SetLevelsFromDecel turns a request into levels, and
 * MeanAccOfLevels turns the levels back into the number shown. Edits and scroll bars write to the
 * phase and to the car's simulation levels together, then UpdateBrakeForcesMode brings the rest of
 * the window into line. Opening and closing the companion dialogs runs mostly through posted
 * commands, which act once the current event is done. Phase, car, request and pedal position live
 * in globals shared with other code.
 */
#include "program/windows/manoeuvres/BrakeForcesDlg.h"

#include "kzvlib/AppObject.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/DeviceMetrics.h"
#include "platform/ui/ControlLookup.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/manoeuvres/BrakeForcesLevels.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/manoeuvres/AccRealDlg.h"
#include "program/windows/manoeuvres/LaneChangeDlg.h"
#include "program/windows/manoeuvres/ManoeuvreWindows.h"
#include "program/windows/manoeuvres/SteeringDialogLink.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/ForwardRun.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Set before the dialog is initialised and cleared on closing before its deletion, so deferred
// calls can compare against it to learn whether their dialog is still the open one.
BrakeForcesDlgProc* g_hwndBrakeForcesDlg = nullptr;

// The index in this table is the wheel number, two per axle row, left field first. The same index
// selects the bar, the member values, the phase slot and the simulation level, so the tables must
// keep the same order.
const int kBrakeWheelEdits[10] = {672, 675, 678, 681, 685, 686, 688, 690, 693, 695};
const int kBrakeWheelBars[10] = {671, 674, 677, 680, 683, 684, 687, 689, 692, 694};
const int kBrakeAxleHeadings[5] = {670, 679, 682, 691, 696};

namespace {

constexpr int kSetUp = 10; // lParam of the commands the set-up posts
constexpr int kStrBraking = 1900;
constexpr int kStrAccelerating = 1901;
constexpr int kStrCaption = 40050;
constexpr int kStrLengthMetric = 5205;
constexpr int kStrLengthImperial = 5206;
constexpr int kWheelMax = 500; // [%]
constexpr int kLengthBarMax = 1000;
constexpr int kRequestBarMax = 15000;
// Arrow and page steps stop here, at a request of 10.0, while the bar itself ranges up to
// kRequestBarMax and a dragged thumb is taken as it comes.
constexpr int kRequestScrollMax = 10000;
// Scroll requests beyond those of the value entry.
constexpr int kScrollTop = 6;
constexpr int kScrollBottom = 7;

// The parent of the phase dialogs: the frame from the start on.
wxWeakRef<wxWindow> s_mainView;

// Factor from the internal acceleration to the unit on display: multiply to show, divide to read
// an entry. Without an application object it is 1.0, which leaves the number unchanged and the
// division defined.
double AccelFactor()
{
    const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp();
    return app ? app->GetMpss2G() : 1.0;
}

// Gives the wheel index of an edit field, or -1 for other controls. Id 681 gives 3, the right-hand
// field of the second axle row.
int WheelOfEdit(int id)
{
    for (int i = 0; i < 10; ++i)
        if (kBrakeWheelEdits[i] == id) return i;
    return -1;
}

int WheelOfBar(int id)
{
    for (int i = 0; i < 10; ++i)
        if (kBrakeWheelBars[i] == id) return i;
    return -1;
}

wxScrollBar* MakeBar(wxWindow* parent, int id, int width)
{
    return new wxScrollBar(parent, ui::ToWindowId(id), wxDefaultPosition, wxSize(width, -1), wxSB_HORIZONTAL);
}

wxTextCtrl* MakeEdit(wxWindow* parent, int id)
{
    return new wxTextCtrl(parent, ui::ToWindowId(id), wxEmptyString, wxDefaultPosition, wxSize(70, -1));
}

void SetBar(wxWindow* dlg, int id, int pos, int max)
{
    // A wxScrollBar reaches range minus thumb size at most. With a thumb of 1 the range must be
    // max + 1: for 500 it is 501, and the last position is 500.
    if (auto* bar = ui::FindControlAs<wxScrollBar>(dlg, id)) bar->SetScrollbar(pos, 1, max + 1, 1);
}

// The scroll request of a scroll event; the two ends get codes of their own.
int ScrollCode(const wxScrollEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLL_TOP) return kScrollTop;
    if (type == wxEVT_SCROLL_BOTTOM) return kScrollBottom;
    return ui::ScrollRequestOf(type);
}

// A request for the value entry's scrolling within [0, max]: the ends become thumb positions.
uint32_t ValueScrollRequest(int code, int thumb, int max)
{
    if (code == kScrollTop)
        code = ui::SB_THUMBPOSITION, thumb = 0;
    else if (code == kScrollBottom)
        code = ui::SB_THUMBPOSITION, thumb = max;
    // The request has the layout of a Windows scroll message: code in the low word, thumb position
    // in the high word. The bottom end with max 500 becomes a thumb position with 500 << 16.
    // Clamping to max keeps the position within its 16 bits.
    uint32_t request = static_cast<uint32_t>(code);
    if (code == ui::SB_THUMBPOSITION || code == ui::SB_THUMBTRACK)
        request |= static_cast<uint32_t>(static_cast<uint16_t>(std::clamp(thumb, 0, max))) << 16;
    return request;
}

} // namespace

BrakeForcesDlgProc::BrakeForcesDlgProc(wxWindow* parent, wxWindow* sequenceEditor)
    : CKZVDialog(IDD_BREMSKRAEFTE, parent), m_editor(sequenceEditor)
{
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxRESIZE_BORDER);
    SetTitle(LoadAppString(kStrCaption));
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_column = column;
    // The group flag starts a new set of exclusive buttons. Kind, direction and length unit each
    // begin one; without it, choosing a direction would clear the choice between braking and
    // accelerating.
    auto radio = [this](int id, const wxString& text, bool group) {
        return new wxRadioButton(this, ui::ToWindowId(id), text, wxDefaultPosition, wxDefaultSize,
                                 group ? wxRB_GROUP : 0);
    };
    auto check = [this](int id, const wxString& text) { return new wxCheckBox(this, ui::ToWindowId(id), text); };
    const int flags = wxALL | wxALIGN_CENTER_VERTICAL;

    auto* kind = new wxBoxSizer(wxHORIZONTAL);
    kind->Add(radio(IDC_BRK_BRAKING, "ID_51", true), 0, flags, 3);
    kind->Add(radio(IDC_BRK_ACCEL, "ID_52", false), 0, flags, 3);
    kind->Add(check(IDC_BRK_REAL, "ID_61"), 0, flags, 3);
    column->Add(kind);
    auto* direction = new wxBoxSizer(wxHORIZONTAL);
    direction->Add(radio(IDC_BRK_FORWARD, "ID_62", true), 0, flags, 3);
    direction->Add(radio(IDC_BRK_BACKWARD, "ID_63", false), 0, flags, 3);
    column->Add(direction);
    auto* steering = new wxBoxSizer(wxHORIZONTAL);
    steering->Add(check(IDC_BRK_STEERING, "ID_53"), 0, flags, 3);
    steering->Add(check(IDC_BRK_LANECHANGE, "ID_54"), 0, flags, 3);
    column->Add(steering);
    auto* ramp = new wxBoxSizer(wxHORIZONTAL);
    ramp->Add(new wxStaticText(this, wxID_ANY, "ID_55"), 0, flags, 3);
    ramp->Add(MakeEdit(this, IDC_BRK_RAMP), 0, flags, 3);
    column->Add(ramp);
    auto* length = new wxBoxSizer(wxHORIZONTAL);
    length->Add(new wxStaticText(this, wxID_ANY, "ID_64"), 0, flags, 3);
    length->Add(radio(IDC_BRK_SECONDS, "[s]", true), 0, flags, 3);
    length->Add(radio(IDC_BRK_METRES, " [m]", false), 0, flags, 3);
    length->Add(MakeEdit(this, IDC_BRK_LENGTH), 0, flags, 3);
    length->Add(MakeBar(this, IDC_BRK_LENGTH_BAR, 120), 1, flags, 3);
    column->Add(length, 0, wxEXPAND);
    auto* request = new wxBoxSizer(wxHORIZONTAL);
    request->Add(new wxStaticText(this, ui::ToWindowId(IDC_BRK_REQUEST_LABEL), "a[m/s²] :"), 0, flags, 3);
    request->Add(MakeEdit(this, IDC_BRK_REQUEST), 0, flags, 3);
    request->Add(new wxStaticText(this, wxID_ANY, "ID_60"), 0, flags, 3);
    request->Add(MakeBar(this, IDC_BRK_REQUEST_BAR, 120), 1, flags, 3);
    column->Add(request, 0, wxEXPAND);
    column->Add(new wxStaticText(this, ui::ToWindowId(IDC_BRK_HEADING), "ID_59"), 0, wxALL, 3);
    column->Add(new wxStaticLine(this, ui::ToWindowId(IDC_BRK_SEPARATOR)), 0, wxEXPAND | wxLEFT | wxRIGHT, 3);
    const wxString headings[5] = {"ID_56", "ID_57", "ID_58", "ID_65", "ID_66"};
    for (int a = 0; a < 5; ++a) {
        auto* axle = new wxBoxSizer(wxVERTICAL);
        axle->Add(new wxStaticText(this, ui::ToWindowId(kBrakeAxleHeadings[a]), headings[a]), 0,
                  wxALIGN_CENTER_HORIZONTAL | wxTOP, 3);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(MakeBar(this, kBrakeWheelBars[2 * a], 100), 1, flags, 3);
        row->Add(MakeEdit(this, kBrakeWheelEdits[2 * a]), 0, flags, 3);
        row->Add(MakeEdit(this, kBrakeWheelEdits[2 * a + 1]), 0, flags, 3);
        row->Add(MakeBar(this, kBrakeWheelBars[2 * a + 1], 100), 1, flags, 3);
        axle->Add(row, 0, wxEXPAND | wxBOTTOM, 5);
        column->Add(axle, 0, wxEXPAND);
        // The sizer of each axle is kept so that FitBrakeForcesDlgHeight can show or hide the row
        // as a whole.
        m_axleRows[a] = axle;
    }
    SetSizerAndFit(column);

    // Scroll events of a wxScrollBar rise to the parent window, so one handler on the dialog
    // serves the wheel, length and request bars; OnScroll tells them apart by control id.
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
          wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_TOP,
          wxEVT_SCROLL_BOTTOM})
        Bind(type, &BrakeForcesDlgProc::OnScroll, this);
    Bind(wxEVT_CLOSE_WINDOW, &BrakeForcesDlgProc::OnClose, this);
}

BrakeForcesDlgProc::~BrakeForcesDlgProc()
{
    // A successor may already be registered when this dialog is finally deleted, and its pointer
    // must survive.
    if (g_hwndBrakeForcesDlg == this) g_hwndBrakeForcesDlg = nullptr;
}

CNewSeq50* BrakeForcesDlgProc::GetPhase() const
{
    return g_SeqHelper.phase[kSeqDlgBrakingForces];
}

CCar* BrakeForcesDlgProc::GetCar() const
{
    // The index comes from the shared sequence state and is checked before use; callers get null
    // when it names no car.
    const int car = g_SeqDlgCar[11];
    return IsCarIndex(car) ? &g_Cars[car] : nullptr;
}

bool BrakeForcesDlgProc::IsChecked(int id) const
{
    // Works for check boxes and radio buttons alike; an id with neither behind it counts as not
    // checked.
    wxWindow* control = ui::FindControl(this, id);
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) return box->GetValue();
    if (auto* button = dynamic_cast<wxRadioButton*>(control)) return button->GetValue();
    return false;
}

void BrakeForcesDlgProc::SetChecked(int id, bool checked)
{
    wxWindow* control = ui::FindControl(this, id);
    // A radio button is only ever switched on here; it goes off when another of its group is
    // chosen, so false is ignored for it. SetValue sends no event in wxWidgets, so OnCommand does
    // not run and the phase stays untouched.
    if (auto* box = dynamic_cast<wxCheckBox*>(control))
        box->SetValue(checked);
    else if (auto* button = dynamic_cast<wxRadioButton*>(control); button && checked)
        button->SetValue(true);
}

bool BrakeForcesDlgProc::IsAccelerating() const
{
    return IsChecked(IDC_BRK_ACCEL);
}

bool BrakeForcesDlgProc::IsDriveTrainMode() const
{
    // Both controls must be asked, because the box can stay ticked while the braking button is
    // chosen.
    return IsAccelerating() && IsChecked(IDC_BRK_REAL);
}

void BrakeForcesDlgProc::PostCommand(int id, int lParam)
{
    // A closed dialog waits for its deletion; what it posted is void by then.
    CallAfter([this, id, lParam] {
        if (g_hwndBrakeForcesDlg == this) OnPostedCommand(id, lParam);
    });
}

int BrakeForcesDlgProc::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    OnRefresh(m_nInitArg);
    return 0;
}

void BrakeForcesDlgProc::UpdateCaption()
{
    const CCar* car = GetCar();
    SetTitle(LoadAppString(kStrCaption) + L" (" + (car ? car->GetBoxName() : std::wstring()) + L")");
}

void BrakeForcesDlgProc::UpdateCarColumn()
{
    if (g_SeqHelper.windows) g_SeqHelper.windows->UpdateCarColumn(g_SeqDlgCar[11]);
}

// Loads the whole window from the phase and brings the companion dialogs into line with it. The
// mode buttons are set first because the fill routines further down ask the buttons, not the
// phase, whether this is drive-train mode. An argument of 1 leaves the window where it stands;
// other values move it beside the editor.
void BrakeForcesDlgProc::OnRefresh(int arg)
{
    g_hwndBrakeForcesDlg = this;
    // Written afresh before the unit is replaced, so that a repeated refresh starts from the same
    // text.
    m_items.SetItemText(IDC_BRK_REQUEST_LABEL, L"a[m/s²] :");
    ReplaceAccelUnitDlgItem(m_items, IDC_BRK_REQUEST_LABEL);
    CNewSeq50* phase = GetPhase();
    CCar* car = GetCar();
    if (!phase || !car) return;

    if (phase->type == SeqType::Braking) {
        SetChecked(IDC_BRK_BRAKING, true);
        SetChecked(IDC_BRK_FORWARD, true);
    } else {
        SetChecked(IDC_BRK_ACCEL, true);
        SetChecked(IDC_BRK_REAL, phase->type == SeqType::DriveTrain);
        if (phase->type == SeqType::DriveTrain) PostCommand(IDC_BRK_CMD_SHIFT);
        // Slot 29 is the direction: 1.0 means backward, other values count as forward.
        SetChecked(phase->values[29] == 1.0 ? IDC_BRK_BACKWARD : IDC_BRK_FORWARD, true);
    }
    m_items.SetItemText(IDC_BRK_METRES, L" " + LoadAppString(g_m2Ft == 1.0 ? kStrLengthMetric : kStrLengthImperial));
    UpdateCaption();

    const int mode = phase->GetSteeringLaneChange();
    SteeringDialogLink* steeringDlg = TheSteeringDialog();
    // Steering angles and lane change exclude each other, so each branch opens one companion and
    // closes the other; with neither mode both go. The commands posted here carry kSetUp, which
    // tells OnPostedCommand that the call comes from loading and not from a click.
    if (mode == SteerMode::Angles) {
        if (steeringDlg && !steeringDlg->Exists()) steeringDlg->Create(this);
        SetChecked(IDC_BRK_STEERING, true);
        PostCommand(IDC_BRK_CMD_STEERING, kSetUp);
    } else {
        SetChecked(IDC_BRK_STEERING, false);
        if (steeringDlg) steeringDlg->Destroy();
        if (mode == SteerMode::LaneChange) {
            // A newly made dialog is asked to close at once; the command posted below shows and
            // fills it after this refresh.
            if (!g_hwndLaneChangeDlg) CreateLaneChangeDlg(GetParent())->OnCloseRequest();
            SetChecked(IDC_BRK_LANECHANGE, true);
            PostCommand(IDC_BRK_CMD_LANECHANGE, kSetUp);
        } else {
            SetChecked(IDC_BRK_LANECHANGE, false);
            CloseLaneChangeDlg();
        }
    }

    car->UpdateSeqMue(static_cast<int>(phase->sortKey));
    // The phase holds percentages and the simulation fractions, so 80 becomes 0.8. Wheels beyond
    // those a phase stores are set to 0, so that no level of an earlier phase stays behind.
    for (int i = 0; i < kMaxWheels; ++i) car->m_Sim.level[i] = i < kSeqWheels ? phase->values[i] / 100.0 : 0.0;
    // A drive-train phase keeps its request as a fraction in slot 0: 0.8 gives a request of 8.0,
    // which is shown as 80 and puts the bar at 8000. Otherwise the request is worked back from the
    // car's mean acceleration, without its sign, and so needs the levels set just above.
    g_BrakeDlgRequest = phase->type == SeqType::DriveTrain
                            ? phase->values[0] * 10.0
                            : DecelFromRearLevel(IsAccelerating(), *car, std::fabs(car->CalcMeanAcc()));

    // The order matters. UpdateBrakeForcesMode uses the request and levels set above, and in
    // drive-train mode it sets the ramp slot to 0, which the time fields then read. The time
    // fields also place the request bar, and this later position is the one that stays.
    FillBrakeLevelFields();
    UpdateBrakeForcesMode();
    FillBrakeTimeFields();
    FitBrakeForcesDlgHeight();
    if (arg != 1) MoveBesideEditor();
}

// A lighter refresh for levels changed elsewhere. It reloads the fields but leaves the mode
// buttons, the car's simulation levels and the stored request as they are.
void BrakeForcesDlgProc::OnUpdateLevels()
{
    CNewSeq50* phase = GetPhase();
    CCar* car = GetCar();
    if (!phase || !car) return;
    car->UpdateSeqMue(static_cast<int>(phase->sortKey));
    FillBrakeLevelFields();
    UpdateBrakeForcesMode();
    FillBrakeTimeFields();
}

void BrakeForcesDlgProc::MoveBesideEditor()
{
    wxWindow* editor = m_editor.get();
    if (!editor) return;
    const wxRect edge = editor->GetScreenRect();
    const int width = GetSize().GetWidth();
    const int screen = fw::DeviceMetrics().Screen().horzRes;
    // The window goes to the right of the editor when at least half of its width fits. With a
    // right edge of 1199, a width of 400 and a screen of 1920, 1200 + 200 fits and the left edge
    // becomes 1200; a right edge of 1799 gives 2000, so it goes to the left, but not beyond 0.
    if (edge.GetRight() + 1 + width / 2 <= screen)
        Move(edge.GetRight() + 1, edge.GetTop());
    else
        Move(std::max(0, edge.GetLeft() - width), edge.GetTop());
}

void BrakeForcesDlgProc::FillBrakeTimeFields()
{
    const CNewSeq50* phase = GetPhase();
    if (!phase) return;
    // The scope operator is needed: the member of the same name hides the free function that does
    // the reckoning.
    const BrakeTimeFields f = ::FillBrakeTimeFields(*phase);
    m_dRamp = f.ramp;
    m_dLength = f.length;
    m_nLengthPos = f.lengthPos;
    m_items.SetItemText(IDC_BRK_RAMP, Fixed2(f.ramp));
    m_items.SetItemText(IDC_BRK_LENGTH, Fixed2(f.length));
    SetBar(this, IDC_BRK_LENGTH_BAR, f.lengthPos, kLengthBarMax);
    SetBar(this, IDC_BRK_REQUEST_BAR, f.pedalPos, kRequestBarMax);
}

void BrakeForcesDlgProc::FillBrakeLevelFields()
{
    const CNewSeq50* phase = GetPhase();
    const CCar* car = GetCar();
    // In drive-train mode slots 1 to 3 hold the shift time and engine speeds, so reading them as
    // wheel percentages would fill the fields with nonsense; the wheel rows are hidden then
    // anyway.
    if (!phase || !car || IsDriveTrainMode()) return;
    const BrakeLevelFields f = ::FillBrakeLevelFields(*phase, *car);
    SetChecked(f.seconds ? IDC_BRK_SECONDS : IDC_BRK_METRES, true);
    // Two wheels per axle, and just the axles reported for this car; the fields of hidden rows
    // keep their old contents.
    for (int i = 0; i < 2 * f.axles; ++i) {
        m_dWheel[i] = f.percent[i];
        m_nWheelPos[i] = f.pos[i];
        m_items.SetItemText(kBrakeWheelEdits[i], Fixed2(f.percent[i]));
        SetBar(this, kBrakeWheelBars[i], f.pos[i], kWheelMax);
    }
}

// Brings heading, enabled controls, request field and bar into line with the chosen buttons. Code
// that changes a level or the request calls it afterwards. Outside drive-train mode the number
// shown is reckoned from the car's simulation levels, so these must be current before the call.
void BrakeForcesDlgProc::UpdateBrakeForcesMode()
{
    CNewSeq50* phase = GetPhase();
    CCar* car = GetCar();
    if (!phase || !car) return;
    const bool accelerating = IsAccelerating();
    m_items.SetItemText(IDC_BRK_HEADING, LoadAppString(accelerating ? kStrAccelerating : kStrBraking));
    for (const int id : {IDC_BRK_REAL, IDC_BRK_FORWARD, IDC_BRK_BACKWARD}) EnableDlgItem(id, accelerating);
    bool driveTrain = false;
    if (accelerating && IsChecked(IDC_BRK_REAL)) {
        driveTrain = true;
        // The request runs in tenths here: 8.0 is shown as 80. The ramp does not apply to the
        // drive train, so its slot is set to 0 and the field is disabled below.
        m_dRequest = g_BrakeDlgRequest * 10.0;
        phase->values[26] = 0.0;
        m_items.SetItemText(IDC_BRK_RAMP, Fixed2(0.0));
    } else {
        g_BrakeDlgMeanAcc = MeanAccOfLevels(*car, !accelerating);
        // The mean acceleration stays in its internal unit in the global; the display unit is
        // applied to the member alone.
        m_dRequest = g_BrakeDlgMeanAcc * AccelFactor();
    }
    m_items.SetItemText(IDC_BRK_REQUEST, Fixed2(m_dRequest));
    // The bar counts thousandths of the request, so 6.5 puts the thumb at 6500.
    SetBar(this, IDC_BRK_REQUEST_BAR, static_cast<int>(g_BrakeDlgRequest * 1000.0), kRequestBarMax);
    EnableDlgItem(IDC_BRK_RAMP, !driveTrain);
    // In drive-train mode the number is no longer an acceleration, so the label with that unit is
    // hidden.
    if (wxWindow* label = ui::FindControl(this, IDC_BRK_REQUEST_LABEL)) label->Show(!driveTrain);
    // Posted in either mode: the handler looks at the buttons when it runs and then shows or
    // closes the shift dialog.
    PostCommand(IDC_BRK_CMD_SHIFT);
    FitBrakeForcesDlgHeight();
}

void BrakeForcesDlgProc::FitBrakeForcesDlgHeight()
{
    const CCar* car = GetCar();
    const int axles = car ? BrakeDlgAxles(*car) : 1;
    const bool driveTrain = IsDriveTrainMode();
    // Drive-train mode has no wheel levels, so the axle rows disappear entirely; otherwise the
    // car's axles remain, or one row without a car. Layout and Fit must follow, or the window
    // would keep its old height.
    for (int a = 0; a < 5; ++a) m_column->Show(m_axleRows[a], !driveTrain && a < axles, true);
    m_column->Layout();
    Fit();
}

void BrakeForcesDlgProc::SetSteeringMode(int mode)
{
    if (CNewSeq50* phase = GetPhase()) phase->SetSterringLaneChange(mode);
}

void BrakeForcesDlgProc::CloseLaneChangeDlg()
{
    if (g_hwndLaneChangeDlg && g_hwndLaneChangeDlg->IsShown()) g_hwndLaneChangeDlg->OnCloseRequest();
}

void BrakeForcesDlgProc::CloseShiftDlg()
{
    if (g_hwndAccRealDlg && g_hwndAccRealDlg->IsShown()) g_hwndAccRealDlg->Close();
}

void BrakeForcesDlgProc::StoreLength(double entry)
{
    CNewSeq50* phase = GetPhase();
    if (!phase) return;
    // The sign carries the unit: a distance is stored positive and a time negative. An entry of
    // 3.5 becomes -3.5 with seconds chosen, and 3.5 times g_Ft2m with the length unit chosen.
    const double stored = IsChecked(IDC_BRK_METRES) ? entry * g_Ft2m : -entry;
    if (stored != phase->values[28]) g_bDataModified = 1;
    phase->values[28] = stored;
}

// Handles edit fields first, for whatever notification they send, and then button clicks; the rest
// goes to the base class. Phase and car can be null, so each branch tests them before writing.
bool BrakeForcesDlgProc::OnCommand(int code, int id, wxWindow* control)
{
    CNewSeq50* phase = GetPhase();
    CCar* car = GetCar();
    const int wheel = WheelOfEdit(id);
    if (wheel >= 0) {
        double value = m_dWheel[wheel];
        WxScrollBarLink bar(ui::FindControlAs<wxScrollBar>(this, kBrakeWheelBars[wheel]));
        if (OnEditDoubleNotify(&m_items, code, id, 0.0, kWheelMax, &value, &bar, 1)) {
            m_dWheel[wheel] = value;
            // The bar has whole steps, so the position drops the fraction: 79.6 gives 79 while the
            // member keeps 79.6.
            m_nWheelPos[wheel] = static_cast<int>(value);
            // Phase and car change when the field is left, so half-typed numbers do not reach
            // them. The percentage and the simulation fraction are set together because the mean
            // acceleration below is reckoned from the car.
            if (code == ui::EN_KILLFOCUS && phase && car) {
                if (phase->values[wheel] != value) g_bDataModified = 1;
                phase->values[wheel] = value;
                car->m_Sim.level[wheel] = value / 100.0;
                UpdateBrakeForcesMode();
            }
        }
        return true;
    }
    switch (id) {
    case IDC_BRK_REQUEST: {
        if (IsDriveTrainMode()) {
            double value = g_BrakeDlgRequest * 10.0;
            WxScrollBarLink bar(ui::FindControlAs<wxScrollBar>(this, IDC_BRK_REQUEST_BAR));
            if (OnEditDoubleNotify(&m_items, code, id, 0.0, 110.0, &value, &bar, 10) && phase) {
                // The entry is a percentage: 95 gives a request of 9.5 and 0.95 in slot 0.
                // OnRefresh multiplies the slot by 10 to get the same request back.
                g_BrakeDlgRequest = value / 10.0;
                phase->values[0] = value / 100.0;
            }
            // Held back until the field is left, because the update rewrites the text the user is
            // still typing.
            if (code == ui::EN_KILLFOCUS) UpdateBrakeForcesMode();
        } else {
            double value = m_dRequest;
            if (OnEditDoubleNotify(&m_items, code, id, 0.0, 20.0, &value, nullptr, 1) && code == ui::EN_KILLFOCUS &&
                phase && car) {
                g_bDataModified = 1;
                // The entry is taken back to the internal unit and spread over the wheels. The
                // update that follows reckons the request anew from these levels, so the field
                // shows what the levels yield and not simply the number typed.
                SetLevelsFromDecel(*car, phase, value / AccelFactor(), false);
                UpdateBrakeForcesMode();
                FillBrakeLevelFields();
            }
        }
        return true;
    }
    case IDC_BRK_RAMP: {
        double value = m_dRamp;
        if (OnEditDoubleNotify(&m_items, code, id, 0.0, 10.0, &value, nullptr, 1)) {
            m_dRamp = value;
            if (code == ui::EN_KILLFOCUS && phase) {
                if (phase->values[26] != value) g_bDataModified = 1;
                phase->values[26] = value;
            }
        }
        return true;
    }
    case IDC_BRK_LENGTH: {
        double value = m_dLength;
        WxScrollBarLink bar(ui::FindControlAs<wxScrollBar>(this, IDC_BRK_LENGTH_BAR));
        if (OnEditDoubleNotify(&m_items, code, id, 0.0, 3000.0, &value, &bar, 1)) {
            m_dLength = value;
            if (code == ui::EN_KILLFOCUS) StoreLength(value);
        }
        return true;
    }
    default: break;
    }
    if (code != ui::BN_CLICKED) return CKZVDialog::OnCommand(code, id, control);

    switch (id) {
    case IDC_BRK_ACCEL:
        if (!phase) return true;
        for (const int item : {IDC_BRK_REAL, IDC_BRK_FORWARD, IDC_BRK_BACKWARD}) EnableDlgItem(item, 1);
        // Without the drive-train box the levels must be derived anew for accelerating. The
        // command runs after this handler, when the type has been set.
        if (!IsChecked(IDC_BRK_REAL)) PostCommand(IDC_BRK_REAL);
        phase->type = SeqType::Acceleration;
        UpdateCaption();
        UpdateCarColumn();
        SetChecked(IDC_BRK_ACCEL, true);
        g_bDataModified = 1;
        m_items.FocusItem(IDC_BRK_LENGTH);
        UpdateBrakeForcesMode();
        return true;
    case IDC_BRK_BRAKING:
        if (!phase) return true;
        for (const int item : {IDC_BRK_REAL, IDC_BRK_FORWARD, IDC_BRK_BACKWARD}) EnableDlgItem(item, 0);
        phase->type = SeqType::Braking;
        UpdateCaption();
        UpdateCarColumn();
        SetChecked(IDC_BRK_BRAKING, true);
        // The braking button is already chosen when this runs, so the command takes its second
        // branch: it keeps the braking type and derives the wheel levels from the request bar.
        PostCommand(IDC_BRK_REAL);
        g_bDataModified = 1;
        m_items.FocusItem(IDC_BRK_LENGTH);
        UpdateBrakeForcesMode();
        return true;
    case IDC_BRK_REAL: OnPostedCommand(IDC_BRK_REAL, 0); return true;
    case IDC_BRK_STEERING:
    case IDC_BRK_LANECHANGE: {
        if (!phase) return true;
        const bool steering = id == IDC_BRK_STEERING;
        const int other = steering ? IDC_BRK_LANECHANGE : IDC_BRK_STEERING;
        SteeringDialogLink* steeringDlg = TheSteeringDialog();
        // The clicked box has already changed when the notification arrives, so this is the new
        // state.
        const bool on = IsChecked(id);
        // Ticking one box takes the other one off. The stored mode is reset as well, because the
        // posted command enters its own mode only when it finds a negative one.
        if (on && IsChecked(other)) {
            SetChecked(other, false);
            SetSteeringMode(SteerMode::None);
            if (steering)
                CloseLaneChangeDlg();
            else if (steeringDlg)
                steeringDlg->Destroy();
        }
        if (steering) {
            if (on) {
                PostCommand(IDC_BRK_CMD_STEERING);
                CloseLaneChangeDlg();
            } else {
                if (phase->GetSteeringLaneChange() >= 0) SetSteeringMode(SteerMode::None);
                if (steeringDlg) steeringDlg->Destroy();
            }
        } else {
            if (on) {
                PostCommand(IDC_BRK_CMD_LANECHANGE);
                if (steeringDlg) steeringDlg->Destroy();
            } else {
                SetSteeringMode(SteerMode::None);
                CloseLaneChangeDlg();
            }
        }
        g_bDataModified = 1;
        UpdateCarColumn();
        return true;
    }
    case IDC_BRK_FORWARD:
    case IDC_BRK_BACKWARD:
        // Slot 29 as OnRefresh reads it: 0.0 forward, 1.0 backward.
        if (phase) phase->values[29] = IsChecked(IDC_BRK_FORWARD) ? 0.0 : 1.0;
        return true;
    case IDC_BRK_METRES:
    case IDC_BRK_SECONDS: {
        double value = m_dLength;
        WxScrollBarLink bar(ui::FindControlAs<wxScrollBar>(this, IDC_BRK_LENGTH_BAR));
        // The number in the field stays, but its meaning changes with the unit, so it is read and
        // stored again: 20 goes from -20 for seconds to 20 times g_Ft2m for a length.
        if (ReadEditDouble(&m_items, IDC_BRK_LENGTH, 0.0, 3000.0, &value, &bar, 1)) {
            m_dLength = value;
            StoreLength(value);
        }
        g_bDataModified = 1;
        m_items.FocusItem(IDC_BRK_LENGTH);
        return true;
    }
    default: return CKZVDialog::OnCommand(code, id, control);
    }
}

// Runs commands after the event that posted them, and also a direct click on the drive-train box.
// Phase and car are looked up here, not at posting time, since the selection may have changed in
// between.
void BrakeForcesDlgProc::OnPostedCommand(int id, int lParam)
{
    CNewSeq50* phase = GetPhase();
    CCar* car = GetCar();
    if (!phase || !car) return;
    switch (id) {
    case IDC_BRK_REAL:
        if (IsChecked(IDC_BRK_REAL) && IsAccelerating()) {
            SetRealAccPhaseDefaults(*phase);
        } else {
            phase->type = IsAccelerating() ? SeqType::Acceleration : SeqType::Braking;
            // The bar is the source of the request here: a position of 6000 gives a request of 6.0
            // and 0.6 in slot 0, from which the wheel levels follow. Without the bar the last
            // known position is used.
            if (auto* bar = ui::FindControlAs<wxScrollBar>(this, IDC_BRK_REQUEST_BAR))
                g_BrakeDlgPedalPos = bar->GetThumbPosition();
            g_BrakeDlgRequest = g_BrakeDlgPedalPos / 1000.0;
            phase->values[0] = g_BrakeDlgRequest / 10.0;
            SetLevelsFromDecel(*car, phase, g_BrakeDlgRequest, true);
            FillBrakeLevelFields();
        }
        UpdateBrakeForcesMode();
        break;
    case IDC_BRK_CMD_LANECHANGE: {
        m_items.FocusItem(IDC_BRK_LENGTH);
        // Slots 30 to 36 serve both lane change and steering angles, so a phase coming from
        // another mode gets a fresh set of defaults, while one already in this mode keeps its
        // entries. The test must come before the mode is set, or the defaults would never be
        // written.
        if (phase->GetSteeringLaneChange() != SteerMode::LaneChange) {
            const double defaults[7] = {-1.0, 3.0, 4.0, 5.0, 0.0, 2.5, 0.0};
            std::copy(std::begin(defaults), std::end(defaults), phase->values + 30);
        }
        if (phase->GetSteeringLaneChange() < 0) SetSteeringMode(SteerMode::LaneChange);
        LaneChangeDlgProc* lane = g_hwndLaneChangeDlg ? g_hwndLaneChangeDlg : CreateLaneChangeDlg(GetParent());
        UpdateCarColumn();
        // A click shows the dialog in every case. A command from loading shows it only if the
        // phase has a mode above None by now.
        if (lParam != kSetUp || phase->GetSteeringLaneChange() > SteerMode::None) {
            lane->Show();
            lane->OnRefresh();
        } else {
            lane->OnCloseRequest();
        }
        break;
    }
    case IDC_BRK_CMD_STEERING: {
        m_items.FocusItem(IDC_BRK_LENGTH);
        // The same seven slots as for the lane change, filled with the starting values for
        // steering angles unless the phase already holds such angles.
        if (phase->GetSteeringLaneChange() != SteerMode::Angles) {
            const double defaults[7] = {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0};
            std::copy(std::begin(defaults), std::end(defaults), phase->values + 30);
        }
        if (phase->GetSteeringLaneChange() < 0) SetSteeringMode(SteerMode::Angles);
        SteeringDialogLink* steeringDlg = TheSteeringDialog();
        if (steeringDlg && !steeringDlg->Exists()) steeringDlg->Create(this);
        UpdateCarColumn();
        if (steeringDlg) {
            if (lParam != kSetUp || phase->GetSteeringLaneChange() > SteerMode::None)
                steeringDlg->LoadCarValues();
            else
                steeringDlg->Destroy();
        }
        break;
    }
    case IDC_BRK_CMD_SHIFT:
        // Decided by the buttons at the time of running, so several of these commands queued one
        // after another end in the same state.
        if (IsDriveTrainMode())
            ShowAccRealDlg(GetParent());
        else
            CloseShiftDlg();
        break;
    default: break;
    }
}

void BrakeForcesDlgProc::OnScroll(wxScrollEvent& event)
{
    const int id = ui::ControlId(dynamic_cast<wxWindow*>(event.GetEventObject()));
    const int code = ScrollCode(event);
    const int thumb = event.GetPosition();
    CNewSeq50* phase = GetPhase();
    CCar* car = GetCar();
    if (id == IDC_BRK_REQUEST_BAR) {
        // The end of a drag marks the data as changed; OnRequestScroll then leaves the position as
        // it was and just renews the fields.
        if (code == ui::SB_ENDSCROLL) g_bDataModified = 1;
        OnRequestScroll(code, thumb);
        return;
    }
    const int wheel = WheelOfBar(id);
    if (wheel < 0 && id != IDC_BRK_LENGTH_BAR) {
        event.Skip();
        return;
    }
    if (code == ui::SB_ENDSCROLL) {
        // After a wheel or length bar is released, the pedal position follows the mean
        // acceleration, rounded to the nearest step: 6.4237 gives 6424. The next arrow step on the
        // request bar then starts from there.
        g_BrakeDlgPedalPos = static_cast<int32_t>(g_BrakeDlgMeanAcc * 1000.0 + 0.5);
        return;
    }
    WxScrollBarLink bar(ui::FindControlAs<wxScrollBar>(this, id));
    double value = 0.0;
    if (id == IDC_BRK_LENGTH_BAR) {
        OnValueScroll(&m_items, ValueScrollRequest(code, thumb, kLengthBarMax), &bar, &m_nLengthPos, 0, kLengthBarMax,
                      IDC_BRK_LENGTH, &value, 1);
        m_dLength = value;
        StoreLength(value);
        m_items.FocusItem(IDC_BRK_LENGTH);
        return;
    }
    // OnValueScroll gets the wheel's position and value to work on, the bar's request and the
    // field to write to; the value is then carried into member, car and phase together, as for a
    // typed entry.
    OnValueScroll(&m_items, ValueScrollRequest(code, thumb, kWheelMax), &bar, &m_nWheelPos[wheel], 0, kWheelMax,
                  kBrakeWheelEdits[wheel], &value, 1);
    m_dWheel[wheel] = value;
    if (phase && car) {
        car->m_Sim.level[wheel] = value / 100.0;
        phase->values[wheel] = value;
        if (id == kBrakeWheelBars[0]) FillBrakeLevelFields();
        UpdateBrakeForcesMode();
    }
    m_items.FocusItem(kBrakeWheelEdits[wheel]);
}

void BrakeForcesDlgProc::OnRequestScroll(int code, int thumb)
{
    // Steps start from the stored position, not from the bar. An arrow moves by 100, which is 0.1
    // of the request, and a page by 1000, which is 1.0.
    int pos = g_BrakeDlgPedalPos;
    switch (code) {
    case ui::SB_LINEUP: pos = std::clamp(pos - 100, 0, kRequestScrollMax); break;
    case ui::SB_LINEDOWN: pos = std::clamp(pos + 100, 0, kRequestScrollMax); break;
    case ui::SB_PAGEUP: pos = std::clamp(pos - 1000, 0, kRequestScrollMax); break;
    case ui::SB_PAGEDOWN: pos = std::clamp(pos + 1000, 0, kRequestScrollMax); break;
    case ui::SB_THUMBPOSITION:
    case ui::SB_THUMBTRACK: pos = thumb; break;
    case kScrollTop: pos = kRequestScrollMax; break;
    case kScrollBottom: pos = 0; break;
    default: break;
    }
    CNewSeq50* phase = GetPhase();
    CCar* car = GetCar();
    g_BrakeDlgPedalPos = pos;
    g_BrakeDlgRequest = pos / 1000.0;
    if (!phase || !car) return;
    // A page step from 6400 gives 7400, a request of 7.4 and 0.74 in slot 0; drive-train mode
    // shows this as 74.
    phase->values[0] = g_BrakeDlgRequest / 10.0;
    // Skipped for the drive train, whose phase uses the wheel slots for shift time and engine
    // speeds.
    if (!IsDriveTrainMode()) SetLevelsFromDecel(*car, phase, g_BrakeDlgRequest, true);
    FillBrakeLevelFields();
    UpdateBrakeForcesMode();
    m_items.FocusItem(IDC_BRK_LENGTH);
}

// Checks the fields in use before letting the dialog go. A refused entry vetoes an ordinary close
// but not a forced one. The values read here are not stored; the entries reach the phase through
// OnCommand and OnScroll.
void BrakeForcesDlgProc::OnClose(wxCloseEvent& event)
{
    g_bDlgInputValid = 1;
    std::vector<int> fields;
    if (!IsDriveTrainMode()) {
        const CCar* car = GetCar();
        // Just the wheel fields of visible axle rows are checked, so the user is not held up by a
        // field that cannot be seen.
        const int wheels = 2 * (car ? BrakeDlgAxles(*car) : 1);
        fields.assign(kBrakeWheelEdits, kBrakeWheelEdits + wheels);
    }
    fields.insert(fields.end(), {IDC_BRK_RAMP, IDC_BRK_LENGTH, IDC_BRK_REQUEST});
    for (const int id : fields) {
        // The limits must match those used for the same fields in OnCommand, or an accepted entry
        // could block the closing.
        double max = kWheelMax;
        if (id == IDC_BRK_RAMP)
            max = 10.0;
        else if (id == IDC_BRK_LENGTH)
            max = 3000.0;
        else if (id == IDC_BRK_REQUEST)
            max = IsDriveTrainMode() ? 110.0 : 20.0;
        double value = 0.0;
        // One message at a time: the first refused field keeps the dialog open.
        if (!ReadEditDouble(&m_items, id, 0.0, max, &value, nullptr, 1)) break;
    }
    if (!g_bDlgInputValid && event.CanVeto()) {
        event.Veto();
        return;
    }
    if (CNewSeq50* phase = GetPhase()) phase->SetSterringLaneChange(phase->GetSteeringLaneChange());
    // Unregistered before the companions close and before Destroy, which deletes a top-level
    // window later; commands still queued see that they no longer apply.
    if (g_hwndBrakeForcesDlg == this) g_hwndBrakeForcesDlg = nullptr;
    if (SteeringDialogLink* steeringDlg = TheSteeringDialog()) steeringDlg->Destroy();
    CloseShiftDlg();
    CloseLaneChangeDlg();
    Hide();
    Destroy();
}

// Opens the dialog for the phase in the shared slot, which must be filled beforehand. A visible
// predecessor is asked to close first, the shift dialog before it.
BrakeForcesDlgProc* OpenBrakeForcesDlg(wxWindow* sequenceEditor)
{
    if (g_hwndAccRealDlg && g_hwndAccRealDlg->IsShown()) g_hwndAccRealDlg->Close();
    if (g_hwndBrakeForcesDlg && g_hwndBrakeForcesDlg->IsShown()) g_hwndBrakeForcesDlg->Close();
    // Still registered means that the predecessor did not go, for instance because a refused entry
    // vetoed its close. It is then loaded anew in place instead of opening a second one.
    if (g_hwndBrakeForcesDlg) {
        g_hwndBrakeForcesDlg->Show();
        g_hwndBrakeForcesDlg->OnRefresh(1);
        return g_hwndBrakeForcesDlg;
    }
    // The main frame is the preferred parent; the editor stands in when no frame was installed or
    // it is gone.
    auto* dlg = new BrakeForcesDlgProc(s_mainView ? s_mainView.get() : sequenceEditor, sequenceEditor);
    g_hwndBrakeForcesDlg = dlg;
    dlg->m_nInitArg = 0;
    dlg->InitDialog();
    dlg->Show();
    // A second load once the dialog is on screen; the argument 1 keeps the position chosen during
    // set-up. The comparison drops the call if another dialog has taken over or this one has
    // closed.
    dlg->CallAfter([dlg] {
        if (g_hwndBrakeForcesDlg == dlg) dlg->OnRefresh(1);
    });
    return dlg;
}

void UpdateBrakeForcesDlgLevels()
{
    // Callers need not know whether the dialog is open; without one nothing happens.
    if (g_hwndBrakeForcesDlg) g_hwndBrakeForcesDlg->OnUpdateLevels();
}

void InstallBrakeForcesDialogs(wxWindow* frame)
{
    s_mainView = frame;
    // The opener passes on just the editor; the dialog finds phase and car through the shared
    // sequence state, so the other two arguments are not used.
    ThePhaseDialogOpeners().brakingForces = [](wxWindow* editor, int, CNewSeq50*) { OpenBrakeForcesDlg(editor); };
}
