/*
 * Builds the throw-distance page, calculates from its edits and draws the result as a diagram.
 * m_page is the state everything shares: initialisation loads it from vehicle 0, the exchange
 * moves it to and from the controls in the user's units, and Paint draws it. Leaving a changed
 * edit or choosing a radio button runs Calculate, which reads the controls, computes, stores to
 * vehicle 0, refills the controls and invalidates the diagram. The tables at the top drive both
 * layout and exchange, so their order and flags have to agree.
 */
#include "program/windows/kinematics/KinPedDistPage.h"

#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DrawingSurface.h"
#include "program/core/AppHelpers.h"
#include "program/model/kinematics/CarKinParams.h"
#include "program/model/kinematics/ThrowDiagram.h"
#include "program/windows/kinematics/KinPageSupport.h"
#include "program/model/vehicle/Car.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

enum Unit { kPlain, kLength, kSpeed, kAccel, kMass };

// Entry i describes m_page.values[i] and the control kValueIds[i]. Moving one entry alone would
// convert a value with the wrong unit or read back a result.
struct Field {
    Unit unit;
    int decimals;
    bool result;
};

// In the order of ThrowValue.
const Field kFields[ThrowValueCount] = {
    {kMass, 1, false},  {kMass, 1, false},  {kPlain, 2, false}, {kLength, 2, false}, {kLength, 2, false},
    {kAccel, 2, false}, {kAccel, 2, false}, {kSpeed, 1, true},  {kSpeed, 1, true},   {kSpeed, 1, true},
    {kSpeed, 1, true},  {kSpeed, 1, true},  {kSpeed, 1, true},  {kSpeed, 1, false},
};

// Accelerations share the length factor because the seconds in them stay the same in either unit
// system.
double Factor(Unit unit)
{
    switch (unit) {
    case kLength:
    case kAccel: return g_m2Ft;
    case kSpeed: return g_Mps2Vel;
    case kMass: return g_kg2Lb;
    default: return 1.0;
    }
}

std::wstring UnitWord(Unit unit)
{
    switch (unit) {
    case kLength: return KinLengthUnit();
    case kSpeed: return KinSpeedUnit();
    case kAccel: return KinAccelUnit();
    case kMass: return KinMassUnit();
    default: return L"";
    }
}

// One line of the four-column grid: symbol, first edit, second edit, unit. The result flag repeats
// the one in kFields and must match it, since an editable box whose field counts as a result would
// never be read.
struct Row {
    const wchar_t* symbol;
    int first, second; // -1: none
    Unit unit;
    bool result;
    int unitId;
};

const Row kRows[] = {
    {L"mV", 1068, -1, kMass, false, 1671},
    {L"mP", 1067, -1, kMass, false, 1672},
    {L"AF [%]", 1630, -1, kPlain, false, 0},
    {L"sx", 1069, -1, kLength, false, 5000},
    {L"sb", 1071, -1, kLength, false, 5005},
    {L"a min, max", 1070, 1072, kAccel, false, 1677},
    {L"v' min, max", 1074, 1075, kSpeed, true, 1673},
    {L"dvk min, max", 1076, 1077, kSpeed, true, 1674},
    {L"vk min, max", 1078, 1079, kSpeed, true, 1003},
    {L"vk", 1073, -1, kSpeed, false, 1675},
    {L"-dv, +dv", CPKinPedDist::IDC_LOWER_TOLERANCE, CPKinPedDist::IDC_UPPER_TOLERANCE, kSpeed, false, 1676},
};

// Guards the accesses to g_Cars[0]; without a vehicle the page still calculates, but nothing is
// loaded or stored.
bool HasFirstVehicle()
{
    return g_nCars > 0;
}

} // namespace

CPKinPedDist::CPKinPedDist(wxWindow* parent, const wxString& caption) : ui::PropertyPage(parent, caption) {}

CPKinPedDist::~CPKinPedDist()
{
    // The diagram is a child window and is destroyed after this body has run. Its callback
    // captures this page, so it is cleared first to keep a late repaint from reaching members that
    // are gone.
    if (m_pDiagram) m_pDiagram->SetRedraw(nullptr);
}

