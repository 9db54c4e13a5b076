/*
 * Edits the settings of g_Optimizer in a tool window with three tabbed pages, starts its run and
 * shows the result protocol. Data moves in two stages: the sheet's UpdatePages and ApplyPages copy
 * between the optimizer and the pages' members, and a page's UpdateData copies between those
 * members and its controls. Loading therefore means UpdatePages, then UpdateData(false); storing
 * means UpdateData(true), then ApplyPages. The sheet's m_nCar and the settings page's m_nWeight
 * say which record the weight fields belong to, so both must still name the old record while edits
 * are stored. The plan view reaches the frame through s_link once InstallOptimizerWindow has
 * registered it.
 */
#include "program/windows/collision/OptimizerFrame.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/TTCheckListBox.h"
#include "program/windows/app/ToolFramePlacement.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/OptimizerLink.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/UnitTexts.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

namespace {

// Set by the frame's constructor and cleared in Destroy, so null means that a new frame may be
// created.
COptimizerFrame* g_pFrame = nullptr;
// Parent for the frame when there is no view window to attach it to.
wxWindow* g_pOwner = nullptr;

// An id has to be unique only within its page, because lookups start at the page and each page
// handles its own commands. kDeletePosition and kDeleteResults share 1063 that way.
enum : int {
    kMethod = 1116,
    kOptions = 1176,
    kManualAbort = 1649,
    kSingleResults = 1650,
    kProgress = 1117,
    kRun = 1111,
    kCar = 1115,
    kVMin = 1114,
    kVMax = 3405,
    kEES = 3406,
    kWeight = 1205,
    kDistWeight = 1112,
    kAngleWeight = 1113,
    kDeletePosition = 1063,
    kLimit = 1526,
    kProtocol = 1373,
    kDeleteResults = 1063,
};
// Index of the EES entry in the weight list that the settings page fills: 0 is the rest position,
// 1 to 5 are the intermediate positions, 6 is EES. It must change together with that list.
constexpr int kWeightEES = 6;
constexpr int kButtonMargin = 4; // around each button of the general page [px]
// The order is binding: the entry at position i is the check box for VaryOption(i).
constexpr uint32_t kOptionTexts[8] = {40670, 40671, 180, 181, 182, 183, 184, 185};

std::wstring Text(uint32_t id)
{
    return LoadAppString(id);
}

// An id of 0 gives a label that nobody looks up later; labels that are renamed or hidden at run
// time need a real id.
wxStaticText* Label(wxWindow* parent, int id, const wxString& text)
{
    return new wxStaticText(parent, id > 0 ? ui::ToWindowId(id) : wxID_ANY, text);
}

KZVLib::CKZVNumEdit* NumEdit(wxWindow* parent, int id)
{
    return new KZVLib::CKZVNumEdit(parent, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(70, -1));
}

// km/h as the user's unit shows it, one decimal.
double VelocityFactor()
{
    // Goes through m/s to the user's unit. With 1 for g_Mps2Vel (m/s) 72 km/h is shown as 20; with
    // 3.6 the factor comes to 1 and km/h stays as it is.
    return kKmhToMs * g_Mps2Vel;
}

} // namespace

COptimizerFrame* OpenOptimizerFrame()
{
    return g_pFrame;
}

// Only creates the controls; the lists stay empty until OnInitDialog, which UpdatePages and
// ApplyPages detect by the entry count.
COptimizerPageGeneral::COptimizerPageGeneral(wxWindow* parent, COptimizerSheet& sheet)
    : ui::PropertyPage(parent, Text(40678)), m_sheet(sheet)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_pMethod = new wxChoice(this, ui::ToWindowId(kMethod));
    column->Add(m_pMethod, 0, wxALL | wxEXPAND, 4);
    m_pOptions = new CTTCheckListBox(this, ui::ToWindowId(kOptions), wxDefaultPosition, wxSize(200, 150));
    column->Add(m_pOptions, 1, wxALL | wxEXPAND, 4);
    column->Add(new wxCheckBox(this, ui::ToWindowId(kManualAbort), Text(40708)), 0, wxALL, 4);
    column->Add(new wxCheckBox(this, ui::ToWindowId(kSingleResults), Text(40711)), 0, wxALL, 4);
    column->Add(Label(this, 0, Text(40677)), 0, wxLEFT, 4);
    column->Add(Label(this, kProgress, L"xx %"), 0, wxALL | wxEXPAND, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ui::ToWindowId(kRun), Text(40678)), 0, wxALL, kButtonMargin);
    buttons->Add(new wxButton(this, ui::ToWindowId(2), Text(40679)), 0, wxALL, kButtonMargin);
    column->Add(buttons);
    SetSizer(column);
}

