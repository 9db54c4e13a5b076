/*
 * Lets the user edit the settings of a simulation run in a modal dialog and applies them on OK.
 * The stop criterion, the time limit and the three check boxes travel through SimParameterValues:
 * RunCarOnOffDialog copies them into the dialog before it runs and back out only after OK. The
 * model, the step width and the activations take another path: OnInitDialog reads them from the
 * global state and OnOK writes them straight back. Row i of the check list stands for listed
 * vehicle i, and the multibody system, if it has bodies, takes the row after the last vehicle.
 */
#include "program/windows/app/CarOnOff.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/Profile.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/core/ValueRanges.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/app/TTCheckListBox.h"
#include "program/windows/planview/SimCommands.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kStrDynamicModel = 5101, kStrKinematicModel = 5100, kStrMultibody = 550;
// In seconds; both ends are accepted by DoDataExchange, and its message spells the same two
// numbers out.
constexpr double kMinMaxSimTime = 0.01, kMaxMaxSimTime = 100.0;

// Index i of the step list and its width; the last entry is the 10 ms step
// the settings allow, which the list had no entry for.
constexpr double kStepWidths[] = {1e-5, 5e-5, 1e-4, 5e-4, 1e-3, 5e-3, 1e-2};
// Runs parallel to kStepWidths: the position chosen in the combo box is used as the index of the
// width, so both lists must keep the same order and length.
constexpr const char* kStepTexts[] = {"0.01 ms", "0.05 ms", "0.1 ms", "0.5 ms", "1 ms", "5 ms", "10 ms"};
// The 5 ms entry, which stands in for an index outside the list and for a width the list doesn't
// have.
constexpr int kDefaultStepIndex = 5;
// Ties both ends of the list to the permitted range, so that changing one without the other stops
// the build.
static_assert(kStepWidths[0] == value_ranges::kTimeStep.lo &&
              kStepWidths[std::size(kStepWidths) - 1] == value_ranges::kTimeStep.hi);
constexpr const wchar_t* kPlacementSection = L"CCarOnOff";

// Pads the number to two places so that names line up: 1 gives " 1  " and 12 gives " 12 " before
// the name. From 100 on the names move right. Sixteen characters hold any int with its two blanks.
std::wstring CarEntry(int number, const std::wstring& name)
{
    wchar_t text[16];
    std::swprintf(text, 16, L" %-2d ", number);
    return text + name;
}

} // namespace

// An index of -1, as for a combo box without a selection, also ends up at 5 ms.
double CCarOnOff::TimeStepOfIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kStepWidths))) index = kDefaultStepIndex;
    return kStepWidths[index];
}

// Compares whole units instead of the doubles themselves, since a computed width seldom equals a
// literal exactly. For 5e-4 the units are 50 and the index is 3; 2e-3 gives 200, which has no
// case, and so falls to the default.
int CCarOnOff::IndexOfTimeStep(double dt)
{
    // Hundredths of a millisecond; the small margin keeps 5e-4 from reading
    // as 49.
    const double units = std::isfinite(dt) ? std::floor(dt * 100000.0 + 1e-6) : 0.0;
    // The limits come before the cast because converting a double beyond the int range is
    // undefined. Both limits, -1 and 1000000, land in the default case.
    switch (static_cast<int>(std::fmax(-1.0, std::fmin(units, 1e6)))) {
    case 1: return 0;
    case 5: return 1;
    case 10: return 2;
    case 50: return 3;
    case 100: return 4;
    case 1000: return 6;
    // Also the regular way for 5 ms: its 500 units need no case, as its index is the default one.
    default: return kDefaultStepIndex;
    }
}

