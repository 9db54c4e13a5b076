/*
 * Shows one vehicle's motion phases as a grid and passes the user's edits to the solver. m_table
 * is the working copy between the vehicle's stored parameters and the controls. Each edit first
 * reads the controls into it, then changes it and fills the controls again, so typed texts are not
 * lost. Only Calculate stores the whole table in the vehicle; clearing, inserting, deleting and
 * toggling stay on the page until then. The comment is the exception and is also stored when its
 * field loses the focus.
 */
#include "program/kinematics/ui/KinVstPage.h"

#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "program/app/ui/FzCombo.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/vehicle/Car.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// These three arrays are indexed by Row and must follow its order. The velocity rows have nine
// cells, one for each boundary 0 to 8; the others have eight, one for each phase.
constexpr int kCells[CPKinVst::kRows] = {8, 8, 8, 9, 9, 9, 8, 8};
// The starts lie 100 apart, so the ids of two rows cannot meet. They do not rise with the row: v
// starts at 3601, before si-E at 3501.
constexpr int kFirstId[CPKinVst::kRows] = {3001, 3101, 3201, 3301, 3401, 3601, 3501, 3701};
const wchar_t* const kRowNames[CPKinVst::kRows] = {L"ds", L"a", L"dt", L"v'", L"dv", L"v", L"si-E", L"ti-E"};
const wxColour kInputBackground(0, 255, 255);

// Depends on the order of Row: the rows up to kDv can switch between input and result, those after
// it only show results.
bool IsToggleRow(int row) { return row <= CPKinVst::kDv; }

// Stored texts are in m, m/s², s and km/h; the page shows the user's units.
double Factor(int row)
{
    // Multiplying turns a stored value into a shown one, dividing turns it back. Speeds are stored
    // in km/h, hence the 3.6: with g_Mps2Vel at 2.237 a stored 72 shows as about 44.7. Times need
    // no conversion.
    switch (row) {
    case CPKinVst::kDs:
    case CPKinVst::kSiE:
    case CPKinVst::kA: return g_m2Ft;
    case CPKinVst::kVPrime:
    case CPKinVst::kDv:
    case CPKinVst::kV: return g_Mps2Vel / 3.6;
    default: return 1.0;
    }
}

// Null for the rows that only show results; callers use this to tell the two kinds apart. The
// index must be below kCells[row].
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

// Checks the table size as well as the count, so an accepted index is always inside g_Cars.
bool CarExists(int car) { return car >= 0 && car < g_nCars && car < kCarTableSize; }

} // namespace

CPKinVst::CPKinVst(wxWindow* parent) : ui::PropertyPage(parent, L"v-s-t") {}

int CPKinVst::CellId(int row, int index) { return kFirstId[row] + index; }

wxTextCtrl* CPKinVst::Cell(int row, int index) const
{
    return ui::FindControlAs<wxTextCtrl>(this, CellId(row, index));
}

