/*
 * Runs a modeless dialog that searches for the start speed or the braking with which a vehicle
 * would have avoided the collision. OnInitDialog fills the vehicle list and the start speed,
 * OnCalculate packs the controls into a KineticAvoidanceSearch and shows its progress through
 * callbacks, and the result goes back into the field. The plan view reaches the dialog through the
 * link at the end, other code through the tool-window slot. Both rest on the dialog's lifetime:
 * the constructor sets the global pointer and the slot, the destructor clears them.
 */
#include "program/windows/kinematics/AvoidanceKineticDlg.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Notify.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/TTCheckListBox.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/UnitTexts.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

GUI::CAvoidanceKineticDlg* g_pAvoidanceKineticDlg = nullptr;

namespace GUI {

namespace {

constexpr uint32_t kStrMultibody = 550;

bool ValidCar(int car)
{
    return car >= 0 && car < g_nCars && car < kCarTableSize;
}

// The height component is left out: a start velocity of 3, 4 and 12 gives 5.
double PlanarSpeed(const CCar& car)
{
    const Tensa::Vector3d& v = car.m_AxleData.startVel;
    return std::sqrt(v.x * v.x + v.y * v.y);
}

std::wstring Format(const wchar_t* format, double value)
{
    std::wstring out;
    KZVLib::FormatDoubles(format, {value}, out);
    return out;
}

bool HasBodies()
{
    return g_pMBSystem && !g_pMBSystem->m_Bodies.empty();
}

} // namespace

// The dialog in its tool-window slot.
struct CAvoidanceKineticDlg::Slot : public ToolWindow {
    explicit Slot(CAvoidanceKineticDlg& d) : dialog(d), registration(ToolSlot::KineticAvoidanceDlg, this) {}
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return dialog.IsShown(); }
    int32_t Show(int32_t code) override
    {
        // The former state is read before the change, because that is what the caller gets back.
        const bool was = dialog.IsShown();
        dialog.Show(code != 0);
        return was ? 1 : 0;
    }
    bool Enable(bool enable) override
    {
        const bool was = dialog.IsEnabled();
        dialog.Enable(enable);
        return was;
    }
    void Close() override { dialog.Close(); }
    void Destroy() override { dialog.Destroy(); }

    CAvoidanceKineticDlg& dialog;
    ToolWindowRegistration registration;
};

CAvoidanceKineticDlg::CAvoidanceKineticDlg(wxWindow* parent)
    : ui::Dialog(parent, "Vermeidbarkeit (kinetisch)", wxDEFAULT_DIALOG_STYLE)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_pCombo = new CFzCombo(this, IDC_VEHICLE);
    column->Add(m_pCombo, 0, wxALL | wxEXPAND, 4);
    auto* speed = new wxBoxSizer(wxHORIZONTAL);
    speed->Add(new KZVLib::CKZVNumEdit(this, IDC_SPEED, wxString(), wxDefaultPosition, wxSize(80, -1)), 0, wxALL, 4);
    std::wstring unit = L"km/h";
    ReplaceVelUnitText(unit);
    speed->Add(new wxStaticText(this, ui::ToWindowId(IDC_UNIT), unit), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    column->Add(speed, 0);
    // wxRB_GROUP opens the group and the next radio button joins it, so that one of the two is on
    // at a time.
    column->Add(new wxRadioButton(this, ui::ToWindowId(IDC_REDUCE), "v", wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
                0, wxALL, 2);
    column->Add(new wxRadioButton(this, ui::ToWindowId(IDC_BRAKE), "a"), 0, wxALL, 2);
    m_pList = new CTTCheckListBox(this, ui::ToWindowId(IDC_LIST), wxDefaultPosition, wxSize(220, 120));
    column->Add(m_pList, 1, wxALL | wxEXPAND, 4);
    m_pResult = new wxStaticText(this, ui::ToWindowId(IDC_RESULT), wxString());
    column->Add(m_pResult, 0, wxALL | wxEXPAND, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* calculate = new wxButton(this, ui::ToWindowId(IDC_CALCULATE), "=");
    buttons->Add(calculate, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_OK), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL), 0, wxALL, 4);
    column->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(column);

    m_pCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnVehicleChanged(); });
    calculate->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCalculate(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    // The dialog is modeless, so closing has to destroy it; the destructor then gives up the slot
    // and the global pointer.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    g_pAvoidanceKineticDlg = this;
    // Registered last, when the controls that a caller can reach through the slot exist.
    m_slot = std::make_unique<Slot>(*this);
}

