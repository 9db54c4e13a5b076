/*
 * Lets the user edit and solve one vehicle's v-s-t table and shows what follows from it.
 * SelectVehicle loads the vehicle's stored parameters into m_table; the actions on the table read
 * the controls into it, change or solve it, and show it again through FillControls. Calculate and
 * ShowDiagrams end in Evaluate, which works out the avoidability figures, stores the table in the
 * vehicle and rebuilds the comparison text. Units are converted only between table and controls,
 * so m_table keeps its stored units. The controls exist from OnInitDialog on.
 */
#include "program/windows/kinematics/KinVstPage.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "program/windows/app/FzCombo.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/model/kinematics/VstSimulation.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

// Indexed by Row, like the other arrays of kRows entries, so a new row needs an entry at the same
// place in each. Rows with 8 cells hold a value per phase, those with 9 a value per phase
// boundary.
constexpr int kCells[CPKinVst::kRows] = {8, 8, 8, 9, 9, 9, 8, 8};
// Not in ascending order: row kV starts at 3601 and the next row, kSiE, at 3501. Cell 2 of kV is
// therefore 3603 and cell 2 of kSiE 3503.
constexpr int kFirstId[CPKinVst::kRows] = {3001, 3101, 3201, 3301, 3401, 3601, 3501, 3701};
const wchar_t* const kRowNames[CPKinVst::kRows] = {L"ds", L"a", L"dt", L"v'", L"dv", L"v", L"si-E", L"ti-E"};
// Cyan, red in the low byte.
constexpr KZVLib::ColorRef kInputBackground = 0xFFFF00;
constexpr double kMaxSpeed = 300;       // in the user's unit
constexpr double kMaxEscapeTime = 1000; // s

// The unit labels of the rows (0: a time, no label of its own).
constexpr int kRowUnitIds[CPKinVst::kRows] = {1694, 1329, 0, 1696, 1697, 1728, 1695, 0};

// Relies on the order of the Row enum: kDs to kDv can be switched between input and result, while
// the rows after kDv are results throughout. ToggleCellOf must name the same rows.
bool IsToggleRow(int row)
{
    return row <= CPKinVst::kDv;
}

// Speed texts are stored in km/h but g_Mps2Vel converts from m/s, so the km/h step is divided out.
// With km/h as the user's unit the factor is 3.6 / 3.6 = 1; with mph it is about 2.237 / 3.6 =
// 0.621.
double SpeedFactor()
{
    return g_Mps2Vel / Tensa::kMsToKmh;
}

// Stored texts are in m, m/s², s and km/h; the page shows the user's units.
double Factor(int row)
{
    // An acceleration takes the same factor as a length, because its seconds are the same in both
    // unit systems. The two time rows fall to the default and stay unchanged.
    switch (row) {
    case CPKinVst::kDs:
    case CPKinVst::kSiE:
    case CPKinVst::kA: return g_m2Ft;
    case CPKinVst::kVPrime:
    case CPKinVst::kDv:
    case CPKinVst::kV: return SpeedFactor();
    default: return 1.0;
    }
}

std::wstring RowUnit(int row)
{
    switch (row) {
    case CPKinVst::kDs:
    case CPKinVst::kSiE: return KinLengthUnit();
    case CPKinVst::kA: return KinAccelUnit();
    case CPKinVst::kVPrime:
    case CPKinVst::kDv:
    case CPKinVst::kV: return KinSpeedUnit();
    default: return L"[s]";
    }
}

// Returns a pointer into t, or null for a row without toggle cells. FillControls uses that null to
// tell the plain result cells from the toggle cells.
VstCell* ToggleCellOf(VstTable& t, int row, int i)
{
    switch (row) {
    case CPKinVst::kDs: return &t.ds[i];
    case CPKinVst::kA: return &t.a[i];
    case CPKinVst::kDt: return &t.dt[i];
    case CPKinVst::kVPrime: return &t.vPrime[i];
    case CPKinVst::kDv: return &t.dv[i];
    default: return nullptr;
    }
}

