/*
 * Edits the display settings held in g_pRefreshParams: which positions and traces are drawn, at
 * what time or distance step, and a grid of further switches. OnInitDialog copies the settings
 * into members. The click handlers read the controls, settle choices that exclude each other and
 * show or enable dependent controls; OnApply checks the input, clamps the increments and writes
 * the settings back. Six check boxes and many grid rows share one word, m_Bits: BitsToChecks
 * splits the boxes off and ChecksToBits merges them again in OnApply. OnSetActive repeats the
 * rules, since the unit may have changed on another page.
 */
#include "program/windows/frame/ui/OptionsSheet.h"

#include "kzvlib/WindowTexts.h"
#include "platform//fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Notify.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/core/UnitTexts.h"
#include "program/windows/frame/RefreshOptions.h"
#include "program/windows/frame/ui/OptionGrid.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"

#include <wx/scrolbar.h>
#include <wx/sizer.h>

#include <cmath>

namespace {

using namespace RefreshOptions;

// The check boxes of the dialog and the bits they mirror.
struct CheckBit {
    int id;
    uint32_t bit;
};
// The order must match the pointer arrays in BitsToChecks and ChecksToBits, which pair entries by
// index: the third row, 0x400, belongs to m_bWheelTraces.
constexpr CheckBit kCheckBits[] = {{970, 0x1}, {971, 0x2}, {973, 0x400}, {975, 0x1000}, {976, 0x2000}, {978, 0x4000}};

// The controls of the position criterion, shown only with intermediate positions.
constexpr int kCriterionControls[] = {1000, 1036, 1037, 1038, 1046, 1044, 1045, 1047, 1740, 1039, 141, 1042};

// Without an application there are no settings: the page shows zeros and applies nothing.
int16_t StoredWhen2Save()
{
    return g_pRefreshParams ? g_pRefreshParams->m_nWhen2Save : 0;
}
double StoredSIncr()
{
    return g_pRefreshParams ? g_pRefreshParams->m_dSIncr : 0;
}

// Rounds a value to a whole bar position within min and max, ends included. NaN and both
// infinities give min, because clamping does not remove a NaN and lround has no defined result for
// it. 12.4 gives 12 and 12.5 gives 13 where the limits allow.
int BarPosition(double value, int min, int max)
{
    if (!std::isfinite(value)) return min;
    return static_cast<int>(std::lround(std::clamp(value, double(min), double(max))));
}

} // namespace

