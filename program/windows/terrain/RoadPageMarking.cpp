/*
 * Lets the user edit a road's edge margins, lane widths, line types and line colours.
 * PreTranslateData copies the road into the fields and ends in ApplyLaneRules, which shows the
 * lanes in use and fits their widths to the road width; PostTranslateData copies the fields back
 * into the road. Because loading starts from the road, ControlNotify has to put a changed width
 * into the road before it reloads the page. The controls are addressed by runs of consecutive ids,
 * so the loops here depend on the numbering in the header.
 */
#include "program/windows/terrain/RoadPageMarking.h"

#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/ContextHelp.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Notify.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/terrain/RoadPageRules.h"
#include "program/model/terrain/RoadParams.h"
#include "program/windows/terrain/RoadPageSupport.h"
#include "tavlin/Event.h"

#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// The lowest byte is red: 0x000080FF gives red 255, green 128, blue 0.
wxColour ToColour(uint32_t c)
{
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The inverse of ToColour. Alpha is dropped and the top byte stays 0, so red 255 and green 128
// give 0x000080FF again.
uint32_t FromColour(const wxColour& c)
{
    return static_cast<uint32_t>(c.Red()) | static_cast<uint32_t>(c.Green()) << 8 |
           static_cast<uint32_t>(c.Blue()) << 16;
}

} // namespace

CRoadPageMarking::CRoadPageMarking(wxWindow* parent)
    : DDXDialogBase<ui::PropertyPage>(parent, wxString(LoadAppString(kTitle)))
{
    // The values are kept in metres and only displayed through the factor. kWidthBound is a first
    // limit here; ApplyLaneRules replaces it with the maxima that FitLanes finds.
    for (Tavlin::DDXFloat* f : {&m_marginLeft, &m_marginRight}) {
        f->SetRange(0.0f, kWidthBound);
        f->SetConvFactor(static_cast<float>(g_m2Ft));
        f->SetFFormat(2, 15);
    }
    for (Tavlin::DDXFloat& lane : m_lanes) {
        lane.SetRange(0.0f, kWidthBound);
        lane.SetConvFactor(static_cast<float>(g_m2Ft));
        lane.SetFFormat(2, 15);
    }
    // The controls have to exist before the texts are set up, because their labels are still "ID_"
    // placeholders at this point.
    BuildLayout();
    // The labels in the user's language before the page's size is taken.
    KZVLib::SetupWindowTexts(this);
    GetSizer()->SetSizeHints(this);
    AddControl(&m_laneCount);
    AddControl(&m_marginLeft);
    for (Tavlin::DDXFloat& lane : m_lanes) AddControl(&lane);
    AddControl(&m_marginRight);
    AddControl(&m_leftEdgeMarking);
    for (Tavlin::DDXCBIndex& divider : m_laneMarking) AddControl(&divider);
    AddControl(&m_rightEdgeMarking);
    Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& e) {
        // The pickers' ids are consecutive, so the difference is the line's index: 1182 is the
        // left edge (0) and 1188 the right edge (6). Other ids are ignored.
        const int i = ui::ControlId(dynamic_cast<wxWindow*>(e.GetEventObject())) - IDC_FIRST_COLOUR;
        if (i < 0 || i >= kLineCount) return;
        m_colours[i] = FromColour(e.GetColour());
        SetModified(true);
    });
    KZVLib::BindContextHelp(this);
}

CRoadPageMarking::~CRoadPageMarking() = default;

