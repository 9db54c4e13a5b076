/*
 * Builds the three property pages of a street and carries their values between dialog controls and
 * property objects. Each constructor takes start values from g_LibSettings, lays out the controls
 * and binds the DDX fields; LoadProps can then replace those values, and StoreProps copies them
 * out again. Loading and storing touch the members, not the controls. An edit reaches
 * ControlNotify, a chosen colour reaches OnCommand, and both mark the page as modified until
 * OnApply clears the mark. Of the three pages, only the general one writes to the settings when
 * applied.
 */
#include "zeichna/survey/ui/RoadPages.h"

#include "kzvlib/WindowTexts.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "zeichna/propui/ui/DrawColorPicker.h"
#include "zeichna/survey/RoadPageRules.h"
#include "zeichna/survey/RoadProps.h"
#include "zeichna/survey/StreetProps.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>

namespace Zeichna {

namespace {

// The colour button's notice of a chosen colour.
constexpr int kColorChosen = 10028;
// Indices for GetColor. Writing does not use them: CRoadGenPage::OnApply stores the same colours
// by name under COLORS.
constexpr int kColorRoad = 1;
constexpr int kColorMark = 2;
constexpr int kColorPavement = 3;

wxString Text(unsigned id)
{
    return wxString(g_LibSettings.GetString(id));
}

// The conversion factor is read while a page is being constructed, so a page that is already open
// keeps the unit it started with.
void LengthField(Tavlin::DDXFloat& field, float lo, float hi)
{
    field.SetRange(lo, hi);
    field.SetConvFactor(static_cast<float>(g_LibSettings.GetLengthFactor()));
    field.SetFFormat(2, 15);
}

std::wstring LengthUnit()
{
    // One string serves as input and output: the pattern goes in and the unit text comes back in
    // its place.
    std::wstring text = L"%s";
    g_LibSettings.GetUnitTextString(&text, 0);
    return text;
}

// A row of label, edit and unit in a grid of three columns.
void EditRow(wxWindow* page, wxFlexGridSizer* grid, const wxString& label, int id, int unitId = wxID_ANY)
{
    grid->Add(new wxStaticText(page, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(page, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(80, -1)));
    grid->Add(new wxStaticText(page, unitId == wxID_ANY ? wxID_ANY : ui::ToWindowId(unitId), LengthUnit()), 0,
              wxALIGN_CENTER_VERTICAL);
}

CXTPDrawColorPicker* Picker(wxWindow* page, int id)
{
    // Yields null both when the page has no such control and when the control is of another class,
    // so callers test the result before using it.
    return dynamic_cast<CXTPDrawColorPicker*>(ui::FindControl(page, id));
}

// The colour a button now shows, when it differs from the page's copy.
bool TakeColor(wxWindow* page, int id, COLORREF& color)
{
    CXTPDrawColorPicker* picker = Picker(page, id);
    // Picking the same colour again reports no change, which keeps the page from being marked as
    // modified for nothing. A missing button is treated the same way and leaves color untouched.
    if (!picker || picker->GetColor() == color) return false;
    color = picker->GetColor();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

CRoadGenPage::CRoadGenPage(wxWindow* parent) : DDXDialogBase<ui::PropertyPage>(parent, Text(kTitle))
{
    // Any stored number other than 0 counts as filled, and a missing entry does too, because the
    // default is 1.
    m_fill.m_value = g_LibSettings.GetProfileInt(L"RPARAS", L"FILLED", 1) != 0 ? 1 : 0;
    m_gap.m_value = ReadRoadLength(g_LibSettings, L"RGSPACE", L"9.0", L"25.0");
    m_dash.m_value = ReadRoadLength(g_LibSettings, L"RGLEN", L"6.0", L"15.0");
    LengthField(m_gap, 0.1f, 200.0f);
    LengthField(m_dash, 0.1f, 200.0f);
    // The colours come from the library settings and not from a road; LoadProps leaves them alone,
    // so the buttons show these values for an opened road as well.
    m_crRoad = g_LibSettings.GetColor(kColorRoad);
    m_crPavement = g_LibSettings.GetColor(kColorPavement);
    m_crMark = g_LibSettings.GetColor(kColorMark);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxCheckBox(this, ui::ToWindowId(IDC_FILL), "Fill areas"), 0, wxALL, 6);
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    EditRow(this, grid, "Gap", IDC_GAP, IDC_UNIT1);
    EditRow(this, grid, "Dash", IDC_DASH, IDC_UNIT2);
    const struct {
        const char* label;
        int id;
        COLORREF color;
    } colors[] = {{"Road", IDC_ROAD_COLOR, m_crRoad},
                  {"Pavement", IDC_PAVEMENT_COLOR, m_crPavement},
                  {"Marking", IDC_MARK_COLOR, m_crMark}};
    for (const auto& c : colors) {
        grid->Add(new wxStaticText(this, wxID_ANY, c.label), 0, wxALIGN_CENTER_VERTICAL);
        auto* picker = new CXTPDrawColorPicker(this, c.id);
        picker->SetColor(c.color);
        grid->Add(picker);
        // Fills the third column, which holds the unit in the rows above. Without it the next
        // label would slip into this row.
        grid->AddSpacer(1);
    }
    column->Add(grid, 0, wxALL, 6);
    SetSizer(column);
    KZVLib::SetupWindowTexts(this);
    // Follows SetupWindowTexts so that the minimum size is worked out from the texts the controls
    // have by then.
    column->SetSizeHints(this);
    for (Tavlin::DDXControl* c : std::initializer_list<Tavlin::DDXControl*>{&m_fill, &m_gap, &m_dash}) AddControl(c);
}

int CRoadGenPage::OnInitDialog()
{
    return DDXDialogBase<ui::PropertyPage>::OnInitDialog();
}

bool CRoadGenPage::OnCommand(int code, int id, wxWindow* control)
{
    // A notice from one of the three buttons is answered with true even if the colour stayed the
    // same. Other ids leave color null and go on to the base class.
    if (code == kColorChosen) {
        COLORREF* color = id == IDC_ROAD_COLOR       ? &m_crRoad
                          : id == IDC_PAVEMENT_COLOR ? &m_crPavement
                          : id == IDC_MARK_COLOR     ? &m_crMark
                                                     : nullptr;
        if (color) {
            if (TakeColor(this, id, *color)) SetModified(true);
            return true;
        }
    }
    return DDXDialogBase<ui::PropertyPage>::OnCommand(code, id, control);
}

void CRoadGenPage::ControlNotify(Tavlin::ControlEvent&, bool)
{
    SetModified(true);
}

bool CRoadGenPage::OnApply()
{
    // The colours are settings of the library: the roads built from now on
    // take them.
    g_LibSettings.WriteProfileString(L"COLORS", L"ROADCOLOR", FormatRoadColor(m_crRoad));
    g_LibSettings.WriteProfileString(L"COLORS", L"PAVEMENTCOLOR", FormatRoadColor(m_crPavement));
    g_LibSettings.WriteProfileString(L"COLORS", L"MARKCOLOR", FormatRoadColor(m_crMark));
    // Gap and dash go back under the keys the constructor reads, so the next page that is built
    // starts with them.
    WriteRoadLength(g_LibSettings, L"RGSPACE", m_gap.m_value);
    WriteRoadLength(g_LibSettings, L"RGLEN", m_dash.m_value);
    g_LibSettings.WriteProfileInt(L"RPARAS", L"FILLED", m_fill.m_value);
    // Comes after the writes on purpose: when the last modified page is cleared, the sheet
    // rebuilds the road, and that road has to find the new colours in the settings.
    SetModified(false);
    return true;
}

// Colours are left out here and in StoreProps, since they travel through the library settings and
// not through the road's properties.
void CRoadGenPage::LoadProps(const RoadProps& props)
{
    m_fill.m_value = props.m_bFill != 0 ? 1 : 0;
    m_gap.m_value = props.m_fGap;
    m_dash.m_value = props.m_fDash;
}

void CRoadGenPage::StoreProps(RoadProps& props) const
{
    props.m_bFill = m_fill.m_value != 0 ? 1 : 0;
    props.m_fGap = m_gap.m_value;
    props.m_fDash = m_dash.m_value;
}

// ---------------------------------------------------------------------------

CRoadMarkPage::CRoadMarkPage(wxWindow* parent) : DDXDialogBase<ui::PropertyPage>(parent, Text(kTitle))
{
    // The value is a list index that starts at 0, so 1 selects the entry "2" and a new street
    // begins with two lanes.
    m_lanes.m_value = 1;
    const float lane = ReadRoadLength(g_LibSettings, L"MPWIDTH", L"3.0", L"12.0");
    for (int i = 0; i < 8; ++i) {
        // The margins at both ends start at zero width; the six lanes between them share the
        // stored default.
        m_widths[i].m_value = (i == 0 || i == 7) ? 0.0f : lane;
        LengthField(m_widths[i], 0.0f, 100.0f);
    }
    for (int k = 0; k < 7; ++k) m_markings[k].m_value = (k == 0 || k == 6) ? 0 : 2;
    const COLORREF mark = g_LibSettings.GetColor(kColorMark);
    // Has to be done before the rows are laid out, because markRow copies each line's colour into
    // its button.
    std::fill(std::begin(m_colors), std::end(m_colors), mark);

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(this, wxID_ANY, "Lanes"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    auto* lanes = new wxChoice(this, ui::ToWindowId(IDC_LANES));
    for (int n = 1; n <= StreetProps::kMaxLanes; ++n) lanes->Append(std::to_string(n));
    top->Add(lanes);
    top->Add(new wxStaticText(this, ui::ToWindowId(IDC_UNIT), LengthUnit()), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
    column->Add(top, 0, wxALL, 6);

    // From the left edge down to the right, as the road is seen on the plan.
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    // Both row helpers add exactly four cells, using spacers for the columns they leave blank. A
    // row with fewer would shift everything below it in the grid.
    auto markRow = [&](int line) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::Format("Line %d", line)), 0, wxALIGN_CENTER_VERTICAL);
        grid->AddSpacer(1);
        grid->Add(new wxChoice(this, ui::ToWindowId(m_markings[line].GetCtrlId())));
        auto* picker = new CXTPDrawColorPicker(this, kColorIds[line]);
        picker->SetColor(m_colors[line]);
        grid->Add(picker);
    };
    auto widthRow = [&](int i, const wxString& label) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, ui::ToWindowId(m_widths[i].GetCtrlId()), wxString(), wxDefaultPosition,
                                 wxSize(70, -1)));
        grid->AddSpacer(1);
        grid->AddSpacer(1);
    };
    widthRow(7, "Left margin");
    markRow(6);
    for (int i = 6; i >= 1; --i) {
        widthRow(i, wxString::Format("Lane %d", i));
        if (i > 1) markRow(i - 1);
    }
    markRow(0);
    widthRow(0, "Right margin");
    column->Add(grid, 0, wxALL, 6);
    SetSizer(column);
    KZVLib::SetupWindowTexts(this);
    column->SetSizeHints(this);
    AddControl(&m_lanes);
    for (auto& w : m_widths) AddControl(&w);
    for (auto& m : m_markings) AddControl(&m);
}

