/*
 * Edits the lane-change values 30 to 33 and 35 of the phase the braking dialog is working on,
 * reached through the shared slot of g_SeqHelper. FillFields converts them to display units into
 * m_dValue and the edits; OnCommand takes changes back, an edit's value when it loses the focus, a
 * direction or preset at once. An ordinary close checks the fields and hides the window, so the
 * same instance is shown again and OnRefresh has to reload it for another phase.
 */
#include "program/windows/manoeuvres/LaneChangeDlg.h"

#include "kzvlib/AppObject.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/DeviceMetrics.h"
#include "platform/ui/ControlLookup.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/manoeuvres/BrakeForcesDlg.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

LaneChangeDlgProc* g_hwndLaneChangeDlg = nullptr;

namespace {

constexpr int kStrCaption = 40320;
constexpr int kStrVehicleCaption = 400;
constexpr int kStrLengthMetric = 5205;
constexpr int kStrLengthImperial = 5206;
constexpr int kStrPresets = 2200;
constexpr int kEdits[4] = {IDC_LANE_OFFSET, IDC_LANE_ACCEL, IDC_LANE_RATE, IDC_LANE_SHARE};
// The phase values of the four edits.
constexpr int kValueIndex[4] = {31, 32, 33, 35};
// The shares of the steering manoeuvre the three presets give [%].
constexpr double kPresetShare[3] = {4.0, 2.5, 1.0};

int EditIndex(int id)
{
    for (int i = 0; i < 4; ++i)
        if (kEdits[i] == id) return i;
    return -1;
}

} // namespace

LaneChangeDlgProc::LaneChangeDlgProc(wxWindow* parent) : CKZVDialog(IDD_SEITENV, parent)
{
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxRESIZE_BORDER);
    SetTitle(LoadAppString(kStrCaption));
    const int flags = wxALL | wxALIGN_CENTER_VERTICAL;
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* direction = new wxBoxSizer(wxHORIZONTAL);
    direction->Add(
        new wxRadioButton(this, ui::ToWindowId(IDC_LANE_LEFT), "ID_112", wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
        0, flags, 4);
    direction->Add(new wxRadioButton(this, ui::ToWindowId(IDC_LANE_RIGHT), "ID_113"), 0, flags, 4);
    column->Add(direction);

    auto* grid = new wxFlexGridSizer(3, 2, 4);
    const wxString labels[4] = {"ID_322", "ID_323", "ID_324", "ID_325"};
    const wxString units[4] = {"[m]", "[m/s²]", "deg/s", "%"};
    const int unitIds[4] = {IDC_LANE_LENGTH_UNIT, IDC_LANE_ACCEL_UNIT, 0, 0};
    for (int i = 0; i < 4; ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, labels[i]), 0, flags, 2);
        grid->Add(new wxTextCtrl(this, ui::ToWindowId(kEdits[i]), wxEmptyString, wxDefaultPosition, wxSize(70, -1)), 0,
                  flags, 2);
        // The rate and share units have no id of their own, as nothing rewrites them later.
        grid->Add(new wxStaticText(this, unitIds[i] ? ui::ToWindowId(unitIds[i]) : wxID_ANY, units[i]), 0, flags, 2);
    }
    column->Add(grid, 0, wxALL, 4);

    auto* overtaking = new wxStaticBoxSizer(wxVERTICAL, this, "ID_321");
    auto* presets = new wxChoice(overtaking->GetStaticBox(), ui::ToWindowId(IDC_LANE_PRESET));
    for (int i = 0; i < 3; ++i) presets->Append(LoadAppString(kStrPresets + i));
    overtaking->Add(presets, 0, wxEXPAND | wxALL, 4);
    column->Add(overtaking, 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(column);
    Bind(wxEVT_CLOSE_WINDOW, &LaneChangeDlgProc::OnClose, this);
}

LaneChangeDlgProc::~LaneChangeDlgProc()
{
    if (g_hwndLaneChangeDlg == this) g_hwndLaneChangeDlg = nullptr;
}