CPageRefresh::CPageRefresh(wxWindow* parent) : COptionPage(parent, L"ID_80 Refresh")
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    AddCheck(left, IDC_LAST, L"ID_81 Letzte Position");
    AddCheck(left, IDC_INTERMEDIATE, L"ID_82 Zwischenpositionen");
    AddLabel(left, L"ID_97 Spuren", 1739);
    AddCheck(left, IDC_WHEELTRACES, L"ID_83 Radtrajektorien");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    AddCheck(row, IDC_VISIBLE, L"ID_84 Nur sichtbare  ");
    AddEdit(row, IDC_LIMIT, 60);
    left->Add(row);
    AddCheck(left, IDC_IMPACTS, L"ID_87 Stösse     ");
    row = new wxBoxSizer(wxHORIZONTAL);
    AddCheck(row, IDC_VTRIANGLE, L"ID_88 v-Dreieck  ");
    AddEdit(row, IDC_FACTOR, 60);
    left->Add(row);
    top->Add(left, 0, wxALL, 3);

    auto* right = new wxBoxSizer(wxVERTICAL);
    AddLabel(right, L"ID_100 Kriterium", IDC_CRITERION);
    // The order of the three buttons sets m_nRadio: 0 for time, 1 for distance, 2 for each step.
    // The first opens the group.
    AddRadio(right, IDC_TIME, L"ID_94 Zeitinkrement", true);
    AddRadio(right, IDC_DIST, L"ID_95 Weginkrement", false);
    AddRadio(right, IDC_EVERY, L"ID_96 jeder Schritt", false);
    auto* incr = new wxFlexGridSizer(4, 2, 4);
    AddLabel(incr, L"ID_98 Zeit:", IDC_TLABEL);
    AddEdit(incr, IDC_TINCR, 60);
    AddLabel(incr, L"[sec]", IDC_TUNIT);
    m_pTimeBar = new wxScrollBar(this, ui::ToWindowId(IDC_TBAR), wxDefaultPosition, wxSize(120, -1), wxSB_HORIZONTAL);
    incr->Add(m_pTimeBar, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    AddLabel(incr, L"ID_99 Weg:", IDC_SLABEL);
    AddEdit(incr, IDC_SINCR, 60);
    AddLabel(incr, L" [m]", IDC_SUNIT);
    m_pDistBar = new wxScrollBar(this, ui::ToWindowId(IDC_SBAR), wxDefaultPosition, wxSize(120, -1), wxSB_HORIZONTAL);
    incr->Add(m_pDistBar, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    right->Add(incr, 0, wxALL, 3);
    top->Add(right, 0, wxALL, 3);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top);
    m_pGrid = std::make_unique<OptionGrid>(this, wxSize(420, 260));
    column->Add(m_pGrid->Grid(), 1, wxEXPAND | wxALL, 3);
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);

    for (wxScrollBar* bar : {m_pTimeBar, m_pDistBar}) {
        const int barId = bar == m_pTimeBar ? IDC_TBAR : IDC_SBAR;
        const int min = barId == IDC_TBAR ? kTimeBarMin : kDistanceBarMin;
        const int max = barId == IDC_TBAR ? kTimeBarMax : kDistanceBarMax;
        bar->Bind(wxEVT_SCROLL_CHANGED, [](wxScrollEvent&) {});
        auto handler = [this, barId, min, max](wxScrollEvent& e) {
            const wxEventType type = e.GetEventType();
            int code = kThumbTrack;
            if (type == wxEVT_SCROLL_LINEUP)
                code = kLineLeft;
            else if (type == wxEVT_SCROLL_LINEDOWN)
                code = kLineRight;
            else if (type == wxEVT_SCROLL_PAGEUP)
                code = kPageLeft;
            else if (type == wxEVT_SCROLL_PAGEDOWN)
                code = kPageRight;
            else if (type == wxEVT_SCROLL_TOP)
                code = kLeft;
            else if (type == wxEVT_SCROLL_BOTTOM)
                code = kRight;
            else if (type == wxEVT_SCROLL_THUMBRELEASE)
                code = kThumbPosition;
            (void)max;
            // wxScrollBar counts from 0, so min is added to get the value range OnHScroll works
            // in; SetBars subtracts it again.
            OnHScroll(barId, code, e.GetPosition() + min);
        };
        for (const auto type :
             {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_TOP,
              wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE})
            bar->Bind(type, handler);
    }
}

CPageRefresh::~CPageRefresh() = default;

void CPageRefresh::BitsToChecks()
{
    int* checks[] = {&m_bLast, &m_bIntermediate, &m_bWheelTraces, &m_bVisible, &m_bImpacts, &m_bVTriangle};
    for (size_t i = 0; i < std::size(kCheckBits); ++i) *checks[i] = (m_Bits & kCheckBits[i].bit) ? 1 : 0;
}

// Changes only the six bits of the check boxes. The grid rows edit other bits of the same word,
// and these must survive: with m_bLast set and the other five boxes clear, 0x411 becomes 0x11, and
// the grid's 0x10 is intact.
void CPageRefresh::ChecksToBits()
{
    const int* checks[] = {&m_bLast, &m_bIntermediate, &m_bWheelTraces, &m_bVisible, &m_bImpacts, &m_bVTriangle};
    for (size_t i = 0; i < std::size(kCheckBits); ++i)
        m_Bits = *checks[i] ? m_Bits | kCheckBits[i].bit : m_Bits & ~kCheckBits[i].bit;
}

