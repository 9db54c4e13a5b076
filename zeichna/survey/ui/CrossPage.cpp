/*
 * Builds the crossing page and moves its values between the windows, the DDX fields and a
 * CrossProps. The constructor sets default values, creates the windows and registers the fields,
 * which find their windows by control ID. LoadProps may then replace the defaults; it changes the
 * fields only, and OnInitDialog prepares the list and the colour picker for them. While the page
 * is open, ControlNotify and OnCommand react to changes and mark the page as modified, and
 * StoreProps reads the fields back.
 */
#include "zeichna/survey/ui/CrossPage.h"

#include "kzvlib/WindowTexts.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "zeichna/propui/ui/DrawColorPicker.h"
#include "zeichna/survey/CrossProps.h"
#include "zeichna/survey/RoadPageRules.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>

namespace Zeichna {

namespace {

constexpr int kColorChosen = 10028;
// Each of these starts a block of six IDs, one per arm: directions 1013 to 1018, offsets 1019 to
// 1024, radii 1025 to 1030, pavements 1031 to 1036. The blocks adjoin, so a seventh arm would run
// into the next one.
constexpr int kFirstDirection = 1013;
constexpr int kFirstOffset = 1019;
constexpr int kFirstRadius = 1025;
constexpr int kFirstPavement = 1031;

// Creates a field for one arm's length. The conversion factor is read from the settings here,
// once, so the field keeps the length unit that was set when the page was built.
std::unique_ptr<Tavlin::DDXFloat> Length(int id, float lo, float hi, float value)
{
    auto f = std::make_unique<Tavlin::DDXFloat>(id, Tavlin::DDXControl::Manual);
    f->SetRange(lo, hi);
    f->SetConvFactor(static_cast<float>(g_LibSettings.GetLengthFactor()));
    f->SetFFormat(2, 15);
    f->m_value = value;
    return f;
}

// The same set-up as Length, for fields that are members of the page and exist already.
void LengthField(Tavlin::DDXFloat& f, float lo, float hi, float value)
{
    f.SetRange(lo, hi);
    f.SetConvFactor(static_cast<float>(g_LibSettings.GetLengthFactor()));
    f.SetFFormat(2, 15);
    f.m_value = value;
}

// The page is the parent and deletes the control, so the plain pointer needs no owner.
wxTextCtrl* Edit(wxWindow* page, int id)
{
    return new wxTextCtrl(page, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(60, -1));
}

} // namespace

CCrossPage::CCrossPage(wxWindow* parent)
    : DDXDialogBase<ui::PropertyPage>(parent, wxString(g_LibSettings.GetString(kTitle)))
{
    // The list starts at two arms, so index 2 means four arms; the first four directions below set
    // these at right angles.
    m_arms.m_value = 2;
    const float width = ReadRoadLength(g_LibSettings, L"RCPWIDTH", L"6.0", L"24.0");
    const float radius = ReadRoadLength(g_LibSettings, L"RCPRAD", L"2.0", L"6.0");
    const float pavement = ReadRoadLength(g_LibSettings, L"RCPPW", L"1.0", L"3.0");
    const float directions[kArms] = {0, 90, 180, 270, 285, 300};
    for (int i = 0; i < kArms; ++i) {
        m_widths[i] = Length(kWidthIds[i], 0.1f, 100.0f, width);
        // Each direction is given the one before it, and the first gets none. The loop must
        // therefore run upwards, so that the predecessor exists when its pointer is taken.
        m_directions[i] = std::make_unique<DDXCrossDir>(kFirstDirection + i, Tavlin::DDXControl::OnKillFocus,
                                                        i > 0 ? m_directions[i - 1].get() : nullptr);
        m_directions[i]->SetFFormat(1, 15);
        m_directions[i]->m_value = directions[i];
        m_offsets[i] = Length(kFirstOffset + i, -100.0f, 100.0f, 0.0f);
        m_radii[i] = Length(kFirstRadius + i, 0.1f, 10000.0f, radius);
        m_pavements[i] = Length(kFirstPavement + i, 0.0f, 100.0f, pavement);
    }
    LengthField(m_inner, 0.1f, 10000.0f, 5.0f);
    LengthField(m_outer, 0.1f, 10000.0f, 10.0f);
    m_marking.m_value = 2;

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Arms"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    auto* arms = new wxChoice(this, ui::ToWindowId(IDC_ARMS));
    for (int n = 2; n <= kArms; ++n) arms->Append(std::to_string(n));
    top->Add(arms);
    column->Add(top, 0, wxALL, 6);

    // Six columns: the arm's number under the empty heading, then five edits. The IDs in the row
    // loop must follow the order of the headings.
    auto* grid = new wxFlexGridSizer(6, 4, 6);
    for (const char* head : {"", "Width", "Direction", "Offset", "Corner radius", "Pavement"})
        grid->Add(new wxStaticText(this, wxID_ANY, head));
    for (int i = 0; i < kArms; ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::Format("%d", i + 1)), 0, wxALIGN_CENTER_VERTICAL);
        for (int id : {kWidthIds[i], kFirstDirection + i, kFirstOffset + i, kFirstRadius + i, kFirstPavement + i})
            grid->Add(Edit(this, id));
    }
    column->Add(grid, 0, wxALL, 6);

    auto* ring = new wxFlexGridSizer(2, 4, 6);
    ring->Add(new wxCheckBox(this, ui::ToWindowId(IDC_ROUNDABOUT), "Roundabout"));
    ring->AddSpacer(1);
    ring->Add(new wxStaticText(this, wxID_ANY, "Inner radius"), 0, wxALIGN_CENTER_VERTICAL);
    ring->Add(Edit(this, IDC_INNER));
    ring->Add(new wxStaticText(this, wxID_ANY, "Outer radius"), 0, wxALIGN_CENTER_VERTICAL);
    ring->Add(Edit(this, IDC_OUTER));
    ring->Add(new wxStaticText(this, wxID_ANY, "Lanes"), 0, wxALIGN_CENTER_VERTICAL);
    auto* lanes = new wxChoice(this, ui::ToWindowId(IDC_LANES));
    for (int n = 1; n <= 6; ++n) lanes->Append(std::to_string(n));
    ring->Add(lanes);
    // Stays empty here; OnInitDialog puts the entries in.
    ring->Add(new wxChoice(this, ui::ToWindowId(IDC_MARKING)));
    auto* picker = new CXTPDrawColorPicker(this, IDC_MARK_COLOR);
    picker->SetColor(m_crMarking);
    ring->Add(picker);
    column->Add(ring, 0, wxALL, 6);
    SetSizer(column);
    // The texts come before SetSizeHints, which measures the labels to find the smallest size.
    KZVLib::SetupWindowTexts(this);
    column->SetSizeHints(this);

    // The base class gets plain pointers; the fields themselves remain owned by the page's
    // members.
    AddControl(&m_arms);
    for (int i = 0; i < kArms; ++i)
        for (Tavlin::DDXControl* c : std::initializer_list<Tavlin::DDXControl*>{
                 m_widths[i].get(), m_directions[i].get(), m_offsets[i].get(), m_radii[i].get(), m_pavements[i].get()})
            AddControl(c);
    for (Tavlin::DDXControl* c :
         std::initializer_list<Tavlin::DDXControl*>{&m_roundabout, &m_inner, &m_outer, &m_lanes, &m_marking})
        AddControl(c);
}