// The option list must be filled before UpdatePages, which sets the check marks only when all
// eight entries exist. The frame is fitted to the sheet after this, so the width gained in
// WidenForButtons carries over to it.
int COptimizerPageGeneral::OnInitDialog()
{
    ui::PropertyPage::OnInitDialog();
    m_pMethod->Clear();
    for (uint32_t s : {500u, 501u, 502u}) m_pMethod->Append(Text(s));
    // The list has exactly three methods, so a stored number outside 0 to 2 is pulled to the
    // nearest entry instead of selecting nothing.
    m_pMethod->SetSelection(std::clamp(g_Optimizer.m_nMethod, 0, 2));
    m_pOptions->Clear();
    for (uint32_t s : kOptionTexts) m_pOptions->Append(L" " + Text(s));
    m_sheet.UpdatePages();
    UpdateData(false);
    // Removes the placeholder text; the line stays empty until a run reports progress.
    ui::FindControl(this, kProgress)->SetLabel(wxString());
    m_sheet.WidenForButtons();
    EnableManualAbort();
    return 1;
}

void COptimizerPageGeneral::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_Check(pDX, kManualAbort, m_bManualAbort);
    ui::DDX_Check(pDX, kSingleResults, g_Optimizer.m_bShowSingleResults);
}

// Manual abort can be chosen only with the random method. Disabling the box leaves its check mark,
// and so m_bManualAbort, as it was.
void COptimizerPageGeneral::EnableManualAbort()
{
    ui::FindControl(this, kManualAbort)->Enable(m_pMethod->GetSelection() == kOptMethodRandom);
}

void COptimizerPageGeneral::ShowProgress(double error, double bestError, int evaluations)
{
    ui::FindControl(this, kProgress)->SetLabel(OptimizerProgressText(error, bestError, evaluations));
}

// Stores this page's controls and then the pages' members in g_Optimizer before the run, since the
// optimizer reads its settings from there. The run takes place inside this call, and m_bRunning
// keeps a second click from starting another one meanwhile.
void COptimizerPageGeneral::OnOptimize()
{
    if (m_bRunning) return;
    UpdateData(true);
    m_sheet.ApplyPages();
    // Esc during the run is the run's stop request, not the window's close.
    m_bRunning = true;
    // Resets the flag however the run ends, also by an exception. Left set, it would block the run
    // button, the close button and Esc for good.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{m_bRunning};
    g_Optimizer.Optimize(m_bManualAbort, nullptr, nullptr);
}

void COptimizerPageGeneral::OnCancel()
{
    if (m_bRunning) return;
    // The frame's Destroy only queues the deletion, so this page still exists while the click
    // handler returns.
    if (COptimizerFrame* frame = OpenOptimizerFrame()) frame->Destroy();
}

bool COptimizerPageGeneral::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && id == kRun) {
        OnOptimize();
        return true;
    }
    if (code == ui::BN_CLICKED && id == 2) {
        OnCancel();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == kMethod) {
        UpdateData(true);
        EnableManualAbort();
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

// Builds a grid of label, field and unit. The unit labels 101 to 103 get ids because OnInitDialog
// replaces their text, and 1277 to 1279 because ShowAngleControls looks them up.
COptimizerPageSettings::COptimizerPageSettings(wxWindow* parent, COptimizerSheet& sheet)
    : ui::PropertyPage(parent, Text(45020)), m_sheet(sheet)
{
    auto* grid = new wxFlexGridSizer(3, 4, 4);
    m_pCar = new CFzCombo(this, ui::ToWindowId(kCar));
    grid->Add(Label(this, 0, L""));
    grid->Add(m_pCar);
    grid->Add(Label(this, 0, L""));
    const struct {
        const wchar_t* label;
        int id, unit;
    } rows[] = {{L"vmin:", kVMin, 101}, {L"vmax:", kVMax, 102}, {L"EES:", kEES, 103}};
    for (const auto& r : rows) {
        grid->Add(Label(this, 0, r.label));
        grid->Add(NumEdit(this, r.id));
        grid->Add(Label(this, r.unit, L"km/h"));
    }
    grid->Add(Label(this, 0, Text(40674)));
    grid->Add(new wxChoice(this, ui::ToWindowId(kWeight)));
    grid->Add(Label(this, 0, L""));
    grid->Add(Label(this, 1279, Text(40675)));
    grid->Add(NumEdit(this, kDistWeight));
    grid->Add(Label(this, 0, L"%"));
    grid->Add(Label(this, 1277, Text(40676)));
    grid->Add(NumEdit(this, kAngleWeight));
    grid->Add(Label(this, 1278, L"%"));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 4);
    column->Add(new wxButton(this, ui::ToWindowId(kDeletePosition), Text(40699)), 0, wxALL, 4);
    SetSizer(column);
}

