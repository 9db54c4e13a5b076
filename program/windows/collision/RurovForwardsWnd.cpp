/*
 * Runs the forward impact window: it builds the controls, moves typed numbers into the shared g_
 * impact variables, has a controller object calculate, and shows what the calculation left in
 * those variables. User events arrive in OnCommand, OnNotify and OnScroll, which usually call
 * ReadFields, then the controller's OnCalcImpact; results come back through UpdateResults and
 * UpdatePreImpactSpeeds. The controller is a WindowedRurovForwards that calls back into the
 * window, so window and controller hold each other, and the code tests m_ctrl because closing
 * drops it before the toolkit deletes the window. A negative entered EES marks that vehicle's EES
 * as fixed, a convention shared by reading, showing and splitting. OnInitDialog has to run once
 * before commands are handled.
 */
#include "program/windows/collision/RurovForwardsWnd.h"

#include "kzvlib/AppObject.h"
#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ComboWidths.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/UiApp.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/model/collision/CollDetector.h"
#include "program/model/collision/EESCatalogue.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovList.h"
#include "program/core/AppHelpers.h"
#include "program/core/AutomationLinks.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/UnitTexts.h"
#include "program/core/ValueRanges.h"
#include "program/windows/planview/DrawActionCodes.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace {

// The one open window or null. OnSystemClose clears it before the toolkit deletes the window, so a
// new window can be created in the meantime; the comparison with this in both clearing places
// keeps an old window from wiping out a newer one's entry.
RurovForwardsWnd* g_wnd = nullptr;
// The first opening after the start uses the window's own placement.
bool g_openedBefore = false;

enum : uint32_t {
    kStrCaption = 40180,
    kStrCatalogueTip = 40840,
    kStrTooFewCars = 6101,
    kStrNotANumber = 6103,
};
enum : int {
    kCmdOptions = 118,
    kCmdRefreshValues = 32805,
    kCmdShowLastStep = 32794,
    kCmdOpenForwardImpact = 106,
    kCatalogueBitmap = 2005,
    kBarSpeedMax = 250,
};
using Tensa::kRadToDeg;
// Applied by ReadFields before the division by g_Mps2Vel, so the limit in m/s depends on the
// chosen unit: with a factor of 3.6, an entry of 200 is cut to 138.89 and stored as 38.58 m/s.
constexpr double kMaxTargetSepSpeed = 138.88888888888889; // display unit

// Copies byte by byte, so it is right for ASCII such as formatted numbers; a multi-byte UTF-8
// character would fall apart into several wrong ones.
std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// The texts made here go into edits that ParseNumber later reads in the C locale, so they must
// keep a point as the decimal sign.
std::wstring Fixed(double value, int decimals)
{
    return Widen(KZVLib::FormatC("%.*f", decimals, value));
}

// The direction of a velocity in degrees in [-180, 180).
double DirectionDeg(double vx, double vy)
{
    // Zero is tested before atan2 because a negative zero in vx would otherwise turn a standing
    // vehicle into one heading 180 degrees.
    double a = vx == 0.0 && vy == 0.0 ? 0.0 : std::atan2(vy, vx);
    const double pi = std::numbers::pi;
    // Shifting by half a turn, wrapping and shifting back closes the range at the lower end:
    // straight backwards gives pi + pi = 2 pi, which wraps to 0 and comes out as -180, while -90
    // degrees passes through 90 and comes out unchanged.
    a = std::fmod(a + pi, 2 * pi);
    if (a < 0) a += 2 * pi;
    return (a - pi) * kRadToDeg;
}

// Without an application object the factor falls back to degrees per second, the unit the labels
// are built with.
double AngVelFactor()
{
    const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp();
    return app ? app->GetRadps2Gradps() : kRadToDeg;
}

// Turns a vehicle index from a combo or from the pair variables into a pointer. An index refused
// by IsCarIndex gives null, which callers have to test.
CCar* PairCar(int index)
{
    return IsCarIndex(index) ? &g_Cars[index] : nullptr;
}

// A plain function rather than a lambda at the call, since OpenCatalogue also hands it to the EES
// catalogue as its callback.
void SendCommand(int id)
{
    ui::CommandRouter::Instance().RouteNow(id);
}

// A number as the user typed it: all of the text, in the C locale.
bool ParseNumber(const wxString& text, double& out)
{
    // Spaces around the number are accepted, but an empty field is no number and does not count as
    // zero.
    const std::string s = text.Strip(wxString::both).utf8_string();
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = strtod_l(s.c_str(), &end, KZVLib::CLocale());
    // The whole text has to be used up: "12,5" stops at the comma and "12 km" at the k, so both
    // are refused. strtod also accepts "inf" and "nan", hence the test for a finite value. On
    // failure out keeps its old value.
    if (end == s.c_str() || *end != 0 || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// The window's entry in its tool-window slot, through which the rest of the program refreshes it
// without knowing its class. OnIdle runs often, so UpdateControls has to stay cheap.
class ForwardToolWindow : public WxToolWindow {
public:
    explicit ForwardToolWindow(RurovForwardsWnd& wnd) : WxToolWindow(ToolSlot::ForwardImpactDlg, wnd), m_wnd(wnd) {}
    void Update() override
    {
        // Results first, speeds second: UpdateResults shows the fields with the pre-impact speeds
        // still stored, then UpdatePreImpactSpeeds takes them anew from the vehicles and shows the
        // fields again.
        m_wnd.UpdateResults(1);
        m_wnd.UpdatePreImpactSpeeds();
    }
    void OnIdle() override { m_wnd.UpdateControls(); }

private:
    RurovForwardsWnd& m_wnd;
};

} // namespace

// One vehicle combo; the item data is the vehicle index.
class RurovForwardsWnd::CarList : public VehicleChoiceList {
public:
    // The list does not own the combo, which belongs to its parent window as a child control. It
    // must not be used after the window's controls are gone.
    explicit CarList(wxComboBox* combo) : m_combo(combo) {}
    int GetSelectedData() const override
    {
        const int sel = m_combo->GetSelection();
        if (sel == wxNOT_FOUND) return -1;
        // The pointer value itself is the vehicle index, with nothing allocated behind it. Vehicle
        // 0 is therefore stored as a null pointer and reads back as 0, which is why an empty
        // selection has to be reported as -1.
        return static_cast<int>(reinterpret_cast<intptr_t>(m_combo->GetClientData(static_cast<unsigned>(sel))));
    }
    void Clear() override { m_combo->Clear(); }
    void Add(const std::wstring& text, int data) override
    {
        m_combo->Append(wxString(text), reinterpret_cast<void*>(static_cast<intptr_t>(data)));
    }
    void Select(int position) override
    {
        // A position outside the list clears the selection instead of reaching the toolkit, which
        // would treat it as an error.
        const bool valid = position >= 0 && static_cast<unsigned>(position) < m_combo->GetCount();
        m_combo->SetSelection(valid ? position : wxNOT_FOUND);
    }

private:
    wxComboBox* m_combo;
};

// --- The controller's window parts ---

void WindowedRurovForwards::UpdateResults(int haveResults)
{
    m_wnd.UpdateResults(haveResults);
}
void WindowedRurovForwards::UpdatePreImpactSpeeds()
{
    m_wnd.UpdatePreImpactSpeeds();
}
void WindowedRurovForwards::UpdateControls()
{
    m_wnd.UpdateControls();
}
bool WindowedRurovForwards::ReadFields()
{
    return m_wnd.ReadFields();
}
void WindowedRurovForwards::ShowFields()
{
    m_wnd.ShowFields();
}

void WindowedRurovForwards::SaveImpactUndoStep()
{
    g_UndoRedo.SaveUndoStep(1, 23);
}

void WindowedRurovForwards::InvalidateMainFrame()
{
    FrameLink().Invalidate();
}

// The draw handler's current action decides both ticks, so at most one of them is set, and some
// other drawing action clears both. The window keeps no tool state of its own.
void WindowedRurovForwards::ShowToolStates()
{
    const int32_t action = g_DrawHandler.GetCurrDrawAction();
    m_wnd.ShowToolChecks(action == kCodeImpactPoint, action == kCodeContactPlane);
}

// The base class handles the text first, then the control shows it; leaving out the base call
// would change what the controller does with its own texts.
void WindowedRurovForwards::SetItemText(int id, const std::wstring& text)
{
    CRurovForwardsDlg::SetItemText(id, text);
    m_wnd.SetText(id, text);
}

// Zero means the first vehicle's list and a different value the second's. The lists exist as soon
// as BuildControls has run.
VehicleChoiceList* WindowedRurovForwards::GetCarList(int which)
{
    return m_wnd.ChoiceList(which == 0 ? RurovForwardsWnd::IDC_CAR1 : RurovForwardsWnd::IDC_CAR2);
}

// --- The window ---

RurovForwardsWnd::RurovForwardsWnd(wxWindow* parent) : CKZVDialog(IDD, parent)
{
    SetName("CRurovForwardsDlg");
    SetTitle(wxString(LoadAppString(kStrCaption)));
    // The controls come before the controller, because the controller reaches the vehicle combos
    // through m_lists, which BuildControls fills.
    BuildControls();
    m_ctrl = std::make_unique<WindowedRurovForwards>(*this);
    // 1 takes k as the input and 0 the target separation speed. ReadFields sets the mode from the
    // radio buttons, ShowFields sets the buttons from the mode, and UpdateControls enables the
    // matching edit.
    m_ctrl->m_nInputMode = 1;
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnSystemClose(); });
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        e.Skip();
        // Hiding during the close also raises this event. The flag stops it there, so the
        // controller is not shown or hidden while it is being taken down.
        if (m_bClosing || !m_ctrl) return;
        // The first showing comes before the start, and OnInitDialog then calls the controller's
        // Show itself. After a failed start the controller has been told already that it is
        // hidden.
        if (m_bStarted && !m_bStartFailed) m_ctrl->Show(e.IsShown());
        SetRurovToolShare(kRurovToolForwardWindow, m_ctrl->IsVisible());
    });
    // Enter does nothing and Escape only ends the automatic calculation: the window stays.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        const int key = e.GetKeyCode();
        if (key == WXK_ESCAPE) {
            OnCancel();
            return;
        }
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
            OnOK();
            return;
        }
        e.Skip();
    });
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            if (m_ctrl) m_ctrl->NewRurov();
        },
        ui::ToWindowId(ID_NEWRUROV));
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
          wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(type, &RurovForwardsWnd::OnScroll, this);
    // Registered at the end, when the controls and the controller that its callbacks work on
    // exist.
    m_tool = std::make_unique<ForwardToolWindow>(*this);
    g_wnd = this;
}