int CCrossPage::OnInitDialog()
{
    // LoadProps may have changed m_crMarking since the constructor coloured the picker.
    if (auto* picker = dynamic_cast<CXTPDrawColorPicker*>(ui::FindControl(this, IDC_MARK_COLOR)))
        picker->SetColor(m_crMarking);
    if (auto* combo = ui::FindControlAs<wxChoice>(this, IDC_MARKING)) {
        // The entries must exist before the base class runs, since an index can only select an
        // entry that is there. Their number matches the range 0 to 5 to which LoadProps and
        // StoreProps clamp the marking.
        combo->Clear();
        for (unsigned id : {123u, 124u, 125u, 139u, 140u, 141u}) combo->Append(wxString(g_LibSettings.GetString(id)));
    }
    const int result = DDXDialogBase<ui::PropertyPage>::OnInitDialog();
    // Only dashed lane lines are drawn in a ring.
    EnableDlgItem(IDC_MARKING, 0);
    EnableControls(ArmControls | RingControls);
    return result;
}

void CCrossPage::EnableControls(unsigned parts)
{
    if (parts & ArmControls) {
        const int count = m_arms.m_value + 2;
        // Arms 1 and 2 are left alone, as a crossing has at least two. Arms count from 1 and the
        // arrays from 0, so arm 3 uses index 2.
        for (int arm = 3; arm <= kArms; ++arm) {
            const int i = arm - 1;
            const int show = CrossArmShown(count, arm) ? 1 : 0;
            for (int id : {kWidthIds[i], kFirstDirection + i, kFirstOffset + i, kFirstRadius + i, kFirstPavement + i})
                ShowDlgItem(id, show);
        }
    }
    if (parts & RingControls) {
        const int on = m_roundabout.m_value != 0 ? 1 : 0;
        // IDC_MARKING is missing from this list on purpose of the rule in OnInitDialog: it stays
        // disabled with or without a ring.
        for (int id : {int(IDC_INNER), int(IDC_OUTER), int(IDC_LANES), int(IDC_MARK_COLOR)}) EnableDlgItem(id, on);
    }
}