int CPageRefresh::OnInitDialog()
{
    const CRefreshParams none;
    const CRefreshParams& p = g_pRefreshParams ? *g_pRefreshParams : none;
    m_Bits = PageBitsFromMode(p.m_RefreshMode);
    BitsToChecks();
    m_bAlsoOtherViews = (p.m_nWhen2Save & 0x8) != 0;
    m_bShowImpactPoints = p.m_bShowImpactPoints != 0;
    m_bRefreshOnMouseMove = p.m_bRefreshOnMouseMove != 0;
    m_bDrawTimeLabels = p.m_bDrawTimeLabels != 0;
    m_bDrawWheelCross = p.m_bDrawWheelCross != 0;
    m_bDrawSensorPos = p.m_bDrawSensorPos != 0;
    m_bDrawImpactOutlines = p.m_bDrawImpactOutlines != 0;
    m_bShowRurovDetectShape = p.m_bShowRurovDetectShape != 0;
    m_bShowCustomVehPos = p.m_bShowCustomVehPos != 0;
    m_bShowSightLines = p.m_bShowSightLines != 0;
    // Stored as a fraction, shown in percent: 0.5 becomes 50. OnApply divides by 100 again.
    m_dLimit = p.m_dTireMarkLimit * 100;
    m_dFactor = p.m_dImpFactor;
    // Increments that are no number show the limit they would be taken as.
    m_dSIncr = p.m_dSIncr * g_m2Ft;
    if (!std::isfinite(m_dSIncr)) m_dSIncr = ClampDistanceIncrement(m_dSIncr);
    m_dTIncr = std::isfinite(p.m_dTIncr) ? p.m_dTIncr : ClampTimeIncrement(p.m_dTIncr);
    m_nRadio = RadioFromWhen2Save(p.m_nWhen2Save);
    const int result = COptionPage::OnInitDialog();
    BuildGrid();
    UpdateData(false);
    return result;
}

// Rebuilds the grid rows, each tied by address to a flag member or to a bit of m_Bits. OnApply
// reads these members without asking the grid, so edits must arrive there directly, and the
// members must be filled before this runs.
void CPageRefresh::BuildGrid()
{
    OptionGrid& g = *m_pGrid;
    g.Clear();
    struct Item {
        uint32_t label;
        uint32_t bit; // 0: a flag
        int* flag;
    };
    auto fill = [&](uint32_t category, std::initializer_list<Item> items) {
        wxPGProperty* c = g.Category(nullptr, GridLabel(category));
        for (const Item& i : items) {
            if (i.flag)
                g.Check(c, GridLabel(i.label), i.flag);
            else
                g.Bit(c, GridLabel(i.label), &m_Bits, i.bit, i.bit == kInvertedBit);
        }
    };
    fill(40586, {{40090, 0x10, nullptr},
                 {40091, 0x40, nullptr},
                 {40092, 0x20, nullptr},
                 {6250, 0x200000, nullptr},
                 {6251, 0x400000, nullptr},
                 {6267, 0x800000, nullptr},
                 {6268, 0x1000000, nullptr},
                 {334, 0, &m_bRefreshOnMouseMove},
                 {40093, 0, &m_bAlsoOtherViews}});
    fill(40500, {{40085, 0x800, nullptr},
                 {40086, 0x80, nullptr},
                 {40089, 0x8, nullptr},
                 {6252, 0x2000000, nullptr},
                 {132, 0x20000000, nullptr},
                 {6258, 0x40000000, nullptr},
                 {6259, 0x10000, nullptr},
                 {6257, 0, &m_bDrawTimeLabels},
                 {347, 0, &m_bDrawWheelCross},
                 {348, 0, &m_bDrawSensorPos},
                 {360, 0, &m_bShowRurovDetectShape},
                 {361, 0, &m_bShowCustomVehPos},
                 {45100, 0, &m_bShowSightLines}});
    fill(40087, {{404, 0x4000000, nullptr},
                 {6272, 0x80000, nullptr},
                 {6274, 0x100000, nullptr},
                 {215, 0, &m_bShowImpactPoints},
                 {351, 0, &m_bDrawImpactOutlines}});
    fill(40669, {{128, 0x8000000, nullptr}, {55018, 0x10000000, nullptr}, {6271, 0x40000, nullptr}});
}

