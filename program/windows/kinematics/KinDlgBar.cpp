/*
 * Runs the bar that analyses two vehicles side by side, each in a column for its run-in, with a
 * shared block for their collision. Data goes from the controls through UpdateData(true) into m_v
 * and the raw flag arrays, through SyncFlags into the inputs of the analyses, and the results
 * return through UpdateData(false) and WriteReport. The controls must therefore be read before an
 * analysis and must show the current vehicle before anything reads them. OnCommand steers the
 * user's actions, Refresh rebuilds the bar from the vehicles, and OnIdleUpdate keeps the buttons
 * in step with the plan view's tool.
 */
#include "program/windows/kinematics/KinDlgBar.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/KZVDialog.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/DeviceMetrics.h"
#include "platform/fw/Profile.h"
#include "platform/ui/CommandRouter.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/app/FrameGlobals.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/FzCombo.h"
#include "program/model/collision/EESCatalogue.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/windows/collision/RurovForwardsWnd.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/UnitTexts.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/frame/ui/OwnerDrawButton.h"
#include "program/model/kinematics/CarKinParams.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The bar constructed last; GetKinDlgBar returns null while there is none.
CKinDlgBar* g_bar = nullptr;

// The frame's pane of the bar.
constexpr int kBarId = 1006;

constexpr int kCmdDragTool = 109;
constexpr int kCmdRestTargetTool = 32832;
constexpr int kCmdContextHelp = 57669;
constexpr int kToolDrag = 18;
constexpr int kToolImpactPoint = 28;
constexpr int kToolDefault = 12;
constexpr int kRestTargetPick = 1;
constexpr size_t kReportLimit = 16384;
// Below this screen height the right report box has no room: every report goes left.
constexpr int kSmallScreen = 701;

// The pre-impact rows in the bar's order.
constexpr PreImpactValue kPreRows[PreValueCount] = {PreV0, PreTr, PreTs, PreA, PreTb, PreSb, PreS, PreV1};
// The acceleration boxes 17000 to 17005; t is 17029.
constexpr CKinDlgBar::AccFlag kAccBoxFlags[6] = {CKinDlgBar::AccV0, CKinDlgBar::AccAa,   CKinDlgBar::AccS,
                                                 CKinDlgBar::AccV1, CKinDlgBar::AccVmax, CKinDlgBar::AccPure};

enum : uint32_t {
    kStrPureAcceleration = 1300,
    kStrAccelerationStopping = 1301,
    kStrPreImpact = 1302,
    kStrNoAnalysis = 5108,
    kStrDragTip = 3235,
    kStrRestTip = 3233,
    kStrApplyTip = 40025,
    kStrCatalogueTip = 40840,
    kStrTakeFromPlanView = 40868,
    kStrUpdateRunIn = 40869,
    kStrImpactPoint = 40182,
};

// Tab stops of the reports [dialog units].
const std::vector<int> kTabsPure = {65, 95, 125, 155, 185, 215};
const std::vector<int> kTabsColumn = {65, 90, 115, 140, 165, 190, 215, 240};
const std::vector<int> kTabsCollision = {75, 100, 125, 150, 175};

// The right column repeats the left one's control numbers at a fixed distance, so one piece of
// code serves both: column 0 gives the left number itself, column 1 the number plus kColumnStep.
int ColumnId(int leftId, int column)
{
    return leftId + column * CKinDlgBar::kColumnStep;
}

int ReportBox(int column)
{
    return column ? CKinDlgBar::kReportRight : CKinDlgBar::kReportLeft;
}

// A value that is not finite shows as 0. One decimal is used when asked for, two in every other
// case.
wxString Shown(double value, int decimals)
{
    if (!std::isfinite(value)) value = 0;
    std::wstring text;
    KZVLib::FormatDoubles(decimals == 1 ? L"%.1lf" : L"%.2lf", {value}, text);
    return wxString(text);
}

// The bounds are in the shown unit, not in the stored one. A default Limit does not apply, so the
// value is read as typed.
struct Limit {
    bool applies = false;
    double lo = 0, hi = 0;
};

// A value shown as value × factor; read back, limited where the limit applies.
void ExchangeValue(ui::DataExchange* dx, int id, double& value, double factor, int decimals, Limit limit = {})
{
    auto* edit = dynamic_cast<wxTextCtrl*>(dx->PrepareEditCtrl(id));
    if (!edit) return;
    if (dx->m_bSaveAndValidate) {
        double shown = KZVLib::CKZVNumEdit::LeadingNumber(edit->GetValue());
        // An excessive figure is moved to the bound, not refused: 600 typed against a limit of 500
        // becomes 500, which at a factor of 3.6 is stored as 138.9 m/s. std::clamp needs lo to be
        // no greater than hi, which the callers have to ensure.
        if (limit.applies) shown = std::clamp(shown, limit.lo, limit.hi);
        // Reading back keeps just the decimals on show, and UpdateData(true) reads every field: a
        // stored length of 12.3456 m shown with two decimals returns as 12.35 even if nobody
        // touched it.
        value = shown / factor;
    } else {
        edit->ChangeValue(Shown(value * factor, decimals));
    }
}

// The bar's check boxes tick for 1 alone, so that a flag of −1 shows off and reads back 0.
void ExchangeFlag(ui::DataExchange* dx, int id, int32_t& flag)
{
    auto* box = dynamic_cast<wxCheckBox*>(dx->PrepareCtrl(id));
    if (!box) return;
    if (dx->m_bSaveAndValidate)
        flag = box->GetValue() ? 1 : 0;
    else
        box->SetValue(flag == 1);
}

// The position in the list is itself the type code, so the entries appended in OnInitDialog have
// to stay in the order of those codes. No selection is kept as −1, and a code outside the list
// shows as no selection.
void ExchangeType(ui::DataExchange* dx, int id, int& type)
{
    auto* combo = dynamic_cast<wxComboBox*>(dx->PrepareCtrl(id));
    if (!combo) return;
    if (dx->m_bSaveAndValidate) {
        const int sel = combo->GetSelection();
        type = sel == wxNOT_FOUND ? -1 : sel;
    } else {
        combo->SetSelection(type >= 0 && type < static_cast<int>(combo->GetCount()) ? type : wxNOT_FOUND);
    }
}

// Only the exact text "km/h" takes the speed conversion; the other units, seconds and m/s²
// included, go through the one for lengths.
std::wstring UnitText(const wchar_t* text)
{
    std::wstring t = text;
    if (t == L"km/h")
        ReplaceVelUnitText(t);
    else
        ReplaceWayUnitString(t);
    return t;
}

