/*
 * Runs the pedestrian accident page: twelve edits and two vehicle lists feed a calculation whose
 * report appears as text beside them. The page works on m_data, its own copy of the program-wide
 * g_KinPedData, and writes it back only after a solved calculation. Leaving a changed edit or
 * selecting another vehicle runs Calculate; the diagram button runs Simulate, which calculates
 * first so that the simulation starts from what the page shows.
 */
#include "program/windows/kinematics/KinPedestrianPage.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "program/windows/app/FzCombo.h"
#include "program/core/AppHelpers.h"
#include "program/model/kinematics/KinPedestrian.h"
#include "program/model/vehicle/Car.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

enum Unit { kPlain, kLength, kSpeed, kAccel };

// The position in kFields is also the index passed to Value, so both lists must keep the same
// order: entry 3 is sB-E here and sBE there.
struct Field {
    int id;
    const wchar_t* symbol;
    Unit unit;
    int unitLabel; // 0: none
};

// In the order of the record.
const Field kFields[12] = {
    {CPKinPedestrian::IDC_AF, L"AF", kPlain, 0},          {CPKinPedestrian::IDC_AM, L"am", kAccel, 2201},
    {CPKinPedestrian::IDC_AVERM, L"averm", kAccel, 2202}, {CPKinPedestrian::IDC_SBE, L"sB-E", kLength, 2101},
    {CPKinPedestrian::IDC_SF1, L"sF1", kLength, 2102},    {CPKinPedestrian::IDC_SF2, L"sF2", kLength, 2103},
    {CPKinPedestrian::IDC_SKE, L"sK-E", kLength, 2104},   {CPKinPedestrian::IDC_TR, L"tr", kPlain, 0},
    {CPKinPedestrian::IDC_TS, L"ts", kPlain, 0},          {CPKinPedestrian::IDC_VE, L"vE", kSpeed, 2001},
    {CPKinPedestrian::IDC_VF, L"vF", kSpeed, 2002},       {CPKinPedestrian::IDC_VZUL, L"vzul", kSpeed, 2003},
};

double Factor(Unit unit)
{
    switch (unit) {
    case kLength:
    case kAccel: return g_m2Ft;
    case kSpeed: return g_Mps2Vel;
    default: return 1.0;
    }
}

std::wstring UnitWord(Unit unit)
{
    switch (unit) {
    case kLength: return KinLengthUnit();
    case kSpeed: return KinSpeedUnit();
    case kAccel: return KinAccelUnit();
    default: return L"[s]";
    }
}

// Returns a pointer into the record so that one loop can both show and store the fields. The index
// is not checked and must lie between 0 and 11.
double* Value(KinPedData& d, int index)
{
    double* const values[12] = {&d.aFactor, &d.am, &d.avoidDecel, &d.sBE, &d.sF1, &d.sF2,
                                &d.sKE,     &d.tr, &d.ts,         &d.vE,  &d.vF,  &d.permittedSpeed};
    return values[index];
}

} // namespace

CPKinPedestrian::CPKinPedestrian(wxWindow* parent, const wxString& caption) : ui::PropertyPage(parent, caption) {}

