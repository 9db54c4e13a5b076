/*
 * Edits the lowest and highest speed of a speed-limit phase, which holds them in m/s while the
 * fields show the user's unit. ShowVMinMaxDlg puts the phase into the shared g_SeqHelper table and
 * then creates or refreshes the window; EditPhase fetches it from there whenever the fields are
 * filled or edited. A value goes back into the phase when its field loses the focus. As closing
 * merely hides the window, the same object serves the next phase.
 */
#include "program/windows/vehicledata/VMinMaxDlg.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "program/app/ValueEntry.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/manoeuvres/ManoeuvreWindows.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewWindow.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <cmath>

namespace {

constexpr uint32_t kStrUnit = 5208;
// Converted to the user's unit before the check: with a factor of 3.6 for km/h the fields accept
// up to 1800.
constexpr double kMaxSpeed = 500.0; // [m/s]
constexpr int kSpeedLimitsCarEntry = 8;

CNewSeq50* EditPhase()
{
    return g_SeqHelper.phase[kSeqDlgSpeedLimits];
}

wxWindow* ViewWindowOnScreen()
{
    CColvexView* view = ThePlanView();
    return view ? dynamic_cast<wxWindow*>(view->Window()) : nullptr;
}

// A number the user typed, also when it lies outside the range; NaN for none.
double TypedNumber(const std::wstring& text)
{
    // Text without a digit, such as "-" or an empty field, gives NaN, which fails both range
    // comparisons in OnCommand and so leaves the phase's own value in place.
    if (text.find_first_of(L"0123456789") == std::wstring::npos) return NAN;
    return KZVLib::LeadingDouble(std::wstring_view(text));
}

} // namespace

CVMinMaxDlg* g_hwndVMinMaxDlg = nullptr;

CVMinMaxDlg::CVMinMaxDlg(wxWindow* parent) : CKZVDialog(parent)
{
    SetTitle("ID_200 VMinMax");
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    const int edits[2] = {IDC_VMIN, IDC_VMAX};
    const int units[2] = {IDC_VMIN_UNIT, IDC_VMAX_UNIT};
    const char* names[2] = {"vmin", "vmax"};
    for (int k = 0; k < 2; ++k) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(this, wxID_ANY, names[k]), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        row->Add(new wxStaticText(this, ui::ToWindowId(units[k]), wxString()), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(row, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, ui::ToWindowId(edits[k]), wxString(), wxDefaultPosition, wxSize(80, -1)));
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    SetSizerAndFit(column);
    Bind(wxEVT_CLOSE_WINDOW, &CVMinMaxDlg::OnClose, this);
}

CVMinMaxDlg::~CVMinMaxDlg()
{
    if (g_hwndVMinMaxDlg == this) g_hwndVMinMaxDlg = nullptr;
}

int CVMinMaxDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    OnRefresh(m_nInitArg);
    return 0;
}

void CVMinMaxDlg::OnRefresh(int arg)
{
    g_hwndVMinMaxDlg = this;
    // Only the first set-up places the window; a later refresh passes 1 and keeps it where the
    // user has moved it.
    if (arg != 1) Place();
    for (int id : {IDC_VMIN_UNIT, IDC_VMAX_UNIT}) {
        // The unit text is loaded afresh each time, so the replacement does not have to work on
        // the result of the previous refresh.
        m_items.SetItemText(id, LoadAppString(kStrUnit));
        ReplaceVelUnitDlgItemBr(m_items, id);
    }
    FillVMinMax();
}

void CVMinMaxDlg::FillVMinMax()
{
    const CNewSeq50* phase = EditPhase();
    if (!phase) return;
    m_items.SetItemText(IDC_VMIN, Fixed2(phase->GetVMin() * g_Mps2Vel));
    m_items.SetItemText(IDC_VMAX, Fixed2(phase->GetVMax() * g_Mps2Vel));
}