int CRoadMarkPage::OnInitDialog()
{
    for (int k = 0; k < 7; ++k) {
        // LoadProps changes only m_colors, so the buttons coloured in the constructor are brought
        // up to date here.
        if (CXTPDrawColorPicker* picker = Picker(this, kColorIds[k])) picker->SetColor(m_colors[k]);
        auto* combo = ui::FindControlAs<wxChoice>(this, m_markings[k].GetCtrlId());
        if (!combo) continue;
        // Emptying the list first keeps the six entries from piling up if this runs again.
        combo->Clear();
        for (unsigned id : {123u, 124u, 125u, 139u, 140u, 141u}) combo->Append(Text(id));
    }
    // The lists are filled before the base class runs, since a wxChoice can only select an index
    // that exists. EnableLanes comes last and works from the lane count.
    const int result = DDXDialogBase<ui::PropertyPage>::OnInitDialog();
    EnableLanes();
    return result;
}

void CRoadMarkPage::EnableLanes()
{
    for (int i = 1; i <= 5; ++i) {
        const int on = LaneControlsEnabled(m_lanes.m_value, i) ? 1 : 0;
        EnableDlgItem(m_widths[i + 1].GetCtrlId(), on);
        EnableDlgItem(m_markings[i].GetCtrlId(), on);
    }
}