// The bar in its tool-window slot: the frame's pane shows and hides it.
class KinBarToolWindow : public ToolWindow {
public:
    explicit KinBarToolWindow(CKinDlgBar& bar) : m_bar(bar) {}
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return m_bar.IsShownOnScreen(); }
    int32_t Show(int32_t showCode) override
    {
        const bool was = m_bar.IsShown();
        // The pane is switched, not the window alone, so that the frame's layout follows.
        FrameLink().ShowToolBar(kBarId, showCode != kShowHide);
        return was;
    }
    bool Enable(bool enable) override
    {
        const bool was = m_bar.IsEnabled();
        m_bar.Enable(enable);
        return was;
    }
    void Close() override { FrameLink().ShowToolBar(kBarId, false); }
    // Destroying the tool window merely hides the pane, as closing does; the bar itself lives on.
    void Destroy() override { FrameLink().ShowToolBar(kBarId, false); }
    void Update() override { m_bar.Refresh(); }
    void OnIdle() override { m_bar.OnIdleUpdate(); }
    void* NativeWindow() const override { return static_cast<wxWindow*>(&m_bar); }

private:
    CKinDlgBar& m_bar;
};

} // namespace

// The lamp of a column: a filled ellipse in its client rectangle shrunk by 2 pixels.
class CKinDlgBar::Lamp : public wxWindow {
public:
    Lamp(CKinDlgBar& bar, wxWindow* parent, int id, int column)
        : wxWindow(parent, ui::ToWindowId(id), wxDefaultPosition, wxSize(14, 14)), m_bar(bar), m_column(column)
    {
        // The paint handler fills the whole area itself, which wxPaintDC with this style expects;
        // without the Clear in Paint the old ellipse could remain.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
    }

private:
    void Paint()
    {
        wxPaintDC dc(this);
        dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        dc.Clear();
        m_bar.DrawLamp(m_column, dc, GetClientSize());
    }

    CKinDlgBar& m_bar;
    int m_column;
};

CKinDlgBar::CKinDlgBar(wxWindow* parent) : ui::PropertyPage(parent)
{
    // A flag of −1 shows as not ticked and counts as not given; it turns into 0 once the boxes are
    // read.
    for (auto& column : m_preFlag) std::fill(std::begin(column), std::end(column), -1);
    for (auto& column : m_accFlag) std::fill(std::begin(column), std::end(column), -1);
    for (int c = 0; c < 2; ++c) m_accFlag[c][AccT] = 0;
    std::fill(std::begin(m_eesFlag), std::end(m_eesFlag), -1);
    BuildControls();
    // The tool-window list keeps a plain pointer to this slot. The controls are built first, since
    // calls can arrive through it, and the destructor has to remove it before the unique_ptr frees
    // it.
    m_slot = std::make_unique<KinBarToolWindow>(*this);
    ToolWindows().Add(ToolSlot::ImpactBar, m_slot.get());
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        e.Skip();
        // Before the bar is initialised its combos and buttons are not filled, so showing and
        // hiding have no effect on them yet.
        if (!IsInitialized()) return;
        if (e.IsShown())
            Refresh();
        else
            ResetPickStates();
    });
    // the pushed looks follow the plan view's tool between commands
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        e.Skip();
        if (IsInitialized() && IsShownOnScreen()) OnIdleUpdate();
    });
    g_bar = this;
}

CKinDlgBar::~CKinDlgBar()
{
    // Does nothing if Destroy has already written the profile.
    WriteProfile();
    ToolWindows().Remove(ToolSlot::ImpactBar, m_slot.get());
    if (g_bar == this) g_bar = nullptr;
}

CKinDlgBar* GetKinDlgBar()
{
    return g_bar;
}

// Builds one column: the vehicle, the analysis type with its lamp, and the panels for both kinds
// of run-in. Controls are numbered by row, and DoDataExchange and EnableControls find them by the
// same arithmetic, so a row moved here has to move there too.
wxSizer* CKinDlgBar::BuildColumn(wxWindow* parent, int c)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* car = new CFzCombo(parent, c ? kCarRight : kCarLeft);
    m_cars[c] = car;
    column->Add(car, 0, wxEXPAND | wxBOTTOM, 2);
    auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
    auto* type = new wxComboBox(parent, ui::ToWindowId(c ? kTypeRight : kTypeLeft), wxString(), wxDefaultPosition,
                                wxDefaultSize, 0, nullptr, wxCB_READONLY);
    typeRow->Add(type, 1, wxEXPAND);
    m_lamps[c] = new Lamp(*this, parent, c ? kLampRight : kLampLeft, c);
    typeRow->Add(m_lamps[c], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
    column->Add(typeRow, 0, wxEXPAND | wxBOTTOM, 2);

    // Both panels in one holder; the analysis type shows one of them.
    auto* holder = new wxPanel(parent);
    auto* holderSizer = new wxBoxSizer(wxVERTICAL);
    const wxSize editSize = ConvertDialogToPixels(wxSize(36, 11));

    auto* pre = new wxPanel(holder);
    auto* preGrid = new wxFlexGridSizer(3, 2, 3);
    static const wchar_t* const preNames[] = {L"v0", L"tr", L"ts", L"a", L"tb", L"sb", L"s", L"v1"};
    static const wchar_t* const preUnits[] = {L"km/h", L"s", L"s", L"m/s²", L"s", L"m", L"m", L"km/h"};
    for (int i = 0; i < PreValueCount; ++i) {
        preGrid->Add(new wxCheckBox(pre, ui::ToWindowId(ColumnId(kPreBox, c) + i), preNames[i]), 0,
                     wxALIGN_CENTER_VERTICAL);
        preGrid->Add(new KZVLib::CKZVNumEdit(pre, ColumnId(kPreEdit, c) + i, wxString(), wxDefaultPosition, editSize));
        preGrid->Add(new wxStaticText(pre, ui::ToWindowId(ColumnId(kPreUnit, c) + i),
                                      Unit(ColumnId(kPreUnit, c) + i, preUnits[i])),
                     0, wxALIGN_CENTER_VERTICAL);
    }
    preGrid->Add(new wxStaticText(pre, ui::ToWindowId(ColumnId(kPreLabel, c)), L"v0'"), 0, wxALIGN_CENTER_VERTICAL);
    // The number after the eight rows belongs to v0', which has no check box: it is an input of
    // every pre-impact analysis.
    preGrid->Add(new KZVLib::CKZVNumEdit(pre, ColumnId(kPreEdit, c) + 8, wxString(), wxDefaultPosition, editSize));
    preGrid->Add(
        new wxStaticText(pre, ui::ToWindowId(ColumnId(kPreUnit, c) + 8), Unit(ColumnId(kPreUnit, c) + 8, L"km/h")), 0,
        wxALIGN_CENTER_VERTICAL);
    pre->SetSizer(preGrid);
    m_prePanel[c] = pre;
    holderSizer->Add(pre, 0, wxEXPAND);

    auto* acc = new wxPanel(holder);
    auto* accGrid = new wxFlexGridSizer(4, 2, 3);
    struct AccRow {
        int box; // −1 for none
        const wchar_t* name;
        int edit;
        const wchar_t* unit;
    };
    // The box column holds offsets from kAccBox. The box of t lies outside the run of the others,
    // so its offset is taken as a difference that adds up to kAccTBox again. The remaining offsets
    // 0 to 4 match the order of kAccBoxFlags.
    const AccRow rows[] = {
        {0, L"v0", 0, L"km/h"}, {1, L"aa", 1, L"m/s²"},   {kAccTBox - kAccBox, L"t", 2, L"s"},
        {-1, L"ts", 3, L"s"},   {-1, L"ab", 4, L"m/s²"},  {2, L"s", 5, L"m"},
        {3, L"v1", 6, L"km/h"}, {4, L"vmax", 7, L"km/h"},
    };
    for (int i = 0; i < 8; ++i) {
        const AccRow& r = rows[i];
        if (r.box >= 0)
            accGrid->Add(new wxCheckBox(acc, ui::ToWindowId(ColumnId(kAccBox, c) + r.box), wxString()), 0,
                         wxALIGN_CENTER_VERTICAL);
        else
            accGrid->AddSpacer(1);
        accGrid->Add(new wxStaticText(acc, ui::ToWindowId(ColumnId(kAccLabel, c) + i), r.name), 0,
                     wxALIGN_CENTER_VERTICAL);
        const int editId = ColumnId(kAccEdit, c) + r.edit;
        if (r.edit == 7)
            accGrid->Add(new wxTextCtrl(acc, ui::ToWindowId(editId), wxString(), wxDefaultPosition, editSize));
        else
            accGrid->Add(new KZVLib::CKZVNumEdit(acc, editId, wxString(), wxDefaultPosition, editSize));
        accGrid->Add(
            new wxStaticText(acc, ui::ToWindowId(ColumnId(kAccUnit, c) + i), Unit(ColumnId(kAccUnit, c) + i, r.unit)),
            0, wxALIGN_CENTER_VERTICAL);
    }
    // the analysis type chooses pure acceleration; its box stays hidden
    auto* pure = new wxCheckBox(acc, ui::ToWindowId(ColumnId(kAccBox, c) + 5), wxString());
    pure->Hide();
    acc->SetSizer(accGrid);
    m_accPanel[c] = acc;
    holderSizer->Add(acc, 0, wxEXPAND);
    holder->SetSizer(holderSizer);
    column->Add(holder, 0, wxEXPAND);

    return column;
}

