/*
 * Edits the position, angle and velocity of the body or subsystem described by Target(), working
 * directly on m_pSystem. The Load methods bring values from the system into the fields and the
 * Apply methods take them back; they are driven by the data exchange, by fields losing focus and
 * by the angle scroll bar. Scope, filter, selection and view direction decide what a Load or Apply
 * refers to, so after one of them changes the fields must be loaded again before the next Apply.
 * The two dialogs change properties as a whole, after which the joints are assembled, the
 * simulation is initialised and the fields are reloaded.
 */
#include "program/windows/multibody/MBSysSettings.h"

#include "platform/fw/MessageService.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/UnitTexts.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/multibody/MBViewAngles.h"
#include "program/windows/multibody/MBPedestrianData.h"
#include "program/windows/multibody/MBSysProperties.h"
#include "program/windows/multibody/PMBSysBodies.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr double kPi = 3.14159265358979323846;
using Tensa::kRadToDeg;
// The scroll bar's two ends, beside the step codes.
constexpr int kScrollLeftEnd = 6;
constexpr int kScrollRightEnd = 7;

// The limits are in the unit of the stored value and the factor leads to the displayed one: -kPi
// to kPi with kRadToDeg reads as -180 to 180 degrees. Periodic is added to the existing style bits
// so that the others survive.
void SetUpSpin(Tavlin::DDXDoubleSpin& field, double minimum, double maximum, double factor, double scale, int precision,
               bool periodic)
{
    field.SetRange(minimum, maximum);
    field.SetConvFactor(factor);
    field.SetScale(scale);
    field.SetFFormat(precision, 9);
    if (periodic) field.SetStyle(field.GetStyle() | Tavlin::DDXEdit::Periodic);
}

} // namespace

CPMBSysSettings::CPMBSysSettings(wxWindow* parent)
    : CMBPageBase(parent, kTitle, "Settings", IDC_SUBSYSTEM, IDC_BODY, IDC_PREVIEW)
{
    for (Tavlin::DDXDoubleSpin* f : {&m_x, &m_y, &m_z}) SetUpSpin(*f, -10000, 10000, g_m2Ft, 100, 3, false);
    SetUpSpin(m_phi, -kPi, kPi, kRadToDeg, 10, 1, true);
    // vxy starts at 0 because it is a speed whose direction lies in phiVel; vz has no angle beside
    // it and carries its own sign.
    SetUpSpin(m_vxy, 0, 250, g_Mps2Vel, 10, 1, false);
    SetUpSpin(m_phiVel, -kPi, kPi, kRadToDeg, 10, 1, true);
    SetUpSpin(m_vz, -1000, 1000, g_Mps2Vel, 10, 1, false);
    for (Tavlin::DDXDoubleSpin* f : {&m_vxy, &m_phiVel, &m_vz, &m_x, &m_y, &m_z, &m_phi}) AddControl(f);
    BuildLayout();
}