CNewSeq50* LaneChangeDlgProc::GetPhase()
{
    return g_SeqHelper.phase[kSeqDlgBrakingForces];
}

double LaneChangeDlgProc::AccelFactor()
{
    const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp();
    // Without an application object accelerations are shown unconverted.
    return app ? app->GetMpss2G() : 1.0;
}

int LaneChangeDlgProc::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    OnRefresh();
    return 0;
}

void LaneChangeDlgProc::OnRefresh()
{
    g_hwndLaneChangeDlg = this;
    // The label returns to its metric text before each replacement, so a second refresh starts
    // from the same text as the first.
    m_items.SetItemText(IDC_LANE_ACCEL_UNIT, L"[m/s²]");
    ReplaceAccelUnitDlgItem(m_items, IDC_LANE_ACCEL_UNIT);
    m_items.SetItemText(IDC_LANE_LENGTH_UNIT, LoadAppString(g_m2Ft == 1.0 ? kStrLengthMetric : kStrLengthImperial));
    // Without the braking dialog just the unit labels are renewed; title, fields, place and focus
    // stay as they are.
    if (!g_hwndBrakeForcesDlg) return;
    // Entry 11 is the vehicle the sequence editor stores when a braking, acceleration or
    // drive-train phase is double-clicked.
    const int car = g_SeqDlgCar[11];
    SetTitle(LoadAppString(kStrVehicleCaption) + L" (" + (IsCarIndex(car) ? g_Cars[car].GetBoxName() : std::wstring()) +
             L")");
    if (CNewSeq50* phase = GetPhase()) FillFields(*phase);
    PlaceAtBrakingDialog();
    m_items.FocusItem(IDC_LANE_OFFSET);
    m_items.SelectItemText(IDC_LANE_OFFSET);
}

void LaneChangeDlgProc::FillFields(const CNewSeq50& phase)
{
    m_dValue[0] = phase.values[31] * g_m2Ft;
    m_dValue[1] = phase.values[32] * AccelFactor();
    m_dValue[2] = phase.values[33];
    m_dValue[3] = phase.values[35];
    for (int i = 0; i < 4; ++i) m_items.SetItemText(kEdits[i], Fixed2(m_dValue[i]));
    // Exactly 1.0 means right; -1.0, which OnCommand writes for left, and any other value such as
    // 0 show as left.
    const bool right = phase.values[30] == 1.0;
    ui::FindControlAs<wxRadioButton>(this, right ? IDC_LANE_RIGHT : IDC_LANE_LEFT)->SetValue(true);
    ShowPreset(phase);
}

void LaneChangeDlgProc::ShowPreset(const CNewSeq50& phase)
{
    const double share = phase.values[35];
    // A share counts as the first preset from 4.0, as the second from 2.5 and as the third below
    // that, so 3.0 shows the second.
    ui::FindControlAs<wxChoice>(this, IDC_LANE_PRESET)->SetSelection(share >= 4.0 ? 0 : share >= 2.5 ? 1 : 2);
}

void LaneChangeDlgProc::PlaceAtBrakingDialog()
{
    if (!g_hwndBrakeForcesDlg) return;
    const wxRect braking = g_hwndBrakeForcesDlg->GetScreenRect();
    const int height = GetSize().GetHeight();
    const int screen = fw::DeviceMetrics().Screen().vertRes;
    // Half the height has to fit below: with the braking dialog ending at row 899, a height of 300
    // and a screen of 1080, 900 + 150 fits and the dialog goes to row 900; ending at 949 it goes
    // above.
    if (braking.GetBottom() + 1 + height / 2 <= screen)
        Move(braking.GetLeft(), braking.GetBottom() + 1);
    else
        Move(braking.GetLeft(), braking.GetTop() - height);
}