int CPKinPedDist::OnInitDialog()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP starts the group, and the order of creation gives the index that the exchange
    // uses: 0 for this button, 1 for the next.
    left->Add(
        new wxRadioButton(this, ui::ToWindowId(IDC_BRAKED_AT), L"0", wxDefaultPosition, wxDefaultSize, wxRB_GROUP));
    left->Add(new wxRadioButton(this, ui::ToWindowId(IDC_BRAKED_AFTER), L"1"));
    // One row per quantity, the lower and upper value side by side.
    auto* grid = new wxFlexGridSizer(4, 2, 4);
    auto addEdit = [&](int id, bool result) {
        if (id < 0) {
            // The empty cell keeps the unit label in the fourth column; without it all later cells
            // would move up by one.
            grid->AddSpacer(0);
            return;
        }
        if (result) {
            grid->Add(
                new wxTextCtrl(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(70, -1), wxTE_READONLY));
            return;
        }
        auto* edit = new KZVLib::CKZVNumEdit(this, id, wxString(), wxDefaultPosition, wxSize(70, -1));
        // Only input edits start a calculation; the read-only result boxes above get no such
        // handler.
        CalculateOnLeave(edit, [this] { Calculate(); });
        grid->Add(edit);
    };
    for (const Row& r : kRows) {
        grid->Add(new wxStaticText(this, wxID_ANY, r.symbol), 0, wxALIGN_CENTER_VERTICAL);
        addEdit(r.first, r.result);
        addEdit(r.second, r.result);
        grid->Add(new wxStaticText(this, r.unitId ? ui::ToWindowId(r.unitId) : wxID_ANY, UnitWord(r.unit)), 0,
                  wxALIGN_CENTER_VERTICAL);
    }
    left->Add(grid, 0, wxTOP, 4);
    top->Add(left, 0, wxALL, 4);

    // The diagram with its labels: y labels left of it, x labels below.
    auto* right = new wxBoxSizer(wxVERTICAL);
    // The labels sit at the grid lines they name: placed by hand whenever
    // the diagram moves or changes size; the sizers keep room for them.
    constexpr int kLabelWidth = 70, kLabelHeight = 18;
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->AddSpacer(kLabelWidth + 2);
    m_pDiagram = new ui::DrawingSurface(this, ui::ToWindowId(IDC_DIAGRAM), wxSize(400, 300));
    m_pDiagram->SetMinSize(wxSize(200, 150));
    middle->Add(m_pDiagram, 1, wxEXPAND | wxTOP, kLabelHeight / 2);
    middle->AddSpacer(kLabelWidth / 2);
    right->Add(middle, 1, wxEXPAND);
    right->AddSpacer(kLabelHeight + 2);
    for (const int id : kYLabels)
        new wxStaticText(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(kLabelWidth, kLabelHeight),
                         wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    for (const int id : kXLabels)
        new wxStaticText(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(kLabelWidth, kLabelHeight),
                         wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    // Centres each label on its grid line. With a diagram 400 wide and 300 high, the x labels
    // stand every 80 pixels from the left edge to the right one, and the y labels at 240, 180,
    // 120, 60 and 0 pixels below the top, so the bottom line has none. The labels must exist
    // before this is bound, as the lookups are used unchecked.
    auto placeLabels = [this](wxEvent& e) {
        e.Skip();
        const wxRect r = m_pDiagram->GetRect();
        for (int i = 0; i < 5; ++i)
            ui::FindControl(this, kYLabels[i])
                ->Move(r.x - kLabelWidth - 2, r.y + r.height - (i + 1) * r.height / 5 - kLabelHeight / 2);
        for (int i = 0; i < 6; ++i)
            ui::FindControl(this, kXLabels[i])->Move(r.x + i * r.width / 5 - kLabelWidth / 2, r.y + r.height + 2);
    };
    m_pDiagram->Bind(wxEVT_SIZE, placeLabels);
    m_pDiagram->Bind(wxEVT_MOVE, placeLabels);
    right->Add(new wxStaticText(this, ui::ToWindowId(5006), L"sx " + KinLengthUnit()), 0, wxALIGN_RIGHT | wxRIGHT,
               kLabelWidth / 2);
    top->Add(right, 1, wxALL | wxEXPAND, 4);
    SetSizerAndFit(top);
    BindKinPageHelp(this);
    m_pDiagram->SetRedraw([this](CDC& dc, const RECT& client) { Paint(dc, client); });
    ui::PropertyPage::OnInitDialog();

    if (HasFirstVehicle()) m_page = LoadThrowPage(g_Cars[0].m_KinParams);
    // Built from the same factors as the world in Paint, so that the labels name the lines the
    // diagram draws.
    const ThrowDiagramWorld world = ThrowWorld(g_m2Ft, g_Mps2Vel);
    const std::vector<std::wstring> x = ThrowAxisLabelsX(world, g_m2Ft);
    std::wstring speedWord = KinSpeedUnit();
    // Strips the brackets, turning [km/h] into km/h, because the axis labels take the bare word.
    speedWord = speedWord.substr(1, speedWord.size() - 2);
    const std::vector<std::wstring> y = ThrowAxisLabelsY(world, g_Mps2Vel, speedWord);
    for (int i = 0; i < 6; ++i) ui::FindControl(this, kXLabels[i])->SetLabel(x[static_cast<size_t>(i)]);
    for (int i = 0; i < 5; ++i) ui::FindControl(this, kYLabels[i])->SetLabel(y[static_cast<size_t>(i)]);
    // Comes after the load, so that the controls show the stored values before the user can leave
    // an edit and have them read back.
    UpdateData(false);
    return 1;
}

void CPKinPedDist::DoDataExchange(ui::DataExchange* pDX)
{
    int braked = m_page.braked;
    ui::DDX_Radio(pDX, IDC_BRAKED_AT, braked);
    // Any index other than 1 is stored as 0, so the record holds just these two states.
    if (pDX->m_bSaveAndValidate) m_page.braked = braked == 1 ? 1 : 0;
    for (int i = 0; i < ThrowValueCount; ++i) {
        // Results are shown, never read back.
        if (kFields[i].result && pDX->m_bSaveAndValidate) continue;
        DDX_KinValue(pDX, kValueIds[i], m_page.values[i], Factor(kFields[i].unit), kFields[i].decimals);
    }
    // The tolerances lie outside values and kValueIds, so the loop misses them; they are exchanged
    // as speeds with one decimal.
    DDX_KinValue(pDX, IDC_LOWER_TOLERANCE, m_page.tolerance[0], g_Mps2Vel, 1);
    DDX_KinValue(pDX, IDC_UPPER_TOLERANCE, m_page.tolerance[1], g_Mps2Vel, 1);
}

bool CPKinPedDist::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_BRAKED_AT || id == IDC_BRAKED_AFTER) {
        Calculate();
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

void CPKinPedDist::Calculate()
{
    // A refused value brings up a message that takes the focus, which can queue another
    // calculation while this one is still running; the flag turns it away. The diagram pointer is
    // null until the page has been built.
    if (m_bBusy || !m_pDiagram) return;
    m_bBusy = true;
    if (UpdateData(true)) {
        CalcThrowDistance(m_page);
        // The page's values belong to the first vehicle, whichever is current.
        if (HasFirstVehicle()) StoreThrowPage(m_page, g_Cars[0].m_KinParams);
        UpdateData(false);
        // Only marks the surface as outdated; the later repaint reaches Paint through the callback
        // and finds the new m_page.
        m_pDiagram->Surface().Invalidate();
    } else {
        ForgetEdits(this);
    }
    m_bBusy = false;
}

void CPKinPedDist::Paint(CDC& dc, const RECT& client)
{
    // m_dc is a member reused for each repaint and is tied to the given context only between
    // BeginDraw and EndDraw.
    m_dc.BeginDraw(&dc);
    DrawThrowDiagram(m_dc, client, ThrowWorld(g_m2Ft, g_Mps2Vel), m_page);
    m_dc.EndDraw();
}
