/*
 * Lets the user steer the car g_nSeqEditCar names within the phase in g_pSeqEditPhase; without
 * both, nothing is read or written. SteeringLink opens, reloads and closes the single modeless
 * window for the braking dialog. Leaving an edit or moving a bar changes the car's steering angles
 * through the geometry functions, then ExchangeData(false) shows the result, stores it in the
 * phase and the plan view is redrawn. ExchangeData is the one path between controls, car, view and
 * phase, so a handler reads with it first, computes, and shows with it last.
 */
#include "program/windows/vehicledata/LenkungDlg.h"

#include "platform/fw/DeviceMetrics.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "program/app/ValueEntry.h"
#include "program/core/AppHelpers.h"
#include "program/core/AutomationLinks.h"
#include "program/core/UnitTexts.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/windows/manoeuvres/SteeringDialogLink.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/ForwardRun.h"

#include "kzvlib/ui/KZVNumEdit.h"

#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

// Axle a owns the entries 2 * a (left) and 2 * a + 1 (right); a = 2 gives 665 and 666. The ids are
// not consecutive, since the bars 660 and 664 lie between them, so they must be looked up here and
// not calculated.
const int kSteerAngleEdits[kSteerWheels] = {659, 661, 662, 663, 665, 666, 667, 668, 669, 670};
const int kSteerBars[kSteerAxles] = {656, 657, 658, 660, 664};

// Null while no dialog is open. Create sets it, Destroy and the destructor clear it.
CLenkungDlg* g_pSteeringDlg = nullptr;

namespace {

constexpr int kStrCaption = 40040;
constexpr int kStrMetre = 3999;
using Tensa::kRadToDeg;
// Limits for the entries as typed, in the shown units and not in those of the car. The circle
// limit also serves the steering wheel angle.
constexpr double kCircleLimit = 1000000.0;
constexpr double kAngleLimit = 90.0;
constexpr double kTimeLimit = 60.0;
const wchar_t* const kAxleLabels[kSteerAxles] = {L"ID_43", L"ID_44", L"ID_42", L"ID_48", L"ID_49"};

// Fixed decimals in the C locale, as the numeric edits show them.
std::wstring Fixed(double value, int decimals)
{
    // The largest double has 309 digits before the point, so 400 characters hold every value with
    // the few decimals used here. to_chars writes no terminating null, hence the string is built
    // from the two pointers.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::wstring(text, result.ptr);
}

int AxleOfBar(int id)
{
    for (int a = 0; a < kSteerAxles; ++a)
        if (kSteerBars[a] == id) return a;
    // Tells OnScrollEvent that the event belongs to another control.
    return -1;
}

bool IsAngleEdit(int id)
{
    for (int e : kSteerAngleEdits)
        if (e == id) return true;
    return false;
}

ScrollRequest RequestOf(const wxScrollEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLL_LINEUP) return ScrollRequest::LineLeft;
    if (type == wxEVT_SCROLL_LINEDOWN) return ScrollRequest::LineRight;
    if (type == wxEVT_SCROLL_PAGEUP) return ScrollRequest::PageLeft;
    if (type == wxEVT_SCROLL_PAGEDOWN) return ScrollRequest::PageRight;
    if (type == wxEVT_SCROLL_TOP) return ScrollRequest::Left;
    if (type == wxEVT_SCROLL_BOTTOM) return ScrollRequest::Right;
    // Thumb track and thumb release both end here; for them the bar's own position counts.
    return ScrollRequest::Thumb;
}

// The toolkit's bar runs from 0; ours from -900.
void SetBarPosition(wxWindow* dlg, int id, int position)
{
    // Moves the position to the toolkit's scale: -900 becomes 0 and -800 becomes 100. With a thumb
    // of 1, the range needs the extra 1 so that kSteerScrollMax itself can be reached.
    if (auto* bar = ui::FindControlAs<wxScrollBar>(dlg, id))
        bar->SetScrollbar(std::clamp(position, kSteerScrollMin, kSteerScrollMax) - kSteerScrollMin, 1,
                          kSteerScrollMax - kSteerScrollMin + 1, kSteerScrollPage);
}