std::wstring* TextOf(VstTable& t, int row, int i)
{
    if (VstCell* cell = ToggleCellOf(t, row, i)) return &cell->text;
    switch (row) {
    case CPKinVst::kV: return &t.v[i];
    case CPKinVst::kSiE: return &t.siE[i];
    default: return &t.tiE[i];
    }
}

// Also false for the initial m_nCar of -1, which is how the page's methods notice that no vehicle
// has been selected yet.
bool CarExists(int car)
{
    return car >= 0 && car < g_nCars && car < kCarTableSize;
}

// A stored text in the user's unit; empty stays empty, and a bare "0" (no
// collision at the permitted speed) stays as it is.
std::wstring Shown(const std::wstring& text, double factor)
{
    double value = 0;
    // Tested before parsing, so this text is passed on as it is and not formatted anew.
    if (text == L"0") return text;
    return ParseVstNumber(text, value) ? FormatVstNumber(value * factor) : std::wstring();
}

// A typed text back in the stored unit; one that reads as no number is empty.
std::wstring Typed(const wxString& typed, double factor)
{
    double value = 0;
    // The inverse of Shown for numbers: what was multiplied for display is divided here. The test
    // for a zero factor keeps the division from running when no unit factor is set.
    return ParseVstNumber(typed.ToStdWstring(), value) && factor != 0 ? FormatVstNumber(value / factor)
                                                                      : std::wstring();
}

// The avoidability results with the factor each is shown with.
struct Result {
    int id;
    std::wstring VstAvoidance::*text;
    int unit; // 0 length, 1 time, 2 speed text in km/h, 3 acceleration
};
// FillControls walks this table, so a further result text needs just its control and one entry
// here. The member pointer picks the text out of m_avoidance.
const Result kResults[] = {
    {CPKinVst::IDC_DISTANCE, &VstAvoidance::distance, 0},
    {CPKinVst::IDC_TIME, &VstAvoidance::time, 1},
    {CPKinVst::IDC_STOP_DISTANCE, &VstAvoidance::stopDistance, 0},
    {CPKinVst::IDC_COLLISION_SPEED, &VstAvoidance::collisionSpeed, 2},
    {CPKinVst::IDC_DECEL_PERMITTED, &VstAvoidance::decelFromPermitted, 3},
    {CPKinVst::IDC_DECEL_V0, &VstAvoidance::decelFromV0, 3},
    {CPKinVst::IDC_HIGHEST_STOP_SPEED, &VstAvoidance::highestStopSpeed, 2},
    {CPKinVst::IDC_TIME_AVOID_SPEED, &VstAvoidance::timeAvoidSpeed, 2},
    {CPKinVst::IDC_TIME_AVOID_COLLISION_SPEED, &VstAvoidance::timeAvoidCollisionSpeed, 2},
};

double ResultFactor(int unit)
{
    switch (unit) {
    case 0:
    case 3: return g_m2Ft;
    case 2: return SpeedFactor();
    default: return 1.0;
    }
}

} // namespace

CPKinVst::CPKinVst(wxWindow* parent) : ui::PropertyPage(parent, L"v-s-t") {}

int CPKinVst::CellId(int row, int index)
{
    return kFirstId[row] + index;
}

wxTextCtrl* CPKinVst::Cell(int row, int index) const
{
    return ui::FindControlAs<wxTextCtrl>(this, CellId(row, index));
}

// Meant for the toggle rows and the same ids as Cell. The cells of the remaining rows are created
// as plain wxTextCtrl and are no CKZVNumEdit.
KZVLib::CKZVNumEdit* CPKinVst::ToggleEdit(int row, int index) const
{
    return ui::FindControlAs<KZVLib::CKZVNumEdit>(this, CellId(row, index));
}