void CKinDlgBar::BuildControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    for (int c = 0; c < 2; ++c) columns->Add(BuildColumn(this, c), 1, wxEXPAND | wxALL, 2);
    top->Add(columns, 0, wxEXPAND);

    // The collision of the two vehicles.
    const wxSize editSize = ConvertDialogToPixels(wxSize(36, 11));
    auto* coll = new wxFlexGridSizer(4, 2, 3);
    struct Row {
        const wchar_t* name;
        int left, right;
        const wchar_t* unit;
        bool readOnly;
    };
    const Row rows[] = {
        {L"v", kV1, kV2, L"km/h", true}, {L"v'", kVp1, kVp2, L"km/h", true}, {L"EES", kEes1, kEes2, L"km/h", false},
        {L"s", kS1, kS2, L"m", false},   {L"a", kA1, kA2, L"m/s²", false},
    };
    // In the order of the rows above; the two arrays are read with one index.
    static const int unitIds[] = {2001, 2002, 2003, 1447, 1446};
    for (int i = 0; i < 5; ++i) {
        const Row& r = rows[i];
        coll->Add(new wxStaticText(this, wxID_ANY, r.name), 0, wxALIGN_CENTER_VERTICAL);
        for (int id : {r.left, r.right}) {
            auto* edit = new KZVLib::CKZVNumEdit(this, id, wxString(), wxDefaultPosition, editSize);
            // The speeds before and after the impact are results of the analysis, so the user can
            // read but not change them.
            if (r.readOnly) edit->SetEditable(false);
            coll->Add(edit);
        }
        coll->Add(new wxStaticText(this, ui::ToWindowId(unitIds[i]), Unit(unitIds[i], r.unit)), 0,
                  wxALIGN_CENTER_VERTICAL);
    }
    coll->Add(new wxStaticText(this, wxID_ANY, L"EES"), 0, wxALIGN_CENTER_VERTICAL);
    coll->Add(new wxCheckBox(this, ui::ToWindowId(kEesGiven1), wxString()));
    coll->Add(new wxCheckBox(this, ui::ToWindowId(kEesGiven2), wxString()));
    // Fills the unit column of this row.
    coll->AddSpacer(1);
    top->Add(coll, 0, wxALL, 2);
    top->Add(new wxCheckBox(this, ui::ToWindowId(kTakeFromPlanView), LoadAppString(kStrTakeFromPlanView)), 0, wxALL, 2);
    top->Add(new wxCheckBox(this, ui::ToWindowId(kUpdateRunIn), LoadAppString(kStrUpdateRunIn)), 0, wxALL, 2);
    top->Add(new wxCheckBox(this, ui::ToWindowId(kImpactTool), LoadAppString(kStrImpactPoint)), 0, wxALL, 2);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const wxSize buttonSize(28, 28);
    m_drag = new COwnerDrawButton(this, ui::ToWindowId(kDragButton), wxDefaultPosition, buttonSize);
    m_rest = new COwnerDrawButton(this, ui::ToWindowId(kRestButton), wxDefaultPosition, buttonSize);
    m_catalogue = new COwnerDrawButton(this, ui::ToWindowId(kCatalogueButton), wxDefaultPosition, buttonSize);
    m_apply = new COwnerDrawButton(this, ui::ToWindowId(kApplyButton), wxDefaultPosition, buttonSize);
    for (wxWindow* b : {static_cast<wxWindow*>(m_drag), static_cast<wxWindow*>(m_rest),
                        static_cast<wxWindow*>(m_catalogue), static_cast<wxWindow*>(m_apply)})
        buttons->Add(b, 0, wxRIGHT, 2);
    buttons->Add(new wxButton(this, ui::ToWindowId(kHelpButton), L"?", wxDefaultPosition, buttonSize));
    top->Add(buttons, 0, wxALL, 2);

    auto* reports = new wxBoxSizer(wxHORIZONTAL);
    for (int c = 0; c < 2; ++c)
        reports->Add(new wxTextCtrl(this, ui::ToWindowId(ReportBox(c)), wxString(), wxDefaultPosition, wxSize(120, 120),
                                    wxTE_MULTILINE | wxTE_READONLY),
                     1, wxEXPAND | wxALL, 2);
    top->Add(reports, 1, wxEXPAND);
    SetSizer(top);

    // The owner-drawn buttons answer a click themselves.
    for (COwnerDrawButton* b : {m_drag, m_rest, m_catalogue, m_apply}) {
        b->Bind(wxEVT_LEFT_UP, [this, b](wxMouseEvent& e) {
            e.Skip();
            const int id = ui::FromWindowId(b->GetId());
            // The command runs after the mouse event is finished. The button's own handler,
            // reached through Skip, would otherwise still be at work while the command changes its
            // pushed look or opens a window.
            CallAfter([this, id] { OnCommand(ui::BN_CLICKED, id, Item(id)); });
        });
    }
}

// Remembers the label with its metric text, not the converted one, so that Refresh can convert it
// afresh after the user has changed the units.
wxString CKinDlgBar::Unit(int id, const wchar_t* unit)
{
    m_unitLabels.emplace_back(id, unit);
    return UnitText(unit);
}