void CPageRefresh::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_Check(pDX, IDC_LAST, m_bLast);
    ui::DDX_Check(pDX, IDC_INTERMEDIATE, m_bIntermediate);
    ui::DDX_Check(pDX, IDC_WHEELTRACES, m_bWheelTraces);
    ui::DDX_Check(pDX, IDC_VISIBLE, m_bVisible);
    ui::DDX_Check(pDX, IDC_IMPACTS, m_bImpacts);
    ui::DDX_Check(pDX, IDC_VTRIANGLE, m_bVTriangle);
    DDX_Double(pDX, IDC_LIMIT, m_dLimit);
    // The range is checked in percent, so 0.01 to 200 is stored as 0.0001 to 2.
    DDV_MinMaxDouble(pDX, m_dLimit, 0.01, 200);
    DDX_Double(pDX, IDC_FACTOR, m_dFactor);
    DDV_MinMaxDouble(pDX, m_dFactor, 1, 100);
    ui::DDX_Radio(pDX, IDC_TIME, m_nRadio);
    // The increments have no range check here; OnApply clamps them instead of refusing the page.
    DDX_Double(pDX, IDC_TINCR, m_dTIncr, 2);
    DDX_Double(pDX, IDC_SINCR, m_dSIncr, 2);
}

void CPageRefresh::ShowCriterion(bool show)
{
    for (int id : kCriterionControls) ShowControl(id, show);
}

// Last position and intermediate positions exclude each other; here the last position wins. With
// neither box set the criterion is hidden as well, since it concerns intermediate positions only.
void CPageRefresh::OnLastClicked()
{
    UpdateData(true);
    if (m_bLast || !m_bIntermediate) {
        m_bIntermediate = 0;
        UpdateData(false);
        ShowCriterion(false);
    } else {
        ShowCriterion(true);
    }
}

// The counterpart of OnLastClicked: ticking intermediate clears the last position. Unticking it
// leaves m_bLast alone, so both may be off.
void CPageRefresh::OnIntermediateClicked()
{
    UpdateData(true);
    if (m_bIntermediate) {
        m_bLast = 0;
        UpdateData(false);
        ShowCriterion(true);
    } else {
        ShowCriterion(false);
    }
}

// Visible traces replace the wheel traces, and the limit field is shown only for them.
// UpdateData(true) at the start means that a caller that changed members must first write them to
// the controls.
void CPageRefresh::OnVisibleClicked()
{
    UpdateData(true);
    if (m_bVisible) {
        m_bWheelTraces = 0;
        ShowControl(IDC_LIMIT, true);
        UpdateData(false);
    } else {
        ShowControl(IDC_LIMIT, false);
    }
}

// Works on the members alone, so they must be read from the controls before the call. The factor
// needs both impacts and the triangle to be on.
void CPageRefresh::VectorRule()
{
    Enable(IDC_VTRIANGLE, m_bImpacts != 0);
    Enable(IDC_FACTOR, m_bImpacts && m_bVTriangle);
}

// Choice 2, each step, needs no increment and leaves all four controls disabled.
void CPageRefresh::RadioRule()
{
    Enable(IDC_TINCR, m_nRadio == 0);
    Enable(IDC_TBAR, m_nRadio == 0);
    Enable(IDC_SINCR, m_nRadio == 1);
    Enable(IDC_SBAR, m_nRadio == 1);
}

// The time bar counts tenths of a second, the distance bar whole display units. The range is max -
// min + 1 because a thumb of size 1 can reach position range - 1, which must be max - min.
void CPageRefresh::SetBars()
{
    m_pTimeBar->SetScrollbar(BarPosition(m_dTIncr * 10, kTimeBarMin, kTimeBarMax) - kTimeBarMin, 1,
                             kTimeBarMax - kTimeBarMin + 1, 10);
    m_pDistBar->SetScrollbar(BarPosition(m_dSIncr, kDistanceBarMin, kDistanceBarMax) - kDistanceBarMin, 1,
                             kDistanceBarMax - kDistanceBarMin + 1, 10);
}

void CPageRefresh::OnSetActive()
{
    COptionPage::OnSetActive();
    WxDialogItemTexts texts(this);
    // The metre text is put back first, so the replacement starts from the same label at each
    // activation and not from a unit set earlier.
    texts.SetItemText(IDC_SUNIT, L" [m]");
    ReplaceWayUnitDlgItemBr(texts, IDC_SUNIT);
    // Running both handlers settles stored settings that have both bits set: the first clears the
    // last position, and the second then finds intermediate on and shows the criterion. In the
    // other order the last position would win.
    OnIntermediateClicked();
    OnLastClicked();
    m_nRadio = RadioFromWhen2Save(StoredWhen2Save());
    UpdateData(false);
    if (m_bVisible) {
        m_bWheelTraces = 0;
        ShowControl(IDC_LIMIT, true);
    } else {
        ShowControl(IDC_LIMIT, false);
    }
    VectorRule();
    // The stored distance increment again, not an edit left unapplied.
    m_dSIncr = StoredSIncr() * g_m2Ft;
    if (!std::isfinite(m_dSIncr)) m_dSIncr = ClampDistanceIncrement(m_dSIncr);
    SetBars();
    UpdateData(false);
    RadioRule();
    Layout();
}