bool CRoadMarkPage::OnCommand(int code, int id, wxWindow* control)
{
    if (code == kColorChosen) {
        // The position of the id in kColorIds is the line number. An id that is not in the table
        // drops out of the loop and goes to the base class.
        for (int k = 0; k < 7; ++k) {
            if (id != kColorIds[k]) continue;
            if (TakeColor(this, id, m_colors[k])) SetModified(true);
            return true;
        }
    }
    return DDXDialogBase<ui::PropertyPage>::OnCommand(code, id, control);
}

void CRoadMarkPage::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    if (event.GetId() == IDC_LANES) EnableLanes();
    SetModified(true);
}

// There is nothing to save at this point. Clearing the mark lets the sheet rebuild the road once
// no page is modified, and the values are then fetched through StoreProps.
bool CRoadMarkPage::OnApply()
{
    SetModified(false);
    return true;
}

void CRoadMarkPage::LoadProps(const StreetProps& props)
{
    // Turns a count into a list index after forcing it into range: 4 lanes give index 3, and a
    // stored 0 is raised to 1 and gives index 0.
    m_lanes.m_value = std::clamp(props.m_nLanes, 1, StreetProps::kMaxLanes) - 1;
    for (int i = 0; i < 8; ++i) m_widths[i].m_value = props.m_aWidths[i];
    for (int k = 0; k < 7; ++k) {
        m_markings[k].m_value = props.m_aMarkings[k];
        m_colors[k] = props.m_aLineColors[k];
    }
}

