/*
 * Keeps two modeless dialogs that edit the selected vehicle's UDS values in place: the start time,
 * and two offsets with a speed factor. OpenDialog creates a dialog or raises the open one;
 * OnInitDialog registers it in its global pointer and fills the fields from the vehicle.
 * Notifications of the edits reach OnCommand, which has the text checked into a member of the
 * dialog; an accepted start time is applied while it is typed, a correction when its field loses
 * the focus. The vehicle is looked up again for each action, as the selection may have changed or
 * gone meanwhile.
 */
#include "program/windows/vehicledata/UdsDialogs.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "program/app/ValueEntry.h"
#include "program/windows/planview/ColvexView.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicledata/UdsDialogValues.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The range holds for the fields of both dialogs, the speed factor included.
constexpr double kMin = -100.0;
constexpr double kMax = 100.0;
constexpr int kOffsetEdits[3] = {CUdsOffsetDlg::IDC_AL, CUdsOffsetDlg::IDC_AQ, CUdsOffsetDlg::IDC_V};
// Runs parallel to kOffsetEdits and CUdsOffsetDlg::m_dValues: index 1 is IDC_AQ, m_dUdsAqOffset
// and m_dValues[1]. A new order in one has to be made in the others too.
constexpr double CCar::*kOffsetValues[3] = {&CCar::m_dUdsAlOffset, &CCar::m_dUdsAqOffset, &CCar::m_dUdsSpeedFactor};

wxTextCtrl* Edit(wxWindow* parent, int id)
{
    return new wxTextCtrl(parent, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(70, -1));
}

void RedrawRecorderWindow()
{
    if (g_pUDSWnd) g_pUDSWnd->Redraw();
}

void RedrawPlanView()
{
    if (CColvexView* view = ThePlanView()) view->Invalidate();
}

} // namespace

CUdsStartTimeDlg* g_hwndUdsStartTimeDlg = nullptr;
CUdsOffsetDlg* g_hwndUdsOffsetDlg = nullptr;

void ShowUdsCursorTime(wxWindow* dlg)
{
    const CCar* car = UdsSelectedCar();
    if (!car || !dlg) return;
    WxValueDialog(dlg).SetItemText(CUdsStartTimeDlg::IDC_START_TIME, Fixed2(car->m_dUdsStartTime));
}

void ShowUdsOffsets(wxWindow* dlg)
{
    const CCar* car = UdsSelectedCar();
    if (!car || !dlg) return;
    WxValueDialog items(dlg);
    for (int k = 0; k < 3; ++k) items.SetItemText(kOffsetEdits[k], Fixed2(car->*kOffsetValues[k]));
}

CUdsStartTimeDlg::CUdsStartTimeDlg(wxWindow* owner) : CKZVDialog(owner)
{
    SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);
    SetTitle("ID_356 UDS Start");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "ID_357 Startzeit:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    row->Add(Edit(this, IDC_START_TIME), 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    row->Add(new wxStaticText(this, wxID_ANY, "s"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "ID_6 OK"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "ID_7 Abbrechen"), 0, wxALL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row);
    column->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(column);
    Bind(wxEVT_CLOSE_WINDOW, &CUdsStartTimeDlg::OnClose, this);
}

CUdsStartTimeDlg::~CUdsStartTimeDlg()
{
    // Destroy() deletes a dialog with a delay, so a newer dialog may already be registered here,
    // and the old one must not clear its pointer.
    if (g_hwndUdsStartTimeDlg == this) g_hwndUdsStartTimeDlg = nullptr;
}

int CUdsStartTimeDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    g_hwndUdsStartTimeDlg = this;
    ShowUdsCursorTime(this);
    // Taken from the vehicle and not from the field, so it keeps the digits the field drops: 1.234
    // is shown as 1.23.
    if (const CCar* car = UdsSelectedCar()) m_dValue = car->m_dUdsStartTime;
    if (GetParent()) CentreOnParent();
    m_items.FocusItem(IDC_START_TIME);
    m_items.SelectItemText(IDC_START_TIME);
    return 0;
}

bool CUdsStartTimeDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (id != IDC_START_TIME) return CKZVDialog::OnCommand(code, id, control);
    // Every keystroke is checked, as the edit's update notification was.
    const int notify = code == ui::EN_CHANGE ? ui::EN_UPDATE : code;
    // If the check returns false, the vehicle stays as it was, but the message still counts as
    // handled.
    if (!OnEditDoubleNotify(&m_items, notify, id, kMin, kMax, &m_dValue, nullptr, 1)) return true;
    CCar* car = UdsSelectedCar();
    if (car && g_nCars > 0 && ApplyUdsStartTime(*car, m_dValue)) RedrawPlanView();
    return true;
}

void CUdsStartTimeDlg::OnOK()
{
    // Starts from the last accepted time; the member is overwritten only once a vehicle has been
    // found.
    double value = m_dValue;
    ReadEditDouble(&m_items, IDC_START_TIME, kMin, kMax, &value, nullptr, 1);
    // The vehicle may have gone while the dialog was open.
    CCar* car = UdsSelectedCar();
    if (!car) return;
    m_dValue = value;
    car->m_dUdsStartTime = value;
    RedrawRecorderWindow();
    if (g_nCars > 0) car->m_dLocalTime = value;
}

