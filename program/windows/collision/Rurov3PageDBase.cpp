/*
 * Lets the user pick a make and one of its crash tests, edit the values and see the stiffness that
 * follows. m_Test is the working copy: UpdateData(true) reads the controls into it and
 * UpdateData(false) shows it. Selecting a row takes a test from the table into it, and leaving an
 * edit recalculates it through OnCommand. It goes into the car's record in g_Cars on OnApply and
 * when another car is chosen. Leaving the page hands the car number to the sheet, where the damage
 * page picks it up.
 */
#include "program/windows/collision/Rurov3PageDBase.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/ContextHelp.h"
#include "kzvlib/ui/KZVListCtrl.h"
#include "platform/fw/Process.h"
#include "platform/ui/ControlLookup.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/windows/collision/Rurov3TestTable.h"
#include "program/windows/collision/Rurov3PageSupport.h"
#include "program/windows/collision/Rurov3Sheet.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/vehicle/Car.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

constexpr unsigned kStrDBasePage = 41012;

} // namespace

CRurov3PageDBase::CRurov3PageDBase(wxWindow* parent) : ui::PropertyPage(parent, LoadAppString(kStrDBasePage))
{
    m_Test.Reset();
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_pCombo = new CFzCombo(this, ui::ToWindowId(IDC_R3_CAR));
    top->Add(m_pCombo, 0, wxALL, 2);
    m_pMake = new wxChoice(this, ui::ToWindowId(IDC_R3_MAKE), wxDefaultPosition, wxSize(160, -1));
    top->Add(m_pMake, 0, wxALL, 2);
    auto* partner = new wxButton(this, ui::ToWindowId(IDC_R3_PARTNER), L"ID_1021");
    partner->Disable();
    top->Add(partner, 0, wxALL, 2);
    column->Add(top, 0, wxALL, 2);

    m_pList = new KZVLib::CKZVListCtrl(this, ui::ToWindowId(IDC_R3_TESTS), wxDefaultPosition, wxSize(560, 160),
                                       wxLC_REPORT | wxLC_SINGLE_SEL);
    column->Add(m_pList, 1, wxEXPAND | wxALL, 2);
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnItemChanged(true); });
    // A click in the list commits the working copy, after the selection took its test.
    for (wxWindow* child : m_pList->GetChildren())
        child->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            e.Skip();
            CallAfter([this] { OnApply(); });
        });

    auto* values = new wxBoxSizer(wxHORIZONTAL);
    auto* test = new wxFlexGridSizer(4, 2, 2);
    // The number after each edit is the id of its unit label. OnInitDialog finds the labels by
    // these ids to put in the user's units, so an id changed here must be changed there too.
    const struct {
        const wchar_t* name;
        const wchar_t* label;
        int edit, unit;
        const wchar_t* unitText;
    } inputs[] = {{L"vt:", L"ID_1000", IDC_R3_VT, 2001, L"km/h"},
                  {L"Lt:", L"ID_1001", IDC_R3_LT, 2101, L"m"},
                  {L"mt:", L"ID_1002", IDC_R3_MT, 2201, L"kg"},
                  {L"b0:", L"ID_1006", IDC_R3_B0, 2002, L"km/h"}};
    for (const auto& r : inputs) {
        AddRurov3Label(this, test, r.name);
        AddRurov3Label(this, test, r.label);
        AddRurov3Edit(this, test, r.edit);
        AddRurov3Label(this, test, r.unitText, r.unit);
    }
    values->Add(test, 0, wxALL, 2);

    auto* crush = new wxStaticBoxSizer(wxVERTICAL, this, L"ID_1003");
    auto* choice = new wxBoxSizer(wxHORIZONTAL);
    AddRurov3Label(this, choice, L"ID_1004");
    choice->Add(
        new wxRadioButton(this, ui::ToWindowId(IDC_R3_N2), L"n = 2", wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0,
        wxALL, 2);
    choice->Add(new wxRadioButton(this, ui::ToWindowId(IDC_R3_N4), L"n = 4"), 0, wxALL, 2);
    choice->Add(new wxRadioButton(this, ui::ToWindowId(IDC_R3_N6), L"n = 6"), 0, wxALL, 2);
    crush->Add(choice);
    auto* depths = new wxFlexGridSizer(7, 2, 2);
    for (int i = 0; i < 6; ++i) AddRurov3Label(this, depths, wxString::Format("C%d", i + 1));
    // The empty label fills the seventh column, so that C1's edit starts the next row right below
    // its heading.
    AddRurov3Label(this, depths, L"");
    for (int i = 0; i < 6; ++i) AddRurov3Edit(this, depths, IDC_R3_TC1 + i);
    AddRurov3Label(this, depths, L"m", 2102);
    crush->Add(depths);
    values->Add(crush, 0, wxALL, 2);

    // Cavg, b1, A, B and G with their units.
    auto* result = new wxFlexGridSizer(3, 2, 2);
    const struct {
        const wchar_t* label;
        int edit;
        bool readOnly;
        int unit;
        const wchar_t* unitText;
    } results[] = {{L"ID_1005", IDC_R3_CAVG, true, 2103, L"m"},
                   {L"ID_1007", IDC_R3_B1, true, IDC_R3_B1_UNIT, L"km/h / cm"},
                   {L"A:", IDC_R3_A, false, IDC_R3_A_UNIT, L"N/m"},
                   {L"B:", IDC_R3_B, false, IDC_R3_B_UNIT, L"N/m^2"},
                   {L"G:", IDC_R3_G, true, IDC_R3_G_UNIT, L"N"}};
    for (const auto& r : results) {
        AddRurov3Label(this, result, r.label);
        AddRurov3Edit(this, result, r.edit, r.readOnly);
        AddRurov3Label(this, result, r.unitText, r.unit);
    }
    values->Add(result, 0, wxALL, 2);
    column->Add(values, 0, wxALL, 2);

    auto* links = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& [id, address] : {std::pair{IDC_R3_LINK1, kRurov3DataSource}, {IDC_R3_LINK2, kRurov3DataQuery}}) {
        auto* link = new wxHyperlinkCtrl(this, ui::ToWindowId(id), address, address);
        // The pointer is copied into the handler because the loop's binding is gone when a click
        // comes. As the event is not skipped, the control does not open the address a second time
        // by itself.
        link->Bind(wxEVT_HYPERLINK, [this, address = address](wxHyperlinkEvent&) { OpenLink(address); });
        links->Add(link, 0, wxALL, 4);
    }
    column->Add(links);
    KZVLib::SetupWindowTexts(this);
    KZVLib::BindContextHelp(this);
    SetSizerAndFit(column);
}