// Builds the controls and their layout only. The model list stays empty here and the vehicle list
// too; OnInitDialog fills them when the dialog opens.
CCarOnOff::CCarOnOff(wxWindow* parent) : KZVLib::CKZVDialog(IDD_CAR_ONOFF, parent)
{
    SetTitle("ID_500 Fahrzeuge");

    auto* model = new wxComboBox(this, IDC_CARONOFF_MODEL, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_READONLY);
    wxArrayString steps;
    for (const char* text : kStepTexts) steps.Add(text);
    auto* step =
        new wxComboBox(this, IDC_CARONOFF_STEP, wxString(), wxDefaultPosition, wxDefaultSize, steps, wxCB_READONLY);
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_501 Simulationsmodell:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(model, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_416 Integrationsschritt:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(step, 1, wxEXPAND);

    // The radio buttons are made in the order of the stop criteria (0 to 3),
    // which is not the order of their numbers.
    auto* stopBox = new wxStaticBoxSizer(wxVERTICAL, this, "ID_503 Simulationsabbruchkriterium");
    wxWindow* box = stopBox->GetStaticBox();
    // wxRB_GROUP belongs on this first button alone: it opens the group, and the buttons made
    // after it join it. The same flag on a later one would split the criteria into two independent
    // choices.
    stopBox->Add(new wxRadioButton(box, IDC_CARONOFF_STOP_ENERGY, "ID_506 Unterschreitung der Mindestenergie",
                                   wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
                 0, wxALL, 2);
    auto* timeRow = new wxBoxSizer(wxHORIZONTAL);
    timeRow->Add(new wxRadioButton(box, IDC_CARONOFF_STOP_TIME, "ID_504 max. Simulationszeit"), 0,
                 wxALIGN_CENTER_VERTICAL);
    m_MaxTimeEdit = new KZVLib::CKZVNumEdit(box, IDC_CARONOFF_MAXTIME);
    timeRow->Add(m_MaxTimeEdit, 1, wxLEFT | wxALIGN_CENTER_VERTICAL, 6);
    timeRow->Add(new wxStaticText(box, wxID_ANY, "[s]"), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    stopBox->Add(timeRow, 0, wxEXPAND | wxALL, 2);
    stopBox->Add(new wxRadioButton(box, IDC_CARONOFF_STOP_MANUAL, "ID_505 Manuell"), 0, wxALL, 2);
    stopBox->Add(new wxRadioButton(box, IDC_CARONOFF_STOP_SEQUENCE, "ID_519 Sequenztabelle"), 0, wxALL, 2);

    m_CarList = new CTTCheckListBox(this, IDC_CARONOFF_CARS, wxDefaultPosition, wxSize(-1, 120));

    // The list takes the dialog's growth in both directions; OK and Cancel
    // stay centred at the bottom.
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 6);
    column->Add(stopBox, 0, wxEXPAND | wxALL, 6);
    column->Add(new wxCheckBox(this, IDC_CARONOFF_SAVE_EVERY, "ID_507 jeden Integrationsschritt speichern"), 0,
                wxLEFT | wxRIGHT | wxTOP, 6);
    column->Add(new wxCheckBox(this, IDC_CARONOFF_DRAW_INACTIVE, "ID_508 deaktivierte Fahrzeuge zeichnen"), 0,
                wxLEFT | wxRIGHT | wxTOP, 6);
    column->Add(new wxCheckBox(this, IDC_CARONOFF_UPDATE_INACTIVE, "ID_522 deaktivierte Fahrzeuge aktualisieren"), 0,
                wxLEFT | wxRIGHT | wxTOP, 6);
    column->Add(new wxStaticText(this, wxID_ANY, "ID_516 Fahrzeuge aktivieren / deaktivieren"), 0,
                wxLEFT | wxRIGHT | wxTOP, 6);
    column->Add(m_CarList, 1, wxEXPAND | wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 6);
    SetSizerAndFit(column);
}

// Fills the lists and sets the two indices before the base class's OnInitDialog runs.
// EnableMaxTime relies on m_nStopCriterion, which RunCarOnOffDialog has set before the dialog
// opens.
int CCarOnOff::OnInitDialog()
{
    m_CarList->InitToolTip();
    m_CarList->Clear();
    const int count = ListedCarCount();
    for (int i = 0; i < count; ++i) {
        const CCar* car = ListedCar(i);
        m_CarList->Append(CarEntry(i + 1, car->m_strName));
        m_CarList->Check(static_cast<unsigned>(i), car->IsActive());
    }
    // The multibody system takes part like one more vehicle.
    if (!g_pMBSystem->m_Bodies.empty()) {
        // Appended after the vehicles, so its row equals the vehicle count: with 3 vehicles they
        // hold rows 0 to 2 and the multibody system row 3. OnOK finds it again by that number.
        const int item = m_CarList->Append(L" " + LoadAppString(kStrMultibody));
        m_CarList->Check(static_cast<unsigned>(item), g_pMBSystem->IsActive());
    }

    auto* model = static_cast<wxComboBox*>(GetDlgItem(IDC_CARONOFF_MODEL));
    model->Clear();
    // The order of the two entries matters: position 0 is the dynamic and position 1 the kinematic
    // model, the same values g_nSimModel takes in OnOK.
    model->Append(LoadAppString(kStrDynamicModel));
    model->Append(LoadAppString(kStrKinematicModel));
    m_nSimModel = g_nSimModel != 0 ? 1 : 0;
    m_nTimeStep = IndexOfTimeStep(g_dTimeStep);

    KZVLib::CKZVDialog::OnInitDialog();
    EnableMaxTime();
    RestorePlacement();
    return 1;
}

// Entries missing from the profile read as 0, so at a first opening the width is 0 and the dialog
// keeps the size and place it already has.
void CCarOnOff::RestorePlacement()
{
    const fw::Profile& profile = fw::AppProfile();
    const wxRect rect(profile.GetInt(kPlacementSection, L"Left", 0), profile.GetInt(kPlacementSection, L"Top", 0),
                      profile.GetInt(kPlacementSection, L"Width", 0), profile.GetInt(kPlacementSection, L"Height", 0));
    if (rect.width <= 0 || rect.height <= 0) return;
    // Never smaller than the controls need, and only where a display still
    // shows it.
    const wxSize least = GetBestSize();
    // Each direction is raised on its own: a stored width of 300 with a least width of 380 becomes
    // 380, while a sufficient height stays as stored.
    SetSize(std::max(rect.width, least.x), std::max(rect.height, least.y));
    // Only the upper left corner is tested. If it lies on no display, for instance after a monitor
    // was unplugged, the size is still applied but the position isn't.
    if (wxDisplay::GetFromPoint(rect.GetTopLeft()) != wxNOT_FOUND) Move(rect.GetTopLeft());
}

// Stores the outer rectangle, the same measure that SetSize and Move take in RestorePlacement.
void CCarOnOff::SavePlacement()
{
    const wxRect rect = GetRect();
    fw::Profile& profile = fw::AppProfile();
    profile.WriteInt(kPlacementSection, L"Left", rect.x);
    profile.WriteInt(kPlacementSection, L"Top", rect.y);
    profile.WriteInt(kPlacementSection, L"Width", rect.width);
    profile.WriteInt(kPlacementSection, L"Height", rect.height);
}

// Cancelling drops the choices but keeps the placement. The global settings need no undoing, since
// only OnOK writes them.
void CCarOnOff::OnCancel()
{
    SavePlacement();
    KZVLib::CKZVDialog::OnCancel();
}

// Moves values both ways: into the controls, or back into the members when m_bSaveAndValidate is
// set. On the way back the other members are taken before the time is checked, so a rejected time
// can leave them changed; OnOK then returns before anything reaches the global state.
void CCarOnOff::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_CBIndex(pDX, IDC_CARONOFF_MODEL, m_nSimModel);
    ui::DDX_CBIndex(pDX, IDC_CARONOFF_STEP, m_nTimeStep);
    ui::DDX_Check(pDX, IDC_CARONOFF_SAVE_EVERY, m_bSaveEveryStep);
    ui::DDX_Radio(pDX, IDC_CARONOFF_STOP_ENERGY, m_nStopCriterion);
    ui::DDX_Check(pDX, IDC_CARONOFF_DRAW_INACTIVE, m_bShowInactiveCars);
    ui::DDX_Check(pDX, IDC_CARONOFF_UPDATE_INACTIVE, m_bUpdateInactiveCars);

    pDX->PrepareEditCtrl(IDC_CARONOFF_MAXTIME);
    if (!pDX->m_bSaveAndValidate) {
        m_MaxTimeEdit->ChangeValue(KZVLib::CKZVNumEdit::FormatStep(m_dMaxSimTime));
        return;
    }
    const wxString text = m_MaxTimeEdit->GetValue();
    const double value = KZVLib::CKZVNumEdit::LeadingNumber(text);
    // Written as a negated range so that NaN is refused as well, because every comparison with it
    // is false. 0.01 and 100 pass, 0 and 100.5 don't. The check applies whichever criterion is
    // chosen.
    if (!(value >= kMinMaxSimTime && value <= kMaxMaxSimTime)) {
        ShowAppMessage(L"Please enter a time between 0.01 and 100 s.", true);
        pDX->Fail();
    }
    m_dMaxSimTime = value;
}

// Reads the radio group through a DataExchange of its own, because UpdateData would run the whole
// DoDataExchange with its check of the time. Other commands go on to the base class.
bool CCarOnOff::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && (id == IDC_CARONOFF_STOP_ENERGY || id == IDC_CARONOFF_STOP_TIME ||
                                   id == IDC_CARONOFF_STOP_MANUAL || id == IDC_CARONOFF_STOP_SEQUENCE)) {
        // Only the criterion is taken: a half-typed time must not stop the
        // user from choosing another criterion.
        ui::DataExchange dx(this, true);
        ui::DDX_Radio(&dx, IDC_CARONOFF_STOP_ENERGY, m_nStopCriterion);
        EnableMaxTime();
        return true;
    }
    return KZVLib::CKZVDialog::OnCommand(code, id, control);
}

