/*
 * Works out a vehicle's deformation energy and the speeds EBS and EES, and keeps the vehicle's
 * record in step with what the page shows. Entries travel from the edits through DoDataExchange
 * into the members, Calculate replaces the results among them and stores all of them in g_Cars,
 * and a second exchange shows them. Stiffness and crush profile are not entered here: they come
 * from the vehicle's record or, without a valid vehicle, from the sheet's two other pages. The
 * sheet's m_nCurrentCar hands the vehicle over: it is read when the page is activated and written
 * when it is left.
 */
#include "program/windows/collision/Rurov3PageEBS.h"

#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/ContextHelp.h"
#include "platform/ui/ControlLookup.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/model/collision/Rurov3.h"
#include "program/model/collision/Rurov3Profile.h"
#include "program/windows/collision/Rurov3PageDBase.h"
#include "program/windows/collision/Rurov3PageDamage.h"
#include "program/windows/collision/Rurov3PageSupport.h"
#include "program/windows/collision/Rurov3Sheet.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/vehicle/Car.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

constexpr unsigned kStrEnergyPage = 41014;

} // namespace

CRurov3PageEBS::CRurov3PageEBS(wxWindow* parent) : ui::PropertyPage(parent, LoadAppString(kStrEnergyPage))
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_pCombo = new CFzCombo(this, ui::ToWindowId(IDC_R3_CAR));
    column->Add(m_pCombo, 0, wxALL, 4);
    auto* grid = new wxFlexGridSizer(4, 2, 4);
    // The sizer fills its four columns in the order of the calls, so the empty labels hold cells
    // open. Leaving one out would shift every later control by one column.
    AddRurov3Label(this, grid, L"");
    AddRurov3Label(this, grid, L"ID_1008");
    AddRurov3Edit(this, grid, IDC_R3_DIRECTION);
    AddRurov3Label(this, grid, L"deg");
    AddRurov3Label(this, grid, L"Ed:");
    AddRurov3Label(this, grid, L"ID_1009");
    AddRurov3Edit(this, grid, IDC_R3_ED, true);
    AddRurov3Label(this, grid, L"J", IDC_R3_ED_UNIT);
    AddRurov3Label(this, grid, L"EBS:");
    AddRurov3Label(this, grid, L"");
    AddRurov3Edit(this, grid, IDC_R3_EBS, true);
    AddRurov3Label(this, grid, L"km/h", IDC_R3_EBS_UNIT);
    // wxRB_GROUP starts the group and the radio button created next joins it. DDX_Radio counts
    // within the group, so this order is what makes m_nSplitMode 0 for k and 1 for v.
    grid->Add(new wxRadioButton(this, ui::ToWindowId(IDC_R3_MODE_K), L"ID_1022", wxDefaultPosition, wxDefaultSize,
                                wxRB_GROUP),
              0, wxALL, 2);
    AddRurov3Label(this, grid, L"k:");
    AddRurov3Edit(this, grid, IDC_R3_K);
    AddRurov3Label(this, grid, L"");
    grid->Add(new wxRadioButton(this, ui::ToWindowId(IDC_R3_MODE_V), L"ID_1023"), 0, wxALL, 2);
    AddRurov3Label(this, grid, L"v:");
    AddRurov3Edit(this, grid, IDC_R3_V);
    AddRurov3Label(this, grid, L"km/h", IDC_R3_V_UNIT);
    AddRurov3Label(this, grid, L"");
    AddRurov3Label(this, grid, L"EES:");
    AddRurov3Edit(this, grid, IDC_R3_EES, true);
    AddRurov3Label(this, grid, L"km/h", IDC_R3_EES_UNIT);
    column->Add(grid, 0, wxALL, 4);
    // EES = EBS · sqrt(1 - k²): what the page works out, in one line.
    column->Add(new wxStaticText(this, wxID_ANY, L"EES = EBS \u00B7 \u221A(1 \u2212 k\u00B2)"), 0, wxALL, 4);
    KZVLib::SetupWindowTexts(this);
    KZVLib::BindContextHelp(this);
    // Fitting comes last, so that the page is measured with all its controls in place and their
    // texts set up.
    SetSizerAndFit(column);
}

int CRurov3PageEBS::OnInitDialog()
{
    m_pCombo->FillCarList(m_nCar);
    WxDialogItemTexts texts(this);
    for (int id : {IDC_R3_EBS_UNIT, IDC_R3_EES_UNIT, IDC_R3_V_UNIT}) ReplaceVelUnitDlgItem(texts, id);
    texts.SetItemText(IDC_R3_ED_UNIT, Rurov3UnitText(Rurov3Quantity::Energy, Rurov3UnitFactors::Current()));
    LoadFromCar(m_nCar);
    UpdateData(false);
    UpdateReadOnly();
    return 1;
}

void CRurov3PageEBS::DoDataExchange(ui::DataExchange* pDX)
{
    DDX_Rurov3(pDX, IDC_R3_EBS, Rurov3Quantity::Speed, m_dEBS);
    DDX_Rurov3(pDX, IDC_R3_DIRECTION, Rurov3Quantity::Direction, m_dDirection);
    DDX_Rurov3(pDX, IDC_R3_ED, Rurov3Quantity::Energy, m_dEd);
    DDX_Rurov3(pDX, IDC_R3_EES, Rurov3Quantity::Speed, m_dEES);
    ui::DDX_Radio(pDX, IDC_R3_MODE_K, m_nSplitMode);
    DDX_Rurov3(pDX, IDC_R3_K, Rurov3Quantity::Restitution, m_dK);
    DDX_Rurov3(pDX, IDC_R3_V, Rurov3Quantity::Separation, m_dV);
}