// Creates the windows under the ids that the field members were constructed with; an id changed in
// one place must change in the other.
void CPMBSysSettings::BuildLayout()
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(MakeSubsystemCombo(), 0, wxEXPAND | wxALL, 3);
    left->Add(MakeElementCombo(), 0, wxEXPAND | wxALL, 3);
    left->Add(MakePreview(wxSize(330, 273)), 0, wxALL, 3);
    m_pAngleScroll = new wxScrollBar(this, ui::ToWindowId(IDC_ANGLE_SCROLL), wxDefaultPosition, wxSize(330, -1));
    left->Add(m_pAngleScroll, 0, wxALL, 3);

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxButton(this, ui::ToWindowId(IDC_SYSTEM_SETTINGS), "System settings..."), 0, wxEXPAND | wxALL, 3);
    right->Add(new wxButton(this, ui::ToWindowId(IDC_BODY_DATA), "Body data..."), 0, wxEXPAND | wxALL, 3);
    right->Add(MakeViewRadios(), 0, wxALL, 3);
    // wxRB_GROUP starts a new group here. Without it the scope buttons would join the view buttons
    // made just before, and choosing a scope would clear the view.
    right->Add(new wxRadioButton(this, ui::ToWindowId(IDC_SCOPE_BODY), "One body", wxDefaultPosition, wxDefaultSize,
                                 wxRB_GROUP),
               0, wxALL, 3);
    right->Add(new wxRadioButton(this, ui::ToWindowId(IDC_SCOPE_SYSTEM), "Current system"), 0, wxALL, 3);
    auto* grid = new wxFlexGridSizer(4, 2, 4);
    // The position rows have label ids because ApplyEnabling renames them. Units that OnInitDialog
    // replaces have ids from 3001 to 3006; the degree rows need none.
    const struct {
        int edit, spin, label, unit;
        const char* name;
        const char* unitText;
    } rows[] = {
        {IDC_VXY, IDC_VXY_SPIN, wxID_ANY, 3004, "vxy:", "[km/h]"},
        {IDC_PHIVEL, IDC_PHIVEL_SPIN, wxID_ANY, wxID_ANY, "PhiVel:", "[deg]"},
        {IDC_VZ, IDC_VZ_SPIN, wxID_ANY, 3006, "vz:", "[km/h]"},
        {IDC_X, IDC_X_SPIN, IDC_LABEL_X, 3001, "xpos:", "[m]"},
        {IDC_Y, IDC_Y_SPIN, IDC_LABEL_Y, 3002, "ypos:", "[m]"},
        {IDC_Z, IDC_Z_SPIN, IDC_LABEL_Z, 3003, "zpos:", "[m]"},
        {IDC_PHI, IDC_PHI_SPIN, wxID_ANY, wxID_ANY, "Phi:", "[deg]"},
    };
    // wxID_ANY is a marker and not a control id, so it must bypass the id mapping.
    auto id = [](int n) { return n == wxID_ANY ? wxID_ANY : ui::ToWindowId(n); };
    for (const auto& row : rows) {
        grid->Add(new wxStaticText(this, id(row.label), row.name), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, ui::ToWindowId(row.edit), wxEmptyString, wxDefaultPosition, wxSize(80, -1)));
        grid->Add(new wxSpinButton(this, ui::ToWindowId(row.spin), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL));
        grid->Add(new wxStaticText(this, id(row.unit), row.unitText), 0, wxALIGN_CENTER_VERTICAL);
    }
    right->Add(grid, 0, wxALL, 3);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 0, wxALL, 3);
    row->Add(right, 0, wxALL, 3);
    SetSizerAndFit(row);

    // The toolkit's scroll events as the step codes of the angle's rule.
    const struct {
        wxEventTypeTag<wxScrollEvent> type;
        int code;
    } scrolls[] = {
        {wxEVT_SCROLL_LINEUP, ui::SB_LINEUP},         {wxEVT_SCROLL_LINEDOWN, ui::SB_LINEDOWN},
        {wxEVT_SCROLL_PAGEUP, ui::SB_PAGEUP},         {wxEVT_SCROLL_PAGEDOWN, ui::SB_PAGEDOWN},
        {wxEVT_SCROLL_THUMBTRACK, ui::SB_THUMBTRACK}, {wxEVT_SCROLL_THUMBRELEASE, ui::SB_THUMBPOSITION},
        {wxEVT_SCROLL_TOP, kScrollLeftEnd},           {wxEVT_SCROLL_BOTTOM, kScrollRightEnd},
    };
    for (const auto& s : scrolls) {
        // Copied so that the handler owns its value: the table and the loop variable are gone when
        // the bar is moved.
        const int code = s.code;
        // The bar's 0 to 360 becomes -180 to 180 degrees, so a bar position of 270 arrives as 90.
        m_pAngleScroll->Bind(s.type, [this, code](wxScrollEvent& e) { OnAngleScroll(code, e.GetPosition() - 180); });
    }
}

// The order matters: selection and filter are reset before the combos are filled, because
// ListElements reads m_nFilter, and SetScope loads fields through a target made of both. The first
// SetAngleScroll gives the bar its range.
int CPMBSysSettings::OnInitDialog()
{
    SetAngleScroll(0);
    WxDialogItemTexts texts(this);
    for (int id = 3001; id <= 3003; ++id) ReplaceWayUnitDlgItem(texts, id);
    ReplaceVelUnitDlgItem(texts, 3004);
    ReplaceVelUnitDlgItem(texts, 3006);
    m_nSelected = -1;
    m_nFilter = -1;
    FillSubsystemCombo();
    FillElementCombo();
    SetViewDirection(kViewTop);
    SetScope(kMBOneBody);
    return CMBPageBase::OnInitDialog();
}