CRurov3PageDBase::~CRurov3PageDBase()
{
    m_Table.Close();
}

int CRurov3PageDBase::OnInitDialog()
{
    m_pCombo->FillCarList(m_nCar);
    FillMakeList();
    const auto headers = Rurov3ColumnHeaders();
    for (int c = 0; c < kRurov3Columns; ++c) m_pList->InsertColumn(c, headers[size_t(c)]);
    WxDialogItemTexts texts(this);
    ReplaceVelUnitDlgItem(texts, 2001);
    ReplaceVelUnitDlgItem(texts, 2002);
    for (int id : {2101, 2102, 2103}) ReplaceWayUnitDlgItem(texts, id);
    ReplaceMassUnitDlgItem(texts, 2201);
    const Rurov3UnitFactors units = Rurov3UnitFactors::Current();
    texts.SetItemText(IDC_R3_B1_UNIT, Rurov3UnitText(Rurov3Quantity::Slope, units));
    texts.SetItemText(IDC_R3_A_UNIT, Rurov3UnitText(Rurov3Quantity::StiffnessA, units));
    texts.SetItemText(IDC_R3_B_UNIT, Rurov3UnitText(Rurov3Quantity::StiffnessB, units));
    texts.SetItemText(IDC_R3_G_UNIT, Rurov3UnitText(Rurov3Quantity::StiffnessG, units));
    if (IsCarIndex(m_nCar)) m_Test = g_Cars[m_nCar].m_Rurov3.test;
    // The edits hold numbers before a selection reads them back.
    UpdateData(false);
    // A stored make outside the list read from the table leaves nothing selected, and FillTestList
    // then shows no rows.
    if (m_Test.makeIndex >= 0 && m_Test.makeIndex < static_cast<int>(m_makes.size()))
        m_pMake->SetSelection(m_Test.makeIndex);
    FillTestList();
    SelectTest(m_Test.testNo);
    // Selecting a row shows that row's values in the edits, while SelectTest puts the car's own
    // back into m_Test alone. Showing them again brings the two together.
    UpdateData(false);
    EnableCrushEdits();
    return 1;
}

