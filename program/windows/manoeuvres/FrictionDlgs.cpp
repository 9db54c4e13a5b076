/*
 * Edits the friction of a manoeuvre phase in two modeless windows, one with a coefficient per
 * wheel and one with two wet decelerations. The Show functions put the vehicle index and the phase
 * into shared globals, then create the window or refresh the existing one, which reads those
 * globals again. Wheel edits go both to the vehicle's working friction and to the phase, while the
 * wet values pass through two globals in m/s² before they are stored. Closing checks the input and
 * hides the window, so the global handle stays valid for the next call.
 */
#include "program/windows/manoeuvres/FrictionDlgs.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/ui/ControlLookup.h"
#include "program/app/ValueEntry.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/model/manoeuvres/FrictionPhases.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/ForwardRun.h"

#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

FrictionCoefDlgProc* g_hwndFrictionDlg = nullptr;
WetFrictionDlgProc* g_hwndWetFrictionDlg = nullptr;

// Indexed by wheel as 2 * axle + side. The ids follow no usable order, so edits and bars are found
// through this table and not by arithmetic on ids.
const FrictionWheelControls kFrictionWheelControls[10] = {
    {701, 708}, {702, 709}, {703, 710}, {705, 712}, {704, 711},
    {706, 713}, {707, 714}, {721, 715}, {724, 723}, {726, 725},
};

namespace {

// These two are indices into g_SeqDlgCar; each dialog has its own entry, so both can be open on
// different vehicles.
constexpr int kFrictionCarEntry = 10;
constexpr int kWetFrictionCarEntry = 9;
constexpr int kCmdFriction = 120;
constexpr int kCmdWetFriction = 251;
constexpr uint32_t kStrFrictionCaption = 40110;
constexpr uint32_t kStrWetFrictionCaption = 40074;
// Bar positions are hundredths of a coefficient, so the bars cover 0.01 to 2.00, while the edits
// accept 0 up to kWheelMax.
constexpr int kBarMin = 1;
constexpr int kBarMax = 200;
constexpr double kG = 9.81;
constexpr double kWheelMax = 100.0;
constexpr double kMeanDecelMax = 1000.0;
constexpr double kWetMin = 0.1;
constexpr double kWetMax = 15.0;
const char* const kAxleLabels[5] = {"ID_689", "ID_690", "ID_691", "ID_697", "ID_698"};

// m/s² to the display unit.
double AccelFactor()
{
    const KZVLib::CKZVWinApp* app = AppObject();
    return app ? app->GetMpss2G() : 1.0;
}

wxTextCtrl* MakeEdit(wxWindow* parent, int id)
{
    return new wxTextCtrl(parent, ui::ToWindowId(id), wxEmptyString, wxDefaultPosition, wxSize(70, -1));
}

// The -1 for a foreign id lets OnCommand go on to its other fields.
int WheelOfEdit(int id)
{
    for (int i = 0; i < 10; ++i)
        if (kFrictionWheelControls[i].edit == id) return i;
    return -1;
}

int WheelOfBar(int id)
{
    for (int i = 0; i < 10; ++i)
        if (kFrictionWheelControls[i].bar == id) return i;
    return -1;
}

// Creates the dialog on the first call and reuses it later. The argument 0 lets a new window be
// placed beside the editor, while 1 leaves an existing one where the user put it. Without a parent
// the editor becomes the owner.
template <class D>
D* ShowDialog(D*& handle, wxWindow* parent, wxWindow* editor)
{
    if (!handle) {
        handle = new D(parent ? parent : editor);
        handle->m_nInitArg = 0;
    } else {
        handle->m_nInitArg = 1;
    }
    // Must be set before the refresh or set-up below, because the caption and the placement are
    // taken from the editor.
    handle->m_pEditor = editor;
    if (handle->IsInitialized())
        handle->OnRefresh(1);
    else
        handle->InitDialog();
    handle->Show();
    return handle;
}

} // namespace

// --- Per-wheel dry friction ---

