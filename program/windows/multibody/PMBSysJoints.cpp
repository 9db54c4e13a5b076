/*
 * Supplies what is particular to joints on a page whose ends, points and name are handled by
 * CMBTwoEndPage. Values pass between the selected joint and the fields as an MBJointValues, read
 * in PreTranslateData and stored in PostTranslateData, while the two points travel separately. For
 * the preview, PreviewExtents prepares the mark positions and m_bMarks, and DrawPreviewMarks
 * relies on both, so it has to run afterwards.
 */
#include "program/windows/multibody/PMBSysJoints.h"

#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/gdi/DC.h"
#include "platform/ui/DrawingSurface.h"
#include "program/core/AppHelpers.h"
#include "program/model/multibody/MBElementEdits.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/multibody/MBElementCombos.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

constexpr uint32_t kTitle = 6332;
// The type names are consecutive texts, 561 to 573 for types 1 to 13, so their order must follow
// the type numbers.
constexpr uint32_t kFirstTypeText = 561;
constexpr int kTypeCount = 13;
using Tensa::kDegToRad;

} // namespace

CPMBSysJoints::CPMBSysJoints(wxWindow* parent)
    : CMBTwoEndPage(parent, kTitle, "Joints", IDC_SUBSYSTEM, IDC_PREVIEW, 9, IDC_POINT1_LABEL, IDC_POINT2_LABEL)
{
    m_Friction.SetRange(0, 1000000);
    m_Friction.SetGFormat(5);
    AddControl(&m_Friction);
    // Shown per degree, stored per radian; the range holds for the shown value.
    m_Stiffness.SetRange(0, 1000000);
    m_Stiffness.SetStyle(Tavlin::DDXEdit::MinInDisplayUnits | Tavlin::DDXEdit::MaxInDisplayUnits);
    // The factor turns the stored value into the shown one: 100 Nm per radian appears as about
    // 1.745 Nm per degree.
    m_Stiffness.SetConvFactor(kDegToRad);
    m_Stiffness.SetGFormat(8);
    AddControl(&m_Stiffness);
    for (Tavlin::DDXDouble* limit : {&m_LoLimit, &m_HiLimit}) {
        // Practically no bounds, as a limit may be a length or an angle and may be negative.
        limit->SetRange(-1e40, 1e40);
        limit->SetGFormat(9);
        AddControl(limit);
    }
    AddControl(&m_Type);

    const int unit = ConvertDialogToPixels(wxSize(44, 0)).x;
    wxFlexGridSizer* left = MakeEndsGrid("Joint");
    AddRow(left, "Type", new wxChoice(this, ui::ToWindowId(IDC_TYPE)));
    AddPointRows(left, unit);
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
        left->Add(MakeLabel(v.label), 0, wxALIGN_CENTER_VERTICAL);
        auto* field = new wxBoxSizer(wxHORIZONTAL);
        field->Add(MakeEdit(v.id, 2 * unit), 1);
        // The degree sign lies outside ASCII, so the text is decoded explicitly as UTF-8.
        field->Add(MakeLabel(wxString::FromUTF8(v.unitText), v.unitId), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        left->Add(field, 0, wxEXPAND);
    }
    FinishLayout(left);
}

// The item data is the type number, one more than the row: row 0 carries type 1.
void CPMBSysJoints::FillFixedCombos()
{
    std::vector<MBListEntry> types;
    for (int i = 0; i < kTypeCount; ++i) types.push_back({LoadAppString(kFirstTypeText + uint32_t(i)), i + 1});
    MBFillCombo(ui::FindControl(this, IDC_TYPE), types);
}

void CPMBSysJoints::AfterEdits()
{
    m_pSystem->AssembleJoints(true);
}

void CPMBSysJoints::ListElements(std::vector<ElementItem>& items) const
{
    for (MBListEntry& e : MBJointEntries(*m_pSystem, m_nFilter)) items.emplace_back(std::move(e.text), e.data);
}

size_t CPMBSysJoints::ElementCount() const
{
    return m_pSystem->m_Joints.size();
}

int CPMBSysJoints::ListedCount() const
{
    return m_pSystem->GetJointCount(m_nFilter);
}

void CPMBSysJoints::ApplyEnabling()
{
    CMBTwoEndPage::ApplyEnabling();
    // Depends on the number of bodies and not on a joint being present, so a type can be chosen
    // before the first joint is added.
    EnableDlgItem(IDC_TYPE, m_pSystem && m_pSystem->BodyCount() >= BodiesNeeded());
}

