/*
 * Edits the shift-up speed, shift-down speed and shift time of the phase that the braking dialog
 * is working on. Values go from the phase into the members and text fields in FillAccRealFields,
 * and come back through OnCommand as the user edits, or through OnClose, which can check the three
 * fields once more. Phase and car are looked up afresh through shared globals, so the window keeps
 * no pointer to them. It relies on the braking dialog being visible: a refresh without it queues a
 * close. An ordinary close just hides the window, and ShowAccRealDlg uses it again.
 */
#include "program/windows/manoeuvres/AccRealDlg.h"

#include "platform/fw/DeviceMetrics.h"
#include "platform/ui/ControlLookup.h"
#include "program/core/AppHelpers.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/manoeuvres/BrakeForcesDlg.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

AccRealDlgProc* g_hwndAccRealDlg = nullptr;

namespace {

constexpr int kStrCaption = 40470;
constexpr int kStrVehicleCaption = 2800;
constexpr int kRpmMin = 1000;
constexpr int kRpmMax = 20000;

} // namespace

AccRealDlgProc::AccRealDlgProc(wxWindow* parent) : CKZVDialog(IDD_ACCREALDLG, parent)
{
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxRESIZE_BORDER);
    SetTitle(LoadAppString(kStrCaption));
    const int flags = wxALL | wxALIGN_CENTER_VERTICAL;
    auto* grid = new wxFlexGridSizer(4, 2, 4);
    const int edits[2] = {IDC_ACCREAL_UP, IDC_ACCREAL_DOWN};
    const int bitmaps[2] = {256, 1219};
    for (int i = 0; i < 2; ++i) {
        const wxBitmap picture = KZVLib::LoadLibraryBitmap(bitmaps[i]);
        // The grid has four columns and fills cell by cell, so a missing picture still needs an
        // empty cell, or the texts and the edit field would slide one column to the left.
        if (picture.IsOk())
            grid->Add(new wxStaticBitmap(this, wxID_ANY, picture), 0, flags, 2);
        else
            grid->AddSpacer(0);
        grid->Add(new wxStaticText(this, wxID_ANY, "ID_471"), 0, flags, 2);
        grid->Add(new wxTextCtrl(this, ui::ToWindowId(edits[i]), wxEmptyString, wxDefaultPosition, wxSize(70, -1)), 0,
                  flags, 2);
        grid->Add(new wxStaticText(this, wxID_ANY, "ID_456"), 0, flags, 2);
    }
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_472"), 0, flags, 2);
    grid->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_ACCREAL_TIME), wxEmptyString, wxDefaultPosition, wxSize(70, -1)),
              0, flags, 2);
    grid->Add(new wxStaticText(this, wxID_ANY, "[s]"), 0, flags, 2);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 6);
    SetSizerAndFit(column);
    Bind(wxEVT_CLOSE_WINDOW, &AccRealDlgProc::OnClose, this);
}

AccRealDlgProc::~AccRealDlgProc()
{
    if (g_hwndAccRealDlg == this) g_hwndAccRealDlg = nullptr;
}

CNewSeq50* AccRealDlgProc::GetPhase()
{
    // The slot is the one the braking dialog edits; it can be null, so the callers test it before
    // use.
    return g_SeqHelper.phase[kSeqDlgBrakingForces];
}

int AccRealDlgProc::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    g_hwndAccRealDlg = this;
    FillAccRealFields();
    if (g_hwndBrakeForcesDlg && g_hwndBrakeForcesDlg->IsShown()) PlaceAtBrakingDialog();
    return 0;
}

void AccRealDlgProc::FillAccRealFields()
{
    const CNewSeq50* phase = GetPhase();
    if (!phase) return;
    // In a drive-train phase slot 1 is the shift time and slots 2 and 3 are the engine speeds. For
    // other phase types the braking dialog keeps wheel percentages in the same slots.
    m_nUp = static_cast<int>(phase->values[2]);
    m_nDown = static_cast<int>(phase->values[3]);
    m_dTime = phase->values[1];
    m_items.SetItemText(IDC_ACCREAL_UP, std::to_wstring(m_nUp));
    m_items.SetItemText(IDC_ACCREAL_DOWN, std::to_wstring(m_nDown));
    m_items.SetItemText(IDC_ACCREAL_TIME, Fixed2(m_dTime));
    const int car = g_SeqDlgCar[11];
    SetTitle(LoadAppString(kStrVehicleCaption) + L" (" + (IsCarIndex(car) ? g_Cars[car].GetBoxName() : std::wstring()) +
             L")");
}