void CUdsStartTimeDlg::OnCancel()
{
    // Cleared before Destroy(), which defers the deletion, so that OpenDialog makes a new dialog
    // instead of raising the one about to go. Unlike OnClose, this path does not check the field.
    g_hwndUdsStartTimeDlg = nullptr;
    if (g_pUDSWnd) {
        g_pUDSWnd->ClearStartTimeFlags();
        g_pUDSWnd->Redraw();
    }
    Destroy();
}

void CUdsStartTimeDlg::OnClose(wxCloseEvent& event)
{
    g_bDlgInputValid = 1;
    double value = m_dValue;
    // The number read here is only tested, not stored. A bad one keeps the dialog open, unless the
    // close is forced and cannot be vetoed.
    if (!ReadEditDouble(&m_items, IDC_START_TIME, kMin, kMax, &value, nullptr, 1) && event.CanVeto()) {
        event.Veto();
        return;
    }
    g_hwndUdsStartTimeDlg = nullptr;
    Destroy();
}

CUdsOffsetDlg::CUdsOffsetDlg(wxWindow* owner) : CKZVDialog(owner)
{
    SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);
    SetTitle("ID_350 UDS - Korrektur");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, ui::ToWindowId(3105), "ID_351 Beschleunigungskorrekturen:"), 0, wxALL, 6);
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_352 al"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(Edit(this, IDC_AL));
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_353 aq"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(Edit(this, IDC_AQ));
    column->Add(grid, 0, wxLEFT | wxRIGHT, 6);
    column->Add(new wxStaticText(this, ui::ToWindowId(442), "ID_354 Geschwindigkeitskorrektur:"), 0, wxALL, 6);
    column->Add(Edit(this, IDC_V), 0, wxLEFT | wxRIGHT, 6);
    column->Add(new wxButton(this, wxID_OK, "ID_355 Update"), 0, wxALL | wxALIGN_RIGHT, 6);
    SetSizerAndFit(column);
    Bind(wxEVT_CLOSE_WINDOW, &CUdsOffsetDlg::OnClose, this);
}

CUdsOffsetDlg::~CUdsOffsetDlg()
{
    if (g_hwndUdsOffsetDlg == this) g_hwndUdsOffsetDlg = nullptr;
}

int CUdsOffsetDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    g_hwndUdsOffsetDlg = this;
    ShowUdsOffsets(this);
    if (const CCar* car = UdsSelectedCar())
        for (int k = 0; k < 3; ++k) m_dValues[k] = car->*kOffsetValues[k];
    m_items.FocusItem(IDC_AL);
    m_items.SelectItemText(IDC_AL);
    return 0;
}

bool CUdsOffsetDlg::OnCommand(int code, int id, wxWindow* control)
{
    for (int k = 0; k < 3; ++k) {
        if (id != kOffsetEdits[k]) continue;
        const bool accepted = OnEditDoubleNotify(&m_items, code, id, kMin, kMax, &m_dValues[k], nullptr, 1);
        // While the user types, only m_dValues[k] can follow; the vehicle gets the correction when
        // the field loses the focus.
        if (accepted && code == ui::EN_KILLFOCUS)
            if (CCar* car = UdsSelectedCar()) car->*kOffsetValues[k] = m_dValues[k];
        return true;
    }
    return CKZVDialog::OnCommand(code, id, control);
}

void CUdsOffsetDlg::OnOK()
{
    // Corrections are stored as their fields lose the focus, so nothing but the redraw is left to
    // do here.
    RedrawRecorderWindow();
}

void CUdsOffsetDlg::OnCancel()
{
    // Goes through OnClose, so an invalid field can keep this dialog open.
    Close();
}

void CUdsOffsetDlg::OnClose(wxCloseEvent& event)
{
    g_bDlgInputValid = 1;
    bool valid = true;
    for (int k = 0; k < 3; ++k) {
        double value = m_dValues[k];
        // The read stands to the left of && so that it also runs for the later fields after an
        // earlier one has failed.
        valid = ReadEditDouble(&m_items, kOffsetEdits[k], kMin, kMax, &value, nullptr, 1) && valid;
    }
    if (!valid && event.CanVeto()) {
        event.Veto();
        return;
    }
    g_hwndUdsOffsetDlg = nullptr;
    Destroy();
}

namespace {

// The parameter open refers to the global pointer itself. It is not set here: OnInitDialog does
// that, which is how the next call finds the dialog and raises it.
template <class Dlg>
Dlg* OpenDialog(Dlg*& open, wxWindow* owner)
{
    if (open) {
        open->Raise();
        return open;
    }
    auto* dlg = new Dlg(owner);
    dlg->Show();
    dlg->InitDialog();
    return dlg;
}

} // namespace

CUdsStartTimeDlg* OpenUdsStartTimeDlg(wxWindow* owner)
{
    return OpenDialog(g_hwndUdsStartTimeDlg, owner);
}

CUdsOffsetDlg* OpenUdsOffsetDlg(wxWindow* owner)
{
    return OpenDialog(g_hwndUdsOffsetDlg, owner);
}