int CPKinVst::OnInitDialog()
{
    fw::Profile& profile = fw::AppProfile();
    m_bDblClick = profile.GetInt(L"KINVST", L"USEDBLCLICK", 0) == 1;
    // Writing the value back puts the entry into the profile even when it was missing, and turns
    // any value other than 1 into 0.
    profile.WriteInt(L"KINVST", L"USEDBLCLICK", m_bDblClick ? 1 : 0);
    // Input and result cells tell themselves apart by their colour and switch
    // by the user's choice of gesture.
    auto makeToggle = [this](int id) {
        auto* edit = new KZVLib::CKZVNumEdit(this, id, wxString(), wxDefaultPosition, wxSize(56, -1));
        edit->m_bContextMenu = m_bDblClick ? 0 : 1;
        edit->m_bDblClkToggle = m_bDblClick ? 1 : 0;
        edit->m_bBackWhenInputOn = 1;
        edit->m_crBack = kInputBackground;
        // Starts out as a result cell; FillControls later sets the state from the table.
        // UpdateState has to follow each change of these fields for the control to take them on.
        edit->m_bInputOff = 1;
        edit->UpdateState();
        return edit;
    };
    auto makeResult = [this](int id) {
        auto* edit = new wxTextCtrl(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(56, -1));
        edit->SetEditable(false);
        return edit;
    };

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    m_pCar = new CFzCombo(this, IDC_CAR);
    head->Add(m_pCar, 0, wxALL, 4);
    head->Add(new wxButton(this, ui::ToWindowId(IDC_COPY_VEHICLE), L"V"), 0, wxALL, 4);
    head->Add(new wxButton(this, ui::ToWindowId(IDC_DIAGRAMS), L"v-t, s-t ..."), 0, wxALL, 4);
    top->Add(head);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    auto unitLabel = [this](int id, const std::wstring& unit) {
        return new wxStaticText(this, id ? ui::ToWindowId(id) : wxID_ANY, unit);
    };
    // Eleven columns: the name, nine cells and the unit. The sizer fills by order alone, so each
    // row must add exactly eleven items, with blank texts where it has none, or all later cells
    // shift.
    auto* grid = new wxFlexGridSizer(11, 2, 2);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString()));
    for (int i = 0; i < 9; ++i) grid->Add(new wxStaticText(this, wxID_ANY, wxString::Format("%d", i)));
    grid->Add(new wxStaticText(this, wxID_ANY, wxString()));
    for (int row = 0; row < kRows; ++row) {
        grid->Add(new wxStaticText(this, wxID_ANY, kRowNames[row]));
        for (int i = 0; i < 9; ++i) {
            if (i >= kCells[row])
                grid->Add(new wxStaticText(this, wxID_ANY, wxString()));
            else if (IsToggleRow(row))
                grid->Add(makeToggle(CellId(row, i)));
            else
                grid->Add(makeResult(CellId(row, i)));
        }
        grid->Add(unitLabel(kRowUnitIds[row], RowUnit(row)), 0, wxALIGN_CENTER_VERTICAL);
    }
    for (int group = 0; group < 2; ++group) {
        grid->Add(new wxStaticText(this, wxID_ANY, group == 0 ? L"t = 0" : L"tR"));
        // wxRB_GROUP on the first button starts a new group; without it the time origin and the
        // reaction would exclude one another. TimeOriginId jumps from 1560 to 1562 for the last
        // boundary, because 1553 + 8 = 1561 is the id of the comparison text.
        for (int i = 0; i < 9; ++i)
            grid->Add(new wxRadioButton(this, ui::ToWindowId(group == 0 ? TimeOriginId(i) : ReactionId(i)), wxString(),
                                        wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0));
        grid->Add(new wxStaticText(this, wxID_ANY, wxString()));
    }
    body->Add(grid, 0, wxALL, 4);

    // The avoidability panel.
    auto* panel = new wxFlexGridSizer(3, 2, 4);
    // A unit id of 0 makes unitLabel use wxID_ANY, as for the fields in seconds, whose unit does
    // not depend on the user's choice.
    auto addField = [&](const wchar_t* symbol, wxWindow* edit, const std::wstring& unit, int unitId = 0) {
        panel->Add(new wxStaticText(this, wxID_ANY, symbol), 0, wxALIGN_CENTER_VERTICAL);
        panel->Add(edit);
        panel->Add(unitLabel(unitId, unit), 0, wxALIGN_CENTER_VERTICAL);
    };
    auto number = [this](int id) {
        return new KZVLib::CKZVNumEdit(this, id, wxString(), wxDefaultPosition, wxSize(56, -1));
    };
    addField(L"vzul", number(IDC_PERMITTED_SPEED), KinSpeedUnit(), 1317);
    addField(L"averm", number(IDC_AVOID_DECEL), KinAccelUnit(), 1309);
    addField(L"tr", makeToggle(IDC_REACTION_TIME), L"[s]");
    addField(L"ts", makeToggle(IDC_THRESHOLD_TIME), L"[s]");
    addField(L"tF", number(IDC_ESCAPE_TIME), L"[s]");
    addField(L"l", makeResult(IDC_DISTANCE), KinLengthUnit(), 1319);
    addField(L"f", makeResult(IDC_TIME), L"[s]");
    addField(L"s vzul", makeResult(IDC_STOP_DISTANCE), KinLengthUnit(), 1321);
    addField(L"vk vzul", makeResult(IDC_COLLISION_SPEED), KinSpeedUnit(), 1322);
    addField(L"a vzul", makeResult(IDC_DECEL_PERMITTED), KinAccelUnit(), 1323);
    addField(L"a v0", makeResult(IDC_DECEL_V0), KinAccelUnit(), 1324);
    addField(L"v max", makeResult(IDC_HIGHEST_STOP_SPEED), KinSpeedUnit(), 1325);
    addField(L"vz", makeResult(IDC_TIME_AVOID_SPEED), KinSpeedUnit(), 1327);
    addField(L"vz k", makeResult(IDC_TIME_AVOID_COLLISION_SPEED), KinSpeedUnit(), 1328);
    body->Add(panel, 0, wxALL, 4);
    top->Add(body);

    auto* edits = new wxBoxSizer(wxHORIZONTAL);
    for (int k = 1; k <= 6; ++k)
        edits->Add(new wxButton(this, ui::ToWindowId(IDC_FIRST_INSERT + k - 1), wxString::Format("+%d", k),
                                wxDefaultPosition, wxSize(48, -1)));
    for (int k = 0; k <= 7; ++k)
        edits->Add(new wxButton(this, ui::ToWindowId(IDC_FIRST_DELETE + k), wxString::Format("-%d", k),
                                wxDefaultPosition, wxSize(48, -1)));
    top->Add(edits, 0, wxALL, 4);
    // The buttons are looked up by id, so this has to come after both loops that create them.
    for (int k = 0; k < 6; ++k) m_insert[k].SubclassDlgItem(IDC_FIRST_INSERT + k, this, 2003, 335);
    for (int k = 0; k < 8; ++k) m_delete[k].SubclassDlgItem(IDC_FIRST_DELETE + k, this, 2004, 342);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_CALCULATE), "="));
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_CLEAR), "C"));
    m_pComment = new wxTextCtrl(this, ui::ToWindowId(IDC_COMMENT), wxString(), wxDefaultPosition, wxSize(240, -1));
    // A comment is kept as soon as the field loses the focus, without a calculation. Skip() passes
    // the event on, since the native control needs it as well.
    m_pComment->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        StoreComment();
    });
    buttons->Add(m_pComment, 1, wxLEFT, 4);
    top->Add(buttons, 0, wxALL | wxEXPAND, 4);
    m_pComparison = new wxTextCtrl(this, ui::ToWindowId(IDC_COMPARISON), wxString(), wxDefaultPosition, wxSize(-1, 200),
                                   wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxTE_RICH2);
    top->Add(m_pComparison, 1, wxALL | wxEXPAND, 4);
    SetSizerAndFit(top);
    BindKinPageHelp(this);
    ui::PropertyPage::OnInitDialog();
    m_pCar->FillCarList(0);
    // Comes last because it fills and reads nearly all the controls made above. With m_nCar still
    // -1, SelectVehicle skips reading the empty fields.
    SelectVehicle(0);
    return 1;
}

