/*
 * Builds a dialog page for the spring-dampers of a CMBSystem and moves the values of one element
 * between the controls and the system. The selection m_nSelected is an index into m_SpringDampers,
 * with -1 for none. Most values travel in an MBSpringDamperValues, while the two points are copied
 * directly. The first end is on a body, the second on a body or a vehicle, which shows in the
 * lists, the enabling and the preview. PreviewExtents prepares the end points that
 * DrawPreviewMarks connects.
 */
#include "program/multibody/ui/PMBSysSDampers.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/gdi/DC.h"
#include "platform/ui/DrawingSurface.h"
#include "program/app/ui/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/multibody/MBElementEdits.h"
#include "program/multibody/MBSystem.h"
#include "program/multibody/ui/MBElementCombos.h"
#include "program/vehicle/Car.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

constexpr uint32_t kTitle = 6333;
// Per radian to per degree: a stored 5729.6 Nm/rad shows as about 100 Nm per degree.
constexpr double kPerDegree = M_PI / 180.0;

wxStaticText* Label(wxWindow* parent, const wxString& text, int id = -1)
{
    return new wxStaticText(parent, id < 0 ? wxID_ANY : ui::ToWindowId(id), text);
}

// The parent window owns the field. It starts empty because the data exchange supplies the text,
// and wxTE_PROCESS_ENTER lets the field receive Enter itself.
wxTextCtrl* Edit(wxWindow* parent, int id, int width)
{
    return new wxTextCtrl(parent, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(width, -1),
                          wxTE_PROCESS_ENTER);
}

} // namespace

// Fields are set up first, then the controls they are bound to by id. The order of the left
// column's Add calls fixes the layout, as the grid fills its two columns row by row.
CPMBSysSDampers::CPMBSysSDampers(wxWindow* parent)
    : CMBPageBase(parent, kTitle, "Spring/dampers", IDC_SUBSYSTEM, IDC_ELEMENT, IDC_PREVIEW)
{
    for (auto& p : m_Points) {
        p.SetRange(-100, 100);
        p.SetConvFactor(g_m2Ft);
        p.SetFFormat(3, 8);
        AddControl(&p);
    }
    m_Name.SetMaxLength(256);
    AddControl(&m_Name);
    struct Range {
        Tavlin::DDXDouble* field;
        double maximum;
    };
    // All four start at 0, so negative entries are out of range; only the upper limit differs.
    for (const Range& r : {Range{&m_Stiffness, 1e9}, Range{&m_Damping, 1e9}, Range{&m_MaxForce, 1e12},
                           Range{&m_Preload, 1000000}}) {
        r.field->SetRange(0, r.maximum);
        r.field->SetGFormat(9);
        AddControl(r.field);
    }
    AddControl(&m_TensionOnly);
    // Shown per degree, stored per radian; the range holds for the shown value.
    for (auto* column : {&m_RotStiffness, &m_RotDamping})
        for (auto& f : *column) {
            f.SetRange(0, 1000000);
            // The shown value may reach 1000000 per degree, about 5.73e7 per radian in m_value.
            // Without these styles the limit would hold for the stored value instead.
            f.SetStyle(Tavlin::DDXEdit::MinInDisplayUnits | Tavlin::DDXEdit::MaxInDisplayUnits);
            f.SetConvFactor(kPerDegree);
            f.SetGFormat(9);
            AddControl(&f);
        }
    // The same three values return in PreTranslateData when nothing is selected, so change both
    // places together.
    m_Stiffness.m_value = 1000;
    m_Damping.m_value = 100;
    m_MaxForce.m_value = 1e9;

    const int unit = ConvertDialogToPixels(wxSize(44, 0)).x;
    auto* left = new wxFlexGridSizer(2, 3, 4);
    left->AddGrowableCol(1);
    auto row = [&](const wxString& label, wxWindow* control) {
        left->Add(Label(this, label), 0, wxALIGN_CENTER_VERTICAL);
        left->Add(control, 0, wxEXPAND);
    };
    row("System", MakeSubsystemCombo());
    row("Spring/damper", MakeElementCombo());
    row("Body 1", new wxChoice(this, ui::ToWindowId(IDC_BODY1)));
    row("Body 2", new wxChoice(this, ui::ToWindowId(IDC_BODY2)));
    for (int point = 0; point < 2; ++point) {
        left->Add(Label(this, point == 0 ? "Point 1 [m]" : "Point 2 [m]",
                        point == 0 ? IDC_POINT1_LABEL : IDC_POINT2_LABEL),
                  0, wxALIGN_CENTER_VERTICAL);
        auto* xyz = new wxBoxSizer(wxHORIZONTAL);
        for (int k = 0; k < 3; ++k) xyz->Add(Edit(this, kPointIds[3 * point + k], unit), 1, wxRIGHT, 2);
        left->Add(xyz, 0, wxEXPAND);
    }
    row("Stiffness [N/m]", Edit(this, IDC_STIFFNESS, 2 * unit));
    row("Damping [Ns/m]", Edit(this, IDC_DAMPING, 2 * unit));
    row("Maximum force [N]", Edit(this, IDC_MAX_FORCE, 2 * unit));
    row("Preload [N]", Edit(this, IDC_PRELOAD, 2 * unit));
    // Fills the label cell; without it the check box would slide into the left column and shift
    // the rows that follow.
    left->AddSpacer(0);
    left->Add(new wxCheckBox(this, ui::ToWindowId(IDC_TENSION_ONLY), "Tension only"));
    // One row per axis: stiffness on the left, damping on the right.
    left->AddSpacer(0);
    left->Add(Label(this, wxString::FromUTF8("Rotation: Nm/\u00B0, Nms/\u00B0")));
    const char* const axes[3] = {"x", "y", "z"};
    for (int k = 0; k < 3; ++k) {
        left->Add(Label(this, axes[k]), 0, wxALIGN_CENTER_VERTICAL);
        auto* pair = new wxBoxSizer(wxHORIZONTAL);
        // Both fields of a row belong to axis k, so the two id tables must list the axes in the
        // same order x, y, z.
        pair->Add(Edit(this, kRotStiffnessIds[k], unit), 1, wxRIGHT, 2);
        pair->Add(Edit(this, kRotDampingIds[k], unit), 1);
        left->Add(pair, 0, wxEXPAND);
    }

    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_ADD), "Add"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_DELETE), "Delete"));
    right->Add(buttons, 0, wxBOTTOM, 6);
    right->Add(Label(this, "Name"));
    right->Add(Edit(this, IDC_NAME, ConvertDialogToPixels(wxSize(172, 0)).x), 0, wxEXPAND | wxBOTTOM, 4);
    right->Add(MakePreview(ConvertDialogToPixels(wxSize(172, 156))), 1, wxEXPAND | wxBOTTOM, 3);
    right->Add(MakeViewRadios());

    auto* page = new wxBoxSizer(wxHORIZONTAL);
    page->Add(left, 0, wxALL, 7);
    page->Add(right, 1, wxEXPAND | wxALL, 7);
    SetSizerAndFit(page);
}

