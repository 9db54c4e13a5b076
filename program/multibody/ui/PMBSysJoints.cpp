/*
 * Builds a dialog page for the joints of a CMBSystem and moves the values of one joint between the
 * controls and the system. The selection m_nSelected is an index into m_Joints, with -1 for none,
 * and edits reach the joint through SelectedJoint. PreTranslateData copies the joint to the page
 * and PostTranslateData copies the page back. OnAdd raises m_bCopy so that these two leave out
 * what must not pass between the page and a new joint. PreviewExtents prepares the marks that
 * DrawPreviewMarks draws afterwards.
 */
#include "program/multibody/ui/PMBSysJoints.h"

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

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

constexpr uint32_t kTitle = 6332;
constexpr uint32_t kFirstTypeText = 561;
constexpr int kTypeCount = 13;
// Turns a value per radian into one per degree: 1000 Nm/rad shows as about 17.45 Nm per degree.
constexpr double kPerDegree = M_PI / 180.0;

// The parent window owns the control and destroys it. Texts that are looked up later, such as the
// point labels, need a real id; the rest take wxID_ANY.
wxStaticText* Label(wxWindow* parent, const wxString& text, int id = -1)
{
    return new wxStaticText(parent, id < 0 ? wxID_ANY : ui::ToWindowId(id), text);
}

wxTextCtrl* Edit(wxWindow* parent, int id, int width)
{
    return new wxTextCtrl(parent, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(width, -1),
                          wxTE_PROCESS_ENTER);
}

} // namespace

