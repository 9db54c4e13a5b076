/*
 * Lets the user enter a vehicle's rest, intermediate and start positions and calculates the path
 * backwards from them. m_Params is the working record: DoDataExchange moves it to and from the
 * fields, Calculate runs the model on a copy, and g_Cars keeps one record per vehicle while
 * another is shown. Handlers read the fields first, change the record, show it again and then
 * adjust which controls are visible. They raise m_nBusy meanwhile, which stops the focus and
 * selection messages they cause from starting another calculation. InitDialog must follow the
 * constructor, as the vehicle list and values are filled there.
 */
#include "program/windows/collision/KinPathBackwardsDlg.h"

#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/tensa/Units.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/model/collision/KinPathBackwards.h"
#include "program/model/collision/Optimizer.h"
#include "program/app/ColvexApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/UnitTexts.h"
#include "program/windows/frame/ui/OwnerDrawButton.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/windows/planview/ColvexView.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

CKinPathBackwardsDlg* g_pKinPathBackwardsDlg = nullptr;

namespace {

using Params = CKinPathBackwardsParams;
using Tensa::kRadToDeg;
constexpr uint32_t kStrCaption = 41800;
constexpr uint32_t kStrCalculate = 50129;

// Plan-view commands that start the position tools.
constexpr int kCmdPickRest = 32832;
constexpr int kCmdPickInter1 = 6001;
constexpr int kCmdPickStart = 109;
// The plan view's pick modes and the positioning draw action.
constexpr int32_t kModeRest = 1;
// Position 1 has a mode of its own; positions 2 to 5 use the consecutive modes 4 to 7.
constexpr int32_t kModeInter1 = 2;
constexpr int32_t kModeInter2 = 4;
constexpr int32_t kModeInter5 = 7;
constexpr int32_t kDrawPositioning = 18;

constexpr int kBitmapRemove = 1063;
constexpr int kBitmapStart = 1457;
constexpr int kBitmapRest = 1662;
constexpr int kBitmapInter1 = 1452;

// Intermediate position n (1..5) is row 6 - n.
int RowOfPosition(int n)
{
    return Params::kStartRow - n;
}

} // namespace

KinPathBackwardsToolWindow::KinPathBackwardsToolWindow(CKinPathBackwardsDlg& owner)
    : WxToolWindow(ToolSlot::BackwardPathDlg, owner), m_owner(owner)
{}

// Turns false as soon as the dialog starts to close, although the window object lives on until
// wxWidgets deletes it.
bool KinPathBackwardsToolWindow::IsOpen() const
{
    return !m_owner.IsClosing();
}

void KinPathBackwardsToolWindow::Destroy()
{
    m_owner.OnCancel();
}

CKinPathBackwardsDlg::CKinPathBackwardsDlg(wxWindow* parent) : CKZVDialog(kTemplate, parent)
{
    SetTitle(LoadAppString(kStrCaption));
    BuildControls();
    g_pKinPathBackwardsDlg = this;
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
    BindEscapeToCancel(this);
}

CKinPathBackwardsDlg::~CKinPathBackwardsDlg()
{
    if (g_pKinPathBackwardsDlg == this) g_pKinPathBackwardsDlg = nullptr;
}