bool CPKinVst::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_CAR) {
        if (code == ui::CBN_SELCHANGE) SelectVehicle(m_pCar->GetSelCar());
    } else if (id == IDC_CALCULATE) {
        Calculate();
    } else if (id == IDC_CLEAR) {
        Clear();
    } else if (id == IDC_COPY_VEHICLE) {
        CopyVehicle();
    } else if (id == IDC_DIAGRAMS) {
        ShowDiagrams();
    } else if (id >= IDC_FIRST_INSERT && id < IDC_FIRST_INSERT + 6) {
        // Inserts count from 1 and deletes from 0, like the button labels: id 1785 gives phase 1
        // and 1790 phase 6, while 1791 gives 0 and 1798 gives 7.
        InsertPhase(id - IDC_FIRST_INSERT + 1);
    } else if (id >= IDC_FIRST_DELETE && id < IDC_FIRST_DELETE + 8) {
        DeletePhase(id - IDC_FIRST_DELETE);
    } else {
        return ui::PropertyPage::OnCommand(code, id, control);
    }
    return true;
}

void CPKinVst::SelectVehicle(int car)
{
    // The edits of the vehicle shown so far; before the first, the page's
    // fields are still empty and hold nothing to read.
    if (CarExists(m_nCar)) ReadControls();
    // A choice that is no existing vehicle leaves the selection and the table as they are.
    if (!CarExists(car)) return;
    m_nCar = car;
    m_table = LoadVstTable(g_Cars[car].m_KinParams);
    // Emptied before FillControls, so the figures of the vehicle shown before do not appear beside
    // the new table.
    m_avoidance = VstAvoidance();
    // Must precede Calculate, which begins by reading the table back from the controls and would
    // otherwise pick up the old vehicle's entries.
    FillControls();
    Calculate();
}