void CRurov3PageDBase::DoDataExchange(ui::DataExchange* pDX)
{
    DDX_Rurov3(pDX, IDC_R3_VT, Rurov3Quantity::TestSpeed, m_Test.vt);
    DDX_Rurov3(pDX, IDC_R3_LT, Rurov3Quantity::TestLength, m_Test.Lt);
    DDX_Rurov3(pDX, IDC_R3_MT, Rurov3Quantity::TestMass, m_Test.mt);
    // The choice counts from the first button: 0 for n = 2, 1 for n = 4 and 2 for n = 6, the
    // values EnableCrushEdits tests for.
    ui::DDX_Radio(pDX, IDC_R3_N2, m_Test.pointChoice);
    for (int i = 0; i < 6; ++i) DDX_Rurov3(pDX, IDC_R3_TC1 + i, Rurov3Quantity::TestCrush, m_Test.C[i]);
    DDX_Rurov3(pDX, IDC_R3_CAVG, Rurov3Quantity::TestLength, m_Test.Cavg);
    DDX_Rurov3(pDX, IDC_R3_B0, Rurov3Quantity::TestSpeed, m_Test.b0);
    DDX_Rurov3(pDX, IDC_R3_B1, Rurov3Quantity::Slope, m_Test.b1);
    DDX_Rurov3(pDX, IDC_R3_A, Rurov3Quantity::StiffnessA, m_Test.A);
    DDX_Rurov3(pDX, IDC_R3_B, Rurov3Quantity::StiffnessB, m_Test.B);
    DDX_Rurov3(pDX, IDC_R3_G, Rurov3Quantity::StiffnessG, m_Test.G);
}

bool CRurov3PageDBase::Query()
{
    return QueryRurov3Tests(m_Table);
}

void CRurov3PageDBase::FillMakeList()
{
    wxBusyCursor wait;
    m_makes = ReadRurov3Makes(m_Table);
    m_pMake->Clear();
    // The entries stand in the same order as m_makes, so a selection is also the index into it.
    // m_Test.makeIndex keeps that index, not the name.
    for (const std::wstring& make : m_makes) m_pMake->Append(make);
}

void CRurov3PageDBase::FillTestList()
{
    wxBusyCursor wait;
    // Emptied before the make is checked, so that without a valid make no rows of an earlier one
    // remain.
    m_pList->ResetContent();
    const int make = m_pMake->GetSelection();
    if (make < 0 || make >= static_cast<int>(m_makes.size())) return;
    const auto rows = ReadRurov3Tests(m_Table, m_makes[size_t(make)], Rurov3UnitFactors::Current());
    // All rows in one go: a refresh per cell costs seconds on a long list.
    std::vector<std::vector<std::wstring>> texts;
    texts.reserve(rows.size());
    for (const Rurov3TestRow& row : rows) texts.emplace_back(row.texts.begin(), row.texts.end());
    m_pList->AppendRows(texts);
    for (int c = 0; c < kRurov3Columns; ++c) m_pList->SetOptWidth(c, 1);
}

int CRurov3PageDBase::SelectedRow() const
{
    return m_pList->GetCurSel();
}

void CRurov3PageDBase::SelectRow(int row)
{
    if (row < 0 || row >= m_pList->GetRowCount()) return;
    m_pList->SetCurSel(row);
    m_pList->EnsureVisible(row);
}

void CRurov3PageDBase::SelectTest(int32_t testNo)
{
    // Selecting takes the row's test; the working copy stays as it was.
    const CRurov3Test kept = m_Test;
    // Column 1 holds the test number; column 0, which TakeSelectedTest reads, holds the number by
    // which the table finds the row's record. The first match wins, and without one the selection
    // stays as it is.
    for (int r = 0; r < m_pList->GetRowCount(); ++r)
        if (KZVLib::LeadingInt(m_pList->GetCellText(r, 1)) == testNo) {
            SelectRow(r);
            break;
        }
    m_Test = kept;
}

void CRurov3PageDBase::TakeSelectedTest()
{
    if (!UpdateData(true)) return;
    const int row = SelectedRow();
    if (row < 0) return;
    if (!TakeRurov3Test(m_Table, KZVLib::LeadingInt(m_pList->GetCellText(row, 0)), m_Test)) return;
    SetModified();
    UpdateData(false);
}

void CRurov3PageDBase::EnableCrushEdits()
{
    const int choice = m_Test.pointChoice;
    for (int i = 0; i < 6; ++i) {
        // C1 and C2 are on for each choice. Choice 1 adds C3 and C4, where i is 2 and 3; choice 2
        // adds C5 and C6 as well. An edit switched off keeps its number.
        const bool on = i < 2 || (i < 4 && (choice == 1 || choice == 2)) || choice == 2;
        if (wxWindow* edit = ui::FindControl(this, IDC_R3_TC1 + i)) edit->Enable(on);
    }
}

void CRurov3PageDBase::Recalculate(bool gOnly)
{
    if (!UpdateData(true)) return;
    // A and B typed by hand must stand, so G alone follows from them; the full calculation would
    // replace them with values worked out from the test.
    if (gOnly) {
        CalcRurov3G(m_Test);
    } else {
        CalcRurov3Stiffness(m_Test);
    }
    SetModified();
    UpdateData(false);
}