void CRurov3PageEBS::LoadFromCar(int car)
{
    // An index that is no vehicle leaves the members as they are, so values typed without a
    // vehicle survive.
    if (!IsCarIndex(car)) return;
    const CRurov3Data& d = g_Cars[car].m_Rurov3;
    m_dEd = d.Ed;
    m_dEBS = d.EBS;
    m_dDirection = d.direction;
    m_dEES = d.EES;
    m_nSplitMode = d.splitMode;
    m_dK = d.k;
    m_dV = d.v;
}

void CRurov3PageEBS::StoreToCar(int car) const
{
    if (!IsCarIndex(car)) return;
    CRurov3Data& d = g_Cars[car].m_Rurov3;
    d.Ed = m_dEd;
    d.EBS = m_dEBS;
    d.direction = m_dDirection;
    d.EES = m_dEES;
    d.splitMode = m_nSplitMode;
    d.k = m_dK;
    d.v = m_dV;
}

// Mode 0 opens k and locks v, mode 1 the reverse, because Calculate overwrites both with what the
// energy calculation returns. It goes by m_nSplitMode, so after a click the exchange has to run
// first.
void CRurov3PageEBS::UpdateReadOnly()
{
    if (auto* k = ui::FindControlAs<wxTextCtrl>(this, IDC_R3_K)) k->SetEditable(m_nSplitMode != 1);
    if (auto* v = ui::FindControlAs<wxTextCtrl>(this, IDC_R3_V)) v->SetEditable(m_nSplitMode != 0);
}

void CRurov3PageEBS::Calculate()
{
    CRurov3Sheet* sheet = Rurov3SheetOf(this);
    // Without a sheet there are no other pages to take stiffness and profile from, so nothing is
    // calculated.
    if (!sheet) return;
    double A = 0, B = 0, G = 0, mass = 0;
    Rurov3Profile profile;
    if (IsCarIndex(m_nCar)) {
        const CRurov3Data& d = g_Cars[m_nCar].m_Rurov3;
        A = d.test.A;
        B = d.test.B;
        G = d.test.G;
        // The stored profile as it stands: the page corrects nothing here.
        std::copy(std::begin(d.C), std::end(d.C), profile.C);
        std::copy(std::begin(d.L), std::end(d.L), profile.L);
        // The count tells the calculation how many entries of C and L to use. A negative stored
        // count becomes 0 and one above kMaxPoints becomes kMaxPoints.
        profile.count = std::clamp<int32_t>(d.count, 0, CRurov3Data::kMaxPoints);
        mass = g_Cars[m_nCar].m_dMass;
    } else {
        // Without a vehicle the current state of the other two pages is used, and the mass is that
        // of the tested vehicle.
        const CRurov3Test& t = sheet->m_pPageDBase->m_Test;
        A = t.A;
        B = t.B;
        G = t.G;
        profile = sheet->m_pPageDamage->m_Profile;
        mass = t.mt;
    }
    const Rurov3EnergyResult r =
        CalcRurov3Energy(A, B, G, profile.C, profile.L, profile.count, m_dDirection, mass, m_nSplitMode, m_dK, m_dV);
    m_dEd = r.Ed;
    m_dEBS = r.EBS;
    m_dEES = r.EES;
    m_dK = r.k;
    m_dV = r.v;
    // Entries and results go into the record together; without a valid vehicle this does nothing
    // and the results stay on the page only.
    StoreToCar(m_nCar);
}

bool CRurov3PageEBS::Recalculate()
{
    // A failed exchange ends here, before Calculate could store anything, so the record keeps its
    // last good values.
    if (!UpdateData(true)) return false;
    UpdateReadOnly();
    Calculate();
    UpdateData(false);
    return true;
}

void CRurov3PageEBS::OnSetActive()
{
    // The edits still belong to the vehicle of the last visit. They are stored under its number
    // before m_nCar takes the sheet's choice; the other way round, one vehicle's values would land
    // in another's record.
    UpdateData(true);
    StoreToCar(m_nCar);
    if (CRurov3Sheet* sheet = Rurov3SheetOf(this)) m_nCar = sheet->m_nCurrentCar;
    m_pCombo->SelectCar(m_nCar);
    LoadFromCar(m_nCar);
    UpdateData(false);
    UpdateReadOnly();
    // Stiffness and profile are not kept on this page, so each activation reads them afresh and
    // works out the results again.
    Calculate();
    UpdateData(false);
}

bool CRurov3PageEBS::OnKillActive()
{
    // A field without a number returns false before the sheet's vehicle is touched.
    if (!UpdateData(true)) return false;
    if (CRurov3Sheet* sheet = Rurov3SheetOf(this)) sheet->m_nCurrentCar = m_nCar;
    return true;
}

bool CRurov3PageEBS::OnCommand(int code, int id, wxWindow* control)
{
    if (id == IDC_R3_CAR && code == ui::CBN_SELCHANGE) {
        // As in OnSetActive, the old vehicle's entries are read and stored before the new
        // selection is taken.
        const int old = m_nCar;
        UpdateData(true);
        StoreToCar(old);
        m_nCar = m_pCombo->GetSelCar();
        LoadFromCar(m_nCar);
        Calculate();
        UpdateData(false);
        UpdateReadOnly();
        return true;
    }
    if ((id == IDC_R3_DIRECTION || id == IDC_R3_K || id == IDC_R3_V) && code == ui::EN_KILLFOCUS) {
        Recalculate();
        return true;
    }
    // Both k and v are read again after the click, so the field that opens starts from the value
    // last computed for it.
    if ((id == IDC_R3_MODE_K || id == IDC_R3_MODE_V) && code == ui::BN_CLICKED) {
        Recalculate();
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}