wxWindow* CKinDlgBar::Item(int id) const
{
    return FindWindow(ui::ToWindowId(id));
}

void CKinDlgBar::ShowItem(int id, bool show)
{
    if (wxWindow* w = Item(id)) w->Show(show);
}

void CKinDlgBar::EnableItem(int id, bool enable)
{
    if (wxWindow* w = Item(id)) w->Enable(enable);
}

int CKinDlgBar::OnInitDialog()
{
    // The type lists are still empty here, so the types come out as no selection; the exchange at
    // the end of this method sets them.
    UpdateData(false);
    m_drag->SetBitmap(1451);
    m_rest->SetBitmap(1329);
    m_catalogue->SetBitmap(1196);
    m_apply->SetBitmap(1310);
    m_help = std::make_unique<KZVLib::CKZVBmpButton>();
    m_help->SubclassDlgItem(kHelpButton, this, 2006, -1);
    for (int c = 0; c < 2; ++c) {
        auto* type = dynamic_cast<wxComboBox*>(Item(c ? kTypeRight : kTypeLeft));
        type->Clear();
        // The order gives the type codes: ExchangeType takes the list position as the type.
        for (uint32_t s : {kStrPureAcceleration, kStrAccelerationStopping, kStrPreImpact, kStrNoAnalysis})
            type->Append(LoadAppString(s));
        m_v.col[c].type = kKinPreImpact;
    }
    m_translator.AttachControls();
    EnableControls();
    UpdateData(false);
    return 1;
}

void CKinDlgBar::DoDataExchange(ui::DataExchange* dx)
{
    const double vel = g_Mps2Vel, len = g_m2Ft, acc = g_m2Ft;
    for (int c = 0; c < 2; ++c) {
        KinColumn& col = m_v.col[c];
        // Types and flags are exchanged before the values, because the limits of the values depend
        // on them: in a reading pass they have to be those on the screen now, not those of the
        // last pass.
        ExchangeType(dx, c ? kTypeRight : kTypeLeft, col.type);
        const bool pre = col.type == kKinPreImpact;
        const bool accType = col.type == kKinPureAcceleration || col.type == kKinAccelerationStopping;

        for (int i = 0; i < PreValueCount; ++i) ExchangeFlag(dx, ColumnId(kPreBox, c) + i, m_preFlag[c][kPreRows[i]]);
        for (int i = 0; i < PreValueCount; ++i) {
            const PreImpactValue v = kPreRows[i];
            // A limit applies to a given value alone. A computed one is read back as it stands,
            // even if it lies outside the range for typed figures.
            const bool given = pre && m_preFlag[c][v] == 1;
            const int id = ColumnId(kPreEdit, c) + i;
            double& value = col.pre.values[v];
            switch (v) {
            case PreS:
            case PreSb: ExchangeValue(dx, id, value, len, 2, {given, 0, 1000}); break;
            case PreTb:
            case PreTr:
            case PreTs: ExchangeValue(dx, id, value, 1, 2, {given, 0, 100}); break;
            case PreV0:
            case PreV1: ExchangeValue(dx, id, value, vel, 2, {given, 0, 500}); break;
            case PreA:
                ExchangeValue(dx, id, value, acc, 2);
                // a deceleration is kept negative
                if (dx->m_bSaveAndValidate && given) value = -std::min(std::fabs(value) * acc, 100.0) / acc;
                break;
            default: break;
            }
        }
        ExchangeValue(dx, ColumnId(kPreEdit, c) + 8, col.v0p, vel, 2, {pre, 1, 500});

        int32_t* f = m_accFlag[c];
        for (int i = 0; i < 6; ++i) ExchangeFlag(dx, ColumnId(kAccBox, c) + i, f[kAccBoxFlags[i]]);
        ExchangeFlag(dx, ColumnId(kAccTBox, c), f[AccT]);
        AccStopInput& a = col.acc;
        const bool pureOn = f[AccPure] == 1;
        // The bound is 500 m/s expressed in the shown unit, which is 1800 at a factor of 3.6.
        const double vMaxShown = 500 * vel;
        const int e = ColumnId(kAccEdit, c);
        ExchangeValue(dx, e + 0, a.v0, vel, 1, {accType && f[AccV0] == 1, 0, vMaxShown});
        ExchangeValue(dx, e + 1, a.aa, acc, 2,
                      {accType && f[AccAa] == 1, col.type == kKinPureAcceleration ? -100.0 : 0.0, 100});
        ExchangeValue(dx, e + 2, a.tr, 1, 2, {accType && !pureOn, 0, 100});
        ExchangeValue(dx, e + 3, a.ts, 1, 2, {accType && !pureOn, 0, 100});
        ExchangeValue(dx, e + 4, a.ab, acc, 2, {accType && !pureOn, 0, 100});
        ExchangeValue(dx, e + 5, a.s, len, 2, {accType && f[AccS] == 1, 0, 10000});
        ExchangeValue(dx, e + 6, a.v1, vel, 1, {accType && f[AccV1] == 1, 0, vMaxShown});
        // vmax may not lie below v0 or v1, which have just been read above. With v0 at 20 m/s, v1
        // at 15 m/s and a factor of 3.6 the bound is 72, so 60 typed becomes 72. The std::min in
        // the call keeps the lower bound from passing the upper one.
        const double vmaxLow = std::max(a.v0, a.v1) * vel;
        ExchangeValue(dx, e + 7, a.vmax, vel, 1,
                      {accType && f[AccVmax] == 1 && !pureOn, std::min(vmaxLow, vMaxShown), vMaxShown});

        ExchangeValue(dx, c ? kV2 : kV1, col.collV, vel, 2);
        ExchangeValue(dx, c ? kVp2 : kVp1, col.collVp, vel, 2);
        ExchangeValue(dx, c ? kEes2 : kEes1, col.collEes, vel, 2);
        ExchangeValue(dx, c ? kS2 : kS1, col.collS, len, 2);
        ExchangeValue(dx, c ? kA2 : kA1, col.collA, acc, 2);
        ExchangeFlag(dx, c ? kEesGiven2 : kEesGiven1, m_eesFlag[c]);
    }
    ExchangeFlag(dx, kTakeFromPlanView, m_takeFlag);
    ExchangeFlag(dx, kUpdateRunIn, m_runInFlag);
    ExchangeFlag(dx, kImpactTool, m_impactFlag);
}