void CRoadMarkPage::StoreProps(StreetProps& props) const
{
    // The reverse of LoadProps. With nothing selected the index is -1, the sum is 0, and the clamp
    // still stores one lane.
    props.m_nLanes = std::clamp(m_lanes.m_value + 1, 1, StreetProps::kMaxLanes);
    for (int i = 0; i < 8; ++i) props.m_aWidths[i] = m_widths[i].m_value;
    for (int k = 0; k < 7; ++k) {
        props.m_aMarkings[k] = m_markings[k].m_value;
        props.m_aLineColors[k] = m_colors[k];
    }
}

// ---------------------------------------------------------------------------

CStreetPage::CStreetPage(wxWindow* parent) : DDXDialogBase<ui::PropertyPage>(parent, Text(kTitle))
{
    m_length.m_value = ReadRoadLength(g_LibSettings, L"RSPLEN", L"50.0", L"150.0");
    m_radius.m_value = ReadRoadLength(g_LibSettings, L"RSPRAD", L"100.0", L"300.0");
    m_leftWidth.m_value = ReadRoadLength(g_LibSettings, L"RSPPWL", L"1.0", L"3.0");
    m_rightWidth.m_value = ReadRoadLength(g_LibSettings, L"RSPPWR", L"1.0", L"3.0");
    m_straight.m_value = 1;
    // The length may be negative, whereas the radius starts at 1 and so cannot become zero.
    LengthField(m_length, -20000.0f, 20000.0f);
    LengthField(m_radius, 1.0f, 20000.0f);
    LengthField(m_leftWidth, 0.0f, 60.0f);
    LengthField(m_rightWidth, 0.0f, 60.0f);

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    EditRow(this, grid, "Length", IDC_LENGTH, 1001);
    EditRow(this, grid, "Radius", IDC_RADIUS, 1002);
    column->Add(grid, 0, wxALL, 6);
    column->Add(new wxCheckBox(this, ui::ToWindowId(IDC_STRAIGHT), "Straight"), 0, wxALL, 6);
    column->Add(new wxCheckBox(this, ui::ToWindowId(IDC_ROUNDED), "Rounded corners"), 0, wxALL, 6);
    auto* pavements = new wxFlexGridSizer(4, 4, 6);
    const struct {
        const char* label;
        int check, edit, unit;
    } rows[] = {{"Left pavement", IDC_LEFT_PAVEMENT, IDC_LEFT_WIDTH, 1003},
                {"Right pavement", IDC_RIGHT_PAVEMENT, IDC_RIGHT_WIDTH, 1004}};
    for (const auto& r : rows) {
        pavements->Add(new wxCheckBox(this, ui::ToWindowId(r.check), r.label), 0, wxALIGN_CENTER_VERTICAL);
        pavements->Add(new wxTextCtrl(this, ui::ToWindowId(r.edit), wxString(), wxDefaultPosition, wxSize(70, -1)));
        pavements->Add(new wxStaticText(this, ui::ToWindowId(r.unit), LengthUnit()), 0, wxALIGN_CENTER_VERTICAL);
        // The grid has four columns but a pavement row needs three, so the spacer completes the
        // row.
        pavements->AddSpacer(1);
    }
    column->Add(pavements, 0, wxALL, 6);
    SetSizer(column);
    KZVLib::SetupWindowTexts(this);
    column->SetSizeHints(this);
    for (Tavlin::DDXControl* c :
         std::initializer_list<Tavlin::DDXControl*>{&m_length, &m_radius, &m_straight, &m_rounded, &m_leftPavement,
                                                    &m_leftWidth, &m_rightPavement, &m_rightWidth})
        AddControl(c);
}