// The filter is reset before the body and element lists are read with it, and the base class
// follows once the lists are filled.
int CPMBSysSDampers::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    ReplaceWayUnitDlgItemBr(texts, IDC_POINT1_LABEL);
    ReplaceWayUnitDlgItemBr(texts, IDC_POINT2_LABEL);
    m_nSelected = -1;
    m_nFilter = -1;
    FillSubsystemCombo();
    FillBodyCombos();
    FillElementCombo();
    ApplyEnabling();
    SetViewDirection(kViewTop);
    return CMBPageBase::OnInitDialog();
}

// Indexes from the former system may mean other elements, so selection and filter start again at
// -1 before the lists are read.
void CPMBSysSDampers::RefreshFromSystem()
{
    m_nSelected = -1;
    m_nFilter = -1;
    FillSubsystemCombo();
    FillBodyCombos();
    FillElementCombo();
    ApplyEnabling();
}

bool CPMBSysSDampers::OnKillActive()
{
    if (!CMBPageBase::OnKillActive()) return false;
    // Reached only when the base class lets the page go, and skipped when no spring-damper is
    // selected.
    if (m_pSystem && m_nSelected >= 0) m_pSystem->InitSpringDampers();
    return true;
}

void CPMBSysSDampers::FillBodyCombos()
{
    // Without a system both lists are handed an empty set of entries, so the system is not
    // dereferenced.
    const bool any = m_pSystem != nullptr;
    MBFillCombo(ui::FindControl(this, IDC_BODY1), any ? MBBodyEntries(*m_pSystem, m_nFilter, 0)
                                                      : std::vector<MBListEntry>{});
    // The second end may also be on a vehicle of the project.
    MBFillCombo(ui::FindControl(this, IDC_BODY2), any ? MBBodyEntries(*m_pSystem, m_nFilter, g_nCars)
                                                      : std::vector<MBListEntry>{});
}

void CPMBSysSDampers::ListElements(std::vector<ElementItem>& items) const
{
    // Needs a system, as it is dereferenced here; the entries are temporary, so their texts are
    // moved and not copied.
    for (MBListEntry& e : MBSpringDamperEntries(*m_pSystem, m_nFilter))
        items.emplace_back(std::move(e.text), e.data);
}