void CRurov3PageDBase::OnSelChangeCar()
{
    const int old = m_nCar;
    UpdateData(true);
    // Stored under the old index before m_nCar and m_Test change, or the edits would be lost with
    // the old working copy.
    if (IsCarIndex(old)) g_Cars[old].m_Rurov3.test = m_Test;
    m_nCar = m_pCombo->GetSelCar();
    if (IsCarIndex(m_nCar)) m_Test = g_Cars[m_nCar].m_Rurov3.test;
    m_pMake->SetSelection(
        m_Test.makeIndex >= 0 && m_Test.makeIndex < static_cast<int>(m_makes.size()) ? m_Test.makeIndex : wxNOT_FOUND);
    FillTestList();
    SelectTest(m_Test.testNo);
    UpdateData(false);
    EnableCrushEdits();
}

void CRurov3PageDBase::OnItemChanged(bool selected)
{
    wxBusyCursor wait;
    // Off until a partner is found for the row, so a button left on by an earlier row cannot lead
    // to the wrong test.
    if (wxWindow* partner = ui::FindControl(this, IDC_R3_PARTNER)) partner->Disable();
    if (selected) {
        TakeSelectedTest();
        EnableCrushEdits();
    }
    const int row = SelectedRow();
    if (row >= 0) {
        std::wstring make;
        // The lookup gets the test number just taken and this row's own key, which tells the
        // entries of one test apart. The partner has the same test number, so that number is kept
        // for OnShowPartner to find it by.
        if (FindRurov3Partner(m_Table, m_Test.testNo, KZVLib::LeadingInt(m_pList->GetCellText(row, 0)), make)) {
            m_nPartnerTestNo = m_Test.testNo;
            m_strPartnerMake = make;
            if (wxWindow* partner = ui::FindControl(this, IDC_R3_PARTNER)) partner->Enable();
        }
    }
    SetModified();
}

void CRurov3PageDBase::OnShowPartner()
{
    // The makes are searched by prefix. Without a match the present make stays, and its tests are
    // listed again.
    const int entry = FindPrefixEntry(m_makes, m_strPartnerMake, 0);
    if (entry >= 0) m_pMake->SetSelection(entry);
    FillTestList();
    for (int r = 0; r < m_pList->GetRowCount(); ++r)
        if (KZVLib::LeadingInt(m_pList->GetCellText(r, 1)) == m_nPartnerTestNo) {
            SelectRow(r);
            break;
        }
}

void CRurov3PageDBase::SortByColumn(int column)
{
    m_pList->SortByColumn(column);
}

void CRurov3PageDBase::OpenLink(const wchar_t* address)
{
    fw::StartProgram("xdg-open", {address});
}

bool CRurov3PageDBase::OnApply()
{
    SetModified(false);
    UpdateData(true);
    if (IsCarIndex(m_nCar)) g_Cars[m_nCar].m_Rurov3.test = m_Test;
    return ui::PropertyPage::OnApply();
}

bool CRurov3PageDBase::OnKillActive()
{
    // Returning false keeps this page in front when an edit cannot be read, and the sheet's
    // current car then stays as it was.
    if (!UpdateData(true)) return false;
    if (CRurov3Sheet* sheet = Rurov3SheetOf(this)) sheet->m_nCurrentCar = m_nCar;
    return true;
}

bool CRurov3PageDBase::OnCommand(int code, int id, wxWindow* control)
{
    // The six crush edits have consecutive ids, IDC_R3_TC1 to IDC_R3_TC1 + 5. b0 is among the
    // inputs, while A and B below are results that may be overwritten by hand and take the shorter
    // calculation.
    const bool input = id == IDC_R3_VT || id == IDC_R3_LT || id == IDC_R3_MT || id == IDC_R3_B0 ||
                       (id >= IDC_R3_TC1 && id < IDC_R3_TC1 + 6);
    if (input && code == ui::EN_KILLFOCUS) {
        Recalculate(false);
        return true;
    }
    if ((id == IDC_R3_A || id == IDC_R3_B) && code == ui::EN_KILLFOCUS) {
        Recalculate(true);
        return true;
    }
    if ((id == IDC_R3_N2 || id == IDC_R3_N4 || id == IDC_R3_N6) && code == ui::BN_CLICKED) {
        // Recalculate comes first, since its read of the controls brings the new choice into
        // m_Test, where EnableCrushEdits looks for it.
        Recalculate(false);
        EnableCrushEdits();
        return true;
    }
    if (id == IDC_R3_CAR && code == ui::CBN_SELCHANGE) {
        OnSelChangeCar();
        return true;
    }
    if (id == IDC_R3_MAKE && code == ui::CBN_SELCHANGE) {
        SetModified();
        m_Test.makeIndex = m_pMake->GetSelection();
        FillTestList();
        // Selecting the first row takes its test into m_Test through the list's selection handler;
        // a make without tests leaves m_Test as it was, apart from the make.
        SelectRow(0);
        return true;
    }
    if (id == IDC_R3_PARTNER && code == ui::BN_CLICKED) {
        OnShowPartner();
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}