void CCarOnOff::EnableMaxTime()
{
    // Criterion 1 is the second radio button made, the time limit; with 0, 2 or 3 the field is
    // disabled.
    m_MaxTimeEdit->Enable(m_nStopCriterion == 1);
}

// Nothing global changes until UpdateData has accepted the input; on failure the dialog stays
// open.
void CCarOnOff::OnOK()
{
    if (!UpdateData(true)) return;
    // A width missing from the list is replaced here even if the user never touched it: 2 ms is
    // shown as 5 ms and stored as 5 ms.
    SetSimTimeStep(TimeStepOfIndex(m_nTimeStep));
    g_nSimModel = m_nSimModel != 0 ? 1 : 0;
    const int count = ListedCarCount();
    // Bounded by the vehicles and by the rows, so neither is asked for an entry past its end.
    for (int i = 0; i < count && i < static_cast<int>(m_CarList->GetCount()); ++i)
        ListedCar(i)->SetSimStatus(m_CarList->IsChecked(static_cast<unsigned>(i)) ? CCar::Active : CCar::SwitchedOff);
    // Row number count exists only if OnInitDialog added the multibody row, hence the second test.
    if (!g_pMBSystem->m_Bodies.empty() && static_cast<int>(m_CarList->GetCount()) > count)
        g_pMBSystem->SetActive(m_CarList->IsChecked(static_cast<unsigned>(count)));
    SavePlacement();
    EndDialog(ui::IDOK);
}