void CVMinMaxDlg::Place()
{
    if (m_pEditor) {
        MoveBesideSequenceEditor(this, m_pEditor);
        return;
    }
    // Without an editor the window goes over the middle of the plan view.
    if (wxWindow* view = ViewWindowOnScreen()) {
        const wxRect r = view->GetScreenRect();
        const wxSize size = GetSize();
        // Centres by half the difference in size: a view at 100 with width 800 and a window 200
        // wide give 100 + 600 / 2 = 400.
        Move(r.GetLeft() + (r.GetWidth() - size.x) / 2, r.GetTop() + (r.GetHeight() - size.y) / 2);
    } else if (GetParent()) {
        CentreOnParent();
    }
}

bool CVMinMaxDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (id != IDC_VMIN && id != IDC_VMAX) return CKZVDialog::OnCommand(code, id, control);
    if (code == ui::EN_KILLFOCUS) {
        // The field that takes the focus shows its whole text selected.
        if (wxWindow* next = wxWindow::FindFocus()) {
            // The selection is deferred until the focus change is over. The weak reference turns
            // null if the field is destroyed before then, and a control without text entry fails
            // the cast.
            wxWeakRef<wxWindow> target(next);
            CallAfter([target] {
                if (auto* entry = dynamic_cast<wxTextEntry*>(target.get())) entry->SelectAll();
            });
        }
    }
    CNewSeq50* phase = EditPhase();
    if (!phase) return true;
    const double max = kMaxSpeed * g_Mps2Vel;
    // Begins with the phase's value in the user's unit, so that an entry without a usable number
    // has something to fall back on.
    double value = (id == IDC_VMIN ? phase->GetVMin() : phase->GetVMax()) * g_Mps2Vel;
    // A typed number outside the range is clamped to the range's end.
    if (code == ui::EN_KILLFOCUS || code == ui::EN_UPDATE) {
        const double typed = TypedNumber(m_items.GetItemText(id));
        if (typed < 0.0 || typed > max) value = typed;
    }
    OnEditDoubleNotify(&m_items, code, id, 0.0, max, &value, nullptr, 1);
    // Only a loss of focus writes to the phase, converted back to m/s: 36 km/h becomes 10. A value
    // that is not finite is never stored.
    if (code == ui::EN_KILLFOCUS && std::isfinite(value)) {
        if (id == IDC_VMIN)
            phase->SetVMin(value * g_Vel2Mps);
        else
            phase->SetVMax(value * g_Vel2Mps);
    }
    return true;
}

void CVMinMaxDlg::OnClose(wxCloseEvent&)
{
    // Each value was checked when its field lost the focus.
    g_bDlgInputValid = 1;
    Hide();
}

CVMinMaxDlg* ShowVMinMaxDlg(wxWindow* parent, wxWindow* editor, int car, CNewSeq50* phase)
{
    // Car and phase are entered before the window is set up, because OnRefresh fills the fields
    // from this table.
    g_SeqDlgCar[kSpeedLimitsCarEntry] = car;
    g_SeqHelper.phase[kSeqDlgSpeedLimits] = phase;
    CVMinMaxDlg* dlg = g_hwndVMinMaxDlg;
    if (!dlg) {
        wxWindow* view = ViewWindowOnScreen();
        dlg = new CVMinMaxDlg(view ? view : parent);
        // Editor and argument must be set before InitDialog, as OnInitDialog passes the argument
        // to OnRefresh, which places the window beside the editor.
        dlg->m_pEditor = editor;
        dlg->m_nInitArg = 0;
        dlg->InitDialog();
    } else {
        dlg->m_pEditor = editor;
        dlg->m_nInitArg = 1;
        if (dlg->IsInitialized())
            dlg->OnRefresh(1);
        else
            dlg->InitDialog();
    }
    dlg->Show();
    return dlg;
}

void InstallSpeedLimitsDlg(wxWindow* frame)
{
    // The frame is captured as a bare pointer, so it has to live as long as the opener can be
    // called. It becomes the parent only when there is no plan view window.
    ThePhaseDialogOpeners().speedLimits = [frame](wxWindow* editor, int car, CNewSeq50* phase) {
        ShowVMinMaxDlg(frame, editor, car, phase);
    };
}