int CPKinPedestrian::OnInitDialog()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    m_pVehicle = new CFzCombo(this, IDC_VEHICLE);
    m_pPedestrian = new CFzCombo(this, IDC_PEDESTRIAN);
    left->Add(m_pVehicle, 0, wxALL | wxEXPAND, 2);
    left->Add(m_pPedestrian, 0, wxALL | wxEXPAND, 2);
    auto* grid = new wxFlexGridSizer(3, 2, 4);
    for (const Field& f : kFields) {
        grid->Add(new wxStaticText(this, wxID_ANY, f.symbol), 0, wxALIGN_CENTER_VERTICAL);
        auto* edit = new KZVLib::CKZVNumEdit(this, f.id, wxString(), wxDefaultPosition, wxSize(70, -1));
        CalculateOnLeave(edit, [this] { Calculate(); });
        grid->Add(edit);
        // Plain fields need no conversion, yet tr and ts are times and carry [s]; only AF stays
        // without a unit.
        const wxString unit = f.unit == kPlain ? wxString(f.id == IDC_AF ? L"" : L"[s]") : UnitWord(f.unit);
        grid->Add(new wxStaticText(this, f.unitLabel ? ui::ToWindowId(f.unitLabel) : wxID_ANY, unit), 0,
                  wxALIGN_CENTER_VERTICAL);
    }
    left->Add(grid, 0, wxALL, 2);
    left->Add(new wxButton(this, ui::ToWindowId(IDC_DIAGRAMS), L"v-t, s-t ..."), 0, wxALL, 2);
    top->Add(left, 0, wxALL, 2);
    m_pText = new wxTextCtrl(this, ui::ToWindowId(IDC_TEXT), wxString(), wxDefaultPosition, wxSize(420, 300),
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    top->Add(m_pText, 1, wxALL | wxEXPAND, 2);
    m_tabStops = SetTextTabStops(m_pText, {55, 75, 95, 115, 135});
    SetSizerAndFit(top);
    BindKinPageHelp(this);
    ui::PropertyPage::OnInitDialog();

    // Working on a copy keeps unsolved input out of the shared record.
    m_data = g_KinPedData;
    FillCombos();
    // Must precede Calculate, which begins by reading the edits and would otherwise find them
    // unfilled.
    UpdateData(false);
    Calculate();
    return 1;
}

void CPKinPedestrian::FillCombos()
{
    // The checked indices go back into m_data, so the lists select the same vehicles that the
    // calculation will use.
    m_data.carIndex = KinPedVehicle(m_data.carIndex);
    m_data.pedIndex = KinPedVehicle(m_data.pedIndex);
    m_pVehicle->FillCarList(m_data.carIndex);
    m_pPedestrian->FillCarList(m_data.pedIndex);
}

void CPKinPedestrian::DoDataExchange(ui::DataExchange* pDX)
{
    for (int i = 0; i < 12; ++i) DDX_KinValue(pDX, kFields[i].id, *Value(m_data, i), Factor(kFields[i].unit), 2);
    if (pDX->m_bSaveAndValidate) {
        // A negative selection means that no vehicle is chosen; the previous index then stays.
        if (m_pVehicle->GetSelCar() >= 0) m_data.carIndex = m_pVehicle->GetSelCar();
        if (m_pPedestrian->GetSelCar() >= 0) m_data.pedIndex = m_pPedestrian->GetSelCar();
    }
}

bool CPKinPedestrian::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_VEHICLE || id == IDC_PEDESTRIAN) {
        // Other notifications from the two lists count as handled but calculate nothing.
        if (code == ui::CBN_SELCHANGE) Calculate();
    } else if (id == IDC_DIAGRAMS) {
        Simulate();
    } else {
        return ui::PropertyPage::OnCommand(code, id, control);
    }
    return true;
}

// The return value tells whether the page was read, not whether the case was solved. An unsolved
// case also returns true, with the report left blank and g_KinPedData still holding the last
// solved one.
bool CPKinPedestrian::Calculate()
{
    // A refused value shows a message, which takes the focus: no second round.
    if (m_bBusy || !m_pText) return false;
    m_bBusy = true;
    const bool read = UpdateData(true);
    if (read) {
        m_pText->ChangeValue(wxString());
        const KinPedCalc calc = CalculateKinPedestrian(m_data);
        if (calc.solved) {
            g_KinPedData = m_data;
            m_pText->ChangeValue(calc.text);
            // The tab stops were applied to the text that has just been replaced, so the new
            // report needs them again to keep its columns aligned.
            SetTextTabStops(m_pText, {55, 75, 95, 115, 135});
        }
        // Shows the fields again rounded to two decimals: a typed 1.234 becomes 1.23, and the next
        // calculation reads that.
        UpdateData(false);
    } else {
        ForgetEdits(this);
    }
    m_bBusy = false;
    return read;
}

void CPKinPedestrian::Simulate()
{
    // Calculate picks up the current entries and stops the simulation if a value was refused or a
    // calculation is already running.
    if (g_nCars <= 0 || !Calculate()) return;
    SimulateKinPedestrian(m_data, *m_pWindows);
}