int CPKinVst::OnInitDialog()
{
    fw::Profile& profile = fw::AppProfile();
    m_bDblClick = profile.GetInt(L"KINVST", L"USEDBLCLICK", 0) == 1;
    // Writing the value back puts the key into the profile when it was missing, and turns anything
    // other than 1 into 0.
    profile.WriteInt(L"KINVST", L"USEDBLCLICK", m_bDblClick ? 1 : 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_pCar = new CFzCombo(this, IDC_CAR);
    top->Add(m_pCar, 0, wxALL, 4);
    // One column for the row name and nine for the cells.
    auto* grid = new wxFlexGridSizer(10, 2, 2);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString()));
    for (int i = 0; i < 9; ++i) grid->Add(new wxStaticText(this, wxID_ANY, wxString::Format("%d", i)));
    for (int row = 0; row < kRows; ++row) {
        grid->Add(new wxStaticText(this, wxID_ANY, kRowNames[row]));
        for (int i = 0; i < 9; ++i) {
            if (i >= kCells[row]) {
                // The sizer fills its columns in sequence, so a short row needs an empty text in
                // its last column or the next row would start there.
                grid->Add(new wxStaticText(this, wxID_ANY, wxString()));
                continue;
            }
            auto* edit = new wxTextCtrl(this, ui::ToWindowId(CellId(row, i)), wxString(), wxDefaultPosition,
                                        wxSize(56, -1));
            if (IsToggleRow(row) && m_bDblClick)
                edit->Bind(wxEVT_LEFT_DCLICK, [this, row, i](wxMouseEvent&) { ToggleCell(row, i); });
            else if (IsToggleRow(row))
                edit->Bind(wxEVT_CONTEXT_MENU, [this, row, i](wxContextMenuEvent&) { ToggleCell(row, i); });
            grid->Add(edit);
        }
    }
    for (int group = 0; group < 2; ++group) {
        grid->Add(new wxStaticText(this, wxID_ANY, group == 0 ? L"t = 0" : L"tR"));
        // wxRB_GROUP on the first button of each row starts a new group, so the time origin and
        // the reaction are chosen independently.
        for (int i = 0; i < 9; ++i)
            grid->Add(new wxRadioButton(this, ui::ToWindowId(group == 0 ? TimeOriginId(i) : ReactionId(i)), wxString(),
                                        wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0));
    }
    top->Add(grid, 0, wxALL, 4);
    auto* edits = new wxBoxSizer(wxHORIZONTAL);
    for (int k = 1; k <= 6; ++k)
        edits->Add(new wxButton(this, ui::ToWindowId(IDC_FIRST_INSERT + k - 1), wxString::Format("+%d", k),
                                wxDefaultPosition, wxSize(48, -1)));
    for (int k = 0; k <= 7; ++k)
        edits->Add(new wxButton(this, ui::ToWindowId(IDC_FIRST_DELETE + k), wxString::Format("-%d", k),
                                wxDefaultPosition, wxSize(48, -1)));
    top->Add(edits, 0, wxALL, 4);
    // The buttons must already exist here, since they are looked up by id.
    for (int k = 0; k < 6; ++k) m_insert[k].SubclassDlgItem(IDC_FIRST_INSERT + k, this, 2003, 335);
    for (int k = 0; k < 8; ++k) m_delete[k].SubclassDlgItem(IDC_FIRST_DELETE + k, this, 2004, 342);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_CALCULATE), "="));
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_CLEAR), "C"));
    m_pComment = new wxTextCtrl(this, ui::ToWindowId(IDC_COMMENT), wxString(), wxDefaultPosition, wxSize(240, -1));
    m_pComment->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        // Skip lets the control finish its own focus handling.
        e.Skip();
        StoreComment();
    });
    buttons->Add(m_pComment, 1, wxLEFT, 4);
    top->Add(buttons, 0, wxALL | wxEXPAND, 4);
    SetSizerAndFit(top);
    ui::PropertyPage::OnInitDialog();
    m_pCar->FillCarList(0);
    // Without any vehicle this does nothing, and the page stays on its empty table with m_nCar at
    // -1.
    SelectVehicle(0);
    return 1;
}

bool CPKinVst::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_CAR) {
        SelectVehicle(m_pCar->GetSelCar());
    } else if (id == IDC_CALCULATE) {
        Calculate();
    } else if (id == IDC_CLEAR) {
        Clear();
    } else if (id >= IDC_FIRST_INSERT && id < IDC_FIRST_INSERT + 6) {
        // Insert buttons count from 1, delete buttons from 0: id 1787 inserts at 3, id 1791
        // deletes 0. The two id ranges adjoin, so a seventh insert button would collide with the
        // first delete button.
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
    // An index without a vehicle leaves the current vehicle and its table in place.
    if (!CarExists(car)) return;
    m_nCar = car;
    m_table = LoadVstTable(g_Cars[car].m_KinParams);
    // Must come before Calculate, which starts by reading the controls: otherwise the previous
    // vehicle's inputs would go into the new table.
    FillControls();
    Calculate();
}