int CStreetPage::OnInitDialog()
{
    // The base class runs first, so that EnableControls has the last word on which controls are
    // usable.
    const int result = DDXDialogBase<ui::PropertyPage>::OnInitDialog();
    EnableControls();
    return result;
}

// Radius and rounded corners apply to a curve only, and each pavement width follows its own check
// box. It reads the members, so they have to be current when it is called.
void CStreetPage::EnableControls()
{
    const int curved = m_straight.m_value == 0 ? 1 : 0;
    EnableDlgItem(IDC_RADIUS, curved);
    EnableDlgItem(IDC_ROUNDED, curved);
    EnableDlgItem(IDC_LEFT_WIDTH, m_leftPavement.m_value != 0 ? 1 : 0);
    EnableDlgItem(IDC_RIGHT_WIDTH, m_rightPavement.m_value != 0 ? 1 : 0);
}

void CStreetPage::ClampArcLength()
{
    // The qualified name picks the free function; without it the member of the same name would be
    // found. The limit depends on the radius too, which is why leaving either field leads here.
    const float length = Zeichna::ClampArcLength(m_straight.m_value != 0, m_length.m_value, m_radius.m_value);
    // An unchanged length returns early and the edit is not rewritten.
    if (length == m_length.m_value) return;
    m_length.m_value = length;
    m_length.UpdateData(false);
}

void CStreetPage::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    const int id = event.GetId();
    // Waits until the focus leaves the field, so that a number still being typed is not cut short.
    if ((id == IDC_LENGTH || id == IDC_RADIUS) && event.GetType() == ui::EN_KILLFOCUS) ClampArcLength();
    if (id == IDC_STRAIGHT && m_straight.m_value != 0 && m_rounded.m_value != 0) {
        // Only a curve has corners to round.
        m_rounded.m_value = 0;
        m_rounded.UpdateData(false);
    }
    // Comes after the rounded flag is cleared: the box is unticked first and then disabled, so a
    // straight street does not show a tick that cannot be removed.
    if (id == IDC_STRAIGHT || id == IDC_LEFT_PAVEMENT || id == IDC_RIGHT_PAVEMENT) EnableControls();
    SetModified(true);
}

bool CStreetPage::OnApply()
{
    SetModified(false);
    return true;
}

// Flags are reduced to 0 or 1, so any other non-zero value in the properties shows as ticked.
void CStreetPage::LoadProps(const StreetProps& props)
{
    m_length.m_value = props.m_fLength;
    m_radius.m_value = props.m_fRadius;
    m_straight.m_value = props.m_bStraight != 0 ? 1 : 0;
    m_rounded.m_value = props.m_bRounded != 0 ? 1 : 0;
    m_leftPavement.m_value = props.m_bLeftPavement != 0 ? 1 : 0;
    m_rightPavement.m_value = props.m_bRightPavement != 0 ? 1 : 0;
    m_leftWidth.m_value = props.m_fLeftPavementWidth;
    m_rightWidth.m_value = props.m_fRightPavementWidth;
}

void CStreetPage::StoreProps(StreetProps& props) const
{
    props.m_fLength = m_length.m_value;
    props.m_fRadius = m_radius.m_value;
    props.m_bStraight = m_straight.m_value != 0 ? 1 : 0;
    // Uses the straight flag stored one line earlier, so the order matters. A straight street is
    // stored without rounded corners even if the field still says 1, as it can after LoadProps.
    props.m_bRounded = props.m_bStraight ? 0 : (m_rounded.m_value != 0 ? 1 : 0);
    props.m_bLeftPavement = m_leftPavement.m_value != 0 ? 1 : 0;
    props.m_bRightPavement = m_rightPavement.m_value != 0 ? 1 : 0;
    props.m_fLeftPavementWidth = m_leftWidth.m_value;
    props.m_fRightPavementWidth = m_rightWidth.m_value;
}

} // namespace Zeichna