// The car list and m_nWeight must be set before UpdatePages, which uses both to pick the values to
// load; UpdateData(false) then puts them into the fields.
int COptimizerPageSettings::OnInitDialog()
{
    ui::PropertyPage::OnInitDialog();
    m_pCar->FillCarList(0);
    auto* weight = ui::FindControlAs<wxChoice>(this, kWeight);
    weight->Clear();
    weight->Append(Text(128));
    weight->Append(Text(131));
    const std::wstring second = Text(142);
    weight->Append(second);
    // Entries 3 to 5 are made from the text of entry 2 by exchanging its first digit 2 for 3, 4 or
    // 5. A text without a 2 is appended unchanged, so the indexes stay right in any case.
    for (const wchar_t* n : {L"3", L"4", L"5"}) {
        std::wstring s = second;
        if (const size_t at = s.find(L'2'); at != std::wstring::npos) s.replace(at, 1, n);
        weight->Append(s);
    }
    std::wstring ees = Text(129);
    // The same text serves elsewhere as a field label with a colon, which a list entry does
    // without.
    if (const size_t colon = ees.find(L':'); colon != std::wstring::npos) ees.erase(colon, 1);
    weight->Append(ees);
    m_nWeight = 0;
    weight->SetSelection(0);
    m_sheet.UpdatePages();
    UpdateData(false);
    WxDialogItemTexts texts(this);
    for (int id : {101, 102, 103}) ReplaceVelUnitDlgItem(texts, id);
    ShowAngleControls();
    return 1;
}

// The members hold km/h, the fields the user's unit. The weights are percentages here and
// fractions in the optimizer, where the sheet converts them.
void COptimizerPageSettings::DoDataExchange(ui::DataExchange* pDX)
{
    const double factor = VelocityFactor();
    // The limits apply to the number as shown, not to km/h: at a factor of 1/3.6 an entry of 300
    // is accepted and stored as 1080 km/h. The member is written only when saving, so showing a
    // value does not round the stored one.
    const auto speed = [&](int id, double& kmh, double lo, double hi) {
        double shown = Round(kmh * factor, 1);
        DDX_Double(pDX, id, shown, 1);
        DDV_MinMaxDouble(pDX, shown, lo, hi);
        if (pDX->m_bSaveAndValidate) kmh = shown / factor;
    };
    speed(kVMax, m_dVMax, -300, 300);
    speed(kVMin, m_dVMin, -300, 300);
    speed(kEES, m_dEES, 0, 300);
    ui::DDX_CBIndex(pDX, kWeight, m_nWeight);
    DDX_Double(pDX, kDistWeight, m_dDistWeight, -1);
    DDV_MinMaxDouble(pDX, m_dDistWeight, 0, 10000);
    DDX_Double(pDX, kAngleWeight, m_dAngleWeight, -1);
    DDV_MinMaxDouble(pDX, m_dAngleWeight, 0, 10000);
}

// EES has a single weight, so the angle field goes away together with its label and percent sign.
void COptimizerPageSettings::ShowAngleControls()
{
    const bool show = m_nWeight != kWeightEES;
    for (int id : {1277, 1278, 1279, int(kAngleWeight)})
        if (wxWindow* w = ui::FindControl(this, id)) w->Show(id == 1279 || show);
    // The distance label stays: EES uses the distance field alone.
    for (int id : {1277, 1278, int(kAngleWeight)})
        if (wxWindow* w = ui::FindControl(this, id)) w->Show(show);
    // Hidden controls take no room in the sizer, so the remaining rows have to be arranged again.
    Layout();
}