void AccRealDlgProc::PlaceAtBrakingDialog()
{
    const wxRect braking = g_hwndBrakeForcesDlg->GetScreenRect();
    const int height = GetSize().GetHeight();
    const int screen = fw::DeviceMetrics().Screen().vertRes;
    // The window goes below when at least half of its height fits there. With a braking bottom of
    // 899, a height of 200 and a screen of 1080, 900 + 100 fits and the top becomes 900; a bottom
    // of 999 gives 1100, so it goes above.
    if (braking.GetBottom() + 1 + height / 2 <= screen)
        Move(braking.GetLeft(), braking.GetBottom() + 1);
    else
        Move(std::max(0, braking.GetLeft()), braking.GetTop() - height);
}

void AccRealDlgProc::OnRefresh()
{
    // The close is queued, not called, so it runs after the caller has finished, including the
    // Show that follows in ShowAccRealDlg.
    if (g_hwndBrakeForcesDlg && g_hwndBrakeForcesDlg->IsShown())
        FillAccRealFields();
    else
        CallAfter([this] { Close(); });
}

bool AccRealDlgProc::OnCommand(int code, int id, wxWindow* control)
{
    CNewSeq50* phase = GetPhase();
    if (id == IDC_ACCREAL_UP || id == IDC_ACCREAL_DOWN) {
        int& field = id == IDC_ACCREAL_UP ? m_nUp : m_nDown;
        // The check works on a copy, so a refused entry leaves the member and the phase as they
        // were.
        int value = field;
        if (OnEditIntNotify(&m_items, id, code, kRpmMin, kRpmMax, &value)) {
            field = value;
            if (phase) {
                if (id == IDC_ACCREAL_UP)
                    phase->SetShiftUpRpm(value);
                else
                    phase->SetShiftDownRpm(value);
                g_bDataModified = 1;
            }
        }
        return true;
    }
    if (id == IDC_ACCREAL_TIME) {
        double value = m_dTime;
        // Unlike the engine speeds, the time is taken over when the field loses the focus, not at
        // earlier notifications.
        if (OnEditDoubleNotify(&m_items, code, id, 0.0, 10.0, &value, nullptr, 1) && code == ui::EN_KILLFOCUS) {
            m_dTime = value;
            if (phase) {
                phase->values[1] = value;
                g_bDataModified = 1;
            }
        }
        return true;
    }
    return CKZVDialog::OnCommand(code, id, control);
}

void AccRealDlgProc::OnClose(wxCloseEvent& event)
{
    // Set to valid first, so that a refusal left over from an earlier entry cannot veto this
    // close.
    g_bDlgInputValid = 1;
    CNewSeq50* phase = GetPhase();
    if (IsShown() && phase && phase->type == SeqType::DriveTrain) {
        int down = m_nDown, up = m_nUp;
        double time = m_dTime;
        if (OnEditIntNotify(&m_items, IDC_ACCREAL_DOWN, 0, kRpmMin, kRpmMax, &down) &&
            OnEditIntNotify(&m_items, IDC_ACCREAL_UP, 0, kRpmMin, kRpmMax, &up) &&
            OnEditDoubleNotify(&m_items, ui::EN_KILLFOCUS, IDC_ACCREAL_TIME, 0.1, 10.0, &time, nullptr, 1)) {
            m_nDown = down;
            m_nUp = up;
            m_dTime = time;
            phase->SetShiftDownRpm(down);
            phase->SetShiftUpRpm(up);
            phase->values[1] = time;
        }
    }
    if (!g_bDlgInputValid && event.CanVeto()) {
        event.Veto();
        return;
    }
    // An ordinary close keeps the window for ShowAccRealDlg; a close that cannot be vetoed
    // destroys it.
    Hide();
    if (!event.CanVeto()) Destroy();
}

AccRealDlgProc* ShowAccRealDlg(wxWindow* parent)
{
    if (!g_hwndAccRealDlg) {
        g_hwndAccRealDlg = new AccRealDlgProc(parent);
        g_hwndAccRealDlg->InitDialog();
    } else {
        g_hwndAccRealDlg->OnRefresh();
    }
    g_hwndAccRealDlg->Show();
    return g_hwndAccRealDlg;
}