FrictionCoefDlgProc::FrictionCoefDlgProc(wxWindow* parent) : CKZVDialog(IDD_REIBUNGSKOEF, parent)
{
    g_hwndFrictionDlg = this;
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* mean = new wxBoxSizer(wxHORIZONTAL);
    mean->Add(new wxStaticText(this, ui::ToWindowId(IDC_FRICTION_MEANDECEL_LABEL), "amax [m/s\u00b2]"), 0,
              wxALL | wxALIGN_CENTER_VERTICAL, 4);
    mean->Add(MakeEdit(this, IDC_FRICTION_MEANDECEL), 0, wxALL, 4);
    column->Add(mean);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "ID_111");
    auto* grid = new wxFlexGridSizer(5, 4, 4);
    grid->Add(new wxStaticText(this, wxID_ANY, wxEmptyString));
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_112"));
    grid->Add(new wxStaticText(this, wxID_ANY, wxEmptyString));
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_113"));
    grid->Add(new wxStaticText(this, wxID_ANY, wxEmptyString));
    for (int a = 0; a < 5; ++a) {
        grid->Add(new wxStaticText(this, wxID_ANY, kAxleLabels[a]), 0, wxALIGN_CENTER_VERTICAL);
        for (int side = 0; side < 2; ++side) {
            const FrictionWheelControls& c = kFrictionWheelControls[2 * a + side];
            grid->Add(MakeEdit(this, c.edit), 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(new wxScrollBar(this, ui::ToWindowId(c.bar), wxDefaultPosition, wxSize(100, -1), wxSB_HORIZONTAL),
                      0, wxALIGN_CENTER_VERTICAL);
        }
    }
    box->Add(grid, 0, wxALL, 4);
    column->Add(box, 0, wxALL, 4);
    SetSizerAndFit(column);

    // Scroll events travel up from the bars to the dialog, so one handler serves all ten and tells
    // them apart by control id.
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
          wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_TOP,
          wxEVT_SCROLL_BOTTOM})
        Bind(type, &FrictionCoefDlgProc::OnScroll, this);
    Bind(wxEVT_CLOSE_WINDOW, &FrictionCoefDlgProc::OnClose, this);
    BindEscapeToCancel(this);
}

FrictionCoefDlgProc::~FrictionCoefDlgProc()
{
    // The comparison keeps a dialog that is going away from clearing the handle of another one.
    if (g_hwndFrictionDlg == this) g_hwndFrictionDlg = nullptr;
}

// Looked up anew on each call, since the entry can change while the window exists; an index that
// is not valid gives null, which the callers check.
CCar* FrictionCoefDlgProc::Car() const
{
    const int car = g_SeqDlgCar[kFrictionCarEntry];
    return IsCarIndex(car) ? &g_Cars[car] : nullptr;
}

CNewSeq50* FrictionCoefDlgProc::Phase() const
{
    return g_SeqHelper.phase[kSeqDlgFriction];
}

// Two wheels make an axle, so 6 wheels give 3 axles and wheels 0 to 5. The upper bound of 5 keeps
// wheel indices inside the ten-entry tables, and without a vehicle one axle remains visible.
int FrictionCoefDlgProc::Axles() const
{
    const CCar* car = Car();
    return std::clamp(car ? car->WheelCount() / 2 : 1, 1, 5);
}

int FrictionCoefDlgProc::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    OnRefresh(m_nInitArg);
    return 0;
}

void FrictionCoefDlgProc::OnRefresh(int arg)
{
    g_hwndFrictionDlg = this;
    SetTitle(PhaseDialogCaption(m_pEditor, kCmdFriction, kStrFrictionCaption, g_SeqDlgCar[kFrictionCarEntry]));
    // The label goes back to m/s² on each refresh, so the unit replacement starts from the same
    // text however often it has run.
    m_items.SetItemText(IDC_FRICTION_MEANDECEL_LABEL, L"amax [m/s\u00b2]");
    ReplaceAccelUnitDlgItem(m_items, IDC_FRICTION_MEANDECEL_LABEL);
    FitToAxles();
    if (arg != 1) MoveBesideSequenceEditor(this, m_pEditor);
    CCar* car = Car();
    // The phase's coefficients must be in the vehicle before the next two calls, as both the
    // fields and the mean deceleration are worked out from m_Sim.mu. With no phase, the vehicle's
    // present values are shown.
    if (const CNewSeq50* phase = Phase(); phase && car)
        for (int i = 0; i < kMaxWheels; ++i) car->m_Sim.mu[i] = phase->GetFriction(i);
    FillFrictionCoefFields();
    ShowMeanFrictionDecel();
    m_items.FocusItem(kFrictionWheelControls[0].edit);
    m_items.SelectItemText(kFrictionWheelControls[0].edit);
}