class SteeringLink final : public SteeringDialogLink {
public:
    bool Exists() const override { return g_pSteeringDlg != nullptr; }
    void Create(wxWindow* parent) override
    {
        // A call while the dialog is open leaves that dialog as it is; new values come in through
        // LoadCarValues.
        if (g_pSteeringDlg) return;
        auto* dlg = new CLenkungDlg(parent);
        g_pSteeringDlg = dlg;
        dlg->InitDialog();
        dlg->Show();
    }
    void LoadCarValues() override
    {
        if (g_pSteeringDlg) g_pSteeringDlg->LoadCarValues();
    }
    void Destroy() override
    {
        // Goes through CLenkungDlg::Destroy, which takes over the last entries and clears
        // g_pSteeringDlg.
        if (g_pSteeringDlg) g_pSteeringDlg->Destroy();
    }
};

// Static, so the pointer handed to SetSteeringDialog stays valid until RemoveSteeringDialog takes
// it back.
SteeringLink s_link;

} // namespace

CLenkungDlg::CLenkungDlg(wxWindow* parent) : CKZVDialog(IDD_LENKUNG, parent)
{
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxRESIZE_BORDER);
    SetTitle(L"ID_40");
    const int flags = wxALL | wxALIGN_CENTER_VERTICAL;
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxFlexGridSizer(3, 2, 4);
    top->Add(new wxStaticText(this, wxID_ANY, L"ID_45"), 0, flags, 2);
    top->Add(
        new KZVLib::CKZVNumEdit(this, ui::ToWindowId(IDC_STEER_CIRCLE), wxString(), wxDefaultPosition, wxSize(80, -1)),
        0, flags, 2);
    top->Add(new wxStaticText(this, ui::ToWindowId(IDC_STEER_CIRCLE_UNIT), LoadAppString(kStrMetre)), 0, flags, 2);
    top->Add(new wxStaticText(this, wxID_ANY, L"ID_1025"), 0, flags, 2);
    top->Add(
        new KZVLib::CKZVNumEdit(this, ui::ToWindowId(IDC_STEER_WHEEL), wxString(), wxDefaultPosition, wxSize(80, -1)),
        0, flags, 2);
    top->Add(new wxStaticText(this, wxID_ANY, L"°"), 0, flags, 2);
    top->Add(new wxStaticText(this, wxID_ANY, L"ID_46"), 0, flags, 2);
    top->Add(
        new KZVLib::CKZVNumEdit(this, ui::ToWindowId(IDC_STEER_TIME), wxString(), wxDefaultPosition, wxSize(80, -1)), 0,
        flags, 2);
    top->Add(new wxStaticText(this, wxID_ANY, L"s"), 0, flags, 2);
    column->Add(top, 0, wxALL, 4);
    column->Add(new wxStaticText(this, wxID_ANY, L"ID_41"), 0, wxLEFT | wxTOP, 6);
    // One row per axle: label, left edit, right edit, bar. All rows are created here; PlaceWindow
    // hides those the car has no axle for.
    auto* rows = new wxFlexGridSizer(4, 2, 4);
    for (int a = 0; a < kSteerAxles; ++a) {
        rows->Add(new wxStaticText(this, wxID_ANY, kAxleLabels[a]), 0, flags, 2);
        for (int side = 0; side < 2; ++side)
            rows->Add(new KZVLib::CKZVNumEdit(this, ui::ToWindowId(kSteerAngleEdits[2 * a + side]), wxString(),
                                              wxDefaultPosition, wxSize(64, -1)),
                      0, flags, 2);
        rows->Add(
            new wxScrollBar(this, ui::ToWindowId(kSteerBars[a]), wxDefaultPosition, wxSize(120, -1), wxSB_HORIZONTAL),
            0, flags, 2);
    }
    column->Add(rows, 0, wxALL, 4);
    SetSizerAndFit(column);
    // Thumb tracking is bound as well as release, so the car and the plan view follow while the
    // bar is being dragged.
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
          wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM})
        Bind(type, &CLenkungDlg::OnScrollEvent, this);
    Bind(wxEVT_CLOSE_WINDOW, &CLenkungDlg::OnClose, this);
}

CLenkungDlg::~CLenkungDlg()
{
    // Covers a window deleted without Destroy. The comparison protects the pointer of a newer
    // dialog that was opened before this one was deleted.
    if (g_pSteeringDlg == this) g_pSteeringDlg = nullptr;
}

CCar* CLenkungDlg::Car()
{
    // Looked up anew on each call, because the braking dialog's index can change while this window
    // is open. Null for an index outside the car table.
    return IsCarIndex(g_nSeqEditCar) ? &g_Cars[g_nSeqEditCar] : nullptr;
}

int CLenkungDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    m_items.SetItemText(IDC_STEER_CIRCLE_UNIT, LoadAppString(kStrMetre));
    ReplaceWayUnitDlgItem(m_items, IDC_STEER_CIRCLE_UNIT);
    LoadCarValues();
    Redraw();
    return 1;
}

void CLenkungDlg::LoadCarValues()
{
    CCar* car = Car();
    if (!car) return;
    SetTitle(LoadAppString(kStrCaption) + L" (" + car->GetBoxName() + L")");
    // The view must be filled before ExchangeData shows it. PlaceWindow comes last, as the number
    // of rows depends on the car.
    LoadSteering(*car, g_pSeqEditPhase, m_view);
    ExchangeData(false);
    PlaceWindow();
}

bool CLenkungDlg::ExchangeData(bool save)
{
    CNewSeq50* phase = g_pSeqEditPhase;
    CCar* car = Car();
    if (!phase || !car) return false;
    double* d = car->m_Sim.steer;
    if (save) {
        // All entries are read into locals first, so one refused entry leaves car, phase and view
        // as they were.
        double circle = 0, wheel = 0, time = 0, angles[kSteerWheels] = {};
        if (!ReadEditDouble(&m_items, IDC_STEER_CIRCLE, -kCircleLimit, kCircleLimit, &circle, nullptr, 1) ||
            !ReadEditDouble(&m_items, IDC_STEER_WHEEL, -kCircleLimit, kCircleLimit, &wheel, nullptr, 1) ||
            !ReadEditDouble(&m_items, IDC_STEER_TIME, 0.0, kTimeLimit, &time, nullptr, 1))
            return false;
        for (int i = 0; i < kSteerWheels; ++i)
            if (!ReadEditDouble(&m_items, kSteerAngleEdits[i], -kAngleLimit, kAngleLimit, &angles[i], nullptr, 1))
                return false;
        // The edit shows the circle multiplied by g_m2Ft, so reading divides by it: with a factor
        // of 3.28, an entry of 32.8 is stored as 10.
        car->m_dTurningCircle = circle / g_m2Ft;
        m_view.wheelAngle = wheel;
        phase->SetLocalWerte(kSteerTimeValue, time);
        // Shown in degrees, kept in radians: 90 becomes about 1.571.
        for (int i = 0; i < kSteerWheels; ++i) d[i] = angles[i] / kRadToDeg;
        // The view holds the negated bar position. A toolkit position of 1000 is 100 on our scale
        // and is kept as -100; showing negates it again and sets the bar back to 1000.
        for (int a = 0; a < kSteerAxles; ++a)
            if (auto* bar = ui::FindControlAs<wxScrollBar>(this, kSteerBars[a]))
                m_view.scroll[a] = -(bar->GetThumbPosition() + kSteerScrollMin);
    } else {
        m_items.SetItemText(IDC_STEER_CIRCLE, Fixed2(car->m_dTurningCircle * g_m2Ft));
        m_items.SetItemText(IDC_STEER_WHEEL, Fixed(m_view.wheelAngle, 1));
        m_items.SetItemText(IDC_STEER_TIME, Fixed2(phase->GetLocalWerte(kSteerTimeValue)));
        for (int i = 0; i < kSteerWheels; ++i) m_items.SetItemText(kSteerAngleEdits[i], Fixed2(d[i] * kRadToDeg));
        for (int a = 0; a < kSteerAxles; ++a) SetBarPosition(this, kSteerBars[a], -m_view.scroll[a]);
    }
    // Runs when showing too, so angles calculated by a handler reach the phase without a separate
    // step.
    StoreSteeringAngles(*car, *phase);
    return true;
}

void CLenkungDlg::Redraw()
{
    Dde().RedrawPlanView();
}

bool CLenkungDlg::OnCommand(int code, int id, wxWindow* control)
{
    // Entries are taken over when the edit loses the focus, not while typing.
    if (code != ui::EN_KILLFOCUS) return CKZVDialog::OnCommand(code, id, control);
    CNewSeq50* phase = g_pSeqEditPhase;
    CCar* car = Car();
    if (!phase || !car) return true;
    if (id == IDC_STEER_CIRCLE) {
        if (!ExchangeData(true)) return true;
        // ExchangeData has already put the entry into the car, converted from the shown unit. A
        // false result leaves display and modified flag alone.
        if (EnterTurningCircle(*car, *phase, m_view, car->m_dTurningCircle)) {
            g_bDataModified = 1;
            ExchangeData(false);
            Redraw();
        }
        return true;
    }
    if (id == IDC_STEER_WHEEL) {
        if (!ExchangeData(true)) return true;
        EnterSteeringWheel(*car, m_view, m_view.wheelAngle);
        ExchangeData(false);
        Redraw();
        return true;
    }
    if (id == IDC_STEER_TIME) {
        // The old time is kept for comparison, so merely passing through the edit does not mark
        // the data as modified.
        const double before = phase->GetLocalWerte(kSteerTimeValue);
        if (ExchangeData(true) && phase->GetLocalWerte(kSteerTimeValue) != before) g_bDataModified = 1;
        return true;
    }
    if (IsAngleEdit(id)) {
        if (!ExchangeData(true)) return true;
        g_bDataModified = 1;
        // Here the angles lead and the circle follows: it is recalculated from the angles just
        // read, then shown.
        UpdateTurningCircle(*car);
        ExchangeData(false);
        Redraw();
        return true;
    }
    return CKZVDialog::OnCommand(code, id, control);
}