// Solves m_table in place. ReadControls is the gate: when it refuses a value, neither the table
// nor the vehicle is touched.
void CPKinVst::Calculate()
{
    if (!CarExists(m_nCar) || !ReadControls()) return;
    SolveVstTable(m_table, VstPassesFromProfile());
    Evaluate();
}

// Expects m_table to be solved already and does not read the controls. The vehicle is stored
// before the comparison is built, because VstComparisonText receives just the vehicle's index and
// nothing of the page's table.
void CPKinVst::Evaluate()
{
    m_avoidance = EvaluateVstAvoidability(m_table);
    if (CarExists(m_nCar)) StoreVstTable(m_table, g_Cars[m_nCar].m_KinParams);
    FillControls();
    if (!m_pComparison) return;
    m_pComparison->ChangeValue(CarExists(m_nCar) ? VstComparisonText(m_nCar) : std::wstring());
    // Stops at 30, 90, ..., 570 dialog units.
    m_tabStops = SetTextTabStops(m_pComparison, {30, 90, 150, 210, 270, 330, 390, 450, 510, 570});
}

// Changes m_table alone; the vehicle receives the cleared table with the next Evaluate. The
// controls are read first so that the settings outside the cleared part are the current ones.
void CPKinVst::Clear()
{
    if (!ReadControls()) return;
    ClearVstTable(m_table);
    FillControls();
}