// The members must be filled before RunModal, as the dialog's start reads them. On any result but
// OK the values stay as they were.
bool RunCarOnOffDialog(wxWindow* parent, SimParameterValues& values)
{
    CCarOnOff dialog(parent);
    dialog.m_nStopCriterion = values.stopCriterion;
    dialog.m_dMaxSimTime = values.maxSimTime;
    dialog.m_bSaveEveryStep = values.saveEveryStep;
    dialog.m_bShowInactiveCars = values.showInactiveCars;
    dialog.m_bUpdateInactiveCars = values.updateInactiveCars;
    if (ui::RunModal(dialog) != wxID_OK) return false;
    values.stopCriterion = dialog.m_nStopCriterion;
    values.maxSimTime = dialog.m_dMaxSimTime;
    values.saveEveryStep = dialog.m_bSaveEveryStep;
    values.showInactiveCars = dialog.m_bShowInactiveCars;
    values.updateInactiveCars = dialog.m_bUpdateInactiveCars;
    return true;
}

// Hands the dialog to EditSimulationParameters as a callback, whose bool tells it whether the
// values were accepted.
int DoCarOnOffDialog(wxWindow* parent)
{
    const bool ok =
        EditSimulationParameters([parent](SimParameterValues& values) { return RunCarOnOffDialog(parent, values); });
    return ok ? ui::IDOK : ui::IDCANCEL;
}