// Points, element list and Delete depend on the current filter, the body lists and Add on the
// whole system. With one body and no spring-damper, Add is enabled and Delete is not.
void CPMBSysSDampers::ApplyEnabling()
{
    const bool listed = m_pSystem && m_pSystem->GetSpringDamperCount(m_nFilter) > 0;
    for (int id : kPointIds) EnableDlgItem(id, listed);
    EnableDlgItem(IDC_ELEMENT, listed);
    EnableDlgItem(IDC_DELETE, listed);
    // A body and a vehicle suffice.
    const bool anyBody = m_pSystem && m_pSystem->BodyCount() >= 1;
    for (int id : {int(IDC_BODY1), int(IDC_BODY2), int(IDC_ADD)}) EnableDlgItem(id, anyBody);
}

const CMBSpringDamper* CPMBSysSDampers::SelectedSpringDamper() const
{
    // Covers a selection left over from a longer list too: index 3 with three elements gives null.
    if (!m_pSystem || m_nSelected < 0 || size_t(m_nSelected) >= m_pSystem->m_SpringDampers.size()) return nullptr;
    return m_pSystem->m_SpringDampers[size_t(m_nSelected)].get();
}

void CPMBSysSDampers::PreTranslateData(ui::DataExchange*)
{
    const CMBSpringDamper* s = SelectedSpringDamper();
    // With nothing selected, the main values go back to their defaults for the next Add. Points,
    // rotational values, preload and the tension only mark are not touched.
    if (!s) {
        m_Name.m_value.clear();
        for (int id : {IDC_BODY1, IDC_BODY2})
            if (auto* box = ui::FindControlAs<wxChoice>(this, id); box && box->GetCount() > 0) box->SetSelection(0);
        m_Damping.m_value = 100;
        m_Stiffness.m_value = 1000;
        m_MaxForce.m_value = 1e9;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        m_Points[size_t(k)].m_value = s->JointPos1[k];
        m_Points[size_t(k + 3)].m_value = s->JointPos2[k];
    }
    // While adding, only the points come from the new element. The other controls keep what was
    // entered, which has just been stored.
    if (m_bCopy) return;
    const MBSpringDamperValues v = MBGetSpringDamperValues(*s);
    m_Name.m_value = v.name;
    for (int k = 0; k < 3; ++k) {
        m_RotDamping[size_t(k)].m_value = v.rotDamping[k];
        m_RotStiffness[size_t(k)].m_value = v.rotStiffness[k];
    }
    m_Damping.m_value = v.damping;
    m_Stiffness.m_value = v.stiffness;
    m_TensionOnly.m_value = v.tensionOnly;
    m_MaxForce.m_value = v.maxForce;
    m_Preload.m_value = v.preload;
    MBSelectComboData(ui::FindControl(this, IDC_BODY1), v.body1);
    MBSelectComboData(ui::FindControl(this, IDC_BODY2), v.body2);
}

// Page to element. The element is fetched again by index because SelectedSpringDamper returns a
// const pointer.
void CPMBSysSDampers::PostTranslateData(ui::DataExchange*)
{
    if (!SelectedSpringDamper()) return;
    CMBSpringDamper& s = *m_pSystem->m_SpringDampers[size_t(m_nSelected)];
    // The point fields still belong to the earlier selection during Add, so the new element keeps
    // the points from AddSpringDamper.
    if (!m_bCopy)
        for (int k = 0; k < 3; ++k) {
            s.JointPos1[k] = m_Points[size_t(k)].m_value;
            s.JointPos2[k] = m_Points[size_t(k + 3)].m_value;
        }
    MBSpringDamperValues v;
    v.name = m_Name.m_value;
    for (int k = 0; k < 3; ++k) {
        v.rotDamping[k] = m_RotDamping[size_t(k)].m_value;
        v.rotStiffness[k] = m_RotStiffness[size_t(k)].m_value;
    }
    v.damping = m_Damping.m_value;
    v.stiffness = m_Stiffness.m_value;
    v.tensionOnly = m_TensionOnly.m_value;
    v.maxForce = m_MaxForce.m_value;
    v.preload = m_Preload.m_value;
    // Both ends are taken as the data of the chosen entries, the counterpart of MBSelectComboData
    // above, so a filtered list does not shift them.
    v.body1 = MBSelectedComboData(ui::FindControl(this, IDC_BODY1));
    v.body2 = MBSelectedComboData(ui::FindControl(this, IDC_BODY2));
    MBStoreSpringDamperValues(*m_pSystem, s, v);
}