// Brings the enabled and visible state of the controls in line with the flags and types in memory.
// It reads no controls, so after a click UpdateData(true) has to come first.
void CKinDlgBar::EnableControls()
{
    const bool haveCars = g_nCars > 0;
    for (int c = 0; c < 2; ++c) {
        m_cars[c]->Enable(haveCars);
        const KinColumn& col = m_v.col[c];
        // Enabled for every type first; the pure case below disables it again. Without this it
        // would stay disabled after a change to another type.
        EnableItem(ColumnId(kAccBox, c) + 4, true);
        EnableItem(c ? kEes2 : kEes1, m_eesFlag[c] == 1);
        // While the distances are taken from the plan view they are not for typing.
        EnableItem(c ? kS2 : kS1, m_takeFlag != 1);
        if (col.type == kKinPreImpact) {
            for (int i = 0; i < PreValueCount; ++i)
                EnableItem(ColumnId(kPreEdit, c) + i, m_preFlag[c][kPreRows[i]] == 1);
            EnableItem(ColumnId(kPreEdit, c) + 8, true);
        }
        if (col.type == kKinPureAcceleration || col.type == kKinAccelerationStopping) {
            const int32_t* f = m_accFlag[c];
            const int e = ColumnId(kAccEdit, c);
            EnableItem(e + 7, f[AccVmax] == 1);
            const bool pure = f[AccPure] == 1;
            // rows ts (3) and ab (4): edit, label, unit
            for (int row : {3, 4}) {
                ShowItem(e + row, !pure);
                ShowItem(ColumnId(kAccLabel, c) + row, !pure);
                ShowItem(ColumnId(kAccUnit, c) + row, !pure);
            }
            // The boxes that say which values are given matter for pure acceleration alone. With
            // stopping they are hidden and their fields are all open.
            for (int box : {0, 1, 2, 3}) ShowItem(ColumnId(kAccBox, c) + box, pure);
            ShowItem(ColumnId(kAccTBox, c), pure);
            if (pure) {
                EnableItem(e + 1, f[AccAa] == 1);
                EnableItem(e + 0, f[AccV0] == 1);
                EnableItem(e + 6, f[AccV1] == 1);
                EnableItem(e + 5, f[AccS] == 1);
                // With the stopping type this field stays open whatever the box of t says.
                EnableItem(e + 2, col.type == kKinAccelerationStopping || f[AccT] == 1);
                EnableItem(ColumnId(kAccBox, c) + 4, false);
            } else {
                for (int i : {0, 1, 2, 5, 6}) EnableItem(e + i, true);
            }
            m_accPanel[c]->Layout();
        }
        m_lamps[c]->Refresh();
    }
    // Rows may have appeared or vanished, so the height is worked out again.
    FitContent();
}

// Shows the panel that belongs to the column's type; with no analysis chosen both are hidden and
// the holder shrinks.
void CKinDlgBar::ArrangePanels(int c)
{
    const int type = m_v.col[c].type;
    m_prePanel[c]->Show(type == kKinPreImpact);
    m_accPanel[c]->Show(type == kKinPureAcceleration || type == kKinAccelerationStopping);
    ShowItem(ColumnId(kAccBox, c) + 5, false);
    m_prePanel[c]->GetParent()->Layout();
    FitContent();
}

void CKinDlgBar::FitContent()
{
    // Rows and panels come and go: the bar, and the pane that scrolls it,
    // take the height they need now, so that no control is squeezed.
    for (int c = 0; c < 2; ++c)
        for (wxWindow* panel : {m_prePanel[c], m_accPanel[c]})
            if (panel) panel->InvalidateBestSize();
    Layout();
    // FitInside renews the scroll range of the pane. A top-level parent is not such a pane and is
    // left alone.
    if (wxWindow* pane = GetParent(); pane && !pane->IsTopLevel()) pane->FitInside();
}

void CKinDlgBar::DrawLamp(int column, wxDC& dc, const wxSize& size)
{
    const int state = LampState(column);
    // A column without an analysis shows no lamp.
    if (state < 0) return;
    // green when complete, else the platform's red (red in the low byte)
    const wxColour colour = KZVLib::ToWxColour(state ? 0x00FF00 : 0x0000FF);
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(wxPen(colour));
    wxRect r(size);
    r.Deflate(2);
    dc.DrawEllipse(r);
}

// Gives 1 when the column has exactly the inputs it needs, 0 when it has too few or too many, and
// −1 when it has no analysis. For the pre-impact type it also sets the values that are not ticked
// to 0, and since DrawLamp calls it, a repaint of the lamp does so as well.
int CKinDlgBar::LampState(int c)
{
    KinColumn& col = m_v.col[c];
    if (col.type == kKinPreImpact) {
        int given = 0;
        for (int v = 0; v < PreValueCount; ++v) {
            if (m_preFlag[c][v] == 1)
                ++given;
            else
                col.pre.values[v] = 0;
        }
        // Five of the eight values must be given; a sixth tick turns the lamp red again.
        return given == 5 ? 1 : 0;
    }
    if (col.type == kKinPureAcceleration || col.type == kKinAccelerationStopping) {
        const int32_t* f = m_accFlag[c];
        if (f[AccPure] != 1) return 1;
        // Of v0, aa, s, v1 and t three are needed, for example v0, aa and t; vmax does not count.
        const int given = (f[AccV0] == 1) + (f[AccAa] == 1) + (f[AccS] == 1) + (f[AccV1] == 1) + (f[AccT] == 1);
        return given == 3 ? 1 : 0;
    }
    return -1;
}

// Carries the raw flags over into the analysis input, where 1 means given and anything else, −1
// included, does not. The analyses see m_v and not the arrays, so this has to run between reading
// the controls and any RunKin call.
void CKinDlgBar::SyncFlags(int c)
{
    KinColumn& col = m_v.col[c];
    for (int v = 0; v < PreValueCount; ++v) col.pre.given[v] = m_preFlag[c][v] == 1;
    const int32_t* f = m_accFlag[c];
    AccStopInput& a = col.acc;
    a.vmaxGiven = f[AccVmax] == 1;
    a.pureAcc = f[AccPure] == 1;
    a.givenAa = f[AccAa] == 1;
    a.givenS = f[AccS] == 1;
    a.givenV0 = f[AccV0] == 1;
    a.givenV1 = f[AccV1] == 1;
    a.givenT = f[AccT] == 1;
    col.collEesGiven = m_eesFlag[c] == 1;
    m_v.takeFromPlanView = m_takeFlag == 1;
    m_v.updateRunIn = m_runInFlag == 1;
}

void CKinDlgBar::LoadColumn(int c)
{
    KinColumn& col = m_v.col[c];
    // A column without a valid vehicle keeps the values it had.
    if (col.vehicle < 0 || col.vehicle >= g_nCars) return;
    const CCar& car = g_Cars[col.vehicle];
    bool take = false;
    // The value returned in take is not used, because the raw flag is copied from the record
    // below.
    LoadKinColumn(col, car, take);
    // the flags as the record holds them; only 1 ticks
    const CarKinParams& k = car.m_KinParams;
    // The place of each value's flag in the vehicle's record, indexed by PreImpactValue. Places 3
    // and 4 of the record are skipped.
    static constexpr int kPreFlagIndex[PreValueCount] = {0, 1, 2, 5, 6, 7, 8, 9};
    for (int v = 0; v < PreValueCount; ++v) m_preFlag[c][v] = k.preFlags[kPreFlagIndex[v]];
    const int32_t* f = k.accStopFlags;
    m_accFlag[c][AccVmax] = f[0];
    m_accFlag[c][AccAa] = f[1];
    m_accFlag[c][AccPure] = f[2];
    m_accFlag[c][AccS] = f[3];
    m_accFlag[c][AccV0] = f[4];
    m_accFlag[c][AccV1] = f[5];
    m_accFlag[c][AccT] = f[6];
    m_eesFlag[c] = k.collFlags[0];
    // The bar has one such flag for both columns, so the column loaded last decides it; in Refresh
    // that is the right one if it has a vehicle.
    m_takeFlag = k.collFlags[1];
}