// The data fields know their controls only by id, so an id used here has to match the one the
// field has in the header.
CPMBSysJoints::CPMBSysJoints(wxWindow* parent)
    : CMBPageBase(parent, kTitle, "Joints", IDC_SUBSYSTEM, IDC_ELEMENT, IDC_PREVIEW)
{
    for (auto& p : m_Points) {
        p.SetRange(-100, 100);
        // m_value stays in metres; the factor only concerns what is shown. Without the display
        // unit styles used for the stiffness, the range is meant for the stored metres.
        p.SetConvFactor(g_m2Ft);
        p.SetFFormat(3, 9);
        AddControl(&p);
    }
    m_Name.SetMaxLength(256);
    AddControl(&m_Name);
    m_Friction.SetRange(0, 1000000);
    m_Friction.SetGFormat(5);
    AddControl(&m_Friction);
    // Shown per degree, stored per radian; the range holds for the shown value.
    m_Stiffness.SetRange(0, 1000000);
    // With these styles the upper limit stands for 1000000 Nm per degree, about 5.73e7 Nm/rad in
    // m_value. Without them it would hold for the stored value and entries would stop at about
    // 17453 Nm per degree.
    m_Stiffness.SetStyle(Tavlin::DDXEdit::MinInDisplayUnits | Tavlin::DDXEdit::MaxInDisplayUnits);
    m_Stiffness.SetConvFactor(kPerDegree);
    m_Stiffness.SetGFormat(8);
    AddControl(&m_Stiffness);
    for (Tavlin::DDXDouble* limit : {&m_LoLimit, &m_HiLimit}) {
        // A limit is a length or an angle depending on the joint, so no factor is set and the
        // range is practically open.
        limit->SetRange(-1e40, 1e40);
        limit->SetGFormat(9);
        AddControl(limit);
    }
    AddControl(&m_Type);

    const int unit = ConvertDialogToPixels(wxSize(44, 0)).x;
    auto* left = new wxFlexGridSizer(2, 3, 4);
    left->AddGrowableCol(1);
    auto row = [&](const wxString& label, wxWindow* control) {
        left->Add(Label(this, label), 0, wxALIGN_CENTER_VERTICAL);
        left->Add(control, 0, wxEXPAND);
    };
    row("System", MakeSubsystemCombo());
    row("Joint", MakeElementCombo());
    row("Body 1", new wxChoice(this, ui::ToWindowId(IDC_BODY1)));
    row("Body 2", new wxChoice(this, ui::ToWindowId(IDC_BODY2)));
    row("Type", new wxChoice(this, ui::ToWindowId(IDC_TYPE)));
    for (int point = 0; point < 2; ++point) {
        left->Add(Label(this, point == 0 ? "Point 1 [m]" : "Point 2 [m]",
                        point == 0 ? IDC_POINT1_LABEL : IDC_POINT2_LABEL),
                  0, wxALIGN_CENTER_VERTICAL);
        auto* xyz = new wxBoxSizer(wxHORIZONTAL);
        // Point 1 takes places 0 to 2 of kPointIds and point 2 places 3 to 5: y of point 2 is 3 *
        // 1 + 1 = 4, id 1084.
        for (int k = 0; k < 3; ++k) xyz->Add(Edit(this, kPointIds[3 * point + k], unit), 1, wxRIGHT, 2);
        left->Add(xyz, 0, wxEXPAND);
    }
    struct Value {
        const char* label;
        int id;
        int unitId;
        const char* unitText;
    };
    const Value values[] = {{"Friction", IDC_FRICTION, 1817, "N, Nm"},
                            {"Stiffness", IDC_STIFFNESS, 1816, "Nm/\u00B0"},
                            {"Lower limit", IDC_LO_LIMIT, 1814, "m, rad"},
                            {"Upper limit", IDC_HI_LIMIT, 1815, "m, rad"}};
    for (const Value& v : values) {
        left->Add(Label(this, v.label), 0, wxALIGN_CENTER_VERTICAL);
        auto* field = new wxBoxSizer(wxHORIZONTAL);
        field->Add(Edit(this, v.id, 2 * unit), 1);
        // The degree sign is not ASCII, so the text is decoded as UTF-8 explicitly and not by the
        // current locale.
        field->Add(Label(this, wxString::FromUTF8(v.unitText), v.unitId), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        left->Add(field, 0, wxEXPAND);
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
    // The window takes over the page sizer, which owns the nested ones, so nothing is deleted
    // here.
    SetSizerAndFit(page);
}

// Selection and filter are reset before the lists are filled, because the body and joint lists are
// read with m_nFilter. The base class runs last, when the lists are complete.
int CPMBSysJoints::OnInitDialog()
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
    std::vector<MBListEntry> types;
    // Entries carry the types 1 to 13 with the texts 561 to 573. PreTranslateData selects by
    // index, as type minus 1, so the order must stay without gaps.
    for (int i = 0; i < kTypeCount; ++i) types.push_back({LoadAppString(kFirstTypeText + uint32_t(i)), i + 1});
    MBFillCombo(ui::FindControl(this, IDC_TYPE), types);
    return CMBPageBase::OnInitDialog();
}

// The old selection and filter are dropped because they may mean something else in a changed
// system. The type list does not depend on the system and is not refilled.
void CPMBSysJoints::RefreshFromSystem()
{
    m_nSelected = -1;
    m_nFilter = -1;
    FillSubsystemCombo();
    FillBodyCombos();
    FillElementCombo();
    ApplyEnabling();
}

bool CPMBSysJoints::OnKillActive()
{
    if (!CMBPageBase::OnKillActive()) return false;
    // Runs only after the base class has agreed to leave the page, and only with a joint selected.
    if (m_pSystem && m_nSelected >= 0) m_pSystem->AssembleJoints(true);
    return true;
}

void CPMBSysJoints::FillBodyCombos()
{
    // Both ends of a joint are bodies, hence the 0 where the spring-damper page passes the vehicle
    // count for its second end.
    const auto bodies = m_pSystem ? MBBodyEntries(*m_pSystem, m_nFilter, 0) : std::vector<MBListEntry>{};
    MBFillCombo(ui::FindControl(this, IDC_BODY1), bodies);
    MBFillCombo(ui::FindControl(this, IDC_BODY2), bodies);
}

void CPMBSysJoints::ListElements(std::vector<ElementItem>& items) const
{
    // Needs a system, as m_pSystem is dereferenced. The texts can be moved out because the list is
    // a temporary that lives until the loop ends.
    for (MBListEntry& e : MBJointEntries(*m_pSystem, m_nFilter)) items.emplace_back(std::move(e.text), e.data);
}

// Points, joint list and Delete follow the joints of the current filter; bodies, type and Add
// follow the body count of the whole system. A subsystem without joints therefore still allows Add
// while its point fields are disabled.
void CPMBSysJoints::ApplyEnabling()
{
    const bool listed = m_pSystem && m_pSystem->GetJointCount(m_nFilter) > 0;
    for (int id : kPointIds) EnableDlgItem(id, listed);
    EnableDlgItem(IDC_ELEMENT, listed);
    EnableDlgItem(IDC_DELETE, listed);
    const bool twoBodies = m_pSystem && m_pSystem->BodyCount() >= 2;
    for (int id : {int(IDC_BODY1), int(IDC_BODY2), int(IDC_TYPE), int(IDC_ADD)}) EnableDlgItem(id, twoBodies);
}

// An index past the end reads as no selection, just like -1. The joint stays owned by m_Joints, so
// the pointer must not be kept beyond its removal.
const CMBJoint* CPMBSysJoints::SelectedJoint() const
{
    if (!m_pSystem || m_nSelected < 0 || size_t(m_nSelected) >= m_pSystem->m_Joints.size()) return nullptr;
    return m_pSystem->m_Joints[size_t(m_nSelected)].get();
}

void CPMBSysJoints::PreTranslateData(ui::DataExchange*)
{
    const CMBJoint* joint = SelectedJoint();
    // Without a joint the first entries are chosen, while points, friction, stiffness and limits
    // keep their last values, which a following Add can use.
    if (!joint) {
        m_Name.m_value.clear();
        for (int id : {IDC_BODY1, IDC_BODY2})
            if (auto* box = ui::FindControlAs<wxChoice>(this, id); box && box->GetCount() > 0) box->SetSelection(0);
        m_Type.m_value = 0;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        m_Points[size_t(k)].m_value = joint->JointPos1[k];
        m_Points[size_t(k + 3)].m_value = joint->JointPos2[k];
    }
    m_Friction.m_value = joint->m_dFriction;
    m_Stiffness.m_value = joint->m_dStiffness;
    m_LoLimit.m_value = joint->m_dLoLimit;
    m_HiLimit.m_value = joint->m_dHiLimit;
    // During Add the name, bodies and type already stand in the controls as chosen. The points and
    // numbers above are still read back from the new joint.
    if (m_bCopy) return;
    m_Name.m_value = joint->m_strName;
    MBSelectComboData(ui::FindControl(this, IDC_BODY1), joint->m_nBody1);
    MBSelectComboData(ui::FindControl(this, IDC_BODY2), joint->m_nBody2);
    // Types count from 1 and the list from 0: type 13 is index 12.
    m_Type.m_value = int32_t(joint->m_nType) - 1;
}

void CPMBSysJoints::PostTranslateData(ui::DataExchange*)
{
    if (!SelectedJoint()) return;
    CMBJoint& joint = *m_pSystem->m_Joints[size_t(m_nSelected)];
    // A new joint keeps the points AddJoint gave it, since the fields still show those of the
    // earlier selection.
    if (!m_bCopy)
        for (int k = 0; k < 3; ++k) {
            joint.JointPos1[k] = m_Points[size_t(k)].m_value;
            joint.JointPos2[k] = m_Points[size_t(k + 3)].m_value;
        }
    MBJointValues v;
    v.name = m_Name.m_value;
    v.friction = m_Friction.m_value;
    v.stiffness = m_Stiffness.m_value;
    v.loLimit = m_LoLimit.m_value;
    v.hiLimit = m_HiLimit.m_value;
    // The entry's data is stored and not its place in the list, because a filtered list numbers
    // its entries differently from the system.
    v.body1 = MBSelectedComboData(ui::FindControl(this, IDC_BODY1));
    v.body2 = MBSelectedComboData(ui::FindControl(this, IDC_BODY2));
    v.type = MBSelectedComboData(ui::FindControl(this, IDC_TYPE), 0);
    MBStoreJointValues(*m_pSystem, joint, v);
}

void CPMBSysJoints::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    if (event.GetType() == ui::EN_KILLFOCUS && SelectedJoint())
        for (int k = 0; k < 6; ++k)
            if (event.GetId() == kPointIds[k]) {
                // Place k gives point k / 3 and axis k % 3: id 1084 is k = 4, so point index 1 and
                // axis 1, the y of point 2. The field must already hold the new entry when the
                // notification arrives.
                MBSetJointPoint(*m_pSystem, m_nSelected, k / 3, k % 3, m_Points[size_t(k)].m_value);
                RepaintPage();
                break;
            }
    SetModified(true);
}