// Lays out a grid of 13 columns with the rest in row 0, positions 5 down to 1 in rows 1 to 5 and
// the start in row 6. Each row must add exactly 13 cells, so a missing control is replaced by a
// spacer; otherwise everything after it would slide into the wrong column.
void CKinPathBackwardsDlg::BuildControls()
{
    const auto label = [this](int id, const wxString& text) {
        return new wxStaticText(this, id > 0 ? ui::ToWindowId(id) : wxID_ANY, text);
    };
    const auto numEdit = [this](int id) {
        return new KZVLib::CKZVNumEdit(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(64, -1));
    };
    const auto readOnly = [this](int id) {
        return new wxTextCtrl(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(64, -1), wxTE_READONLY);
    };
    const auto button = [this](int id) {
        return new COwnerDrawButton(this, ui::ToWindowId(id), wxDefaultPosition, wxSize(24, 24));
    };

    auto* grid = new wxFlexGridSizer(13, 3, 3);
    const struct {
        int id;
        const wchar_t* text;
    } headings[] = {
        {0, L"ID_5003"},           {1717, L"x [m]:"}, {1718, L"y [m]:"}, {0, L"ID_1801"}, {0, L"ID_1803"},
        {1716, L"v [km/h]:"},      {0, L"t [s]:"},    {1719, L"s [m]:"}, {0, L"ID_207"},  {0, L"ID_1802"},
        {1720, L"a [m/s\u00B2]:"}, {0, L""},          {0, L""},
    };
    for (const auto& h : headings) grid->Add(label(h.id, h.text), 0, wxALIGN_BOTTOM);

    // The buttons are created before the rows because the loop below only places them.
    m_pRestPick = button(kPickRest);
    m_pStartPick = button(kPickStart);
    m_pRestRemove = button(kRemoveRest);
    for (int n = 1; n <= 5; ++n) {
        m_pInterPick[n - 1] = button(kPickInter1 + n - 1);
        // The remove ids count down while the pick ids count up; OnCommand relies on both
        // directions.
        m_pInterRemove[n - 1] = button(kRemoveInter1 - (n - 1));
    }
    const wchar_t* rowLabels[7] = {L"ID_1804", L"5:", L"4:", L"3:", L"2:", L"1:", L"ID_1805"};
    for (int k = 0; k < Params::kRows; ++k) {
        grid->Add(label(0, rowLabels[k]), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(numEdit(kX[k]));
        grid->Add(numEdit(kY[k]));
        grid->Add(numEdit(kPsi[k]));
        // The course can be typed in the start row alone, and the speed in the rest and start
        // rows. Elsewhere they are results.
        grid->Add(k == Params::kStartRow ? static_cast<wxWindow*>(numEdit(kNy[k])) : readOnly(kNy[k]));
        grid->Add(k == 0 || k == Params::kStartRow ? static_cast<wxWindow*>(numEdit(kV[k])) : readOnly(kV[k]));
        grid->Add(readOnly(kT[k]));
        // An id of 0 means that the row has no distance field.
        if (kS[k])
            grid->Add(readOnly(kS[k]));
        else
            grid->AddSpacer(0);
        // The interval that ends at this row, seen from the rest.
        if (k > 0) {
            grid->Add(numEdit(kMueFirst + k - 1));
            grid->Add(numEdit(kBrakeFirst + k - 1));
            grid->Add(readOnly(kA[k - 1]));
        } else {
            for (int i = 0; i < 3; ++i) grid->AddSpacer(0);
        }
        // Row k shows position 6 - k, whose button has index 5 - k: row 1 takes index 4, which is
        // position 5, and row 5 takes index 0.
        COwnerDrawButton* pick = k == 0                   ? m_pRestPick
                                 : k == Params::kStartRow ? m_pStartPick
                                                          : m_pInterPick[Params::kStartRow - k - 1];
        COwnerDrawButton* remove = k == 0                   ? m_pRestRemove
                                   : k == Params::kStartRow ? nullptr
                                                            : m_pInterRemove[Params::kStartRow - k - 1];
        grid->Add(pick);
        if (remove)
            grid->Add(remove);
        else
            grid->AddSpacer(0);
    }

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_pCarCombo = new CFzCombo(this, ui::ToWindowId(kCar));
    top->Add(m_pCarCombo, 0, wxALL, 4);
    top->Add(new wxCheckBox(this, ui::ToWindowId(kTakeCarPos), L"ID_1806"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    top->AddStretchSpacer();
    top->Add(new wxButton(this, ui::ToWindowId(kCalculate), LoadAppString(kStrCalculate)), 0, wxALL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND);
    column->Add(grid, 0, wxALL, 4);
    SetSizerAndFit(column);
}

COwnerDrawButton* CKinPathBackwardsDlg::Button(int id) const
{
    return ui::FindControlAs<COwnerDrawButton>(this, id);
}

void CKinPathBackwardsDlg::ReplaceUnitLabels()
{
    WxDialogItemTexts texts(this);
    ReplaceVelUnitDlgItemBr(texts, 1716);
    for (int id : {1717, 1718, 1719}) ReplaceWayUnitDlgItemBr(texts, id);
    // Without an application object the acceleration label keeps its text from BuildControls.
    if (const KZVLib::CKZVWinApp* app = AppObject()) {
        std::wstring text = texts.GetItemText(1720);
        app->ReplaceAccelUnitStringBr(text, 0);
        texts.SetItemText(1720, text);
    }
    // The new unit texts can be wider or narrower, so the window is sized again.
    GetSizer()->SetSizeHints(this);
}

// The vehicle list is filled before the selection is read, and the vehicle's record is fetched
// before ShowValues writes it out. The busy count covers it all, so that filling the controls
// starts no calculation.
int CKinPathBackwardsDlg::OnInitDialog()
{
    ++m_nBusy;
    CKZVDialog::OnInitDialog();
    ReplaceUnitLabels();
    for (int id : {1702, 2707}) {
        if (auto* edit = ui::FindControlAs<KZVLib::CKZVNumEdit>(this, id)) {
            edit->m_bBackAlways = 1;
            edit->m_bInputOff = 1;
            edit->UpdateState();
        }
    }
    m_pRestPick->SetBitmap(kBitmapRest);
    m_pStartPick->SetBitmap(kBitmapStart);
    m_pRestRemove->SetBitmap(kBitmapRemove);
    for (int n = 1; n <= 5; ++n) {
        m_pInterPick[n - 1]->SetBitmap(kBitmapInter1 + n - 1);
        m_pInterRemove[n - 1]->SetBitmap(kBitmapRemove);
    }
    m_pCarCombo->FillCarList(0);
    m_nCarIndex = 0;
    m_nShownCar = SelectedCar();
    // With no valid vehicle the dialog shows the record it was constructed with.
    if (IsCarIndex(m_nShownCar)) m_Params = g_Cars[m_nShownCar].m_KinBackwards;
    ShowValues();
    UpdateControls();
    UpdatePickButtons();
    CentreOnParent();
    --m_nBusy;
    return 1;
}

int CKinPathBackwardsDlg::SelectedCar() const
{
    return m_pCarCombo->GetSelCar();
}

// Runs in both directions, for showing and for reading. The record holds metres, radians and
// metres per second, the fields the user's units and degrees: 90 typed as a yaw angle is stored as
// about 1.571.
void CKinPathBackwardsDlg::DoDataExchange(ui::DataExchange* pDX)
{
    CKZVDialog::DoDataExchange(pDX);
    ui::DDX_CBIndex(pDX, kCar, m_nCarIndex);
    ui::DDX_Check(pDX, kTakeCarPos, m_Params.takeCarPos);
    const double length = g_m2Ft;
    const double decel = AppObject() ? AppObject()->GetMpss2G() : 1.0;
    // Each value goes into the record as soon as it is read, so that a field
    // refused further on leaves what was read before.
    const auto exchange = [pDX](int id, double& value, double factor, int decimals) {
        double shown = value * factor;
        DDX_Double(pDX, id, shown, decimals);
        // Showing leaves the stored value alone, so it does not drift through repeated conversion.
        if (pDX->m_bSaveAndValidate) value = shown / factor;
    };
    for (int k = 0; k < Params::kRows; ++k) {
        Params::Row& r = m_Params.rows[k];
        exchange(kX[k], r.x, length, 2);
        exchange(kY[k], r.y, length, 2);
        exchange(kPsi[k], r.yaw, kRadToDeg, 1);
        exchange(kNy[k], r.course, kRadToDeg, 1);
        exchange(kV[k], r.speed, g_Mps2Vel, 1);
        exchange(kT[k], r.time, 1.0, 2);
        // Distances belong to intervals, so row k uses entry k - 1 and the rest row has none.
        if (k > 0) exchange(kS[k], m_Params.way[k - 1], length, 2);
    }
    for (int k = 0; k < Params::kIntervals; ++k) {
        exchange(kMueFirst + k, m_Params.mue[k], 1.0, -1);
        // Stored as a fraction and shown in percent: 0.5 appears as 50. The range is checked
        // before the value is stored, so a refused percentage does not reach the record.
        double percent = m_Params.brakeFactor[k] * 100.0;
        DDX_Double(pDX, kBrakeFirst + k, percent, -1);
        DDV_MinMaxDouble(pDX, percent, 0.0, 100.0);
        if (pDX->m_bSaveAndValidate) m_Params.brakeFactor[k] = percent / 100.0;
        exchange(kA[k], m_Params.decel[k], decel, 2);
    }
}

bool CKinPathBackwardsDlg::ReadValues()
{
    return UpdateData(true);
}

void CKinPathBackwardsDlg::ShowValues()
{
    UpdateData(false);
}

// The model works on a copy, so a calculation that fails leaves the record as it was read, except
// when the positions come from the vehicle. If a field is refused, the calculation still goes on
// with the values read before it.
void CKinPathBackwardsDlg::Calculate()
{
    wxBusyCursor wait;
    // A count and not a flag, because OnTakeCarPos calls this while it is busy itself; the inner
    // decrement must not end the outer state.
    ++m_nBusy;
    ReadValues();
    Params work = m_Params;
    const bool done = CalculatePathBackwards(work, SelectedCar());
    // The positions taken from the vehicle show even when nothing was computed.
    if (done || m_Params.takeCarPos) m_Params = work;
    if (done) ShowValues();
    UpdateControls();
    --m_nBusy;
}

// Saves the fields to the vehicle shown so far, then loads the record of the new one. If the new
// selection is no valid vehicle, the old values stay in the fields.
void CKinPathBackwardsDlg::OnSelChangeCar()
{
    ++m_nBusy;
    // The fields belong to the vehicle shown before the change.
    const int oldCar = m_nShownCar;
    // This also reads the new list index into m_nCarIndex. Without it ShowValues below would set
    // the list back to the previous vehicle.
    ReadValues();
    if (IsCarIndex(oldCar)) g_Cars[oldCar].m_KinBackwards = m_Params;
    m_nShownCar = SelectedCar();
    if (IsCarIndex(m_nShownCar)) m_Params = g_Cars[m_nShownCar].m_KinBackwards;
    UpdateControls();
    ShowValues();
    --m_nBusy;
}

// Reading first brings the new state of the check box into the record. When the box is switched
// off, the positions stay as they are and merely become editable again.
void CKinPathBackwardsDlg::OnTakeCarPos()
{
    ++m_nBusy;
    ReadValues();
    if (m_Params.takeCarPos) {
        const int car = SelectedCar();
        if (IsCarIndex(car)) {
            g_Optimizer.GetPathBackwardsPositions(car, &m_Params);
            // The course angles come from the positions, so they are worked out after those are
            // fetched.
            CalcCourseAngles(m_Params);
        }
        // Must come before Calculate, which starts by reading the fields and would otherwise
        // overwrite the fetched positions with the old ones.
        ShowValues();
        Calculate();
    }
    UpdateControls();
    --m_nBusy;
}

// The command is routed at once, so the pick state read by UpdatePickButtons is the one after the
// command.
void CKinPathBackwardsDlg::SendPickCommand(int command)
{
    ui::CommandRouter::Instance().RouteNow(command);
    UpdatePickButtons();
}

void CKinPathBackwardsDlg::OnPickRestPos()
{
    SendPickCommand(kCmdPickRest);
}

void CKinPathBackwardsDlg::OnPickInterPos(int n)
{
    // Positions 1 to 5 map to the commands 6001 to 6005.
    SendPickCommand(kCmdPickInter1 + n - 1);
}

void CKinPathBackwardsDlg::OnPickStartPos()
{
    SendPickCommand(kCmdPickStart);
}

void CKinPathBackwardsDlg::ShowPressed(COwnerDrawButton* button, bool pressed)
{
    if (!button) return;
    wxClientDC dc(button);
    button->DrawItem(dc, wxRect(button->GetClientSize()), pressed);
    button->Refresh();
}

// Shows the button of the running tool as pressed. Mode 5, for example, presses the button of
// position 3.
void CKinPathBackwardsDlg::UpdatePickButtons()
{
    const int32_t mode = g_nMBPickState;
    ShowPressed(m_pRestPick, mode == kModeRest);
    ShowPressed(m_pInterPick[0], mode == kModeInter1);
    for (int n = 2; n <= 5; ++n) ShowPressed(m_pInterPick[n - 1], mode == kModeInter2 + n - 2);
    // The start tool has no pick mode of its own. It is recognised by the positioning action, and
    // just when none of the other modes is set, so that two buttons are not pressed together.
    const bool otherMode = mode == kModeRest || mode == kModeInter1 || (mode >= kModeInter2 && mode <= kModeInter5);
    ShowPressed(m_pStartPick, !otherMode && g_DrawHandler.GetCurrDrawAction() == kDrawPositioning);
}

void CKinPathBackwardsDlg::RedrawPlanView()
{
    if (CColvexView* view = ThePlanView()) view->Invalidate();
}

// Clears the target on the vehicle and redraws the plan view. The dialog's own fields are left
// alone and nothing is calculated, unlike when an intermediate position is removed.
void CKinPathBackwardsDlg::OnRemoveRestPos()
{
    ShowPressed(m_pRestRemove, false);
    const int car = SelectedCar();
    if (!IsCarIndex(car)) return;
    g_Cars[car].m_RestTarget.bValid = 0;
    g_Optimizer.CompactTargetPositions(car);
    RedrawPlanView();
}

// Position n is target n - 1 of the vehicle and row 6 - n of the record: removing position 2
// clears m_Targets[1] and row 4. The row is cleared even when no valid vehicle is selected.
void CKinPathBackwardsDlg::OnRemoveInterPos(int n)
{
    if (n < 1 || n > 5) return;
    ShowPressed(m_pInterRemove[n - 1], false);
    const int car = SelectedCar();
    if (IsCarIndex(car)) {
        g_Cars[car].m_Targets[n - 1].bValid = 0;
        g_Optimizer.CompactTargetPositions(car);
        RedrawPlanView();
    }
    // Set before Calculate, which passes the record to the model and then hides the rows that are
    // not active. No field carries this flag, so reading the fields does not undo it.
    m_Params.rows[RowOfPosition(n)].active = 0;
    Calculate();
}

// Hides the value fields of inactive intermediate rows together with those of the interval ending
// there. The rest and start rows stay, and so do the labels and buttons of hidden rows, so a
// position can still be picked for them.
void CKinPathBackwardsDlg::UpdateControls()
{
    for (int k = 1; k < Params::kStartRow; ++k) {
        const bool show = m_Params.rows[k].active != 0;
        for (int id : {kX[k], kY[k], kPsi[k], kT[k], kNy[k], kV[k], kS[k], int(kMueFirst) + k - 1,
                       int(kBrakeFirst) + k - 1, kA[k - 1]})
            if (wxWindow* w = ui::FindControl(this, id)) w->Show(show);
    }
    // Positions taken from the vehicle are not typed, so their fields are locked in every row.
    const bool editable = m_Params.takeCarPos == 0;
    for (int k = 0; k < Params::kRows; ++k)
        for (int id : {kX[k], kY[k], kPsi[k]})
            if (wxWindow* w = ui::FindControl(this, id)) w->Enable(editable);
    Layout();
}

bool CKinPathBackwardsDlg::OnCommand(int code, int id, wxWindow* control)
{
    // Controls can send messages while the dialog is being built or torn down; those go to the
    // base class and do not touch the record.
    if (m_bClosing || !IsInitialized()) return CKZVDialog::OnCommand(code, id, control);
    if (code == ui::EN_KILLFOCUS) {
        // Focus changes caused by a running handler must not start a calculation inside it.
        if (m_nBusy) return false;
        // Leaving a field recalculates just for positions, yaw angles, the two interval inputs and
        // the speed of the rest row. Result fields are passed over.
        const bool input = [id] {
            for (int k = 0; k < Params::kRows; ++k)
                if (id == kX[k] || id == kY[k] || id == kPsi[k]) return true;
            return (id >= kMueFirst && id < kMueFirst + Params::kIntervals) ||
                   (id >= kBrakeFirst && id < kBrakeFirst + Params::kIntervals) || id == kV[0];
        }();
        if (input) Calculate();
        return false;
    }
    if (m_nBusy) return CKZVDialog::OnCommand(code, id, control);
    if (code == ui::CBN_SELCHANGE && id == kCar) {
        OnSelChangeCar();
        return true;
    }
    if (code != ui::BN_CLICKED) return CKZVDialog::OnCommand(code, id, control);
    if (id == kCalculate) {
        Calculate();
    } else if (id == kTakeCarPos) {
        OnTakeCarPos();
    } else if (id == kPickRest) {
        OnPickRestPos();
    } else if (id >= kPickInter1 && id < kPickInter1 + 5) {
        OnPickInterPos(id - kPickInter1 + 1);
    } else if (id == kPickStart) {
        OnPickStartPos();
    } else if (id == kRemoveRest) {
        // The ids run downwards from position 1: kRemoveInter1 - 4 is position 5.
        OnRemoveRestPos();
    } else if (id <= kRemoveInter1 && id > kRemoveInter1 - 5) {
        OnRemoveInterPos(kRemoveInter1 - id + 1);
    } else {
        return CKZVDialog::OnCommand(code, id, control);
    }
    return true;
}

// May be reached through the close box, Escape, the tool window or the links, so repeated calls
// return early. The global is cleared right away because the window is deleted later, and a new
// dialog may be opened before that.
void CKinPathBackwardsDlg::OnCancel()
{
    if (m_bClosing) return;
    m_bClosing = true;
    if (g_pKinPathBackwardsDlg == this) g_pKinPathBackwardsDlg = nullptr;
    Destroy();
}