void CPMBSysSDampers::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    if (event.GetType() == ui::EN_KILLFOCUS && SelectedSpringDamper())
        for (int k = 0; k < 6; ++k)
            if (event.GetId() == kPointIds[k]) {
                // Stores one coordinate at once so that the repaint shows it: k = 2 is point index
                // 0, axis 2, the z of point 1. The loop stops there, as an id occurs once.
                MBSetSpringDamperPoint(*m_pSystem, m_nSelected, k / 3, k % 3, m_Points[size_t(k)].m_value);
                RepaintPage();
                break;
            }
    SetModified(true);
}

bool CPMBSysSDampers::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && id == IDC_ADD) {
        OnAdd();
        return true;
    }
    if (code == ui::BN_CLICKED && id == IDC_DELETE) {
        OnDelete();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && (id == IDC_BODY1 || id == IDC_BODY2)) {
        SetModified(true);
        return true;
    }
    // Kept to see whether the base class really changed the filter; choosing the same subsystem
    // again refills nothing.
    const int32_t filter = m_nFilter;
    const bool handled = CMBPageBase::OnCommand(code, id, control);
    // Another subsystem lists other bodies.
    if (code == ui::CBN_SELCHANGE && id == IDC_SUBSYSTEM && m_nFilter != filter) {
        FillBodyCombos();
        // The new lists need the element's two ends selected again.
        UpdateData(false);
    }
    return handled;
}

// The element is appended and selected before the transfer, because PostTranslateData writes to
// the selected one. m_bCopy stays set until both transfers are done.
void CPMBSysSDampers::OnAdd()
{
    if (!m_pSystem) return;
    const int32_t previous = m_nSelected;
    m_pSystem->AddSpringDamper();
    // Counts on the new element being the last: with four elements after the call, its index is 3.
    m_nSelected = int32_t(m_pSystem->m_SpringDampers.size()) - 1;
    m_bCopy = 1;
    if (UpdateData(true)) {
        FillElementCombo();
        UpdateData(false);
        SetModified(true);
        RepaintPage();
        ApplyEnabling();
    } else {
        // A refused entry leaves no trace: the appended element is removed and the former
        // selection restored.
        m_pSystem->RemoveSpringDamper(m_nSelected);
        m_nSelected = previous;
    }
    m_bCopy = 0;
}

void CPMBSysSDampers::OnDelete()
{
    if (!SelectedSpringDamper()) return;
    // Worked out from the list as it stood before the removal; the result is then the selection in
    // the shortened system.
    const MBListPick pick = MBPickAfterDelete(MBComboEntries(m_pElementCombo), m_nElementIndex);
    m_pSystem->RemoveSpringDamper(m_nSelected);
    m_nSelected = pick.element;
    FillElementCombo();
    UpdateData(false);
    SetModified(true);
    RepaintPage();
    ApplyEnabling();
}

void CPMBSysSDampers::PreviewExtents(float extents[4])
{
    const CMBSpringDamper* s = SelectedSpringDamper();
    // Only body 1 is required, because a second end on a vehicle has no m_pBody2 and is still
    // marked.
    m_bMarks = s && s->m_pBody1;
    if (!m_bMarks) {
        CMBPageBase::PreviewExtents(extents);
        return;
    }
    Tensa::Vector3d corners[8];
    // Each point goes with its own end, JointPos1 with body 1 and JointPos2 with body 2. They are
    // copied into members first, so a call given their address cannot alter the element.
    m_markPoint1 = s->JointPos1;
    m_markPoint2 = s->JointPos2;
    ViewExtents(s->m_nBody1, extents, corners, &m_markPoint1);
    // A vehicle end's point is taken as it stands.
    ViewExtents(s->m_nBody2, extents, corners, s->m_pBody2 ? &m_markPoint2 : nullptr);
}

// Uses what the last PreviewExtents left behind and draws nothing when that found no first body.
void CPMBSysSDampers::DrawPreviewMarks(Zeichna::DrawContext& dc)
{
    if (!m_bMarks) return;
    for (const Tensa::Vector3d& p : {m_markPoint1, m_markPoint2}) {
        POINT at{};
        // A 6 pixel square around the mapped point, 3 to each side, skipped when the point cannot
        // be mapped or there is no device context. The connecting line below does not depend on
        // this test.
        if (dc.MapPoint(p, at) && dc.GetDC())
            dc.GetDC()->FillSolidRect(RECT{at.x - 3, at.y - 3, at.x + 3, at.y + 3}, 0);
    }
    dc.DrawLine(m_markPoint1, m_markPoint2);
}

int CPMBSysSDampers::PickElement(Zeichna::DrawContext& dc, int start)
{
    // The filter is passed on so that the search is told which subsystem the page shows; without a
    // system the answer is -1, nothing picked.
    return m_pSystem ? m_pSystem->PickSpringDamper(dc, m_nFilter, start) : -1;
}