// Reading first keeps what was typed since the last action, and it moves along with its phase.
// DeletePhase follows the same pattern, and in both the table stays unsolved until Calculate.
void CPKinVst::InsertPhase(int k)
{
    if (!ReadControls()) return;
    InsertVstPhase(m_table, k);
    FillControls();
}

void CPKinVst::DeletePhase(int k)
{
    if (!ReadControls()) return;
    DeleteVstPhase(m_table, k);
    FillControls();
}

void CPKinVst::CopyVehicle()
{
    OptimizerHost& host = GetOptimizerHost();
    if (host.HasMainFrame()) host.SendCommand(kCmdPlanViewStartPos);
    if (g_nCars > 0 && CarExists(m_nCar)) CCar::DuplicateCar(m_nCar, 1);
    // The list is built anew to take in the copy, and the selection is then set back to the
    // original, which stays the vehicle being edited.
    m_pCar->FillCarList(m_nCar);
    m_pCar->SelectCar(m_nCar);
    // The copy joins the comparison.
    Evaluate();
}

void CPKinVst::ShowDiagrams()
{
    if (g_nCars <= 0 || !CarExists(m_nCar) || !ReadControls()) return;
    // SimulateVstTable gets the same number of passes as the solver in Calculate. If it fails,
    // Evaluate is left out and the stored table remains as it was.
    if (!SimulateVstTable(m_nCar, m_table, VstPassesFromProfile(), *m_pWindows)) return;
    Evaluate();
}

// The controls are read first, since FillControls would otherwise overwrite typed values. The cell
// keeps its text: an input of 5 turned into a result still shows 5 until the next solve replaces
// it.
void CPKinVst::ToggleCell(int row, int index)
{
    if (!ReadControls()) return;
    if (VstCell* cell = ToggleCellOf(m_table, row, index)) cell->input = !cell->input;
    FillControls();
}

bool CPKinVst::ReadControls()
{
    // Before OnInitDialog there is nothing to read; that counts as success and leaves m_table
    // alone.
    if (!m_pComment) return true;
    // Into a copy: a refused value leaves the page's table as it was.
    VstTable t = m_table;
    auto readToggle = [](KZVLib::CKZVNumEdit* edit, VstCell& cell, double factor) {
        // Whether a cell is an input is held by the control itself, so the flag is taken from
        // there before the text is considered.
        cell.input = edit->m_bInputOff == 0;
        // Result cells are read only: their texts stay as solved.
        if (cell.input) cell.text = Typed(edit->GetValue(), factor);
    };
    for (int row = 0; row < kRows; ++row) {
        if (!IsToggleRow(row)) continue;
        for (int i = 0; i < kCells[row]; ++i) readToggle(ToggleEdit(row, i), *ToggleCellOf(t, row, i), Factor(row));
    }
    readToggle(ui::FindControlAs<KZVLib::CKZVNumEdit>(this, IDC_REACTION_TIME), t.reactionTime, 1);
    readToggle(ui::FindControlAs<KZVLib::CKZVNumEdit>(this, IDC_THRESHOLD_TIME), t.thresholdTime, 1);
    t.comment = m_pComment->GetValue().ToStdWstring();
    // Only a set button assigns, so if none of a group is set, the value copied from m_table
    // stands.
    for (int i = 0; i < 9; ++i) {
        if (ui::FindControlAs<wxRadioButton>(this, TimeOriginId(i))->GetValue()) t.timeOrigin = i;
        if (ui::FindControlAs<wxRadioButton>(this, ReactionId(i))->GetValue()) t.reaction = i;
    }
    ui::DataExchange dx(this, true);
    // A number that cannot be read or lies out of range arrives as a UserException. It ends in a
    // plain false here, with the changes still confined to t.
    try {
        double speed = 0, decel = 0, escape = 0;
        DDX_Double(&dx, IDC_PERMITTED_SPEED, speed, 2);
        // Checked before conversion, so the limit of 300 applies to the number the user sees, be
        // it km/h or another unit.
        DDV_MinMaxDouble(&dx, speed, 0, kMaxSpeed);
        DDX_Double(&dx, IDC_AVOID_DECEL, decel, 2);
        DDX_Double(&dx, IDC_ESCAPE_TIME, escape, 2);
        DDV_MinMaxDouble(&dx, escape, 0, kMaxEscapeTime);
        // Unlike the speed texts this is a number in m/s: 50 km/h with a factor of 3.6 becomes
        // 13.89. A zero factor gives 0 instead of a division by zero.
        t.permittedSpeed = g_Mps2Vel != 0 ? speed / g_Mps2Vel : 0;
        // The sign typed does not matter: with a factor of 1, both 7.5 and -7.5 are held as -7.5.
        t.avoidDecel = g_m2Ft != 0 ? -std::fabs(decel / g_m2Ft) : 0;
        t.escapeTime = escape;
    } catch (const ui::UserException&) {
        return false;
    }
    m_table = t;
    return true;
}