void FrictionCoefDlgProc::FitToAxles()
{
    const int axles = Axles();
    wxSizer* grid = ui::FindControl(this, kFrictionWheelControls[0].edit)->GetContainingSizer();
    for (int a = 0; a < 5; ++a) {
        // Row a + 1 of the grid (row 0 holds the headings), five cells a row.
        for (int cell = 0; cell < 5; ++cell) grid->Show(static_cast<size_t>(5 * (a + 1) + cell), a < axles);
    }
    // SetSizerAndFit left a minimum size for all five axles; unless it is cleared, the window
    // cannot shrink for a vehicle with fewer.
    SetMinSize(wxDefaultSize);
    Fit();
    Layout();
    // The edits are children of the dialog, so their rectangles are in its client coordinates.
    // GetBottom is the last pixel row inside the edit, hence the 1, and 5 pixels of margin follow:
    // a bottom of 200 gives a client height of 206.
    const wxWindow* last = ui::FindControl(this, kFrictionWheelControls[2 * (axles - 1)].edit);
    const wxRect rect = last->GetRect();
    SetClientSize(GetClientSize().GetWidth(), rect.GetBottom() + 1 + 5);
}

void FrictionCoefDlgProc::FillFrictionCoefFields()
{
    const CCar* car = Car();
    for (int w = 0; w < 2 * Axles(); ++w) {
        const double mu = car ? car->m_Sim.mu[w] : 0.0;
        m_dWheel[w] = mu;
        // Adding 0.5 rounds where the cast alone would cut off: 0.29 * 100 comes out just below 29
        // and would otherwise land on 28.
        m_nPos[w] = static_cast<int>(mu * 100 + 0.5);
        m_items.SetItemText(kFrictionWheelControls[w].edit, Fixed2(mu));
        auto* bar = ui::FindControlAs<wxScrollBar>(this, kFrictionWheelControls[w].bar);
        // A scroll bar's highest position is its range less the thumb size, so with a thumb of 1
        // the range has to be kBarMax + 1 for 200 to be reachable.
        bar->SetScrollbar(m_nPos[w], 1, kBarMax + 1, 5);
    }
}

// Works from the vehicle's working friction, so it has to run after that has changed. The sign is
// dropped, and without a vehicle the field shows zero.
void FrictionCoefDlgProc::ShowMeanFrictionDecel()
{
    CCar* car = Car();
    m_dMeanDecel = car ? std::fabs(car->CalcReibMeanAcc()) * AccelFactor() : 0.0;
    m_items.SetItemText(IDC_FRICTION_MEANDECEL, Fixed2(m_dMeanDecel));
}

// Keeps the vehicle's working copy and the phase in step; either may be absent, and the other is
// still written.
void FrictionCoefDlgProc::SetWheel(int wheel, double mu)
{
    if (CCar* car = Car()) car->m_Sim.mu[wheel] = mu;
    if (CNewSeq50* phase = Phase()) phase->SetFriction(wheel, mu);
}

void FrictionCoefDlgProc::SetAllWheels(double mu)
{
    // Covers the wheels of hidden axles as well, so the phase holds one uniform value.
    for (int i = 0; i < kMaxWheels; ++i) SetWheel(i, mu);
}

bool FrictionCoefDlgProc::OnCommand(int code, int id, wxWindow* control)
{
    const int wheel = WheelOfEdit(id);
    // Wheels beyond the vehicle's axles are hidden, and their notifications go on to the base
    // class.
    if (wheel >= 0 && wheel < 2 * Axles()) {
        WxScrollBarLink bar(ui::FindControlAs<wxScrollBar>(this, kFrictionWheelControls[wheel].bar));
        double value = m_dWheel[wheel];
        const bool accepted = OnEditDoubleNotify(&m_items, code, id, 0.0, kWheelMax, &value, &bar, 100);
        // An accepted entry is remembered at once, but the vehicle and the phase change only when
        // the field loses the focus.
        if (accepted) m_dWheel[wheel] = value;
        if (accepted && code == ui::EN_KILLFOCUS) {
            const CCar* car = Car();
            // The comparison has to come before SetWheel, which overwrites the old coefficient.
            if (car && value != car->m_Sim.mu[wheel]) g_bDataModified = 1;
            SetWheel(wheel, value);
            ShowMeanFrictionDecel();
        }
        return true;
    }
    if (id == IDC_FRICTION_MEANDECEL) {
        double value = m_dMeanDecel;
        const bool accepted = OnEditDoubleNotify(&m_items, code, id, 0.0, kMeanDecelMax, &value, nullptr, 1);
        if (accepted) m_dMeanDecel = value;
        if (accepted && code == ui::EN_KILLFOCUS) {
            // Turns the wanted deceleration into one coefficient for all wheels: back to m/s²,
            // then divided by g. An entry of 7.85 m/s² gives 7.85 / 9.81, about 0.80.
            SetAllWheels(std::fabs(value / AccelFactor() / kG));
            FillFrictionCoefFields();
        }
        return true;
    }
    return CKZVDialog::OnCommand(code, id, control);
}