bool CCrossPage::OnCommand(int code, int id, wxWindow* control)
{
    if (code == kColorChosen && id == IDC_MARK_COLOR) {
        auto* picker = dynamic_cast<CXTPDrawColorPicker*>(ui::FindControl(this, IDC_MARK_COLOR));
        // Choosing the same colour again does not mark the page as modified.
        if (picker && picker->GetColor() != m_crMarking) {
            m_crMarking = picker->GetColor();
            SetModified(true);
        }
        return true;
    }
    return DDXDialogBase<ui::PropertyPage>::OnCommand(code, id, control);
}

void CCrossPage::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    const int id = event.GetId();
    if (id == IDC_ARMS) EnableControls(ArmControls);
    if (id == IDC_ROUNDABOUT) EnableControls(RingControls);
    // The last direction is left out because no later one depends on it. Leaving arm 2 (ID 1014)
    // starts the loop at i = 2, which is arm 3, and the first direction refused ends it, since the
    // next would be compared with a value that was not accepted.
    if (id >= kFirstDirection && id < kFirstDirection + kArms - 1 && event.GetType() == ui::EN_KILLFOCUS) {
        // Each later direction is checked against the one before it, in order.
        for (int i = id - kFirstDirection + 1; i < kArms; ++i)
            if (!m_directions[i]->SaveAndValidate(true)) break;
    }
    SetModified(true);
}

// Only clears the mark; the sheet fetches the values through StoreProps.
bool CCrossPage::OnApply()
{
    SetModified(false);
    return true;
}

void CCrossPage::LoadProps(const CrossProps& props)
{
    // Counts become list indexes after clamping: 9 arms are taken as 6 and give index 4.
    m_arms.m_value = std::clamp(props.m_nArms, 2, kArms) - 2;
    for (int i = 0; i < kArms; ++i) {
        m_widths[i]->m_value = props.m_aWidths[i];
        m_directions[i]->m_value = props.m_aDirections[i];
        m_offsets[i]->m_value = props.m_aOffsets[i];
        m_radii[i]->m_value = props.m_aRadii[i];
        m_pavements[i]->m_value = props.m_aPavements[i];
    }
    m_roundabout.m_value = props.m_bRoundabout != 0 ? 1 : 0;
    m_inner.m_value = props.m_fInnerRadius;
    m_outer.m_value = props.m_fOuterRadius;
    m_lanes.m_value = std::clamp(props.m_nLanes, 1, 6) - 1;
    m_marking.m_value = std::clamp(props.m_nMarking, 0, 5);
    m_crMarking = props.m_crMarking;
}

void CCrossPage::StoreProps(CrossProps& props) const
{
    // The reverse of LoadProps. With nothing selected, an index of -1 gives 1 and is clamped to 2
    // arms; in the same way the lanes fall back to 1 and the marking to 0.
    props.m_nArms = std::clamp(m_arms.m_value + 2, 2, kArms);
    // The six arms are stored whatever the count is, so values of hidden arms are kept.
    for (int i = 0; i < kArms; ++i) {
        props.m_aWidths[i] = m_widths[i]->m_value;
        props.m_aDirections[i] = m_directions[i]->m_value;
        props.m_aOffsets[i] = m_offsets[i]->m_value;
        props.m_aRadii[i] = m_radii[i]->m_value;
        props.m_aPavements[i] = m_pavements[i]->m_value;
    }
    props.m_bRoundabout = m_roundabout.m_value != 0 ? 1 : 0;
    props.m_fInnerRadius = m_inner.m_value;
    props.m_fOuterRadius = m_outer.m_value;
    props.m_nLanes = std::clamp(m_lanes.m_value + 1, 1, 6);
    props.m_nMarking = std::clamp(m_marking.m_value, 0, 5);
    props.m_crMarking = m_crMarking;
}

} // namespace Zeichna