CAvoidanceKineticDlg::~CAvoidanceKineticDlg()
{
    // The slot holds a reference to this dialog, so it is withdrawn while the dialog is still
    // whole.
    m_slot.reset();
    if (g_pAvoidanceKineticDlg == this) g_pAvoidanceKineticDlg = nullptr;
}

int CAvoidanceKineticDlg::OnInitDialog()
{
    m_pList->InitToolTip();
    m_pList->Clear();
    // Vehicles are appended in table order, so that item i stands for vehicle i; OnCalculate
    // relies on this. The multibody entry therefore has to come after them.
    for (int i = 0; i < g_nCars && i < kCarTableSize; ++i) {
        wchar_t entry[300];
        std::swprintf(entry, 300, L" %-2d %ls", i + 1, g_Cars[i].m_strName.c_str());
        const int item = m_pList->Append(entry);
        m_pList->Check(item, g_Cars[i].IsActive());
    }
    if (HasBodies()) {
        const int item = m_pList->Append(L" " + LoadAppString(kStrMultibody));
        m_pList->Check(item, g_pMBSystem->IsActive());
    }
    m_nCar = ValidCar(s_nLastCar) ? s_nLastCar : 0;
    m_pCombo->FillCarList(m_nCar);
    m_pCombo->SelectCar(m_nCar);
    m_dSpeed = ValidCar(m_nCar) ? PlanarSpeed(g_Cars[m_nCar]) : 0;
    m_nMode = 0;
    UpdateData(false);
    m_pResult->SetLabel(wxString());
    return 1;
}

void CAvoidanceKineticDlg::DoDataExchange(ui::DataExchange* pDX)
{
    auto* reduce = dynamic_cast<wxRadioButton*>(pDX->PrepareCtrl(IDC_REDUCE));
    auto* brake = dynamic_cast<wxRadioButton*>(pDX->PrepareCtrl(IDC_BRAKE));
    auto* edit = dynamic_cast<wxTextCtrl*>(pDX->PrepareEditCtrl(IDC_SPEED));
    if (!reduce || !brake || !edit) return;
    if (!pDX->m_bSaveAndValidate) {
        (m_nMode == 1 ? brake : reduce)->SetValue(true);
        ShowSpeed(m_dSpeed);
        return;
    }
    m_nMode = brake->GetValue() ? 1 : 0;
    const double shown = KZVLib::CKZVNumEdit::LeadingNumber(edit->GetValue());
    // Checked in the user's unit. Anything up to 1000 either way passes, negative speeds included,
    // while infinity and NaN are refused.
    if (!std::isfinite(shown) || std::fabs(shown) > 1000) {
        fw::ShowMessage(L"Please enter a start speed.", fw::MB_OK | fw::MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    // The stored speed is in m/s: 50 typed at a factor of 3.6 becomes 13.889.
    m_dSpeed = g_Mps2Vel > 0 ? shown / g_Mps2Vel : 0;
}

void CAvoidanceKineticDlg::ShowSpeed(double speed)
{
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_SPEED))) {
        edit->ChangeValue(Format(L"%.1lf", std::round(speed * g_Mps2Vel * 10) / 10));
        // Repaints at once, because the event loop gets no turn to do it while a search is
        // running.
        edit->Update();
    }
}

void CAvoidanceKineticDlg::OnVehicleChanged()
{
    if (!UpdateData(true)) return;
    const int chosen = m_pCombo->GetSelCar();
    if (ValidCar(chosen)) {
        // The speed typed for the former vehicle is not kept; the field takes the planar start
        // speed of the one chosen.
        m_nCar = s_nLastCar = chosen;
        m_dSpeed = PlanarSpeed(g_Cars[chosen]);
    }
    UpdateData(false);
}