// The combo already shows the new car here, but m_nCar still names the old one. ApplyPages
// therefore files the fields under the old car, and UpdatePages then moves m_nCar on and loads the
// new one. Swapping the two calls would lose the edits.
void COptimizerPageSettings::OnSelChangeCar()
{
    UpdateData(true);
    m_sheet.ApplyPages();
    m_sheet.UpdatePages();
    UpdateData(false);
}

// UpdateData(true) brings in the fields, which still belong to the old entry, together with the
// new list index. The old index is put back for ApplyPages: going from entry 0 to 3, the numbers
// are stored as rest weights, and only then are those of the third intermediate position loaded.
void COptimizerPageSettings::OnSelChangeWeight()
{
    const int previous = m_nWeight;
    UpdateData(true);
    const int chosen = m_nWeight;
    m_nWeight = previous;
    m_sheet.ApplyPages();
    m_nWeight = chosen;
    m_sheet.UpdatePages();
    UpdateData(false);
    ShowAngleControls();
}

// Marks the target position of the selected car as invalid after a confirmation; its other data
// stay. With the EES entry selected there is no position, so nothing is marked.
void COptimizerPageSettings::OnDeletePosition()
{
    if (QuestionBox(210) == fw::IDNO) return;
    UpdateData(true);
    const int car = m_pCar->GetSelCar();
    if (!IsCarIndex(car)) return;
    if (m_nWeight == 0)
        g_Cars[car].m_RestTarget.bValid = 0;
    else if (m_nWeight >= 1 && m_nWeight <= 5)
        g_Cars[car].m_Targets[m_nWeight - 1].bValid = 0;
    if (CColvexView* view = ThePlanView()) view->Invalidate();
}