void CLenkungDlg::Scroll(int axle, ScrollRequest request, int thumb)
{
    CCar* car = Car();
    if (!car || !g_pSeqEditPhase || axle < 0 || axle >= kSteerAxles) return;
    // The current position is the negated view value, and thumb is already on the scale starting
    // at -900. ExchangeData(false) then moves the bar itself to the position the view holds.
    const int position = NewScrollPosition(request, -m_view.scroll[axle], thumb);
    ScrollSteeringAxle(*car, m_view, axle, position);
    ExchangeData(false);
    Redraw();
}

void CLenkungDlg::OnScrollEvent(wxScrollEvent& event)
{
    const int axle = AxleOfBar(ui::ControlId(dynamic_cast<wxWindow*>(event.GetEventObject())));
    if (axle < 0) return event.Skip();
    Scroll(axle, RequestOf(event), event.GetPosition() + kSteerScrollMin);
}

void CLenkungDlg::OnOK()
{
    // Enter takes over the entries; the base class is not called, so the window stays open.
    ExchangeData(true);
}

void CLenkungDlg::PlaceWindow()
{
    const int rows = Car() ? SteeringAxleRows(*Car()) : 1;
    for (int a = 0; a < kSteerAxles; ++a) {
        const bool shown = a < rows;
        for (int side = 0; side < 2; ++side)
            if (wxWindow* edit = GetDlgItem(kSteerAngleEdits[2 * a + side])) edit->Show(shown);
        if (wxWindow* bar = GetDlgItem(kSteerBars[a])) bar->Show(shown);
    }
    // The left edit of the last visible axle sets the window height: with 3 rows that is entry 4,
    // id 665. The window ends 5 pixels below it. This needs a row count from 1 to kSteerAxles.
    if (wxWindow* last = GetDlgItem(kSteerAngleEdits[2 * (rows - 1)])) {
        const int bottom = last->GetScreenRect().GetBottom() + 1;
        const wxRect window = GetScreenRect();
        SetSize(window.GetWidth(), std::max(bottom - window.GetTop() + 5, 1));
    }
    wxWindow* braking = GetParent();
    if (!braking) return;
    const wxRect edge = braking->GetScreenRect();
    const int height = GetSize().GetHeight();
    const int screen = fw::DeviceMetrics().Screen().vertRes;
    // The window goes below its parent if at least half its height fits there, otherwise above. On
    // a screen of 1080 with a height of 300, a parent ending at 900 gives 1050 and it goes below;
    // one ending at 1000 gives 1150 and it goes above. The height is read after SetSize, so it is
    // the new one.
    if (edge.GetBottom() + 1 + height / 2 <= screen)
        Move(edge.GetLeft(), edge.GetBottom() + 1);
    else
        Move(edge.GetLeft(), edge.GetTop() - height);
}

bool CLenkungDlg::Destroy()
{
    if (g_pSteeringDlg == this) {
        // The last entries go into the phase before the window goes.
        if (g_pSeqEditPhase) ExchangeData(true);
        // Cleared at once, because the toolkit may delete a top-level window only later. Until
        // then Create can already open a new dialog, and a second Destroy does not store the
        // entries again.
        g_pSteeringDlg = nullptr;
    }
    return CKZVDialog::Destroy();
}

void CLenkungDlg::OnClose(wxCloseEvent&)
{
    Destroy();
}

void InstallSteeringDialog()
{
    SetSteeringDialog(&s_link);
}

void RemoveSteeringDialog()
{
    // Leaves a link installed by someone else in place.
    if (TheSteeringDialog() == &s_link) SetSteeringDialog(nullptr);
}