void CAvoidanceKineticDlg::OnCalculate()
{
    // Both tests come before the buttons are disabled, so that an early return leaves them usable.
    if (!UpdateData(true) || !ValidCar(m_nCar)) return;
    m_pResult->SetLabel(wxString());
    wxWindow* calculate = GetDlgItem(IDC_CALCULATE);
    wxWindow* cancel = FindWindow(wxID_CANCEL);
    // Calculate and Cancel stay disabled until the search returns: the first would start another
    // search inside this one, the second would destroy the dialog whose pointer the callbacks
    // hold.
    if (calculate) calculate->Disable();
    if (cancel) cancel->Disable();

    KineticAvoidanceSearch search;
    search.vehicle = m_nCar;
    search.startSpeed = m_dSpeed;
    search.mode = m_nMode == 1 ? KineticAvoidanceMode::IncreaseBraking : KineticAvoidanceMode::ReduceSpeed;
    // Tick i goes to vehicle i. The list's own count also bounds the loop, because the dialog is
    // modeless and vehicles may have been added since the list was filled.
    for (int i = 0; i < g_nCars && i < static_cast<int>(m_pList->GetCount()); ++i)
        search.takesPart.push_back(m_pList->IsChecked(i));
    if (search.mode == KineticAvoidanceMode::IncreaseBraking) {
        search.progress = [this](double b) {
            // The figure is converted here, while the unit is written as m/s² and then exchanged
            // in the finished text.
            std::wstring text = Format(L"%.2lf m/s²", b * g_m2Ft);
            if (const KZVLib::CKZVWinApp* app = AppObject()) app->ReplaceAccelUnitString(text, 0);
            m_pResult->SetLabel(text);
            m_pResult->Update();
        };
        // The start speed is not varied in this mode, so the argument is ignored and the field
        // keeps showing the speed that was entered.
        search.collided = [this](double) { ShowSpeed(m_dSpeed); };
    } else {
        search.collided = [this](double s) { ShowSpeed(s); };
    }
    const KineticAvoidanceResult result = SearchKineticAvoidance(search);
    // The speed found becomes the dialog's own, so that the next calculation starts from it. In
    // the braking mode the typed speed stays.
    if (search.mode == KineticAvoidanceMode::ReduceSpeed) m_dSpeed = result.startSpeed;
    UpdateData(false);
    if (calculate) calculate->Enable();
    if (cancel) cancel->Enable();
}

void CAvoidanceKineticDlg::OnOK()
{
    // A refused speed keeps the dialog open.
    if (UpdateData(true)) Destroy();
}

void CAvoidanceKineticDlg::OnCancel()
{
    Destroy();
}

} // namespace GUI

namespace {

class KineticAvoidanceLink : public ViewWindowLink {
public:
    bool Exists() override { return g_pAvoidanceKineticDlg != nullptr; }
    bool IsVisible() override { return g_pAvoidanceKineticDlg && g_pAvoidanceKineticDlg->IsShown(); }
    bool Create(CColvexView&) override
    {
        // There is at most one dialog: one that already exists counts as created.
        if (g_pAvoidanceKineticDlg) return true;
        auto* dialog = new GUI::CAvoidanceKineticDlg(static_cast<wxWindow*>(g_hwndView));
        dialog->InitDialog();
        dialog->Show();
        dialog->CentreOnParent();
        dialog->Update();
        return true;
    }
    void Show(bool show) override
    {
        if (g_pAvoidanceKineticDlg) g_pAvoidanceKineticDlg->Show(show);
    }
    void CloseRequest() override
    {
        if (g_pAvoidanceKineticDlg) g_pAvoidanceKineticDlg->Close();
    }
    void Destroy() override
    {
        if (g_pAvoidanceKineticDlg) g_pAvoidanceKineticDlg->Destroy();
    }
};

KineticAvoidanceLink s_link;

} // namespace

void InstallKineticAvoidanceLink()
{
    SetViewWindow(ViewWindowKind::KineticAvoidance, &s_link);
}

void RemoveKineticAvoidanceLink()
{
    if (GUI::CAvoidanceKineticDlg* dialog = g_pAvoidanceKineticDlg) dialog->Destroy();
    // Cleared only while this link is the registered one, so that a link installed in its place
    // survives.
    if (&GetViewWindow(ViewWindowKind::KineticAvoidance) == &s_link)
        SetViewWindow(ViewWindowKind::KineticAvoidance, nullptr);
}