bool CPMBSysJoints::OnCommand(int code, int id, wxWindow* control)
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
    // The base class can change the filter while it handles the command; the old value tells a
    // real change from choosing the same subsystem again.
    const int32_t filter = m_nFilter;
    const bool handled = CMBPageBase::OnCommand(code, id, control);
    // Another subsystem lists other bodies.
    if (code == ui::CBN_SELCHANGE && id == IDC_SUBSYSTEM && m_nFilter != filter) {
        FillBodyCombos();
        // Selects the joint's bodies again in the refilled lists.
        UpdateData(false);
    }
    return handled;
}

// Appends a joint first and then lets the normal transfer fill it from the page, so the new index
// must be selected before UpdateData(true).
void CPMBSysJoints::OnAdd()
{
    if (!m_pSystem) return;
    const int32_t previous = m_nSelected;
    m_pSystem->AddJoint();
    m_nSelected = int32_t(m_pSystem->m_Joints.size()) - 1;
    m_bCopy = 1;
    if (UpdateData(true)) {
        FillElementCombo();
        UpdateData(false);
        SetModified(true);
        RepaintPage();
        ApplyEnabling();
    } else {
        // The entry was refused, so the appended joint goes again and the earlier selection
        // returns.
        m_pSystem->RemoveJoint(m_nSelected);
        m_nSelected = previous;
    }
    m_bCopy = 0;
}