// The displayed number is the body's place in the whole system plus one, not its place in the
// filtered list. If a filter leaves just the body at index 2, the entry starts with "3 - " and
// carries 2. A filter of -1 lets every body through.
void CPMBSysSettings::ListElements(std::vector<ElementItem>& items) const
{
    for (size_t i = 0; i < m_pSystem->BodyCount(); ++i) {
        const CMultiBodyElement& b = m_pSystem->Body(i);
        if (m_nFilter == -1 || b.System == m_nFilter)
            items.emplace_back(std::to_wstring(i + 1) + L" - " + b.m_strName, static_cast<int>(i));
    }
}

// One body can be turned but not moved or given a speed here, so the angle field is left out of
// the list and stays usable in both scopes.
void CPMBSysSettings::ApplyEnabling()
{
    const bool system = m_nScope == kMBCurrentSystem;
    for (Tavlin::DDXControl* f : std::initializer_list<Tavlin::DDXControl*>{&m_x, &m_y, &m_z, &m_vxy, &m_phiVel, &m_vz})
        f->Enable(system);
    const wchar_t* labels[2][3] = {{L"xpos:", L"ypos:", L"zpos:"}, {L"xmin:", L"ymin:", L"zmin:"}};
    // The bool picks the label row, 0 for one body and 1 for the subsystem. The label ids must be
    // consecutive for IDC_LABEL_X + i to work.
    for (int i = 0; i < 3; ++i)
        if (wxWindow* label = ui::FindControl(this, IDC_LABEL_X + i)) label->SetLabel(labels[system][i]);
    if (wxWindow* settings = ui::FindControl(this, IDC_SYSTEM_SETTINGS))
        settings->Enable(m_pSystem && m_pSystem->BodyCount() > 0);
}

// The current-system scope shows every body around the subsystem it moves.
void CPMBSysSettings::PreviewExtents(float extents[4])
{
    if (m_nScope == kMBOneBody || !m_pSystem) {
        CMBPageBase::PreviewExtents(extents);
        return;
    }
    m_pSystem->GetViewExtents(-1, m_nSelected, ViewRotation(), extents, m_markCorners, nullptr);
}

// Uses the same scope test as PreviewExtents, so that the extents belong to the bodies drawn.
// Change the two together.
void CPMBSysSettings::DrawShownBodies(Zeichna::DrawContext& dc) const
{
    if (m_nScope == kMBOneBody || !m_pSystem) {
        CMBPageBase::DrawShownBodies(dc);
        return;
    }
    m_pSystem->Draw(-1, dc, 0.0, true);
}

// Draws the box around the body as 12 lines from 24 end points. Corners 0 to 3 run round one face,
// 4 to 7 round the opposite one, and corner i is joined to i + 4. The corners must have been
// filled before this is called.
void CPMBSysSettings::DrawPreviewMarks(Zeichna::DrawContext& dc)
{
    if (m_nScope != kMBOneBody) return;
    const Tensa::Vector3d* k = m_markCorners;
    const Tensa::Vector3d edges[24] = {k[0], k[1], k[1], k[2], k[2], k[3], k[3], k[0], k[4], k[5], k[5], k[6],
                                       k[6], k[7], k[7], k[4], k[0], k[4], k[1], k[5], k[2], k[6], k[3], k[7]};
    dc.DrawLines(12, edges);
}

// Sets the field values but does not show them; the caller does that through Reformat or the
// running data exchange.
void CPMBSysSettings::LoadPosition()
{
    if (!m_pSystem) return;
    MBLoadPosition(*m_pSystem, Target(), m_Position);
    m_x.m_value = m_Position.x;
    m_y.m_value = m_Position.y;
    m_z.m_value = m_Position.z;
}

// Loads three angles, though the field holds the one that belongs to the current view. The scroll
// bar is moved along to match it.
void CPMBSysSettings::LoadOrientation()
{
    if (!m_pSystem) return;
    MBLoadAngles(*m_pSystem, Target(), m_Angles);
    m_phi.m_value = MBViewAngle(m_Angles, m_nViewDirection);
    SetAngleScroll(MBAngleScrollDegrees(m_phi.m_value));
}

