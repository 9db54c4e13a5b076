/*
 * Runs the vehicle sheet and the behaviour its pages share. The sheet owns the edit buffer m_Data,
 * which the pages reach through Data(). Each page has its own vehicle number m_nCar; leaving a
 * page stores it in currentVehicle, and the page activated next takes it from there, so the choice
 * follows the user from page to page. Control changes pass through ControlNotify, which sets the
 * vehicle's mark and the page's modified state.
 */
#include "program/windows/vehicledata/VehiclePropertySheet.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/core/AppHelpers.h"
#include "program/windows/planview/ModelCommandHooks.h"
#include "program/windows/planview/ui/DlgMaba.h"
#include "program/windows/vehicledata/VehiclePages.h"

#include <wx/cshelp.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The two texts of the multi-element question are the program's own.
constexpr const wchar_t* kAssignQuestion = L"Soll diese Eingabe mehreren Elementen zugeordnet werden ?";
constexpr uint32_t kSheetCaption = 3232;

// A title given as a placeholder in the user's language.
wxString PageTitle(const wxString& title)
{
    std::wstring text;
    // Without an application object, or when the replacement fails, the title stays as it was
    // given.
    if (KZVLib::CKZVWinApp* app = AppObject();
        app && app->GetResourceHandler().ReplaceLanguage(nullptr, title.ToStdWstring().c_str(), text))
        return text;
    return title;
}

} // namespace

CVehiclePropertyPage::CVehiclePropertyPage(CVehiclePropertySheet& sheet, const wxString& title)
    : DDXDialogBase<ui::PropertyPage>(sheet.GetBookCtrl(), PageTitle(title)), m_sheet(sheet)
{}

VehicleSheetData& CVehiclePropertyPage::Data()
{
    return m_sheet.m_Data;
}

void CVehiclePropertyPage::RegisterControls(const std::vector<Tavlin::DDXControl*>& controls)
{
    for (Tavlin::DDXControl* c : controls) AddControl(c);
}

// Creates the vehicle combo that FinishLayout places, so it must be called first. Column 1, the
// edits in rows made by AddEdit, takes up spare width.
wxFlexGridSizer* CVehiclePropertyPage::BeginLayout(int columns)
{
    m_pCombo = new CFzCombo(this, kCarCombo);
    auto* grid = new wxFlexGridSizer(columns, 4, 8);
    grid->AddGrowableCol(1);
    return grid;
}

void CVehiclePropertyPage::FinishLayout(wxSizer* body)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pCombo, 0, wxALL, 6);
    column->Add(body, 1, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);
}

// Adds exactly three cells, which fills one row of the default three-column grid. A negative
// unitId or labelId becomes wxID_ANY, so that text cannot be looked up by a fixed id later.
void CVehiclePropertyPage::AddEdit(wxFlexGridSizer* grid, const wxString& label, int id, int unitId,
                                   const wxString& unit, int labelId)
{
    grid->Add(new wxStaticText(this, labelId < 0 ? wxID_ANY : ui::ToWindowId(labelId), label), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(
        new wxTextCtrl(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(90, -1), wxTE_PROCESS_ENTER), 0,
        wxEXPAND);
    grid->Add(new wxStaticText(this, unitId < 0 ? wxID_ANY : ui::ToWindowId(unitId), unit), 0, wxALIGN_CENTER_VERTICAL);
}

void CVehiclePropertyPage::InitPage()
{
    m_nCar = Data().currentVehicle;
    if (m_pCombo) m_pCombo->FillCarList(m_nCar);
    EnableControls();
}

int CVehiclePropertyPage::OnInitDialog()
{
    // The vehicle number and the combo are set before the base set-up, so whatever that loads
    // already finds a current m_nCar.
    InitPage();
    return DDXDialogBase<ui::PropertyPage>::OnInitDialog();
}

void CVehiclePropertyPage::OnSetActive()
{
    // Another page may have changed the vehicle since this one was last shown: if that page left
    // with 2 and this one still holds 0, it moves to 2 here.
    if (Data().currentVehicle != m_nCar) {
        m_nCar = Data().currentVehicle;
        if (m_pCombo) m_pCombo->SelectCar(m_nCar);
    }
    // The first activation skips this step, because InitPage calls EnableControls during set-up.
    if (m_bActivated) EnableControls();
    m_bActivated = true;
    UpdateData(false);
}

bool CVehiclePropertyPage::OnKillActive()
{
    // A refused input keeps the page active and leaves currentVehicle untouched.
    if (!UpdateData(true)) return false;
    Data().currentVehicle = m_nCar;
    return true;
}

bool CVehiclePropertyPage::OnApply()
{
    SetModified(false);
    return true;
}

bool CVehiclePropertyPage::OnCommand(int code, int id, wxWindow* control)
{
    if (id == kCarCombo && code == ui::CBN_SELCHANGE) {
        OnSelchangeCar();
        return true;
    }
    return DDXDialogBase<ui::PropertyPage>::OnCommand(code, id, control);
}

void CVehiclePropertyPage::OnSelchangeCar()
{
    // m_nCar must still be the old vehicle here, since the bindings store under that number. On
    // refusal the combo is set back to match the controls.
    if (!UpdateData(true)) {
        if (m_pCombo) m_pCombo->SelectCar(m_nCar);
        return;
    }
    const int car = m_pCombo ? m_pCombo->GetSelCar() : -1;
    if (!Data().IsVehicle(car)) {
        if (m_pCombo) m_pCombo->SelectCar(m_nCar);
        return;
    }
    // Changes this page's vehicle alone; currentVehicle follows when the page is left.
    m_nCar = car;
    OnCarChanged();
    EnableControls();
    UpdateData(false);
}

void CVehiclePropertyPage::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    if (IsCancelled() || !Data().IsVehicle(m_nCar)) return;
    OnControl(event);
    // Asked for after OnControl, so the page has finished reacting before its vehicle is marked as
    // changed.
    if (uint8_t* mark = Mark()) *mark = 1;
    SetModified(true);
}