// The system keeps ownership of the joint; the pointer is for use within the current call.
// HasSelection guards the index.
const CMBJoint* CPMBSysJoints::SelectedJoint() const
{
    return HasSelection() ? m_pSystem->m_Joints[size_t(m_nSelected)].get() : nullptr;
}

// Without a joint, friction, stiffness and limits keep their last values. Under m_bCopy those and
// the points come from the new joint, while name, bodies and type stay as chosen on the page.
void CPMBSysJoints::PreTranslateData(ui::DataExchange*)
{
    const CMBJoint* joint = SelectedJoint();
    if (!joint) {
        ClearEnds();
        m_Type.m_value = 0;
        return;
    }
    LoadPoints(joint->JointPos1, joint->JointPos2);
    const MBJointValues v = MBGetJointValues(*joint);
    m_Friction.m_value = v.friction;
    m_Stiffness.m_value = v.stiffness;
    m_LoLimit.m_value = v.loLimit;
    m_HiLimit.m_value = v.hiLimit;
    if (m_bCopy) return;
    ShowEnds(v.name, v.body1, v.body2);
    // Types count from 1 and combo rows from 0, so type 5 selects row 4.
    m_Type.m_value = v.type - 1;
}

void CPMBSysJoints::PostTranslateData(ui::DataExchange*)
{
    if (!SelectedJoint()) return;
    CMBJoint& joint = *m_pSystem->m_Joints[size_t(m_nSelected)];
    StorePoints(joint.JointPos1, joint.JointPos2);
    MBJointValues v;
    TakeEnds(v.name, v.body1, v.body2);
    v.friction = m_Friction.m_value;
    v.stiffness = m_Stiffness.m_value;
    v.loLimit = m_LoLimit.m_value;
    v.hiLimit = m_HiLimit.m_value;
    // Reads the item data, which is the type number itself, so the subtraction made on loading
    // needs no counterpart here.
    v.type = MBSelectedComboData(ui::FindControl(this, IDC_TYPE), 0);
    MBStoreJointValues(*m_pSystem, joint, v);
}

void CPMBSysJoints::SetPoint(int end, int axis, double value)
{
    MBSetJointPoint(*m_pSystem, m_nSelected, end, axis, value);
}

int32_t CPMBSysJoints::AddElement()
{
    m_pSystem->AddJoint();
    return int32_t(m_pSystem->m_Joints.size()) - 1;
}

void CPMBSysJoints::RemoveElement(int32_t index)
{
    m_pSystem->RemoveJoint(index);
}

// Without a joint that has its bodies, the base decides the extents and no marks are drawn.
void CPMBSysJoints::PreviewExtents(float extents[4])
{
    const CMBJoint* joint = SelectedJoint();
    m_bMarks = joint && joint->HasBodies();
    if (!m_bMarks) {
        CMBPageBase::PreviewExtents(extents);
        return;
    }
    Tensa::Vector3d corners[8];
    // The marks are set anew each time, because ViewExtents receives their addresses and leftovers
    // of the previous joint must not enter.
    m_markCentre1 = m_markCentre2 = Tensa::Vector3d();
    m_markPoint = joint->JointPos1;
    ViewExtents(joint->m_nBody1, extents, corners, &m_markCentre1);
    ViewExtents(joint->m_nBody2, extents, corners, &m_markCentre2);
    // One call takes one point, so the first body is passed again, this time with the joint point,
    // which starts from JointPos1.
    ViewExtents(joint->m_nBody1, extents, corners, &m_markPoint);
}

void CPMBSysJoints::DrawPreviewMarks(Zeichna::DrawContext& dc)
{
    if (!m_bMarks) return;
    POINT at{};
    // The square is centred on the joint and 6 pixels wide at any zoom: at x = 100 it spans 97 to
    // 103. If the point cannot be mapped, only the square is left out.
    if (dc.MapPoint(m_markPoint, at) && dc.GetDC())
        dc.GetDC()->FillSolidRect(RECT{at.x - 3, at.y - 3, at.x + 3, at.y + 3}, 0);
    dc.DrawLine(m_markPoint, m_markCentre1);
    dc.DrawLine(m_markPoint, m_markCentre2);
}

// Searches only joints that pass the filter; without a system the answer is -1, meaning none.
int CPMBSysJoints::PickElement(Zeichna::DrawContext& dc, int start)
{
    return m_pSystem ? m_pSystem->PickJoint(dc, m_nFilter, start) : -1;
}