// Shows m_table and m_avoidance in full, so anything typed but not yet read is lost. ChangeValue
// is used because, unlike SetValue, it sends no text event.
void CPKinVst::FillControls()
{
    if (!m_pComment) return;
    auto fillToggle = [](KZVLib::CKZVNumEdit* edit, const VstCell& cell, double factor) {
        edit->ChangeValue(Shown(cell.text, factor));
        edit->m_bInputOff = cell.input ? 0 : 1;
        edit->UpdateState();
    };
    for (int row = 0; row < kRows; ++row)
        for (int i = 0; i < kCells[row]; ++i) {
            if (const VstCell* cell = ToggleCellOf(m_table, row, i))
                fillToggle(ToggleEdit(row, i), *cell, Factor(row));
            else
                Cell(row, i)->ChangeValue(Shown(*TextOf(m_table, row, i), Factor(row)));
        }
    fillToggle(ui::FindControlAs<KZVLib::CKZVNumEdit>(this, IDC_REACTION_TIME), m_table.reactionTime, 1);
    fillToggle(ui::FindControlAs<KZVLib::CKZVNumEdit>(this, IDC_THRESHOLD_TIME), m_table.thresholdTime, 1);
    m_pComment->ChangeValue(m_table.comment);
    // Setting one button clears the rest of its group, so the others need no reset.
    ui::FindControlAs<wxRadioButton>(this, TimeOriginId(m_table.timeOrigin))->SetValue(true);
    ui::FindControlAs<wxRadioButton>(this, ReactionId(m_table.reaction))->SetValue(true);
    ui::DataExchange dx(this, false);
    // Rounding removes the residue of the conversion: 13.8889 m/s times 3.6 is 50.00004 and
    // appears as 50. The deceleration is shown with its negative sign, which ReadControls accepts
    // again.
    double speed = Round(m_table.permittedSpeed * g_Mps2Vel, 2), decel = Round(m_table.avoidDecel * g_m2Ft, 2),
           escape = m_table.escapeTime;
    DDX_Double(&dx, IDC_PERMITTED_SPEED, speed, 2);
    DDX_Double(&dx, IDC_AVOID_DECEL, decel, 2);
    DDX_Double(&dx, IDC_ESCAPE_TIME, escape, 2);
    for (const Result& r : kResults)
        ui::FindControlAs<wxTextCtrl>(this, r.id)->ChangeValue(Shown(m_avoidance.*r.text, ResultFactor(r.unit)));
}

// Writes the comment alone to the vehicle; other values on the page wait for Evaluate. m_table is
// updated too, so a later store does not bring the old comment back.
void CPKinVst::StoreComment()
{
    if (!m_pComment || !CarExists(m_nCar)) return;
    m_table.comment = m_pComment->GetValue().ToStdWstring();
    g_Cars[m_nCar].m_KinParams.vstComment = m_table.comment;
}