// The velocity vector is split into horizontal speed, its direction and vertical speed;
// ApplyVelocity puts it together again.
void CPMBSysSettings::LoadVelocity()
{
    if (!m_pSystem) return;
    MBLoadVelocity(*m_pSystem, Target(), m_Velocity);
    const MBTravel travel = MBTravelOf(m_Velocity);
    m_vxy.m_value = travel.vxy;
    m_phiVel.m_value = travel.phiVel;
    m_vz.m_value = travel.vz;
}

// Writes the three coordinates together, so changing x also writes y and z as the fields hold
// them.
void CPMBSysSettings::ApplyPosition()
{
    if (!m_pSystem) return;
    m_Position = {m_x.m_value, m_y.m_value, m_z.m_value};
    MBApplyPosition(*m_pSystem, Target(), m_Position);
}

// Replaces one angle in m_Angles and writes the set back. The other two come from the last
// LoadOrientation, which must therefore have run for the same target.
void CPMBSysSettings::ApplyOrientation()
{
    if (!m_pSystem) return;
    MBSetViewAngle(m_Angles, m_nViewDirection, m_phi.m_value);
    MBApplyAngles(*m_pSystem, Target(), m_Angles);
}

void CPMBSysSettings::ApplyVelocity()
{
    if (!m_pSystem) return;
    m_Velocity = MBVelocityOf({m_vxy.m_value, m_phiVel.m_value, m_vz.m_value});
    MBApplyVelocity(*m_pSystem, Target(), m_Velocity);
}

// Loads when the fields are about to be shown. On a save it must do nothing, or the system's old
// values would take the place of the field values.
void CPMBSysSettings::PreTranslateData(ui::DataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate) return;
    LoadPosition();
    LoadOrientation();
    LoadVelocity();
}

// Applies after the fields have been read. Without the test, merely showing the page would write
// into the system.
void CPMBSysSettings::PostTranslateData(ui::DataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate) return;
    ApplyPosition();
    ApplyOrientation();
    ApplyVelocity();
}

// Applies an edit as soon as a field loses focus or its spin button stops. In the one-body scope
// nothing happens while no body is selected.
void CPMBSysSettings::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    if (m_nScope == kMBOneBody && m_nSelected < 0) return;
    const int code = event.GetType();
    if (code == ui::EN_KILLFOCUS || code == ui::SB_ENDSCROLL) {
        switch (event.GetId()) {
        case IDC_PHI:
        case IDC_PHI_SPIN:
            SetAngleScroll(MBAngleScrollDegrees(m_phi.m_value));
            ApplyOrientation();
            RepaintPage();
            break;
        case IDC_X:
        case IDC_X_SPIN:
        case IDC_Y:
        case IDC_Y_SPIN:
        case IDC_Z:
        case IDC_Z_SPIN:
            ApplyPosition();
            // With all bodies shown the preview stays as it is.
            if (m_nFilter != -1) RepaintPage();
            break;
        case IDC_VXY:
        case IDC_VXY_SPIN:
        case IDC_PHIVEL:
        case IDC_PHIVEL_SPIN:
        case IDC_VZ:
        case IDC_VZ_SPIN:
            if (m_nScope == kMBCurrentSystem) ApplyVelocity();
            break;
        default: break;
        }
    }
    // Reached by other notifications too, not just by those that applied something above.
    SetModified(true);
}

bool CPMBSysSettings::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED) {
        switch (id) {
        case IDC_VIEW_TOP:
        case IDC_VIEW_RIGHT:
        case IDC_VIEW_FRONT:
            // Relies on the view button ids being consecutive, in the order of the view
            // directions.
            SetViewDirection(id - IDC_VIEW_TOP);
            // The angle field means another angle in another view, so it is reloaded after the
            // direction has changed; otherwise the next apply would write the old view's angle
            // into the new one.
            LoadOrientation();
            Reformat(m_phi);
            RepaintPage();
            return true;
        case IDC_SCOPE_BODY: SetScope(kMBOneBody); return true;
        case IDC_SCOPE_SYSTEM: SetScope(kMBCurrentSystem); return true;
        case IDC_SYSTEM_SETTINGS: OnSystemSettings(); return true;
        case IDC_BODY_DATA: OnBodyData(); return true;
        default: break;
        }
    }
    return CMBPageBase::OnCommand(code, id, control);
}