RurovForwardsWnd::~RurovForwardsWnd()
{
    // The slot goes first, so that no refresh or idle call can reach a window that is being torn
    // down.
    m_tool.reset();
    if (g_wnd == this) g_wnd = nullptr;
    // A controller still present here means the window was deleted without OnSystemClose, for
    // example together with its parent. Its share of the impact tools is then given back here;
    // after a normal close that has been done already.
    if (m_ctrl) {
        m_ctrl.reset();
        SetRurovToolShare(kRurovToolForwardWindow, false);
    }
}

// Creates the controls and their layout in code. Several labels are written with metric units,
// which OnInitDialog passes through the unit replacement, so their ids and the unit in the text
// belong together. Values and ranges are set later as well.
void RurovForwardsWnd::BuildControls()
{
    const wxSize numSize = ConvertDialogToPixels(wxSize(40, 12));
    const wxSize textSize = ConvertDialogToPixels(wxSize(40, 10));
    // A step of 0 leaves the edit without a spin button, as for the speeds and the EES values.
    auto edit = [&](wxWindow* parent, int id, double step) {
        auto* e = new KZVLib::CKZVNumEdit(parent, id, wxString(), wxDefaultPosition, numSize);
        if (step > 0) e->InitSpinButton(step);
        return e;
    };
    // The spin button is a window of its own beside the edit and has to be placed in the sizer
    // separately, or the layout would not position it.
    auto withSpin = [](wxSizer* sizer, KZVLib::CKZVNumEdit* e) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(e, 0, wxALIGN_CENTER_VERTICAL);
        if (wxSpinButton* spin = e->GetSpinCtrl()) row->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
        sizer->Add(row, 0, wxALIGN_CENTER_VERTICAL);
    };
    // Fields with an id start at a common size so that the columns line up; SetText enlarges one
    // when its text needs more room.
    auto text = [&](wxWindow* parent, int id, const wxString& label = wxString()) {
        return new wxStaticText(parent, id > 0 ? ui::ToWindowId(id) : wxID_ANY, label, wxDefaultPosition,
                                id > 0 ? textSize : wxDefaultSize);
    };
    auto label = [&](wxWindow* parent, int id, const wxString& label) {
        return new wxStaticText(parent, id > 0 ? ui::ToWindowId(id) : wxID_ANY, label);
    };

    auto* column = new wxBoxSizer(wxVERTICAL);

    // The pair, one column per vehicle.
    auto* cars = new wxFlexGridSizer(3, 4, 6);
    cars->Add(label(this, -1, wxString()));
    for (int side = 0; side < 2; ++side) {
        auto* head = new wxBoxSizer(wxHORIZONTAL);
        auto* combo = new wxComboBox(this, ui::ToWindowId(side ? IDC_CAR2 : IDC_CAR1), wxString(), wxDefaultPosition,
                                     ConvertDialogToPixels(wxSize(80, 12)), 0, nullptr, wxCB_READONLY);
        m_lists[side] = std::make_unique<CarList>(combo);
        const int colourId = side ? IDC_COLOR2 : IDC_COLOR1;
        auto* colour = new wxPanel(this, ui::ToWindowId(colourId), wxDefaultPosition,
                                   ConvertDialogToPixels(wxSize(10, 10)), wxBORDER_SUNKEN);
        // The event belongs to the small panel, but the handler needs the combo selection, so it
        // is bound to the panel and calls back into the window with the panel's id.
        colour->Bind(wxEVT_PAINT, [this, colourId](wxPaintEvent&) { PaintColour(colourId); });
        head->Add(colour, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
        head->Add(combo, 1, wxEXPAND);
        auto* catalogue = new wxButton(this, ui::ToWindowId(side ? IDC_CATALOGUE2 : IDC_CATALOGUE1), "EES",
                                       wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        head->Add(catalogue, 0, wxLEFT, 3);
        cars->Add(head, 1, wxEXPAND);
    }
    cars->Add(label(this, IDC_SPEED_LABEL, "v [km/h]"), 0, wxALIGN_CENTER_VERTICAL);
    for (int side = 0; side < 2; ++side) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(edit(this, side ? IDC_SPEED2 : IDC_SPEED1, 0), 0, wxALIGN_CENTER_VERTICAL);
        auto* bar = new wxScrollBar(this, ui::ToWindowId(side ? IDC_SPEEDBAR2 : IDC_SPEEDBAR1), wxDefaultPosition,
                                    ConvertDialogToPixels(wxSize(50, 10)), wxSB_HORIZONTAL);
        row->Add(bar, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
        cars->Add(row, 1, wxEXPAND);
    }
    // The rows of results, which UpdateResults fills by id. A label gets an id of its own where
    // OnInitDialog has to replace its unit; the others, with -1, keep their text.
    const struct {
        int labelId;
        const char* label;
        int id1, id2;
    } rows[] = {
        {-1, "Direction [deg]", IDC_DIR1, IDC_DIR2},
        {IDC_YAWRATE_LABEL, "Yaw rate [deg/s]", IDC_YAWRATE1, IDC_YAWRATE2},
        {IDC_POST_LABEL, "v' [km/h]", IDC_POSTSPEED1, IDC_POSTSPEED2},
        {-1, "Direction' [deg]", IDC_POSTDIR1, IDC_POSTDIR2},
        {IDC_POSTYAWRATE_LABEL, "Yaw rate' [deg/s]", IDC_POSTYAWRATE1, IDC_POSTYAWRATE2},
        {IDC_SPEEDUNIT_LABEL, "dv km/h", IDC_DELTAV1, IDC_DELTAV2},
        {-1, "E def [kJ]", IDC_ENERGY1, IDC_ENERGY2},
        {IDC_DEFORM_LABEL, "Deformation [cm]", IDC_DEFORM1, IDC_DEFORM2},
    };
    for (const auto& r : rows) {
        cars->Add(label(this, r.labelId, r.label), 0, wxALIGN_CENTER_VERTICAL);
        cars->Add(text(this, r.id1), 0, wxALIGN_CENTER_VERTICAL);
        cars->Add(text(this, r.id2), 0, wxALIGN_CENTER_VERTICAL);
    }
    cars->Add(label(this, IDC_EES_LABEL, "EES [km/h]"), 0, wxALIGN_CENTER_VERTICAL);
    // The cell holds both a text and an edit for the same entered EES. Its sign decides which of
    // them is visible: the text for a free value, the edit for a fixed one.
    for (int side = 0; side < 2; ++side) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(text(this, side ? IDC_EESTEXT2 : IDC_EESTEXT1), 0, wxALIGN_CENTER_VERTICAL);
        row->Add(edit(this, side ? IDC_EESEDIT2 : IDC_EESEDIT1, 0), 0, wxALIGN_CENTER_VERTICAL);
        row->Add(new wxCheckBox(this, ui::ToWindowId(side ? IDC_EESFIX2 : IDC_EESFIX1), "fix"), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
        row->Add(text(this, side ? IDC_EESRESULT2 : IDC_EESRESULT1), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
        cars->Add(row);
    }
    column->Add(cars, 0, wxALL, 6);

    // Restitution or separation speed, and friction.
    auto* coeffs = new wxFlexGridSizer(4, 4, 6);
    // wxRB_GROUP opens a new group here, and the k button created next joins it, so the toolkit
    // lets just one of the two be on.
    coeffs->Add(new wxRadioButton(this, ui::ToWindowId(IDC_MODE_SEPSPEED), "Separation speed", wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP),
                0, wxALIGN_CENTER_VERTICAL);
    withSpin(coeffs, edit(this, IDC_SEPSPEED, 0.1));
    coeffs->Add(new wxRadioButton(this, ui::ToWindowId(IDC_MODE_K), "k"), 0, wxALIGN_CENTER_VERTICAL);
    withSpin(coeffs, edit(this, IDC_K, 0.01));
    coeffs->Add(label(this, -1, "mu"), 0, wxALIGN_CENTER_VERTICAL);
    withSpin(coeffs, edit(this, IDC_MU, 0.01));
    coeffs->Add(text(this, IDC_SEPSPEED_TEXT), 0, wxALIGN_CENTER_VERTICAL);
    column->Add(coeffs, 0, wxALL, 6);

    // Impact point and contact plane.
    auto* point = new wxFlexGridSizer(6, 4, 6);
    point->Add(new wxCheckBox(this, ui::ToWindowId(IDC_POINT_TOOL), "Impact point"), 0, wxALIGN_CENTER_VERTICAL);
    point->Add(label(this, IDC_POINT_LABEL, "x, y [m]"), 0, wxALIGN_CENTER_VERTICAL);
    withSpin(point, edit(this, IDC_X, 0.01));
    withSpin(point, edit(this, IDC_Y, 0.01));
    point->Add(label(this, IDC_Z_LABEL, "z"), 0, wxALIGN_CENTER_VERTICAL);
    withSpin(point, edit(this, IDC_Z, 0.01));
    point->Add(new wxCheckBox(this, ui::ToWindowId(IDC_PLANE_TOOL), "Contact plane"), 0, wxALIGN_CENTER_VERTICAL);
    point->Add(label(this, -1, "phi [deg]"), 0, wxALIGN_CENTER_VERTICAL);
    withSpin(point, edit(this, IDC_PHI, 0.1));
    point->Add(label(this, -1, wxString()));
    point->Add(label(this, IDC_PSI_LABEL, "psi"), 0, wxALIGN_CENTER_VERTICAL);
    withSpin(point, edit(this, IDC_PSI, 0.1));
    column->Add(point, 0, wxALL, 6);
    // The 3D fields' spins go by the ids the 3D switch shows and hides.
    if (wxSpinButton* spin = Edit(IDC_Z)->GetSpinCtrl()) spin->SetId(ui::ToWindowId(IDC_Z_SPIN));
    if (wxSpinButton* spin = Edit(IDC_PSI)->GetSpinCtrl()) spin->SetId(ui::ToWindowId(IDC_PSI_SPIN));

    // Collision stepping and the buttons.
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxScrollBar(this, ui::ToWindowId(IDC_RUROVBAR), wxDefaultPosition,
                                ConvertDialogToPixels(wxSize(24, 10)), wxSB_HORIZONTAL),
                0, wxALIGN_CENTER_VERTICAL);
    bottom->Add(text(this, IDC_RUROVNO), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    bottom->Add(new wxCheckBox(this, ui::ToWindowId(IDC_ENDSIM), "Automatic"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    bottom->AddStretchSpacer();
    bottom->Add(new wxButton(this, ui::ToWindowId(IDC_OPTIONS), "Options"), 0, wxLEFT, 4);
    bottom->Add(new wxButton(this, ui::ToWindowId(IDC_CALCULATE), "Calculate"), 0, wxLEFT, 4);
    column->Add(bottom, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);
}

// Starts the window: placement, stored settings, choice of the vehicle pair, then the first
// display. Returns 1, or 0 when there is no pair to work with, in which case the window hides and
// closes itself a little later.
int RurovForwardsWnd::OnInitDialog()
{
    // One start per window: showing it again is no new start.
    if (m_bStarted) return 1;
    m_bStarted = true;
    CKZVDialog::OnInitDialog();
    KZVLib::CKZVBmpButton buttons[2];
    buttons[0].SubclassDlgItem(IDC_CATALOGUE1, this, kCatalogueBitmap, kStrCatalogueTip);
    buttons[1].SubclassDlgItem(IDC_CATALOGUE2, this, kCatalogueBitmap, kStrCatalogueTip);

    // Without a kept placement it comes up beside the plan view, not over the
    // vehicles it shows.
    // A view not laid out yet (a project opened at the start) stands for the
    // frame around it.
    if (!ui::KeepPlacement(this, "CRurovForwardsDlg", g_openedBefore) && g_hwndView) {
        const wxWindow* view = static_cast<const wxWindow*>(g_hwndView);
        if (view->GetClientSize().x <= 1 || view->GetClientSize().y <= 1)
            view = wxGetTopLevelParent(const_cast<wxWindow*>(view));
        ui::PlaceClearOf(this, wxRect(view->ClientToScreen(wxPoint(0, 0)), view->GetClientSize()));
    }
    g_openedBefore = true;

    // A wxScrollBar reaches its range minus its thumb size, here 251 - 1 = 250, so the + 1 makes
    // the top speed selectable. The page size of 5 agrees with the page step in OnSpeedScroll.
    for (const int id : {IDC_SPEEDBAR1, IDC_SPEEDBAR2})
        if (auto* bar = ui::FindControlAs<wxScrollBar>(this, id)) bar->SetScrollbar(0, 1, kBarSpeedMax + 1, 5);
    // This bar has no position of its own: SelectRurov reacts to its line requests and keeps the
    // number in g_CurRurovNo.
    if (auto* bar = ui::FindControlAs<wxScrollBar>(this, IDC_RUROVBAR)) bar->SetScrollbar(0, 1, 1, 1);

    // A stored value that is no finite number counts as missing.
    fw::Profile& profile = fw::AppProfile();
    // The profile holds the separation speed in m/s, independent of the display unit. It is
    // written back below straight away, so that the entry holds a finite number even if it was
    // missing or unreadable.
    double sep = m_ctrl->m_dTargetSepSpeed;
    if (!ParseNumber(wxString(profile.GetString(L"PARAMETERS", L"DEFVSEP", L"")), sep))
        sep = CRurovForwardsDlg::kDefaultTargetSepSpeed;
    m_ctrl->m_dTargetSepSpeed = sep;
    profile.WriteString(L"PARAMETERS", L"DEFVSEP", Widen(KZVLib::FormatC("%lf", sep)));

    // The difference of the two post-impact speeds as they stand when the window opens;
    // UpdateResults does not renew this text.
    std::wstring sepText =
        PutNumberAtConversion(LoadAppString(kStrSepSpeedResult), std::fabs(g_PostImpactSpeed1 - g_PostImpactSpeed2));
    ReplaceVelUnitStringBr(sepText);
    SetText(IDC_SEPSPEED_TEXT, sepText);

    m_ctrl->Show(true);
    int car1 = -1, car2 = -1;
    const int havePair = GetDefaultRurovPair(car1, car2);
    // The failure flag is set before Hide so that the show handler leaves the controller alone.
    // Closing is put off with CallAfter because the caller is still inside the start and asks
    // StartFailed afterwards.
    auto fail = [this] {
        m_bStartFailed = true;
        m_ctrl->Show(false);
        Hide();
        CallAfter([this] { Close(); });
        return 0;
    };
    if (!havePair) {
        MessageBeep();
        fw::ShowMessage(LoadAppString(kStrTooFewCars), fw::MB_OK, L"Colvex", GetParent());
        return fail();
    }
    FrameLink().Invalidate();
    // The pair is chosen in rising order of preference: the default pair, then two overlapping
    // vehicles, then those under the impact point. With the flag set, the pair already stored
    // takes the place of the default one.
    if (!g_bImpactDlgFromSim) {
        g_RurovCar1 = car1;
        g_RurovCar2 = car2;
    }
    if (FindOverlappingPair(car1, car2) == 1) {
        g_RurovCar1 = car1;
        g_RurovCar2 = car2;
    }
    // The vehicles at the impact point, lowest index first.
    const Tensa::Vector2f at(static_cast<float>(g_ImpactPoint.x), static_cast<float>(g_ImpactPoint.y));
    int found[2] = {-1, -1}, nFound = 0;
    // The search runs upwards and stops at two, so with vehicles 1, 3 and 4 at the point the pair
    // becomes 1 and 3.
    for (int i = 0; i < g_nCars && i < kMaxCars && nFound < 2; ++i) {
        util::PodVector<Tensa::Vector2f> outline;
        g_Cars[i].MyCalcCarBody(outline);
        // A closed outline repeats its first corner at the end. Without the repeat, a closed
        // triangle of four entries counts as three corners and is tested, while a line there and
        // back (A, B, A) counts as two and is skipped.
        if (outline.Size() > 1 && outline[0] == outline[outline.Size() - 1]) outline.PopBack();
        if (outline.Size() >= 3 && PtIsInsideConvexPoly(outline, at)) found[nFound++] = i;
    }
    // One vehicle found alone there takes the first place only when it is not
    // in the pair already: the pair never names one vehicle twice.
    if (found[1] >= 0) {
        g_RurovCar1 = found[0];
        g_RurovCar2 = found[1];
    } else if (found[0] >= 0 && found[0] != g_RurovCar2) {
        g_RurovCar1 = found[0];
    }

    FillRurovCarCombos(m_ctrl.get());
    m_ctrl->LoadCarStates();
    // Stepping begins at the newest position, the one after the stored collisions; SelectRurov
    // goes back from there.
    g_CurRurovNo = g_LastRurovNo;
    UpdateResults(1);
    UpdatePreImpactSpeeds();
    FillRurovCarCombos(m_ctrl.get());
    g_nSimModel = 0;
    m_ctrl->ShowToolStates();

    WxDialogItemTexts texts(this);
    for (const int id : {IDC_SPEED_LABEL, IDC_EES_LABEL, IDC_POST_LABEL}) ReplaceVelUnitDlgItemBr(texts, id);
    ReplaceVelUnitDlgItem(texts, IDC_SPEEDUNIT_LABEL);
    ReplaceCmUnitDlgItemBr(texts, IDC_DEFORM_LABEL);
    ReplaceWayUnitDlgItemBr(texts, IDC_POINT_LABEL);
    if (const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp())
        for (const int id : {IDC_YAWRATE_LABEL, IDC_POSTYAWRATE_LABEL}) {
            std::wstring label = texts.GetItemText(id);
            app->ReplaceAngVelUnitStringBr(label);
            texts.SetItemText(id, label);
        }

    m_ctrl->m_nInputMode = 1;
    ShowFields();
    UpdateControls();
    SetRurovToolShare(kRurovToolForwardWindow, IsShown());
    return 1;
}

void RurovForwardsWnd::OnCancel()
{
    g_EndSim = 0;
    SetCheck(IDC_ENDSIM, false);
}

// Takes the window out of the program in a fixed order: drawing tool, controller display,
// optimizer window, tool slot, global pointer, controller. Destroy comes at the end and only
// queues the deletion, so the object outlives this call and its handlers have to cope with a null
// m_ctrl.
void RurovForwardsWnd::OnSystemClose()
{
    // Destroying the optimizer or a second close request can lead here again before the window is
    // deleted; by then the controller may be gone.
    if (m_bClosing) return;
    m_bClosing = true;
    const int32_t action = g_DrawHandler.GetCurrDrawAction();
    // An impact tool left active would go on picking for a window that no longer exists; other
    // drawing actions are left running.
    if (action == kCodeImpactPoint || action == kCodeContactPlane) g_DrawHandler.SetCurrDrawAction(kCodeSelectCars);
    g_bImpactDrag = 0;
    g_EndSim = 0;
    if (m_ctrl) m_ctrl->Show(false);
    ViewWindowLink& optimizer = GetViewWindow(ViewWindowKind::Optimizer);
    if (optimizer.Exists()) optimizer.Destroy();
    // Gone for the program at once; the toolkit destroys the window later.
    m_tool.reset();
    if (g_wnd == this) g_wnd = nullptr;
    Hide();
    m_ctrl.reset();
    SetRurovToolShare(kRurovToolForwardWindow, false);
    Destroy();
}

KZVLib::CKZVNumEdit* RurovForwardsWnd::Edit(int id) const
{
    return ui::FindControlAs<KZVLib::CKZVNumEdit>(this, id);
}

bool RurovForwardsWnd::IsChecked(int id) const
{
    if (auto* box = ui::FindControlAs<wxCheckBox>(this, id)) return box->GetValue();
    if (auto* radio = ui::FindControlAs<wxRadioButton>(this, id)) return radio->GetValue();
    return false;
}

void RurovForwardsWnd::SetCheck(int id, bool checked)
{
    if (auto* box = ui::FindControlAs<wxCheckBox>(this, id))
        box->SetValue(checked);
    else if (auto* radio = ui::FindControlAs<wxRadioButton>(this, id))
        radio->SetValue(checked);
}

// Returns true only when the visibility really changed, as wxWindow::Show reports it.
// UpdateControls relies on this to avoid a layout on each idle call.
bool RurovForwardsWnd::ShowItem(int id, bool show)
{
    wxWindow* w = ui::FindControl(this, id);
    return w && w->Show(show);
}

void RurovForwardsWnd::EnableItem(int id, bool enable)
{
    if (wxWindow* w = ui::FindControl(this, id)) w->Enable(enable);
}

void RurovForwardsWnd::ShowToolChecks(bool point, bool plane)
{
    SetCheck(IDC_POINT_TOOL, point);
    SetCheck(IDC_PLANE_TOOL, plane);
}

void RurovForwardsWnd::SetText(int id, const std::wstring& text)
{
    wxWindow* w = ui::FindControl(this, id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) {
        // ChangeValue sends no text event, unlike SetValue, so filling a field from the program is
        // not taken for typing.
        edit->ChangeValue(wxString(text));
        return;
    }
    if (!w) return;
    w->SetLabel(wxString(text));
    // A result longer than its field widens it, and the window makes room:
    // the field's own size follows its text, the layout keeps its minimum.
    w->InvalidateBestSize();
    const wxSize best = w->GetBestSize(), min = w->GetMinSize();
    // The minimum size grows but does not shrink: a field of 60 pixels that once needed 72 stays
    // at 72, which keeps the window from jumping as results change.
    if (best.x <= min.x && best.y <= min.y) return;
    w->SetMinSize(wxSize(std::max(best.x, min.x), std::max(best.y, min.y)));
    ui::MakeRoomForControls(this);
}

VehicleChoiceList* RurovForwardsWnd::ChoiceList(int id)
{
    if (id == IDC_CAR1) return m_lists[0].get();
    if (id == IDC_CAR2) return m_lists[1].get();
    return nullptr;
}

// What the combo shows, or -1 without a selection. This can differ from g_RurovCar1 and
// g_RurovCar2 until SelectCar has carried the choice over.
int RurovForwardsWnd::SelectedCar(int side) const
{
    return m_lists[side] ? m_lists[side]->GetSelectedData() : -1;
}

// Reads the fields in order into the shared variables and stops with a message at the first that
// is no number. Values before that one are stored by then: a bad friction entry still leaves the
// new restitution in place. Limited values are stored but not written back to the edits;
// ShowFields does that.
bool RurovForwardsWnd::ReadFields()
{
    if (!m_ctrl) return false;
    auto read = [this](int id, double& out) {
        KZVLib::CKZVNumEdit* e = Edit(id);
        if (!e) return true;
        if (ParseNumber(e->GetValue(), out)) return true;
        fw::ShowMessage(LoadAppString(kStrNotANumber), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return false;
    };
    double v = 0;
    if (!read(IDC_K, v)) return false;
    g_CoeffRest = value_ranges::kImpactRestitution.Clamp(v);
    if (!read(IDC_MU, v)) return false;
    g_CoeffFriction = value_ranges::kImpactFriction.Clamp(v);
    if (!read(IDC_SPEED1, v)) return false;
    // The pre-impact speeds stay in the display unit, whereas the separation speed and the EES
    // below are converted to m/s. Mixing the two up would apply the unit factor twice or not at
    // all.
    g_PreImpactSpeed1 = std::clamp(v, 0.0, 500.0);
    if (!read(IDC_SPEED2, v)) return false;
    g_PreImpactSpeed2 = std::clamp(v, 0.0, 500.0);
    if (!read(IDC_SEPSPEED, v)) return false;
    m_ctrl->m_dTargetSepSpeed = std::clamp(v, 0.0, kMaxTargetSepSpeed) / g_Mps2Vel;
    // A typed coordinate is taken only when the point stays inside both outlines.
    if (!read(IDC_X, v)) return false;
    {
        // The test works on a copy that combines the typed coordinate with the stored other one,
        // and just its verdict counts; the point stored is the typed one. X is decided before y,
        // so y is tested against the new x. A refused coordinate keeps its old value without a
        // message, and reading goes on.
        Tensa::Vector2f p(static_cast<float>(v / g_m2Ft), static_cast<float>(g_ImpactPoint.y));
        if (SnapImpactPointToOverlap(&p, 0, 1)) g_ImpactPoint.x = v / g_m2Ft;
    }
    if (!read(IDC_Y, v)) return false;
    {
        Tensa::Vector2f p(static_cast<float>(g_ImpactPoint.x), static_cast<float>(v / g_m2Ft));
        if (SnapImpactPointToOverlap(&p, 0, 1)) g_ImpactPoint.y = v / g_m2Ft;
    }
    if (!read(IDC_Z, v)) return false;
    g_ImpactPoint.z = v / g_m2Ft;
    const struct {
        int edit, fix;
        double* ees;
    } fixed[2] = {{IDC_EESEDIT1, IDC_EESFIX1, &g_EESInput1}, {IDC_EESEDIT2, IDC_EESFIX2, &g_EESInput2}};
    for (const auto& f : fixed) {
        if (!read(f.edit, v)) return false;
        // The sign is the mark of a fixed EES and not part of the number, so it is carried over.
        // With a factor of 3.6, a stored -10 m/s and an entry of 54 give 54 / 3.6 = 15 and are
        // stored as -15.
        const double sign = *f.ees < 0 ? -1.0 : 1.0;
        double ees = std::clamp(v, 0.0, 500.0) / g_Mps2Vel * sign;
        // A fixed zero stays fixed.
        if (std::fabs(ees) < 1e-6 && IsChecked(f.fix)) ees = -1e-10;
        *f.ees = ees;
    }
    if (!read(IDC_PSI, v)) return false;
    g_ContactPlanePsi = v / kRadToDeg;
    if (!read(IDC_PHI, v)) return false;
    // The angle is kept as a unit vector, and ShowFields gets it back with atan2; an entry of 270
    // degrees therefore reappears as -90.
    g_ContactPlaneDir = Tensa::Vector2d(std::cos(v / kRadToDeg), std::sin(v / kRadToDeg));
    m_ctrl->m_nInputMode = IsChecked(IDC_MODE_SEPSPEED) ? 0 : 1;
    return true;
}

// The reverse of ReadFields, with the same factors. The texts are rounded, and the next ReadFields
// takes over what they say: a speed of 53.27 is shown as 53.3 and becomes 53.3 once the fields are
// read.
void RurovForwardsWnd::ShowFields()
{
    if (!m_ctrl) return;
    SetText(IDC_K, Fixed(g_CoeffRest, 5));
    SetText(IDC_MU, Fixed(g_CoeffFriction, 2));
    SetText(IDC_SPEED1, Fixed(g_PreImpactSpeed1, 1));
    SetText(IDC_SPEED2, Fixed(g_PreImpactSpeed2, 1));
    SetText(IDC_SEPSPEED, Fixed(m_ctrl->m_dTargetSepSpeed * g_Mps2Vel, 1));
    SetText(IDC_X, Fixed(g_ImpactPoint.x * g_m2Ft, 2));
    SetText(IDC_Y, Fixed(g_ImpactPoint.y * g_m2Ft, 2));
    SetText(IDC_Z, Fixed(g_ImpactPoint.z * g_m2Ft, 2));
    SetText(IDC_EESEDIT1, Fixed(std::fabs(g_EESInput1) * g_Mps2Vel, 1));
    SetText(IDC_EESEDIT2, Fixed(std::fabs(g_EESInput2) * g_Mps2Vel, 1));
    SetText(IDC_PSI, Fixed(g_ContactPlanePsi * kRadToDeg, 2));
    SetText(IDC_PHI, Fixed(std::atan2(g_ContactPlaneDir.y, g_ContactPlaneDir.x) * kRadToDeg, 2));
    SetCheck(IDC_MODE_SEPSPEED, m_ctrl->m_nInputMode == 0);
    SetCheck(IDC_MODE_K, m_ctrl->m_nInputMode != 0);
}

// Shows the state of both vehicles and the stored results. With haveResults at 0 the direction
// after the impact repeats the current one and the speed change shows a dash; the remaining
// results are shown as stored.
void RurovForwardsWnd::UpdateResults(int haveResults)
{
    if (!m_ctrl) return;
    SetCheck(IDC_ENDSIM, g_EndSim != 0);
    SetText(IDC_RUROVNO, Widen(KZVLib::FormatC("%d", g_CurRurovNo + 1)));
    const double angVel = AngVelFactor();
    // One row of ids and values per side, so that both vehicles go through the same code and the
    // two halves cannot drift apart.
    const struct {
        int car;
        int dir, yaw, post, postDir, postYaw, dv, energy, deform, eesText, eesResult;
        double postSpeed;
        const double* postVel;
        const double* postAVel;
        double deltaV, ees, deformation;
    } sides[2] = {
        {g_RurovCar1, IDC_DIR1, IDC_YAWRATE1, IDC_POSTSPEED1, IDC_POSTDIR1, IDC_POSTYAWRATE1, IDC_DELTAV1, IDC_ENERGY1,
         IDC_DEFORM1, IDC_EESTEXT1, IDC_EESRESULT1, g_PostImpactSpeed1, g_PostImpactVel1, g_PostImpactAVel1, g_DeltaV1,
         g_EES1, g_Deformation1},
        {g_RurovCar2, IDC_DIR2, IDC_YAWRATE2, IDC_POSTSPEED2, IDC_POSTDIR2, IDC_POSTYAWRATE2, IDC_DELTAV2, IDC_ENERGY2,
         IDC_DEFORM2, IDC_EESTEXT2, IDC_EESRESULT2, g_PostImpactSpeed2, g_PostImpactVel2, g_PostImpactAVel2, g_DeltaV2,
         g_EES2, g_Deformation2},
    };
    for (const auto& s : sides) {
        CCar* car = PairCar(s.car);
        const double currentDir = car ? DirectionDeg(car->GetVel().x, car->GetVel().y) : 0.0;
        SetText(s.dir, Fixed(currentDir, 2));
        SetText(s.yaw, Fixed(car ? car->GetAVel().z * angVel : 0.0, 2));
        SetText(s.post, Fixed(s.postSpeed, 2));
        SetText(s.postDir, Fixed(haveResults ? DirectionDeg(s.postVel[0], s.postVel[1]) : currentDir, 2));
        SetText(s.postYaw, Fixed(s.postAVel[2] * angVel, 2));
        SetText(s.dv, haveResults ? Fixed(s.deltaV * g_Mps2Vel, 2) : std::wstring(L"-"));
        const double mass = car ? car->m_dMass : 0.0;
        // Energy from mass and EES in m/s, in kJ through the factor 0.001: 1500 kg at 10 m/s give
        // 0.5 * 1500 * 100 = 75000 J, shown as 75.0. Without a vehicle the mass is 0, and so is
        // the energy.
        SetText(s.energy, Widen(KZVLib::FormatC("%.1lf", std::fabs(0.5 * mass * s.ees * s.ees * 0.001))));
        // The metre-to-foot factor tells the unit systems apart: it is 1 for metres and about 3.28
        // for feet, so a limit of 1.1 separates them. In metric units a depth of 0.25 m is shown
        // as 25 cm.
        const double depth = g_m2Ft > 1.1 ? s.deformation * g_m2In : s.deformation * 100.0;
        SetText(s.deform, Widen(KZVLib::FormatC("%.0f", depth)));
        SetText(s.eesResult, Widen(KZVLib::FormatC("(%.2lf)", s.ees * g_Mps2Vel)));
    }
    const struct {
        double ees;
        int text, edit, fix;
    } entered[2] = {{g_EESInput1, IDC_EESTEXT1, IDC_EESEDIT1, IDC_EESFIX1},
                    {g_EESInput2, IDC_EESTEXT2, IDC_EESEDIT2, IDC_EESFIX2}};
    for (const auto& e : entered) {
        // The tick and the visible control follow from the sign of the entered EES, so this call
        // also corrects boxes that no longer match it.
        const bool isFixed = e.ees < 0;
        SetText(e.text, Fixed(std::fabs(e.ees) * g_Mps2Vel, 2));
        ShowItem(e.text, !isFixed);
        ShowItem(e.edit, isFixed);
        SetCheck(e.fix, isFixed);
    }
    ShowFields();
    Layout();
}

// Takes the speeds before the impact from the vehicles' present velocities, in the display unit. A
// side without a vehicle keeps the speed it had.
void RurovForwardsWnd::UpdatePreImpactSpeeds()
{
    if (!m_ctrl) return;
    double* speeds[2] = {&g_PreImpactSpeed1, &g_PreImpactSpeed2};
    const int cars[2] = {g_RurovCar1, g_RurovCar2};
    const int bars[2] = {IDC_SPEEDBAR1, IDC_SPEEDBAR2};
    for (int side = 0; side < 2; ++side) {
        if (CCar* car = PairCar(cars[side])) *speeds[side] = car->GetVel().Length() * g_Mps2Vel;
        // Rounds to the nearest whole step, 53.6 + 0.5 = 54.1 becoming 54. The number is
        // remembered because OnSpeedScroll counts from it and not from the bar.
        m_nSpeedBar[side] = static_cast<int>(*speeds[side] + 0.5);
        if (auto* bar = ui::FindControlAs<wxScrollBar>(this, bars[side])) bar->SetThumbPosition(m_nSpeedBar[side]);
    }
    ShowFields();
    UpdateControls();
}

void RurovForwardsWnd::UpdateControls()
{
    if (!m_ctrl) return;
    for (int side = 0; side < 2; ++side) {
        const CCar* car = PairCar(SelectedCar(side));
        // A start speed can be changed only while the vehicle stands in its start position;
        // ApplySpeed and OnSpeedScroll test the same condition.
        const bool atStart = car && car->CarInStartPos();
        EnableItem(side ? IDC_SPEED2 : IDC_SPEED1, atStart);
        EnableItem(side ? IDC_SPEEDBAR2 : IDC_SPEEDBAR1, atStart);
    }
    // Called when idle: the layout runs only when something came or went.
    bool changed = false;
    const bool fixed1 = IsChecked(IDC_EESFIX1), fixed2 = IsChecked(IDC_EESFIX2);
    // The |= form calls ShowItem for every id, whereas a short-circuiting || would stop after the
    // first change. The deformation depths are hidden as soon as one EES is fixed.
    for (const int id : {IDC_DEFORM_LABEL, IDC_DEFORM1, IDC_DEFORM2}) changed |= ShowItem(id, !(fixed1 || fixed2));
    changed |= ShowItem(IDC_EESRESULT1, fixed1);
    changed |= ShowItem(IDC_EESRESULT2, fixed2);
    EnableItem(IDC_SEPSPEED, m_ctrl->m_nInputMode == 0);
    EnableItem(IDC_K, m_ctrl->m_nInputMode != 0);
    const CCar* car1 = PairCar(g_RurovCar1);
    const CCar* car2 = PairCar(g_RurovCar2);
    // The product is non-zero only if both vehicles have a centre of gravity height: 0.5 * 0.6
    // shows the 3D fields, 0.5 * 0 hides them.
    const bool spatial = car1 && car2 && car1->m_dCogHeight * car2->m_dCogHeight != 0.0;
    for (const int id : {IDC_Z, IDC_Z_SPIN, IDC_PSI, IDC_PSI_SPIN, IDC_Z_LABEL, IDC_PSI_LABEL})
        changed |= ShowItem(id, spatial);
    // In 3D a height of exactly 0 counts as not yet set and is replaced by 0.45 m. As this also
    // runs when idle, a typed 0 does not last.
    if (spatial && g_ImpactPoint.z == 0.0) {
        g_ImpactPoint.z = 0.45;
        SetText(IDC_Z, Fixed(g_ImpactPoint.z * g_m2Ft, 2));
    }
    if (changed) Layout();
}

// The list names the command that the constructor binds; the two have to be changed together. It
// is static, so the returned reference stays valid after the window is gone.
const std::vector<int>& RurovForwardsWnd::HandledCommands()
{
    static const std::vector<int> ids = {ID_NEWRUROV};
    return ids;
}

bool RurovForwardsWnd::OnCommand(int code, int id, wxWindow* control)
{
    // Until the start has finished and once closing has begun, events go to the base class alone,
    // because the handlers below expect a controller and a chosen pair.
    if (!m_ctrl || m_bClosing || !m_bStarted) return CKZVDialog::OnCommand(code, id, control);
    if (code == ui::BN_CLICKED) {
        switch (id) {
        case IDC_CALCULATE: m_ctrl->OnCalcImpact(); return true;
        case IDC_MODE_SEPSPEED:
        case IDC_MODE_K:
            // Reading the fields carries the chosen radio button into m_nInputMode; the edits are
            // enabled and the impact calculated after that, since both depend on the mode.
            ReadFields();
            UpdateControls();
            m_ctrl->OnCalcImpact();
            return true;
        case IDC_EESFIX1: OnFixEES(0); return true;
        case IDC_EESFIX2: OnFixEES(1); return true;
        case IDC_POINT_TOOL: ImpactTool(true); return true;
        case IDC_PLANE_TOOL: ImpactTool(false); return true;
        case IDC_ENDSIM:
            // g_EndSim holds the state and the box follows it, so the two agree even if something
            // else has switched the flag.
            g_EndSim = g_EndSim ? 0 : 1;
            SetCheck(IDC_ENDSIM, g_EndSim != 0);
            return true;
        // Posted so that the options open after this click has been handled. The function captures
        // nothing and so does not depend on the window still being there.
        case IDC_OPTIONS: ui::Post([] { ui::CommandRouter::Instance().Route(kCmdOptions); }); return true;
        case IDC_CATALOGUE1: OpenCatalogue(0); return true;
        case IDC_CATALOGUE2: OpenCatalogue(1); return true;
        default: break;
        }
    } else if (code == ui::EN_KILLFOCUS) {
        // Typed values take effect when the edit loses the focus and not at each keystroke, so
        // half-typed numbers are not calculated.
        switch (id) {
        case IDC_SPEED1: ApplySpeed(0); return true;
        case IDC_SPEED2: ApplySpeed(1); return true;
        case IDC_K:
        case IDC_MU:
            if (ReadFields()) m_ctrl->OnCalcImpact();
            return true;
        case IDC_SEPSPEED:
            if (ReadFields()) {
                m_ctrl->OnCalcImpact();
                // The calculation may close the window and with it drop the controller, so the
                // pointer is tested again. The speed is stored in m/s, as OnInitDialog reads it.
                if (m_ctrl)
                    fw::AppProfile().WriteString(L"PARAMETERS", L"DEFVSEP",
                                                 Widen(KZVLib::FormatC("%lf", m_ctrl->m_dTargetSepSpeed)));
            }
            return true;
        case IDC_X:
        case IDC_Y:
        case IDC_Z:
        case IDC_PHI:
        case IDC_PSI:
            ReadFields();
            m_ctrl->OnCalcImpact();
            return true;
        case IDC_EESEDIT1: FixedEESEntered(0); return true;
        case IDC_EESEDIT2: FixedEESEntered(1); return true;
        default: break;
        }
    } else if (code == ui::CBN_SELCHANGE && (id == IDC_CAR1 || id == IDC_CAR2)) {
        SelectCar(id == IDC_CAR1 ? 0 : 1);
        return true;
    }
    return CKZVDialog::OnCommand(code, id, control);
}

bool RurovForwardsWnd::OnNotify(ui::Notification& n)
{
    if (n.code != ui::UDN_DELTAPOS || !m_ctrl || m_bClosing) return CKZVDialog::OnNotify(n);
    // The edits are asked in turn whether the spin request is theirs, and the search ends at the
    // one that accepts it. A speed goes through ApplySpeed because the vehicle itself has to
    // change; the other values just need a new calculation.
    for (const int id : {IDC_PHI, IDC_PSI, IDC_X, IDC_Y, IDC_Z, IDC_SPEED1, IDC_SPEED2, IDC_K, IDC_MU, IDC_SEPSPEED}) {
        KZVLib::CKZVNumEdit* e = Edit(id);
        if (!e || !e->OnDeltaPosSpin(n)) continue;
        ReadFields();
        if (id == IDC_SPEED1)
            ApplySpeed(0);
        else if (id == IDC_SPEED2)
            ApplySpeed(1);
        else
            m_ctrl->OnCalcImpact();
        break;
    }
    return CKZVDialog::OnNotify(n);
}

// Gives the vehicle a new start speed, together with the one towing it, resets the simulation that
// began from the old start, and calculates the impact anew. Without a vehicle in its start
// position or with an unreadable field it changes nothing on the vehicles.
void RurovForwardsWnd::ApplySpeed(int side)
{
    const int index = SelectedCar(side);
    CCar* car = PairCar(index);
    if (!car || !car->CarInStartPos() || !ReadFields()) return;
    // The small addition keeps the speed above zero: an entry of 0 is handed on as 0.00001 in the
    // display unit.
    const double speed = (side ? g_PreImpactSpeed2 : g_PreImpactSpeed1) + 1e-5;
    auto setStart = [speed](CCar& c, int carIndex, double zero) {
        // The vehicle takes m/s, while SetCarSpeed below gets the same speed in the display unit.
        c.SetStartSpeedAlong(speed * g_Vel2Mps, 0, zero);
        c.UserToModel();
        c.SetNewStart();
        SetCarSpeed(carIndex, speed);
    };
    setStart(*car, index, 1e-6);
    // A towed vehicle cannot start at a speed of its own, so the towing one gets the same speed
    // before the coupled train is brought into line.
    if (CCar* towing = PairCar(car->m_nTowingVehicle)) setStart(*towing, car->m_nTowingVehicle, 1e-5);
    UpdateCoupledTrain(index);
    SendCommand(kCmdResetSimulation);
    // The reset command is routed at once and may have closed the window, hence the new test.
    if (m_ctrl) m_ctrl->OnCalcImpact();
}

void RurovForwardsWnd::OnScroll(wxScrollEvent& event)
{
    const int id = ui::ControlId(dynamic_cast<wxWindow*>(event.GetEventObject()));
    const int code = ui::ScrollRequestOf(event.GetEventType());
    if (!m_ctrl || m_bClosing) return;
    if (id == IDC_RUROVBAR)
        SelectRurov(code);
    else if (id == IDC_SPEEDBAR1 || id == IDC_SPEEDBAR2)
        OnSpeedScroll(id, code, event.GetPosition());
    Refresh(false);
}

// While the bar moves, just the number, the bar and the fields follow. The vehicle and the
// simulation are changed once, when the scrolling ends, because ApplySpeed resets the simulation.
void RurovForwardsWnd::OnSpeedScroll(int barId, int code, int thumb)
{
    const int side = barId == IDC_SPEEDBAR2 ? 1 : 0;
    const CCar* car = PairCar(SelectedCar(side));
    if (!car || !car->CarInStartPos()) return;
    if (code == ui::SB_ENDSCROLL) {
        ApplySpeed(side);
        return;
    }
    // Counted from the value the bar had before the request: the toolkit may have moved it already.
    const int p = m_nSpeedBar[side];
    int next = p;
    switch (code) {
    case ui::SB_LINEUP: next = p - 1; break;
    case ui::SB_LINEDOWN: next = p + 1; break;
    case ui::SB_PAGEUP: next = p - 5; break;
    case ui::SB_PAGEDOWN: next = p + 5; break;
    case ui::SB_THUMBPOSITION:
    case ui::SB_THUMBTRACK: next = thumb; break;
    default: break;
    }
    // The cast is needed because kBarSpeedMax is an enumerator and std::clamp wants its three
    // arguments to have one type.
    next = std::clamp(next, 0, static_cast<int>(kBarSpeedMax));
    if (auto* bar = ui::FindControlAs<wxScrollBar>(this, barId)) bar->SetThumbPosition(next);
    m_nSpeedBar[side] = next;
    if (next == p) return;
    // The order matters: ReadFields overwrites the speed with the old text of the edit, so the
    // bar's value is set after it, and ShowFields then puts it into the edit. There ApplySpeed
    // finds it at the end: a page down from 50 shows 55.0, and 55 is applied.
    ReadFields();
    (side ? g_PreImpactSpeed2 : g_PreImpactSpeed1) = next;
    ShowFields();
}

// Steps through the stored collisions and one position beyond them, the present state. With
// g_LastRurovNo at 3 the positions are 0, 1, 2, 3 and then 0 again, shown as 1 to 4. Positions
// below 3 restore a stored collision.
void RurovForwardsWnd::SelectRurov(int code)
{
    for (int i = 0; i < g_nCars && i < kMaxCars; ++i)
        if (g_Cars[i].GetSimStatus() == CCar::Active) g_Cars[i].UpdateSeqPtr();
    if (code == ui::SB_LINEDOWN)
        g_CurRurovNo = g_CurRurovNo >= g_LastRurovNo ? 0 : int16_t(g_CurRurovNo + 1);
    else if (code == ui::SB_LINEUP)
        g_CurRurovNo = g_CurRurovNo <= 0 ? g_LastRurovNo : int16_t(g_CurRurovNo - 1);
    SetText(IDC_RUROVNO, Widen(KZVLib::FormatC("%d", g_CurRurovNo + 1)));
    if (g_CurRurovNo < g_LastRurovNo) {
        RestoreRurov(m_ctrl.get(), g_CurRurovNo, true);
        // Read after the restoring, which sets the vehicle's time; the slider has to show the
        // moment of that collision.
        if (const CCar* car = PairCar(g_RurovCar1)) FrameLink().SetTimeSlider(car->GetLocalTime() + car->m_dTimeOffset);
        UpdateResults(1);
        UpdatePreImpactSpeeds();
        FillRurovCarCombos(m_ctrl.get());
        SendCommand(kCmdRefreshValues);
        if (CColvexApp* app = AppIfAny()) app->InvalidatePlanView();
    }
    // The position past the stored collisions has nothing to restore and shows the last step
    // instead, unless the automatic calculation is running.
    if (g_CurRurovNo == g_LastRurovNo && !g_EndSim) SendCommand(kCmdShowLastStep);
}

// Fixes or frees one vehicle's EES. The impact itself is not calculated again: the known
// deformation energy is split anew between the vehicles, and the results are shown from that.
void RurovForwardsWnd::OnFixEES(int side)
{
    const int fix = side ? IDC_EESFIX2 : IDC_EESFIX1, other = side ? IDC_EESFIX1 : IDC_EESFIX2;
    double& own = side ? g_EESInput2 : g_EESInput1;
    double& theirs = side ? g_EESInput1 : g_EESInput2;
    // The box is ticked by the click already; the state before it decides.
    const bool wasFixed = !IsChecked(fix);
    // Freeing makes both entered values positive, so that neither counts as fixed in the split
    // below.
    if (wasFixed) {
        own = std::fabs(own);
        theirs = std::fabs(theirs);
        SetCheck(fix, false);
        ShowItem(side ? IDC_EESEDIT2 : IDC_EESEDIT1, false);
        ShowItem(side ? IDC_EESTEXT2 : IDC_EESTEXT1, true);
        SetText(side ? IDC_EESTEXT2 : IDC_EESTEXT1, Fixed(own * g_Mps2Vel, 2));
    } else {
        // Only one vehicle's EES is fixed at a time; a zero is fixed as the
        // fixed zero, or its sign would free it again at once.
        own = own == 0.0 ? -1e-10 : -std::fabs(own);
        theirs = std::fabs(theirs);
        SetCheck(fix, true);
        SetCheck(other, false);
        ShowItem(side ? IDC_EESTEXT2 : IDC_EESTEXT1, false);
        ShowItem(side ? IDC_EESEDIT2 : IDC_EESEDIT1, true);
        ShowItem(side ? IDC_EESEDIT1 : IDC_EESEDIT2, false);
        ShowItem(side ? IDC_EESTEXT1 : IDC_EESTEXT2, true);
        SetText(side ? IDC_EESEDIT2 : IDC_EESEDIT1, Fixed(std::fabs(own) * g_Mps2Vel, 2));
        SetText(side ? IDC_EESTEXT1 : IDC_EESTEXT2, Fixed(std::fabs(theirs) * g_Mps2Vel, 2));
    }
    const CCar* car1 = PairCar(g_RurovCar1);
    const CCar* car2 = PairCar(g_RurovCar2);
    SplitEESByDeformation(g_DeformationEnergy, car1 ? car1->m_dMass : 0.0, car2 ? car2->m_dMass : 0.0, g_Deformation1,
                          g_Deformation2, &g_EESInput1, &g_EESInput2, &g_EES1, &g_EES2);
    UpdateResults(1);
}

// Takes over the typed EES of a fixed side and splits the deformation energy again, as OnFixEES
// does after a click.
void RurovForwardsWnd::FixedEESEntered(int side)
{
    ReadFields();
    double& ees = side ? g_EESInput2 : g_EESInput1;
    ees = -std::fabs(ees);
    // The negated zero is -0.0, which is not less than zero and would count as free; the tiny
    // negative number keeps the mark and still shows as 0.0.
    if (ees == 0.0) ees = -1e-10;
    // The split gets a small positive energy in place of a negative one.
    if (g_DeformationEnergy < 0) g_DeformationEnergy = 0.1;
    const CCar* car1 = PairCar(g_RurovCar1);
    const CCar* car2 = PairCar(g_RurovCar2);
    SplitEESByDeformation(g_DeformationEnergy, car1 ? car1->m_dMass : 0.0, car2 ? car2->m_dMass : 0.0, g_Deformation1,
                          g_Deformation2, &g_EESInput1, &g_EESInput2, &g_EES1, &g_EES2);
    UpdateResults(1);
}

// Switches one of the two drawing tools on or off. Switching on replaces the current drawing
// action, so one tool ends the other; switching off goes back to selecting vehicles.
void RurovForwardsWnd::ImpactTool(bool point)
{
    const int own = point ? IDC_POINT_TOOL : IDC_PLANE_TOOL;
    // The box is ticked by the click already; the state before it decides.
    const bool wasOn = !IsChecked(own);
    if (wasOn) {
        g_DrawHandler.SetCurrDrawAction(kCodeSelectCars);
    } else {
        ResetPickStates();
        g_DrawHandler.SetCurrDrawAction(point ? kCodeImpactPoint : kCodeContactPlane);
    }
    // The ticks are taken from what the draw handler now reports and not from what was asked for,
    // so they stay right if it settles on another action.
    const int32_t action = g_DrawHandler.GetCurrDrawAction();
    if (point) {
        SetCheck(IDC_POINT_TOOL, action == kCodeImpactPoint);
        if (!wasOn) SetCheck(IDC_PLANE_TOOL, action == kCodeContactPlane);
    } else {
        if (!wasOn) SetCheck(IDC_POINT_TOOL, action == kCodeImpactPoint);
        SetCheck(IDC_PLANE_TOOL, action == kCodeContactPlane);
    }
}

void RurovForwardsWnd::SelectCar(int side)
{
    const int car = SelectedCar(side);
    // An empty selection leaves the pair as it was. The new pair has to be stored before the
    // following calls, which work from g_RurovCar1 and g_RurovCar2.
    if (car >= 0) (side ? g_RurovCar2 : g_RurovCar1) = car;
    m_ctrl->LoadCarStates();
    FillRurovCarCombos(m_ctrl.get());
    UpdateResults(1);
    UpdatePreImpactSpeeds();
    Refresh(false);
}

void RurovForwardsWnd::OpenCatalogue(int side)
{
    const CCar* car = PairCar(SelectedCar(side));
    if (!car) return;
    const bool fixed = IsChecked(side ? IDC_EESFIX2 : IDC_EESFIX1);
    // With a fixed EES the catalogue gets the value resulting from the split, otherwise the
    // entered one. Both are in m/s.
    const double ees = side ? (fixed ? g_EES2 : g_EESInput2) : (fixed ? g_EES1 : g_EESInput1);
    OpenEESCatalogue(car->m_strName, ees, SendCommand);
}

void RurovForwardsWnd::PaintColour(int id)
{
    wxWindow* box = ui::FindControl(this, id);
    if (!box) return;
    // The paint DC is created before the test for a vehicle: on Windows a paint handler that makes
    // none leaves the area invalid and is called again and again.
    wxPaintDC dc(box);
    const CCar* car = PairCar(SelectedCar(id == IDC_COLOR1 ? 0 : 1));
    if (!car) return;
    const wxSize size = box->GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(KZVLib::ToWxColour(car->m_Colors[0])));
    dc.DrawRectangle(1, 1, size.x - 1, size.y - 1);
}

// --- Opening and automation ---

RurovForwardsWnd* CreateRurovForwardsWnd(wxWindow* parent)
{
    // At most one window exists: a second request gets the open one back, without a new start.
    if (g_wnd) return g_wnd;
    auto* wnd = new RurovForwardsWnd(parent);
    wnd->Show();
    // Showing a dialog can run its initialisation already, so it is started here only if that has
    // not happened. After a failed start the caller gets null, and the window closes itself
    // through its queued call.
    if (!wnd->IsInitialized()) wnd->InitDialog();
    return wnd->StartFailed() ? nullptr : wnd;
}

RurovForwardsWnd* GetRurovForwardsWnd()
{
    return g_wnd;
}

// Calculates on behalf of an outside caller, with the separation speed in value as the input if
// deltaV is set and with k otherwise. Without a visible window it just opens one and returns;
// value is not used then.
void RurovForwardsCalcCrash0(bool deltaV, const std::wstring& value)
{
    if (!IsRurovForwardsDlgVisible() || !g_wnd) {
        if (!ui::CommandRouter::Instance().RouteNow(kCmdOpenForwardImpact)) OpenRurovForwardsDlg();
        return;
    }
    RurovForwardsWnd& wnd = *g_wnd;
    if (deltaV) {
        wnd.SetText(RurovForwardsWnd::IDC_SEPSPEED, value);
    }
    // Setting a radio button from the program raises no click, so no calculation starts here;
    // ReadFields picks the mode up below.
    if (auto* on = ui::FindControlAs<wxRadioButton>(&wnd, RurovForwardsWnd::IDC_MODE_SEPSPEED)) on->SetValue(deltaV);
    if (auto* off = ui::FindControlAs<wxRadioButton>(&wnd, RurovForwardsWnd::IDC_MODE_K)) off->SetValue(!deltaV);
    // Plays the loss of focus that follows typing, so that the value takes the usual way: read,
    // calculated and stored in the profile.
    if (deltaV)
        wnd.OnCommand(ui::EN_KILLFOCUS, RurovForwardsWnd::IDC_SEPSPEED,
                      ui::FindControl(&wnd, RurovForwardsWnd::IDC_SEPSPEED));
    // The calculation may have closed the window; the reference is used further only if it is
    // still the open one.
    if (g_wnd != &wnd) return;
    if (wnd.ReadFields()) wnd.Controller().OnCalcImpact();
}