bool COptimizerPageSettings::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::CBN_SELCHANGE && id == kCar) {
        OnSelChangeCar();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == kWeight) {
        OnSelChangeWeight();
        return true;
    }
    if (code == ui::BN_CLICKED && id == kDeletePosition) {
        OnDeletePosition();
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

COptimizerPageProt::COptimizerPageProt(wxWindow* parent) : ui::PropertyPage(parent, Text(6350))
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* limit = new wxBoxSizer(wxHORIZONTAL);
    limit->Add(Label(this, 0, Text(40311)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    limit->Add(NumEdit(this, kLimit), 0, wxALL, 4);
    limit->Add(Label(this, 0, L"%"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    column->Add(limit);
    auto* text = new wxTextCtrl(this, ui::ToWindowId(kProtocol), wxString(), wxDefaultPosition, wxSize(260, 200),
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
    column->Add(text, 1, wxALL | wxEXPAND, 4);
    column->Add(new wxButton(this, ui::ToWindowId(kDeleteResults), Text(40532)), 0, wxALL, 4);
    SetSizer(column);
}

// The frame initializes this page at once, but the protocol itself is built only in Rebuild, when
// the page becomes active.
int COptimizerPageProt::OnInitDialog()
{
    ui::PropertyPage::OnInitDialog();
    // Tab stops at 50, 70, 80, 100 and 120 dialog units.
    if (auto* text = ui::FindControlAs<wxTextCtrl>(this, kProtocol)) {
        wxTextAttr attr;
        wxArrayInt tabs;
        for (int du : {50, 70, 80, 100, 120}) tabs.Add(ConvertDialogToPixels(wxPoint(du, 0)).x * 10);
        attr.SetTabs(tabs);
        // A default style applies to text added afterwards, so it is set before UpdateData fills
        // the field.
        text->SetDefaultStyle(attr);
    }
    UpdateData(false);
    return 1;
}

// m_dLimit is a fraction and the field a percentage: an entry of 5 is stored as 0.05. The
// permitted range of 0.1 to 1000 % is thus 0.001 to 10 in the member.
void COptimizerPageProt::DoDataExchange(ui::DataExchange* pDX)
{
    double percent = m_dLimit * 100.0;
    DDX_Double(pDX, kLimit, percent, -1);
    DDV_MinMaxDouble(pDX, percent, 0.1, 1000);
    if (pDX->m_bSaveAndValidate) m_dLimit = percent / 100.0;
    ui::DDX_Text(pDX, kProtocol, m_strProtocol);
}

// Needs m_dLimit up to date, so callers that react to an edit run UpdateData(true) first. The
// protocol text read back by that call is replaced here.
void COptimizerPageProt::Rebuild()
{
    g_Optimizer.BuildProtocol(m_dLimit, m_strProtocol);
    UpdateData(false);
}

// Results may have changed while another page was in front, so the protocol is built anew each
// time the page is shown.
void COptimizerPageProt::OnSetActive()
{
    Rebuild();
}

bool COptimizerPageProt::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && id == kDeleteResults) {
        g_Optimizer.ClearResults();
        UpdateData(true);
        Rebuild();
        return true;
    }
    if (code == ui::EN_KILLFOCUS && id == kLimit) {
        UpdateData(true);
        Rebuild();
        // The new limit is in effect, but the message is reported as not handled so that the focus
        // change takes its usual course.
        return false;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}

COptimizerSheet::COptimizerSheet(wxWindow* parent) : wxPanel(parent, wxID_ANY), m_book(new wxNotebook(this, wxID_ANY))
{
    m_pGeneral = new COptimizerPageGeneral(m_book, *this);
    m_pSettings = new COptimizerPageSettings(m_book, *this);
    m_pProt = new COptimizerPageProt(m_book);
    for (ui::PropertyPage* page :
         {static_cast<ui::PropertyPage*>(m_pGeneral), static_cast<ui::PropertyPage*>(m_pSettings),
          static_cast<ui::PropertyPage*>(m_pProt)})
        m_book->AddPage(page, page->GetLabel());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    // A page is initialized at the latest when it is first selected, and OnSetActive must come
    // after that because it writes to the controls.
    m_book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        e.Skip();
        auto* page = dynamic_cast<ui::PropertyPage*>(m_book->GetPage(static_cast<size_t>(e.GetSelection())));
        if (!page) return;
        if (!page->IsInitialized()) page->InitDialog();
        page->OnSetActive();
    });
}

wxBookCtrlBase* COptimizerSheet::GetBookCtrl() const
{
    return m_book;
}

// Makes the book and the sheet wide enough for the run and close buttons in a row, whose width
// depends on the language. Buttons of 90 and 80 pixels need 90 + 80 + 16 = 186 for the page; the
// book adds its borders. Nothing is ever made narrower, and the height stays.
void COptimizerSheet::WidenForButtons()
{
    const wxWindow* run = ui::FindControl(m_pGeneral, kRun);
    const wxWindow* close = ui::FindControl(m_pGeneral, 2);
    if (!run || !close) return;
    // Both buttons with their margins, and the page's own margin beside them.
    const int row = run->GetBestSize().x + close->GetBestSize().x + 4 * kButtonMargin;
    const wxSize page(row, m_pGeneral->GetBestSize().y);
    const int width = m_book->CalcSizeFromPage(page).x;
    if (width <= m_book->GetSize().x && width <= GetSize().x) return;
    m_book->SetMinSize(wxSize(std::max(width, m_book->GetMinSize().x), m_book->GetMinSize().y));
    SetSize(std::max(width, GetSize().x), GetSize().y);
    Layout();
}

// Takes the larger of the current and the best size in each direction, so the width set by
// WidenForButtons is kept. Tabs wrapped into further rows add height: with three rows of 25
// pixels, 50 are added.
wxSize COptimizerSheet::FittedSize() const
{
    wxSize size = GetSize();
    size.IncTo(GetBestSize());
    const int rows = m_book->GetRowCount();
    if (rows > 1) {
        // The height of one row of tabs: what the book adds above an empty page.
        const int tab = m_book->CalcSizeFromPage(wxSize(0, 0)).y;
        size.y += (rows - 1) * tab;
    }
    return size;
}

// Keeps the window only if it is the sheet or lies inside it. Null or a window elsewhere leaves
// the earlier one remembered.
void COptimizerSheet::RememberFocus(wxWindow* focus)
{
    for (wxWindow* w = focus; w; w = w->GetParent())
        if (w == this) {
            m_pLastFocus = focus;
            return;
        }
}

// Prefers the control that had the focus last. If that one is gone, disabled or on a page now
// hidden, the first direct child of the current page that accepts the focus takes its place; null
// if there is none.
wxWindow* COptimizerSheet::FocusOnActivation() const
{
    const auto takes = [](const wxWindow* w) { return w->IsShownOnScreen() && w->IsEnabled() && w->CanAcceptFocus(); };
    if (wxWindow* last = m_pLastFocus.get(); last && takes(last)) return last;
    const wxWindow* page = m_book->GetCurrentPage();
    if (!page) return nullptr;
    for (wxWindow* child : page->GetChildren())
        if (takes(child)) return child;
    return nullptr;
}

void COptimizerSheet::OnActivate(bool active)
{
    if (!active) {
        RememberFocus(wxWindow::FindFocus());
        return;
    }
    ++m_nActivations;
    if (wxWindow* target = FocusOnActivation()) target->SetFocus();
}

// Loads the optimizer's values into the members of the settings page and straight into the option
// check boxes. The settings fields themselves change only with that page's UpdateData(false).
// Without a valid car, m_nCar and the settings members keep their values.
void COptimizerSheet::UpdatePages()
{
    COptimizer& o = g_Optimizer;
    if (m_pSettings->IsInitialized() || m_pSettings->m_pCar->GetCount() > 0) {
        const int c = m_pSettings->m_pCar->GetSelCar();
        if (c >= 0 && c < kOptCars) {
            m_nCar = c;
            const int s = m_pSettings->m_nWeight;
            if (s == 0) {
                // Fractions become percentages: 0.25 is shown as 25.
                m_pSettings->m_dDistWeight = o.m_dRestDistWeight[c] * 100;
                m_pSettings->m_dAngleWeight = o.m_dRestAngleWeight[c] * 100;
            } else if (s >= 1 && s <= 5) {
                m_pSettings->m_dDistWeight = o.m_dInterDistWeight[c][s - 1] * 100;
                m_pSettings->m_dAngleWeight = o.m_dInterAngleWeight[c][s - 1] * 100;
            } else if (s == kWeightEES) {
                m_pSettings->m_dDistWeight = o.m_dEESWeight[c] * 100;
            }
            m_pSettings->m_dVMin = o.m_dVMin[c];
            m_pSettings->m_dVMax = o.m_dVMax[c];
            m_pSettings->m_dEES = o.m_dEESTarget[c];
        }
    }
    // Before the general page has filled its list there is nothing to check.
    if (m_pGeneral->m_pOptions->GetCount() == 8)
        for (unsigned i = 0; i < 8; ++i) m_pGeneral->m_pOptions->Check(i, *o.VaryOption(static_cast<int>(i)) != 0);
}

// Counterpart of UpdatePages. It takes the settings from the page's members, so edits count only
// after that page's UpdateData(true).
void COptimizerSheet::ApplyPages()
{
    COptimizer& o = g_Optimizer;
    // An unfilled list must not be read, or all options would be switched off.
    if (m_pGeneral->m_pOptions->GetCount() == 8) {
        for (unsigned i = 0; i < 8; ++i)
            *o.VaryOption(static_cast<int>(i)) = m_pGeneral->m_pOptions->IsChecked(i) ? 1 : 0;
        if (m_pGeneral->m_pMethod->GetSelection() >= 0) o.m_nMethod = m_pGeneral->m_pMethod->GetSelection();
    }
    if (m_pSettings->m_pCar->GetCount() > 0) {
        // The car whose values the fields hold, not the one selected in the combo, which may
        // already be the next.
        const int c = m_nCar;
        if (c < 0 || c >= kOptCars) return;
        const int s = m_pSettings->m_nWeight;
        if (s == 0) {
            o.m_dRestDistWeight[c] = m_pSettings->m_dDistWeight / 100;
            o.m_dRestAngleWeight[c] = m_pSettings->m_dAngleWeight / 100;
        } else if (s >= 1 && s <= 5) {
            o.m_dInterDistWeight[c][s - 1] = m_pSettings->m_dDistWeight / 100;
            o.m_dInterAngleWeight[c][s - 1] = m_pSettings->m_dAngleWeight / 100;
        } else if (s == kWeightEES) {
            o.m_dEESWeight[c] = m_pSettings->m_dDistWeight / 100;
        }
        o.m_dVMin[c] = m_pSettings->m_dVMin;
        o.m_dVMax[c] = m_pSettings->m_dVMax;
        o.m_dEESTarget[c] = m_pSettings->m_dEES;
    }
}

// Registers itself first, then initializes all three pages before FitToSheet, because their
// contents decide the size. The former g_pOptimizerFrame is kept and put back when this frame
// goes.
COptimizerFrame::COptimizerFrame(wxWindow* parent)
    : wxMiniFrame(parent, wxID_ANY, Text(40669), wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    g_pFrame = this;
    m_pPrevious = g_pOptimizerFrame;
    g_pOptimizerFrame = this;
    m_pSheet = new COptimizerSheet(this);
    m_pSheet->m_pGeneral->InitDialog();
    m_pSheet->m_pSettings->InitDialog();
    m_pSheet->m_pProt->InitDialog();
    FitToSheet();
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
        e.Skip();
        if (!m_pSheet) return;
        // The frame's own handling comes first; the sheet's focus then stands.
        if (e.GetActive())
            CallAfter([this] {
                if (m_pSheet) m_pSheet->OnActivate(true);
            });
        else
            m_pSheet->OnActivate(false);
    });
    // Catches Esc before any control sees it. It is not passed on in either case, and it closes
    // the frame only when no run is under way.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() != WXK_ESCAPE)
            e.Skip();
        else if (!m_pSheet->m_pGeneral->IsRunning())
            Destroy();
    });
    BindToolFramePlacement(*this, L"OPTIMDLG");
}