void CPKinVst::Calculate()
{
    ReadControls();
    SolveVstTable(m_table, VstPassesFromProfile());
    // Without a vehicle the table is still solved and shown, but stored nowhere.
    if (CarExists(m_nCar)) StoreVstTable(m_table, g_Cars[m_nCar].m_KinParams);
    FillControls();
}

void CPKinVst::Clear()
{
    ReadControls();
    ClearVstTable(m_table);
    FillControls();
}

void CPKinVst::InsertPhase(int k)
{
    ReadControls();
    InsertVstPhase(m_table, k);
    FillControls();
}

void CPKinVst::DeletePhase(int k)
{
    ReadControls();
    DeleteVstPhase(m_table, k);
    FillControls();
}

void CPKinVst::ToggleCell(int row, int index)
{
    ReadControls();
    // Only the kind of the cell flips; its text stays. A solved value so becomes the input value,
    // and nothing is solved again until the next Calculate.
    if (VstCell* cell = ToggleCellOf(m_table, row, index)) cell->input = !cell->input;
    FillControls();
}

void CPKinVst::ReadControls()
{
    // The comment field is created after the cells and radio buttons, so once it is set they all
    // exist. Before that the table is left as it is.
    if (!m_pComment) return;
    for (int row = 0; row < kRows; ++row) {
        if (!IsToggleRow(row)) continue;
        for (int i = 0; i < kCells[row]; ++i) {
            // Result cells are read only: their texts stay as solved.
            if (!ToggleCellOf(m_table, row, i)->input) continue;
            double value = 0;
            const std::wstring typed = Cell(row, i)->GetValue().ToStdWstring();
            std::wstring& text = *TextOf(m_table, row, i);
            // A text that reads as no number counts as empty.
            text = ParseVstNumber(typed, value) ? FormatVstNumber(value / Factor(row)) : std::wstring();
        }
    }
    m_table.comment = m_pComment->GetValue().ToStdWstring();
    for (int i = 0; i < 9; ++i) {
        if (ui::FindControlAs<wxRadioButton>(this, TimeOriginId(i))->GetValue()) m_table.timeOrigin = i;
        if (ui::FindControlAs<wxRadioButton>(this, ReactionId(i))->GetValue()) m_table.reaction = i;
    }
}

void CPKinVst::FillControls()
{
    if (!m_pComment) return;
    for (int row = 0; row < kRows; ++row)
        for (int i = 0; i < kCells[row]; ++i) {
            wxTextCtrl* edit = Cell(row, i);
            double value = 0;
            const std::wstring& text = *TextOf(m_table, row, i);
            // ChangeValue, unlike SetValue, sends no text event, so filling the page does not look
            // like typing.
            edit->ChangeValue(ParseVstNumber(text, value) ? FormatVstNumber(value * Factor(row)) : std::wstring());
            const VstCell* cell = ToggleCellOf(m_table, row, i);
            const bool input = cell && cell->input;
            // Inputs are editable on a coloured ground; results are locked and get the default
            // colour back through wxNullColour.
            edit->SetEditable(input);
            edit->SetBackgroundColour(input ? kInputBackground : wxNullColour);
        }
    m_pComment->ChangeValue(m_table.comment);
    ui::FindControlAs<wxRadioButton>(this, TimeOriginId(m_table.timeOrigin))->SetValue(true);
    ui::FindControlAs<wxRadioButton>(this, ReactionId(m_table.reaction))->SetValue(true);
}

void CPKinVst::StoreComment()
{
    if (!m_pComment || !CarExists(m_nCar)) return;
    m_table.comment = m_pComment->GetValue().ToStdWstring();
    // Written straight to the vehicle, so a changed comment survives a switch to another vehicle
    // without a calculation.
    g_Cars[m_nCar].m_KinParams.vstComment = m_table.comment;
}