void CKinDlgBar::OnCarChange(int c)
{
    KinColumn& col = m_v.col[c];
    const int old = col.vehicle;
    // col.vehicle still names the former vehicle, and the fields still hold its figures. They are
    // read now so that they can be stored under it before the switch.
    UpdateData(true);
    const int now = m_cars[c]->GetSelCar();
    if (now < 0 || now >= g_nCars) {
        col.vehicle = -1;
        return;
    }
    SyncFlags(c);
    // a column that had no vehicle has nothing to keep, but shows its new one
    if (old >= 0 && old < g_nCars) StoreKinColumnCollision(col, g_Cars[old], m_v.takeFromPlanView);
    col.vehicle = now;
    LoadColumn(c);
    // The new vehicle's values must reach the controls before the reports: UpdateCollisionReport
    // begins by reading the controls and would otherwise take the former vehicle's figures for the
    // new one.
    UpdateData(false);
    EnableControls();
    ArrangePanels(c);
    UpdateCollisionReport(kReportLeft);
    UpdatePreImpactReport(c, ReportBox(c));
    UpdateAccStopReport(c, ReportBox(c));
    // Shows what the analyses above have computed.
    UpdateData(false);
}

void CKinDlgBar::OnTypeChange(int c)
{
    UpdateData(true);
    KinColumn& col = m_v.col[c];
    if (col.vehicle < 0 || col.vehicle >= g_nCars) return;
    // The type decides this flag, as its own box is hidden. The flag changes in memory first, and
    // the box follows with the UpdateData(false) at the end, so nothing in between may read the
    // controls.
    if (col.type == kKinPureAcceleration) m_accFlag[c][AccPure] = 1;
    if (col.type == kKinAccelerationStopping) m_accFlag[c][AccPure] = 0;
    // Written to the vehicle at once, so that the choice is there when the vehicle is loaded
    // again.
    g_Cars[col.vehicle].m_KinParams.preImpactMode = col.type;
    ArrangePanels(c);
    EnableControls();
    UpdateAccStopReport(c, ReportBox(c));
    UpdatePreImpactReport(c, ReportBox(c));
    UpdateData(false);
}

// Rebuilds the whole bar from the vehicles; it is more than a repaint. It runs when the bar is
// shown and when the tool window is asked to update. Figures typed but not yet read are lost,
// since the controls are overwritten without being read.
void CKinDlgBar::Refresh()
{
    if (RurovForwardsWnd* forward = GetRurovForwardsWnd(); forward && forward->IsShown()) forward->Close();
    m_drag->SetToolTip(LoadAppString(kStrDragTip));
    m_rest->SetToolTip(LoadAppString(kStrRestTip));
    m_apply->SetToolTip(LoadAppString(kStrApplyTip));
    m_catalogue->SetToolTip(LoadAppString(kStrCatalogueTip));
    for (const auto& [id, unit] : m_unitLabels)
        if (wxWindow* label = Item(id)) label->SetLabel(UnitText(unit));

    m_cars[0]->FillCarList(0);
    m_cars[1]->FillCarList(1);
    // The right column takes the second vehicle or none. With a single vehicle it is left empty,
    // so that a vehicle is not set against itself.
    if (m_cars[1]->GetSelCar() != 1) m_cars[1]->SetSelection(wxNOT_FOUND);
    for (int c = 0; c < 2; ++c) {
        m_v.col[c].vehicle = m_cars[c]->GetSelCar();
        LoadColumn(c);
    }
    ArrangePanels(0);
    ArrangePanels(1);
    EnableControls();
    // Has to come before the collision report, which reads the controls back.
    UpdateData(false);
    UpdateCollisionReport(kReportLeft);
    UpdatePreImpactReport(0, kReportLeft);
    UpdatePreImpactReport(1, kReportRight);
    UpdateAccStopReport(0, kReportLeft);
    UpdateAccStopReport(1, kReportRight);
    UpdateData(false);
}

bool CKinDlgBar::German() const
{
    return UsesGermanLabels(KZVLib::KZVResourceHandler::GetSingleton().GetLangFile());
}

std::wstring CKinDlgBar::CarEntry(int c) const
{
    std::wstring text;
    m_cars[c]->GetSelText(text);
    return text;
}

// Writes a report into a box, replacing its text or, with the profile's SHOWMULTIPLE set, adding
// below it under a line that names the vehicle. Column −1 stands for the collision and names both
// vehicles. It also decides the tab stops, which differ between the kinds of report.
void CKinDlgBar::WriteReport(int column, int box, const std::wstring& text, uint32_t colour)
{
    const int height = fw::DeviceMetrics().Screen().vertRes;
    // A height of 0 means the screen size is not known, and the box asked for is kept.
    if (height > 0 && height < kSmallScreen) box = kReportLeft;
    auto* edit = dynamic_cast<wxTextCtrl*>(Item(box));
    if (!edit) return;
    edit->SetForegroundColour(KZVLib::ToWxColour(colour));
    std::wstring all;
    if (fw::AppProfile().GetInt(L"KINDLGBAR", L"SHOWMULTIPLE", 0)) {
        const std::wstring entry = column < 0 ? CarEntry(0) + L", " + CarEntry(1) : CarEntry(column);
        all = edit->GetValue().ToStdWstring() + L"\r\n---------- " + entry + L"\r\n" + text;
    } else {
        all = text;
    }
    // The oldest text goes first: with 17000 characters the first 616 are dropped, even in the
    // middle of a line.
    if (all.size() > kReportLimit) all.erase(0, all.size() - kReportLimit);
    edit->ChangeValue(all);
    const std::vector<int>& tabs =
        column < 0 ? kTabsCollision : (m_v.col[column].type == kKinPureAcceleration ? kTabsPure : kTabsColumn);
    wxTextAttr attr;
    wxArrayInt stops;
    const double dpi = std::max(1, GetDPI().x);
    // wxTextAttr wants tab stops in tenths of a millimetre, and an inch has 254 of them. A stop
    // that comes to 130 pixels at 96 dpi becomes 343.
    for (int du : tabs) stops.Add(static_cast<int>(ConvertDialogToPixels(wxPoint(du, 0)).x * 254 / dpi));
    attr.SetTabs(stops);
    attr.SetTextColour(KZVLib::ToWxColour(colour));
    // The style covers the whole text, so earlier reports kept in the box take the colour and tab
    // stops of the newest one.
    edit->SetStyle(0, edit->GetLastPosition(), attr);
    edit->ShowPosition(edit->GetLastPosition());
}

StopKinematicsResult CKinDlgBar::CalcStopKinematics(int c) const
{
    const KinColumn& col = m_v.col[c];
    const auto& v = col.pre.values;
    return ComputeStopKinematics({v[PreTs], v[PreV0], v[PreTr], v[PreS], v[PreA], col.v0p}, false);
}