// Repeats the unlinking for a frame that is deleted without Destroy. After Destroy the comparisons
// fail, so a successor that has registered meanwhile is left alone.
COptimizerFrame::~COptimizerFrame()
{
    if (g_pFrame == this) g_pFrame = nullptr;
    if (g_pOptimizerFrame == this) g_pOptimizerFrame = m_pPrevious;
}

void COptimizerFrame::PlaceOver(const wxRect& view)
{
    PlaceToolFrameOver(*this, view, L"OPTIMDLG");
}

// The frame may not get exactly the client size asked for, so the sheet finally takes the size
// that resulted.
void COptimizerFrame::FitToSheet()
{
    const wxSize size = m_pSheet->FittedSize();
    m_pSheet->SetSize(size);
    SetClientSize(size);
    m_pSheet->SetSize(GetClientSize());
}

void COptimizerFrame::StorePosition()
{
    StoreToolFramePosition(*this, L"OPTIMDLG");
}

// May be called repeatedly, as Esc, the close button and the view's link all lead here. The
// position is stored while the window still exists. The globals are cleared at once because
// wxWidgets deletes the frame later, and until then it must no longer count as open.
bool COptimizerFrame::Destroy()
{
    if (m_bGone) return true;
    m_bGone = true;
    StorePosition();
    if (g_pFrame == this) g_pFrame = nullptr;
    if (g_pOptimizerFrame == this) g_pOptimizerFrame = m_pPrevious;
    return wxMiniFrame::Destroy();
}