bool LaneChangeDlgProc::OnCommand(int code, int id, wxWindow* control)
{
    CNewSeq50* phase = GetPhase();
    const int edit = EditIndex(id);
    if (edit >= 0) {
        if (code == ui::EN_SETFOCUS) {
            OnEditDoubleNotify(&m_items, code, id, 0.0, 0.0, &m_dValue[edit], nullptr, 1);
            m_items.SelectItemText(id);
            return true;
        }
        double min = -50.0, max = 50.0;
        // The offset limit is 50 m in the display unit, so it scales with the length factor; the
        // other limits are used as they stand.
        if (id == IDC_LANE_OFFSET)
            min = -50.0 * g_m2Ft, max = 50.0 * g_m2Ft;
        else if (id == IDC_LANE_RATE)
            min = 0.0, max = 360.0;
        else if (id == IDC_LANE_SHARE)
            min = 0.0;
        // A copy goes to the check, so m_dValue keeps its last accepted number when the input is
        // refused.
        double value = m_dValue[edit];
        if (OnEditDoubleNotify(&m_items, code, id, min, max, &value, nullptr, 1)) {
            m_dValue[edit] = value;
            // The phase is written when the edit loses the focus, not at each keystroke.
            if (code == ui::EN_KILLFOCUS && phase) {
                double stored = value;
                if (id == IDC_LANE_OFFSET)
                    stored = value * g_Ft2m;
                else if (id == IDC_LANE_ACCEL)
                    stored = value / AccelFactor();
                if (phase->values[kValueIndex[edit]] != stored) g_bDataModified = 1;
                phase->values[kValueIndex[edit]] = stored;
                if (id == IDC_LANE_SHARE) ShowPreset(*phase);
            }
        }
        return true;
    }
    if (id == IDC_LANE_PRESET && code == ui::CBN_SELCHANGE) {
        const int choice = ui::FindControlAs<wxChoice>(this, IDC_LANE_PRESET)->GetSelection();
        if (phase) {
            phase->values[35] = choice >= 0 && choice < 3 ? kPresetShare[choice] : 2.5;
            g_bDataModified = 1;
            // Refills the share's edit and m_dValue from the phase, so the new share must be
            // stored first.
            FillFields(*phase);
        }
        return true;
    }
    if ((id == IDC_LANE_LEFT || id == IDC_LANE_RIGHT) && code == ui::BN_CLICKED) {
        // Setting one button of the group clears the other.
        ui::FindControlAs<wxRadioButton>(this, id)->SetValue(true);
        if (phase) {
            phase->values[30] = id == IDC_LANE_RIGHT ? 1.0 : -1.0;
            g_bDataModified = 1;
        }
        return true;
    }
    return CKZVDialog::OnCommand(code, id, control);
}

bool LaneChangeDlgProc::OnCloseRequest()
{
    g_bDlgInputValid = 1;
    const double closing[4][2] = {{-50.0, 50.0}, {-50.0, 50.0}, {0.0, 360.0}, {0.0, 50.0}};
    for (int i = 0; i < 4; ++i) {
        // The numbers are checked and dropped: the phase received them when each edit lost the
        // focus.
        double value = 0.0;
        if (!ReadEditDouble(&m_items, kEdits[i], closing[i][0], closing[i][1], &value, nullptr, 1)) return false;
    }
    Hide();
    return true;
}

void LaneChangeDlgProc::OnClose(wxCloseEvent& event)
{
    // A refused close keeps the window; an accepted one has just hidden it, and Destroy follows
    // only when the close cannot be vetoed.
    if (!OnCloseRequest() && event.CanVeto()) {
        event.Veto();
        return;
    }
    if (!event.CanVeto()) Destroy();
}

LaneChangeDlgProc* CreateLaneChangeDlg(wxWindow* parent)
{
    // A second call returns the existing window and ignores parent.
    if (g_hwndLaneChangeDlg) return g_hwndLaneChangeDlg;
    auto* dlg = new LaneChangeDlgProc(parent);
    g_hwndLaneChangeDlg = dlg;
    dlg->InitDialog();
    return dlg;
}