// Runs the pre-impact analysis on the values in memory. It returns 0 without touching the report
// when the column has no vehicle or the analysis gives no result. On 1 the values may have
// changed, and the caller has to bring them into the controls with UpdateData(false).
int CKinDlgBar::UpdatePreImpactReport(int c, int box)
{
    KinColumn& col = m_v.col[c];
    if (col.vehicle < 0 || col.vehicle >= g_nCars) return 0;
    SyncFlags(c);
    const PreImpactAnalysis a = RunKinPreImpact(col, German());
    if (a.result == 0) return 0;
    RefreshValues();
    if (col.type == kKinPreImpact && !a.text.empty()) WriteReport(c, box, a.text, g_Cars[col.vehicle].m_Colors[0]);
    return 1;
}

void CKinDlgBar::UpdateAccStopReport(int c, int box)
{
    KinColumn& col = m_v.col[c];
    if (g_nCars <= 0 || col.vehicle < 0 || col.vehicle >= g_nCars) return;
    SyncFlags(c);
    const AccStopAnalysis a = RunKinAccStop(col, German());
    // An analysis that reports nothing leaves the former text standing.
    if (!a.reported) return;
    RefreshValues();
    if (col.type == kKinPureAcceleration || col.type == kKinAccelerationStopping)
        WriteReport(c, box, a.text, g_Cars[col.vehicle].m_Colors[0]);
}

// Reads all controls, solves the collision of the two chosen vehicles and shows the result.
// Without two vehicles, or without a solution, the former report and figures stay. Since it starts
// with UpdateData(true), flags changed in memory must have been shown in the controls before it is
// called.
void CKinDlgBar::UpdateCollisionReport(int box)
{
    if (g_nCars <= 0) return;
    UpdateData(true);
    for (int c = 0; c < 2; ++c) {
        m_v.col[c].vehicle = m_cars[c]->GetSelCar();
        SyncFlags(c);
    }
    if (m_v.col[0].vehicle < 0 || m_v.col[1].vehicle < 0) return;
    std::wstring text;
    const CollisionAnalysis r = RunKinCollision(m_v, &text);
    if (!r.solved) return;
    // Belongs to both vehicles, hence column −1 and black in place of a vehicle's colour.
    WriteReport(-1, box, text, 0);
    RefreshValues();
    UpdateData(false);
    // Follows the exchange above, because it works on the speeds that have just been solved.
    if (m_v.updateRunIn) TakeCollisionSpeeds();
    if (m_impactFlag == 1) GetOptimizerHost().InvalidatePlanView();
}

// Hands the solved collision speeds to the run-in analysis of both columns and shows the new
// values. A column whose analysis did not run, or gave no text, keeps its report.
void CKinDlgBar::TakeCollisionSpeeds()
{
    for (int c = 0; c < 2; ++c) SyncFlags(c);
    const KinColumnTexts texts = TakeKinCollisionSpeeds(m_v, German());
    UpdateData(false);
    for (int c = 0; c < 2; ++c) {
        const KinColumn& col = m_v.col[c];
        if (!texts.ran[c] || texts.text[c].empty()) continue;
        WriteReport(c, ReportBox(c), texts.text[c], g_Cars[col.vehicle].m_Colors[0]);
    }
    RefreshValues();
}

void CKinDlgBar::OnApplyToVehicles()
{
    // Read first, so that a figure typed in a field that has not been left yet is applied too.
    UpdateData(true);
    for (int c = 0; c < 2; ++c) SyncFlags(c);
    ApplyKinToVehicles(m_v, *this);
    SetPushed(m_apply, false);
}

void CKinDlgBar::RefreshValues()
{
    if (CColvexApp* app = AppIfAny()) app->UpdateValuesWnd();
}

void CKinDlgBar::UpdateDiagrams()
{
    for (ToolWindow* w : ToolWindows().All(ToolSlot::DiagramWnd)) w->Update();
}

void CKinDlgBar::ShowDiagrams()
{
    if (CColvexApp* app = AppIfAny()) app->ShowDiagrams(kShowNormal);
}

void CKinDlgBar::SetPushed(COwnerDrawButton* button, bool pushed)
{
    // Changes the button only when its look differs, because OnIdleUpdate calls this again and
    // again and each change could cause a repaint.
    if (button->IsPressed() != (pushed ? 1 : 0)) button->SetPressed(pushed ? 1 : 0);
}

void CKinDlgBar::OnIdleUpdate()
{
    // The tool may be changed elsewhere, by a menu or in the plan view, without a message to the
    // bar; the buttons and the box are therefore compared with it at idle time.
    const int tool = g_DrawHandler.GetCurrDrawAction();
    SetPushed(m_drag, tool == kToolDrag);
    SetPushed(m_rest, g_nMBPickState == kRestTargetPick);
    const int32_t impact = tool == kToolImpactPoint ? 1 : 0;
    if ((m_impactFlag == 1) != (impact == 1)) {
        m_impactFlag = impact;
        // Sets this one box directly. A full UpdateData(false) at idle time would overwrite a
        // figure the user is just typing.
        if (auto* box = dynamic_cast<wxCheckBox*>(Item(kImpactTool))) box->SetValue(impact == 1);
    }
}