void FrictionCoefDlgProc::OnScroll(wxScrollEvent& event)
{
    const int wheel = WheelOfBar(ui::ControlId(dynamic_cast<wxWindow*>(event.GetEventObject())));
    if (wheel < 0) {
        event.Skip();
        return;
    }
    const int request = ScrollRequest(event, kBarMin, kBarMax);
    // A negative request brings no position to apply, so the fields stay as they are and the data
    // is just marked as modified.
    if (request < 0) {
        g_bDataModified = 1;
        return;
    }
    WxScrollBarLink bar(ui::FindControlAs<wxScrollBar>(this, kFrictionWheelControls[wheel].bar));
    double value = 0;
    OnValueScroll(&m_items, static_cast<uint32_t>(request), &bar, &m_nPos[wheel], kBarMin, kBarMax,
                  kFrictionWheelControls[wheel].edit, &value, 100);
    // The first wheel's bar leads the others: moving it sets every wheel, and the refill brings
    // the remaining edits and bars along. The other bars change their own wheel alone.
    if (wheel == 0) {
        SetAllWheels(value);
        FillFrictionCoefFields();
    } else {
        m_dWheel[wheel] = value;
        SetWheel(wheel, value);
    }
    ShowMeanFrictionDecel();
}

void FrictionCoefDlgProc::OnClose(wxCloseEvent& event)
{
    // The reads below share this flag, so it must be set before the first one. The values read are
    // dropped, because accepted entries were stored when their field lost the focus.
    g_bDlgInputValid = 1;
    for (int w = 0; w < 2 * Axles(); ++w) {
        double value = 0;
        ReadEditDouble(&m_items, kFrictionWheelControls[w].edit, 0.0, kWheelMax, &value, nullptr, 1);
    }
    double mean = 0;
    ReadEditDouble(&m_items, IDC_FRICTION_MEANDECEL, 0.0, kMeanDecelMax, &mean, nullptr, 1);
    // Invalid input keeps the window open, unless the close cannot be refused.
    if (!g_bDlgInputValid && event.CanVeto()) {
        event.Veto();
        return;
    }
    Hide();
    // The phase's friction applies to the vehicle while the dialog is open; afterwards the working
    // copy returns to the default and the phase keeps its own values.
    if (CCar* car = Car()) std::fill(std::begin(car->m_Sim.mu), std::end(car->m_Sim.mu), g_dDefMue);
}

void FrictionCoefDlgProc::OnCancel()
{
    // Goes through the close event, so cancelling meets the same input check as closing the
    // window.
    Close();
}

// --- Wet friction ---

WetFrictionDlgProc::WetFrictionDlgProc(wxWindow* parent) : CKZVDialog(IDD_NASSREIBUNG, parent)
{
    g_hwndWetFrictionDlg = this;
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "ID_75");
    auto* grid = new wxFlexGridSizer(3, 4, 4);
    const int edits[2] = {IDC_WETFRICTION_DECEL20, IDC_WETFRICTION_DECEL80};
    const int units[2] = {IDC_WETFRICTION_UNIT20, IDC_WETFRICTION_UNIT80};
    const char* labels[2] = {"ID_76", "ID_77"};
    for (int i = 0; i < 2; ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, labels[i]), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(MakeEdit(this, edits[i]), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxStaticText(this, ui::ToWindowId(units[i]), "m/s\u00b2"), 0, wxALIGN_CENTER_VERTICAL);
    }
    box->Add(grid, 0, wxALL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(box, 0, wxALL, 4);
    SetSizerAndFit(column);
    Bind(wxEVT_CLOSE_WINDOW, &WetFrictionDlgProc::OnClose, this);
    BindEscapeToCancel(this);
}

WetFrictionDlgProc::~WetFrictionDlgProc()
{
    if (g_hwndWetFrictionDlg == this) g_hwndWetFrictionDlg = nullptr;
}

int WetFrictionDlgProc::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    OnRefresh(m_nInitArg);
    return 0;
}