void CRoadPageMarking::BuildLayout()
{
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "ID_553");
    wxWindow* box = group->GetStaticBox();
    auto* count = new wxBoxSizer(wxHORIZONTAL);
    count->Add(new wxStaticText(box, wxID_ANY, "ID_552"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    auto* lanes = new wxChoice(box, ui::ToWindowId(IDC_LANE_COUNT));
    for (int n = 1; n <= kMaxLanes; ++n) lanes->Append(wxString::Format("%d", n));
    count->Add(lanes, 0);
    group->Add(count, 0, wxALL, 4);

    // One row per width: label, edit, then the line that follows it.
    auto* grid = new wxFlexGridSizer(4, 4, 8);
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(box, ui::ToWindowId(IDC_WIDTH_HEAD), "[m]"), 0);
    grid->Add(new wxStaticText(box, wxID_ANY, "ID_555"), 0);
    grid->AddSpacer(0);
    // Fills the last two cells of a row. Each row must add exactly four cells, or the rows after
    // it shift sideways.
    auto line = [&](int list, int colour) {
        grid->Add(new wxChoice(box, ui::ToWindowId(list)), 0, wxEXPAND);
        grid->Add(new wxColourPickerCtrl(box, ui::ToWindowId(colour)), 0);
    };
    grid->Add(new wxStaticText(box, wxID_ANY, "ID_556"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(box, ui::ToWindowId(IDC_MARGIN_LEFT), wxString(), wxDefaultPosition, wxSize(80, -1)));
    line(IDC_LEFT_EDGE_MARKING, IDC_FIRST_COLOUR);
    for (int k = 0; k < kMaxLanes; ++k) {
        m_laneLabels[k] = new wxStaticText(box, wxID_ANY, wxString::Format("ID_%d", 557 + k));
        grid->Add(m_laneLabels[k], 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(
            new wxTextCtrl(box, ui::ToWindowId(IDC_FIRST_LANE + k), wxString(), wxDefaultPosition, wxSize(80, -1)));
        // A divider lies between two lanes, so the sixth lane has none and two spacers complete
        // its row. Colour 0 belongs to the left edge, hence the 1 + k: the first divider gets id
        // 1183, the fifth 1187.
        if (k < kMaxLanes - 1) {
            line(IDC_FIRST_DIVIDER + k, IDC_FIRST_COLOUR + 1 + k);
        } else {
            grid->AddSpacer(0);
            grid->AddSpacer(0);
        }
    }
    grid->Add(new wxStaticText(box, wxID_ANY, "ID_563"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(box, ui::ToWindowId(IDC_MARGIN_RIGHT), wxString(), wxDefaultPosition, wxSize(80, -1)));
    line(IDC_RIGHT_EDGE_MARKING, IDC_FIRST_COLOUR + kLineCount - 1);
    group->Add(grid, 0, wxALL, 4);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(group, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
}

int CRoadPageMarking::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    ReplaceWayUnitDlgItemBr(texts, IDC_WIDTH_HEAD);
    // The ids 2001 to 2007 cover the left edge, the five dividers and the right edge. An entry's
    // position is the marking type stored in the road, so the texts must keep the order of
    // kMarkingTexts.
    for (int id = IDC_LEFT_EDGE_MARKING; id <= IDC_RIGHT_EDGE_MARKING; ++id) {
        auto* list = ui::FindControlAs<wxChoice>(this, id);
        if (!list) continue;
        list->Clear();
        for (uint32_t text : kMarkingTexts) list->Append(LoadAppString(text));
    }
    const int result = DDXDialogBase<ui::PropertyPage>::OnInitDialog();
    Layout();
    return result;
}

void CRoadPageMarking::OnSetActive()
{
    // The general page may have changed the road's width.
    if (IsInitialized()) UpdateData(false);
}

bool CRoadPageMarking::OnApply()
{
    // Takes the members' values in metres, not the text in the controls, so the fields must have
    // been transferred before.
    WriteMarkingDefault(L"MARGINLEFT", m_marginLeft.m_value);
    WriteMarkingDefault(L"MARGINRIGHT", m_marginRight.m_value);
    SetModified(false);
    return true;
}

void CRoadPageMarking::PreTranslateData(ui::DataExchange*)
{
    if (!m_pRoad) return;
    const CRoadParams& r = *m_pRoad;
    // The road stores a count from 1, the list an index from 0: 3 lanes select entry 2. A stored 0
    // is treated as one lane, a stored 9 as six.
    m_laneCount.m_value = std::clamp(r.m_nLaneCount, 1, kMaxLanes) - 1;
    m_leftEdgeMarking.m_value = r.m_nLeftEdgeMarking;
    for (int k = 0; k < kMaxLanes - 1; ++k) m_laneMarking[k].m_value = r.m_nLaneMarking[k];
    m_rightEdgeMarking.m_value = r.m_nRightEdgeMarking;
    m_marginLeft.m_value = r.m_fMarginLeft;
    m_marginRight.m_value = r.m_fMarginRight;
    for (int k = 0; k < kMaxLanes; ++k) m_lanes[k].m_value = r.m_fLaneWidth[k];
    for (int i = 0; i < kLineCount; ++i) {
        m_colours[i] = r.m_crMarkingColour[i];
        if (auto* picker = ui::FindControlAs<wxColourPickerCtrl>(this, IDC_FIRST_COLOUR + i))
            picker->SetColour(ToColour(m_colours[i]));
    }
    // Must come last: it works from the count, margins and widths set above and replaces the lane
    // widths with the fitted ones.
    ApplyLaneRules();
}

void CRoadPageMarking::PostTranslateData(ui::DataExchange*)
{
    if (!m_pRoad) return;
    CRoadParams& r = *m_pRoad;
    // An index of -1, with no entry chosen, becomes 0 and is raised to one lane.
    r.m_nLaneCount = std::clamp(m_laneCount.m_value + 1, 1, kMaxLanes);
    r.m_nLeftEdgeMarking = m_leftEdgeMarking.m_value;
    for (int k = 0; k < kMaxLanes - 1; ++k) r.m_nLaneMarking[k] = m_laneMarking[k].m_value;
    r.m_nRightEdgeMarking = m_rightEdgeMarking.m_value;
    r.m_fMarginLeft = m_marginLeft.m_value;
    r.m_fMarginRight = m_marginRight.m_value;
    for (int k = 0; k < kMaxLanes; ++k) r.m_fLaneWidth[k] = m_lanes[k].m_value;
    for (int i = 0; i < kLineCount; ++i) r.m_crMarkingColour[i] = m_colours[i];
}

// With three lanes, lanes 0 to 2 and the dividers 2002 and 2003 with their colours 1183 and 1184
// are shown, and lane 2 is read-only because its width is computed.
void CRoadPageMarking::ApplyLaneRules()
{
    const int n = std::clamp(m_laneCount.m_value + 1, 1, kMaxLanes);
    // Starts at 1, as the first lane is shown for any count. Lane k appears together with the
    // divider on its left, whose id offset is k - 1.
    for (int k = 1; k < kMaxLanes; ++k) {
        const bool shown = n > k;
        m_lanes[k].Show(shown);
        ShowDlgItem(IDC_FIRST_DIVIDER + k - 1, shown);
        ShowDlgItem(IDC_FIRST_COLOUR + k, shown);
        if (m_laneLabels[k]) m_laneLabels[k]->Show(shown);
    }
    // Set for all lanes, not just the last: a lane that was last under a smaller count has to
    // become editable again.
    for (int k = 0; k < kMaxLanes; ++k) m_lanes[k].SetReadOnly(k == n - 1);

    float widths[kMaxLanes];
    for (int k = 0; k < kMaxLanes; ++k) widths[k] = m_lanes[k].m_value;
    const float roadWidth = m_pRoad ? m_pRoad->m_fWidth : 0.0f;
    // FitLanes works on the plain array; the widths are copied back into the fields below together
    // with their new maxima.
    const LaneLimits limits = FitLanes(roadWidth, m_marginLeft.m_value, m_marginRight.m_value, n, widths, kWidthBound);
    m_marginLeft.SetMaximum(limits.maxLeft);
    m_marginRight.SetMaximum(limits.maxRight);
    for (int k = 0; k < kMaxLanes; ++k) {
        m_lanes[k].SetMaximum(limits.maxLane[k]);
        m_lanes[k].m_value = widths[k];
    }
    Layout();
}

void CRoadPageMarking::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    if (adjusting || !m_pRoad) return;
    CRoadParams& r = *m_pRoad;
    const int id = event.GetId();
    if (event.GetType() == ui::EN_KILLFOCUS) {
        // Only the field that was left is stored. The reload below reads from the road, so without
        // this the typed width would be replaced by the old one.
        if (id == IDC_MARGIN_LEFT)
            r.m_fMarginLeft = m_marginLeft.m_value;
        else if (id == IDC_MARGIN_RIGHT)
            r.m_fMarginRight = m_marginRight.m_value;
        else if (id >= IDC_FIRST_LANE && id < IDC_FIRST_LANE + kMaxLanes)
            r.m_fLaneWidth[id - IDC_FIRST_LANE] = m_lanes[id - IDC_FIRST_LANE].m_value;
        // One changed width alters the room for the others, so the page is loaded again and the
        // lanes are refitted.
        if (id == IDC_MARGIN_LEFT || id == IDC_MARGIN_RIGHT ||
            (id >= IDC_FIRST_LANE && id < IDC_FIRST_LANE + kMaxLanes))
            UpdateData(false);
    } else if (event.GetType() == ui::CBN_SELCHANGE && id == IDC_LANE_COUNT) {
        // A new count first sends the fields to the road, then reloads them through the lane
        // rules. If the transfer fails there is no reload, and the input stays as it is.
        if (UpdateData(true)) UpdateData(false);
    }
    SetModified(true);
}