// Handles a control's notification and returns true, or returns false for one it does not know.
// The usual course is to read the controls, correct the flags, show them again, then run the
// analysis and adjust the enabling; the order matters because several of these steps read what an
// earlier one has written.
bool CKinDlgBar::OnCommand(int code, int id, wxWindow* control)
{
    auto columnOf = [](int id, int left) { return id >= left + kColumnStep ? 1 : 0; };
    auto inRange = [](int id, int left, int count) {
        return (id >= left && id < left + count) || (id >= left + kColumnStep && id < left + kColumnStep + count);
    };
    if (code == ui::CBN_SELCHANGE) {
        if (id == kCarLeft || id == kCarRight)
            OnCarChange(id == kCarRight);
        else if (id == kTypeLeft || id == kTypeRight)
            OnTypeChange(id == kTypeRight);
        else
            return false;
        return true;
    }
    if (code == ui::EN_KILLFOCUS) {
        if (id == kA1 || id == kA2 || id == kS1 || id == kS2) {
            UpdateCollisionReport(kReportLeft);
        } else if (id == kEes1 || id == kEes2) {
            UpdateCollisionReport(kReportLeft);
            EnableControls();
        } else if (inRange(id, kPreEdit, 9)) {
            const int c = columnOf(id, kPreEdit);
            UpdateData(true);
            // Written back only after a result, so that the fields stay as typed while the inputs
            // are incomplete.
            if (UpdatePreImpactReport(c, ReportBox(c))) UpdateData(false);
        } else if (inRange(id, kAccEdit, 8)) {
            const int c = columnOf(id, kAccEdit);
            UpdateData(true);
            UpdateAccStopReport(c, ReportBox(c));
            UpdateData(false);
        } else {
            return false;
        }
        return true;
    }
    if (code != ui::BN_CLICKED) return false;
    switch (id) {
    case kDragButton:
    case kRestButton:
        // Ends a pick that is still under way before the new tool starts.
        ResetPickStates();
        if (g_pMainFrame) g_pMainFrame->m_bPickPending = 1;
        ui::CommandRouter::Instance().RouteNow(id == kDragButton ? kCmdDragTool : kCmdRestTargetTool);
        // The two tools exclude each other, so the other button is released at once; the one
        // clicked gets its pushed look from OnIdleUpdate when its tool is active.
        SetPushed(id == kDragButton ? m_rest : m_drag, false);
        return true;
    case kCatalogueButton:
        // A catalogue that is already open is brought up again; the command is needed only to
        // create one.
        if (ToolWindow* catalogue = ToolWindows().Get(ToolSlot::EesCatalogueFrame))
            catalogue->Show(kShowNormal);
        else
            ui::CommandRouter::Instance().RouteNow(kCmdOpenEESCatalogue);
        SetPushed(m_catalogue, false);
        return true;
    case kApplyButton: OnApplyToVehicles(); return true;
    // Deferred so that the click on the button is finished before the help mode begins.
    case kHelpButton: CallAfter([] { ui::CommandRouter::Instance().Route(kCmdContextHelp); }); return true;
    case kImpactTool:
        UpdateData(true);
        ResetPickStates();
        // The tool is set after ResetPickStates, which ends the former pick. Clearing the box
        // returns to the default tool.
        g_DrawHandler.SetCurrDrawAction(m_impactFlag == 1 ? kToolImpactPoint : kToolDefault);
        GetOptimizerHost().InvalidatePlanView();
        return true;
    case kTakeFromPlanView:
        UpdateData(true);
        UpdateCollisionReport(kReportLeft);
        EnableControls();
        return true;
    case kUpdateRunIn: UpdateData(true); return true;
    case kEesGiven1:
    case kEesGiven2:
        UpdateData(true);
        // EES given on one side only
        if (m_eesFlag[id == kEesGiven1 ? 0 : 1] == 1) m_eesFlag[id == kEesGiven1 ? 1 : 0] = 0;
        // Shows the cleared box before the report below reads the controls; otherwise the other
        // side's old tick would come back.
        UpdateData(false);
        UpdateCollisionReport(kReportLeft);
        EnableControls();
        return true;
    default: break;
    }
    // The eight pre-impact boxes and those of v0, aa and s: a tick changes which fields are open
    // and the lamp, but starts no analysis. That waits until a field is left.
    if (inRange(id, kPreBox, PreValueCount) || inRange(id, kAccBox, 3)) {
        UpdateData(true);
        EnableControls();
        return true;
    }
    if (inRange(id, kAccBox + 3, 1) || inRange(id, kAccTBox, 1)) {
        const int c = columnOf(id, id >= kAccTBox ? kAccTBox : kAccBox + 3);
        UpdateData(true);
        int32_t* f = m_accFlag[c];
        // In pure acceleration a given v1 or t rules out vmax, so its tick is taken away.
        if (f[AccPure] == 1 && (f[AccV1] == 1 || f[AccT] == 1)) f[AccVmax] = 0;
        UpdateData(false);
        EnableControls();
        return true;
    }
    // The boxes of vmax and of pure acceleration; these run the analysis at once, as no field has
    // to be filled first.
    if (inRange(id, kAccBox + 4, 2)) {
        const int c = columnOf(id, kAccBox + 4);
        UpdateData(true);
        EnableControls();
        UpdateAccStopReport(c, ReportBox(c));
        UpdateData(false);
        return true;
    }
    return false;
}

void CKinDlgBar::WriteProfile()
{
    // Destroy and the destructor both come here, and the first call alone writes. The mark is set
    // before the test for initialisation, so a call on a bar that was never initialised uses it up
    // as well.
    if (m_profileWritten) return;
    m_profileWritten = true;
    if (!IsInitialized()) return;
    fw::Profile& profile = fw::AppProfile();
    KZVLib::CKZVWinApp* app = AppObject();
    auto writeDouble = [&](const wchar_t* section, const wchar_t* key, double value) {
        if (app)
            app->WriteProfileDouble(section, key, value);
        else
            profile.WriteString(section, key, Shown(value, 2).ToStdWstring());
    };
    auto writeText = [&](const wchar_t* key, double value) {
        std::wstring text;
        KZVLib::FormatDoubles(L"%lf", {value}, text);
        profile.WriteString(L"KINPREIMPACT", key, text);
    };
    // Only the left column is kept. The values are those in memory, in m and s and not in the
    // user's units, and a figure typed but not yet read is not among them.
    const KinColumn& col = m_v.col[0];
    profile.WriteInt(L"KINCOLL", L"BAUTOGETS", m_takeFlag);
    profile.WriteInt(L"KINCOLL", L"BEES", m_eesFlag[0]);
    writeDouble(L"KINCOLL", L"DA", col.collA);
    writeDouble(L"KINCOLL", L"DS", col.collS);

    const int32_t* p = m_preFlag[0];
    const struct {
        const wchar_t* key;
        PreImpactValue value;
    } preKeys[] = {{L"BS", PreS},   {L"BSB", PreSb}, {L"BTB", PreTb}, {L"BTR", PreTr},
                   {L"BTS", PreTs}, {L"BV0", PreV0}, {L"BV1", PreV1}, {L"BA", PreA}};
    // Flags are written as the raw numbers, so −1 can be stored for a box that has not been read
    // yet.
    for (const auto& k : preKeys) profile.WriteInt(L"KINPREIMPACT", k.key, p[k.value]);
    const auto& v = col.pre.values;
    writeText(L"DS", v[PreS]);
    writeText(L"DSB", v[PreSb]);
    writeText(L"DSR", col.preSr);
    writeText(L"DSS", col.preSs);
    writeText(L"DTB", v[PreTb]);
    writeText(L"DTR", v[PreTr]);
    writeText(L"DTS", v[PreTs]);
    writeText(L"DV0", v[PreV0]);
    writeText(L"DV1", v[PreV1]);
    writeText(L"DA", v[PreA]);
    writeText(L"DVZUL", col.v0p);

    const AccStopInput& a = col.acc;
    const struct {
        const wchar_t* key;
        double value;
    } accKeys[] = {{L"AA", a.aa},   {L"AB", a.ab}, {L"S", a.s},   {L"SA", col.sa}, {L"SB", col.sb}, {L"TA", col.ta},
                   {L"TB", col.tb}, {L"TR", a.tr}, {L"TS", a.ts}, {L"V0", a.v0},   {L"V1", a.v1},   {L"VMAX", a.vmax}};
    for (const auto& k : accKeys) writeDouble(L"KINACCSTOP", k.key, k.value);
    profile.WriteInt(L"KINACCSTOP", L"BVMAX", m_accFlag[0][AccVmax]);
}

bool CKinDlgBar::Destroy()
{
    // Written here, while the bar is still complete; the destructor's own call then returns at
    // once.
    WriteProfile();
    return ui::PropertyPage::Destroy();
}