void WetFrictionDlgProc::OnRefresh(int arg)
{
    SetTitle(PhaseDialogCaption(m_pEditor, kCmdWetFriction, kStrWetFrictionCaption, g_SeqDlgCar[kWetFrictionCarEntry]));
    for (int id : {IDC_WETFRICTION_UNIT20, IDC_WETFRICTION_UNIT80}) {
        m_items.SetItemText(id, L"m/s\u00b2");
        ReplaceAccelUnitDlgItem(m_items, id);
    }
    g_hwndWetFrictionDlg = this;
    if (arg != 1) MoveBesideSequenceEditor(this, m_pEditor);
    // A default phase stands in when none is selected, so the load has something to read and the
    // fields still get values.
    CNewSeq50 none;
    const CNewSeq50* phase = g_SeqHelper.phase[kSeqDlgWetFriction];
    LoadWetFrictionDecels(phase ? *phase : none);
    ShowWetFrictionDecels();
    m_items.FocusItem(IDC_WETFRICTION_DECEL20);
    m_items.SelectItemText(IDC_WETFRICTION_DECEL20);
}

void WetFrictionDlgProc::ShowWetFrictionDecels()
{
    // The globals hold m/s² and the members the display unit; Store makes the opposite conversion.
    m_d20 = g_WetFrictionDecel20 * AccelFactor();
    m_d80 = g_WetFrictionDecel80 * AccelFactor();
    m_items.SetItemText(IDC_WETFRICTION_DECEL20, Fixed2(m_d20));
    m_items.SetItemText(IDC_WETFRICTION_DECEL80, Fixed2(m_d80));
}

// Writes both decelerations even if one was edited, so both members must hold valid values
// beforehand.
void WetFrictionDlgProc::Store()
{
    g_WetFrictionDecel20 = m_d20 / AccelFactor();
    g_WetFrictionDecel80 = m_d80 / AccelFactor();
    StoreWetFrictionPhase(g_SeqHelper.phase[kSeqDlgWetFriction], g_WetFrictionDecel20, g_WetFrictionDecel80);
}

bool WetFrictionDlgProc::OnCommand(int code, int id, wxWindow* control)
{
    if (id != IDC_WETFRICTION_DECEL20 && id != IDC_WETFRICTION_DECEL80) return CKZVDialog::OnCommand(code, id, control);
    double& field = id == IDC_WETFRICTION_DECEL20 ? m_d20 : m_d80;
    double value = field;
    const double f = AccelFactor();
    // The limits are fixed in m/s² and scaled to the unit of the entry: with a factor of 0.102 the
    // range 0.1 to 15 becomes about 0.01 to 1.53.
    const bool accepted = OnEditDoubleNotify(&m_items, code, id, kWetMin * f, kWetMax * f, &value, nullptr, 1);
    if (accepted) field = value;
    if (accepted && code == ui::EN_KILLFOCUS) {
        if (value != 0.0) g_bDataModified = 1;
        Store();
    }
    return true;
}

void WetFrictionDlgProc::OnClose(wxCloseEvent& event)
{
    g_bDlgInputValid = 1;
    const double f = AccelFactor();
    // Read into copies, so a rejected entry in one field leaves both members unchanged.
    double a20 = m_d20, a80 = m_d80;
    ReadEditDouble(&m_items, IDC_WETFRICTION_DECEL20, kWetMin * f, kWetMax * f, &a20, nullptr, 1);
    ReadEditDouble(&m_items, IDC_WETFRICTION_DECEL80, kWetMin * f, kWetMax * f, &a80, nullptr, 1);
    if (!g_bDlgInputValid && event.CanVeto()) {
        event.Veto();
        return;
    }
    // Reached with invalid input when the close could not be refused; the window then hides
    // without storing.
    if (g_bDlgInputValid) {
        m_d20 = a20;
        m_d80 = a80;
        Store();
    }
    Hide();
}

FrictionCoefDlgProc* ShowFrictionDlg(wxWindow* parent, wxWindow* editor, int car, CNewSeq50* phase)
{
    // The vehicle and the phase have to be in place before ShowDialog, which fills the fields from
    // them straight away. The phase is kept as a pointer, so it must stay alive as long as the
    // dialog works on it.
    g_SeqDlgCar[kFrictionCarEntry] = car;
    g_SeqHelper.phase[kSeqDlgFriction] = phase;
    return ShowDialog(g_hwndFrictionDlg, parent, editor);
}

WetFrictionDlgProc* ShowWetFrictionDlg(wxWindow* parent, wxWindow* editor, int car, CNewSeq50* phase)
{
    g_SeqDlgCar[kWetFrictionCarEntry] = car;
    g_SeqHelper.phase[kSeqDlgWetFriction] = phase;
    return ShowDialog(g_hwndWetFrictionDlg, parent, editor);
}