void COptimizerFrame::ShowProgress(double error, double bestError, int evaluations)
{
    if (m_pSheet) m_pSheet->m_pGeneral->ShowProgress(error, bestError, evaluations);
}

namespace {

// Lets the view drive the frame without knowing its class. It holds no state of its own: every
// call looks at g_pFrame, so a frame the user has closed simply counts as absent.
class OptimizerWindowLink : public ViewWindowLink {
public:
    bool Exists() override { return g_pFrame != nullptr; }
    bool IsVisible() override { return g_pFrame && g_pFrame->IsShown(); }
    bool Create(CColvexView&) override
    {
        if (g_pFrame) return true;
        wxWindow* parent = g_hwndView ? static_cast<wxWindow*>(g_hwndView) : g_pOwner;
        // The constructor enters the frame in g_pFrame and wxWidgets deletes it after Destroy, so
        // the pointer is not kept here. The frame stays hidden until Show.
        new COptimizerFrame(parent);
        return true;
    }
    void Show(bool show) override
    {
        if (g_pFrame) g_pFrame->Show(show);
    }
    void CloseRequest() override
    {
        if (g_pFrame) g_pFrame->Close();
    }
    void Destroy() override
    {
        if (g_pFrame) g_pFrame->Destroy();
    }
};

// Registered by address, so it has to live as long as the registration; hence a static object.
OptimizerWindowLink s_link;

} // namespace

void InstallOptimizerWindow(wxWindow* frame)
{
    g_pOwner = frame;
    SetViewWindow(ViewWindowKind::Optimizer, &s_link);
}

// Destroys the frame before the link and the owner are taken away. The link is removed only if it
// is still the registered one, so a replacement set by someone else survives.
void RemoveOptimizerWindow()
{
    if (g_pFrame) g_pFrame->Destroy();
    if (&GetViewWindow(ViewWindowKind::Optimizer) == &s_link) SetViewWindow(ViewWindowKind::Optimizer, nullptr);
    g_pOwner = nullptr;
}