bool CPageRefresh::OnCommand(int code, int id, wxWindow* control)
{
    if (code != ui::BN_CLICKED) return COptionPage::OnCommand(code, id, control);
    switch (id) {
    case IDC_LAST: OnLastClicked(); break;
    case IDC_INTERMEDIATE: OnIntermediateClicked(); break;
    case IDC_WHEELTRACES:
        UpdateData(true);
        // Ticking wheel traces unticks visible traces. The change must reach the controls first,
        // because OnVisibleClicked reads them again before it hides the limit field.
        if (m_bWheelTraces) {
            m_bVisible = 0;
            UpdateData(false);
        }
        OnVisibleClicked();
        break;
    case IDC_VISIBLE: OnVisibleClicked(); break;
    case IDC_IMPACTS:
    case IDC_VTRIANGLE:
        UpdateData(true);
        VectorRule();
        break;
    case IDC_TIME:
    case IDC_DIST:
    case IDC_EVERY:
        UpdateData(true);
        RadioRule();
        break;
    default: return COptionPage::OnCommand(code, id, control);
    }
    // Showing and hiding controls changes what the sizers must place.
    Layout();
    return true;
}

void CPageRefresh::OnHScroll(int barId, int code, int thumb)
{
    if (barId == IDC_TBAR) {
        // Starts from the member, rounded to a bar step, not from the bar itself. Within the
        // limits 1.24 s counts as 12 tenths, and a resulting position of 13 is kept as 1.3 s.
        const int pos = ScrollBarPosition(code, BarPosition(m_dTIncr * 10, kTimeBarMin, kTimeBarMax), thumb,
                                          kTimeBarMin, kTimeBarMax);
        m_dTIncr = pos / 10.0;
    } else if (barId == IDC_SBAR) {
        m_dSIncr = ScrollBarPosition(code, BarPosition(m_dSIncr, kDistanceBarMin, kDistanceBarMax), thumb,
                                     kDistanceBarMin, kDistanceBarMax);
    } else {
        return;
    }
    SetBars();
    UpdateData(false);
}

bool CPageRefresh::OnApply()
{
    // Read and checked before the first write, so refused input leaves the settings untouched.
    if (!UpdateData(true)) return false;
    ChecksToBits();
    if (!g_pRefreshParams) return ui::PropertyPage::OnApply();
    CRefreshParams& p = *g_pRefreshParams;
    // The radio choice and the other-views switch share this field, so the old value is passed
    // along with both.
    p.m_nWhen2Save = When2SaveFromPage(p.m_nWhen2Save, m_nRadio, m_bAlsoOtherViews != 0);
    // The limits apply in display units, hence the clamp before the conversion back to the stored
    // unit.
    p.m_dSIncr = ClampDistanceIncrement(m_dSIncr) * g_Ft2m;
    p.m_dTIncr = ClampTimeIncrement(m_dTIncr);
    p.m_dTireMarkLimit = m_dLimit / 100;
    p.m_dImpFactor = m_dFactor;
    ApplyPageBits(p, m_Bits);
    p.m_bShowImpactPoints = m_bShowImpactPoints;
    p.m_bRefreshOnMouseMove = m_bRefreshOnMouseMove;
    p.m_bDrawTimeLabels = m_bDrawTimeLabels;
    p.m_bDrawWheelCross = m_bDrawWheelCross;
    p.m_bDrawSensorPos = m_bDrawSensorPos;
    p.m_bDrawImpactOutlines = m_bDrawImpactOutlines;
    p.m_bShowRurovDetectShape = m_bShowRurovDetectShape;
    p.m_bShowCustomVehPos = m_bShowCustomVehPos;
    p.m_bShowSightLines = m_bShowSightLines;
    return ui::PropertyPage::OnApply();
}