// Stores the scope first, since enabling, preview and Target() read it. The radio button is set
// explicitly because OnInitDialog also calls this without a click.
void CPMBSysSettings::SetScope(int32_t scope)
{
    m_nScope = scope;
    if (auto* radio = ui::FindControlAs<wxRadioButton>(this, scope == kMBOneBody ? IDC_SCOPE_BODY : IDC_SCOPE_SYSTEM))
        radio->SetValue(true);
    ApplyEnabling();
    RepaintPage();
    LoadPosition();
    for (Tavlin::DDXControl* f : std::initializer_list<Tavlin::DDXControl*>{&m_x, &m_y, &m_z}) Reformat(*f);
    LoadOrientation();
    Reformat(m_phi);
}

// wxScrollBar reaches at most range minus thumb size, here 361 - 1 = 360, so both -180 and 180 can
// be set. The position is remembered even while there is no bar.
void CPMBSysSettings::SetAngleScroll(int position)
{
    m_nAnglePos = position;
    // The bar counts 0 to 360 for -180 to 180 degrees.
    if (m_pAngleScroll) m_pAngleScroll->SetScrollbar(position + 180, 1, 361, 10);
}

// Works out the new whole degree from the remembered position, the step code and the thumb. The
// field gets radians, 90 becoming about 1.571, and must be set before ApplyOrientation, which
// reads it.
void CPMBSysSettings::OnAngleScroll(int code, int thumb)
{
    const int position = MBAngleScrollPosition(m_nAnglePos, code, thumb);
    m_phi.m_value = position * kPi / 180;
    Reformat(m_phi);
    SetAngleScroll(position);
    ApplyOrientation();
    SetModified(true);
    RepaintPage();
}

// Edits the properties of the filtered subsystem, or of the whole system when the filter is -1.
// Cancel leaves before anything is written.
void CPMBSysSettings::OnSystemSettings()
{
    if (!m_pSystem || m_pSystem->BodyCount() == 0) return;
    CMBSysProperties dialog(nullptr);
    m_pSystem->GetSystemProperties(dialog.m_Props, m_nFilter);
    if (ui::RunModal(dialog) != wxID_OK) return;
    m_pSystem->SetSystemProperties(dialog.m_Props, m_nFilter);
    m_pSystem->AssembleJoints(true);
    m_pSystem->InitSimulation(0);
    SetModified(true);
    // Comes after the system has been changed, so the fields load its present values. Stale ones
    // would be written back by the next save.
    UpdateData(false);
    RepaintPage();
}

// Starts from the current properties and applies the answers to the filtered subsystem. The
// inertia question comes after OK, and answering no still applies the data, just without the
// recalculation.
void CPMBSysSettings::OnBodyData()
{
    if (!m_pSystem) return;
    CMBSystemProps props;
    m_pSystem->GetSystemProperties(props, m_nFilter);
    CPMBPedestrianData dialog(nullptr);
    dialog.m_age.m_value = props.m_nAge;
    dialog.m_height.m_value = props.m_dHeight;
    dialog.m_weight.m_value = props.m_dMass;
    if (ui::RunModal(dialog) != wxID_OK) return;
    MBPedestrianData data;
    // A negative age is raised to 0 before the cast; -1 would otherwise turn into 4294967295.
    data.m_nAge = static_cast<uint32_t>(std::max(dialog.m_age.m_value, 0));
    // The dialog works in metres like the properties, the pedestrian data in millimetres: 1.75
    // becomes 1750.
    data.m_dHeight = dialog.m_height.m_value * 1000; // [mm]
    data.m_dWeight = dialog.m_weight.m_value;
    const std::wstring question = MBPageText(CPMBSysBodies::kStrRecalcInertia, L"Recalculate the inertia tensor?");
    const bool recalc =
        ConfirmTaskDialog(this, question, fw::MB_YESNO, CPMBSysBodies::kRecalcInertiaAnswer) == fw::IDYES;
    m_pSystem->ApplyPedestrianData(data, recalc, dialog.m_scope.m_value == 1, m_nFilter);
    m_pSystem->AssembleJoints(true);
    m_pSystem->InitSimulation(0);
    SetModified(true);
    UpdateData(false);
    RepaintPage();
}