void CPMBSysJoints::OnDelete()
{
    if (!SelectedJoint()) return;
    // Must come before the removal, while the list and m_nElementIndex still describe the same
    // joints. The picked element is used as an index only after the removal.
    const MBListPick pick = MBPickAfterDelete(MBComboEntries(m_pElementCombo), m_nElementIndex);
    m_pSystem->RemoveJoint(m_nSelected);
    m_nSelected = pick.element;
    FillElementCombo();
    UpdateData(false);
    SetModified(true);
    RepaintPage();
    ApplyEnabling();
}

// Decides in m_bMarks whether there is anything to mark, so it has to run before DrawPreviewMarks.
void CPMBSysJoints::PreviewExtents(float extents[4])
{
    const CMBJoint* joint = SelectedJoint();
    m_bMarks = joint && joint->HasBodies();
    if (!m_bMarks) {
        CMBPageBase::PreviewExtents(extents);
        return;
    }
    Tensa::Vector3d corners[8];
    // Each centre starts as the zero point of its body and the joint point as JointPos1, which
    // belongs to body 1; hence the third call names body 1 again.
    m_markCentre1 = m_markCentre2 = Tensa::Vector3d();
    m_markPoint = joint->JointPos1;
    ViewExtents(joint->m_nBody1, extents, corners, &m_markCentre1);
    ViewExtents(joint->m_nBody2, extents, corners, &m_markCentre2);
    ViewExtents(joint->m_nBody1, extents, corners, &m_markPoint);
}

void CPMBSysJoints::DrawPreviewMarks(Zeichna::DrawContext& dc)
{
    if (!m_bMarks) return;
    POINT at{};
    // The square reaches 3 pixels to each side: a point at 100, 50 gives the rectangle from 97, 47
    // to 103, 53. A point that cannot be mapped gets no square.
    if (dc.MapPoint(m_markPoint, at) && dc.GetDC())
        dc.GetDC()->FillSolidRect(RECT{at.x - 3, at.y - 3, at.x + 3, at.y + 3}, 0);
    dc.DrawLine(m_markPoint, m_markCentre1);
    dc.DrawLine(m_markPoint, m_markCentre2);
}

int CPMBSysJoints::PickElement(Zeichna::DrawContext& dc, int start)
{
    return m_pSystem ? m_pSystem->PickJoint(dc, m_nFilter, start) : -1;
}