bool CVehiclePropertyPage::AssignToElements(const wchar_t* caption, const std::function<void(int, int)>& copy)
{
    // The qualified call bypasses virtual dispatch. A page that calls AssignToElements from its
    // own OnKillActive would otherwise re-enter itself without end.
    if (!CVehiclePropertyPage::OnKillActive()) return false;
    // Tests the lowest bit alone: mode 3 asks the question, mode 2 does not. From here on the
    // result is true, so answering No or cancelling the range does not hold the user on the page.
    if (!(g_nMabaMode & 1)) return true;
    if (fw::ShowMessage(kAssignQuestion, fw::MB_YESNO, caption, this) != fw::IDYES) return true;
    CDlgMabaFromTo range(this);
    range.m_nBase = m_nCar;
    if (ui::RunModal(range) == wxID_OK) copy(range.m_nFrom, range.m_nTo);
    return true;
}

void CVehiclePropertyPage::ApplyRules(const ControlRules& rules)
{
    for (const ControlRule& r : rules) {
        // Registered DDX controls are switched through their own object; other ids are treated as
        // plain dialog items.
        if (Tavlin::DDXControl* c = GetControlById(r.id)) {
            c->Show(r.shown);
            c->Enable(r.enabled);
        } else {
            ShowDlgItem(r.id, r.shown);
            EnableDlgItem(r.id, r.enabled);
        }
    }
    // Shown and hidden controls change the space the sizers need, so the layout is redone once
    // after the last rule.
    Layout();
}

CVehiclePropertySheet::CVehiclePropertySheet(wxWindow* parent)
    : ui::PropertySheet("xx", parent, kPageGeometry, Navigator::List)
{
    SetTitle(LoadAppString(kSheetCaption));
    // The pages are children of the book control, which wxWidgets destroys with its children; the
    // members are plain pointers without ownership.
    m_pGeometry = new CPageGeometry(*this);
    m_pSuspension = new CPageSuspension(*this);
    m_pLoad = new CPageLoad(*this);
    m_pBForceDist = new CPageBForceDist(*this);
    m_pTrailer = new CPageTrailer(*this);
    m_pVehShape = new CPageVehShape(*this);
    m_pImpact = new CPageImpact(*this);
    m_pStabCtrl = new CPageStabCtrl(*this);
    for (ui::PropertyPage* page : std::initializer_list<ui::PropertyPage*>{
             m_pGeometry, m_pSuspension, m_pLoad, m_pBForceDist, m_pTrailer, m_pVehShape, m_pImpact, m_pStabCtrl})
        AddPage(page);
    // Expects the sheet's button row as the second sizer item and puts the help button in front of
    // it. With another layout the button is left out.
    if (wxSizer* sizer = GetSizer()) {
        if (wxSizerItem* buttons = sizer->GetItem(size_t(1)); buttons && buttons->GetSizer())
            buttons->GetSizer()->Insert(0, new wxContextHelpButton(this), 0, wxALL, 4);
    }
    m_Data.ClearMask();
    // Runs after the pages were constructed, so a page constructor cannot count on loaded records.
    m_Data.LoadRecords();
    m_Data.redrawAll = [] {
        if (CColvexApp* app = AppIfAny()) app->RedrawAll();
    };
}

CVehiclePropertySheet::~CVehiclePropertySheet() = default;

int CVehiclePropertySheet::OnInitDialog()
{
    ui::KeepPlacement(this, "CVehiclePropertySheet");
    return ui::PropertySheet::OnInitDialog();
}

void CVehiclePropertySheet::OnPageModified(int index, bool changed)
{
    m_Data.OnPageModified(index, changed);
}

void InstallVehicleSheet(wxWindow* parent)
{
    // The callback keeps the raw parent pointer, so RemoveVehicleSheet must run before that window
    // goes away. Each call builds a new sheet and thus loads the records afresh.
    TheModelCommandHooks().vehicleSheet = [parent] {
        CVehiclePropertySheet sheet(parent);
        sheet.DoModal();
    };
}

void RemoveVehicleSheet()
{
    TheModelCommandHooks().vehicleSheet = nullptr;
}
