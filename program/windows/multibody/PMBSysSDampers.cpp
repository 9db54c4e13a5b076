/*
 * Implements the page on which spring/dampers are listed, edited, added, removed and previewed.
 * Values travel from the model into the field members in PreTranslateData and back in
 * PostTranslateData, while the free functions of MBElementEdits and the system object do the
 * actual model work. The selection m_nSelected is an index into the system's m_SpringDampers, and
 * m_nFilter limits listing, counting and picking to a subsystem. PreviewExtents also prepares the
 * marks, so it has to run before DrawPreviewMarks.
 */
#include "program/windows/multibody/PMBSysSDampers.h"

#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/gdi/DC.h"
#include "platform/ui/DrawingSurface.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/multibody/MBElementEdits.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/multibody/MBElementCombos.h"
#include "program/model/vehicle/Car.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

constexpr uint32_t kTitle = 6333;
using Tensa::kDegToRad;

} // namespace

// Configures and registers the fields first, then builds the controls with the same ids. A new
// field needs both halves, and also a line in each of the two translate methods.
CPMBSysSDampers::CPMBSysSDampers(wxWindow* parent)
    : CMBTwoEndPage(parent, kTitle, "Spring/dampers", IDC_SUBSYSTEM, IDC_PREVIEW, 8, IDC_POINT1_LABEL, IDC_POINT2_LABEL)
{
    struct Range {
        Tavlin::DDXDouble* field;
        double maximum;
    };
    // Every one of these has a lower bound of zero, so neither a negative stiffness nor a negative
    // preload is within range.
    for (const Range& r :
         {Range{&m_Stiffness, 1e9}, Range{&m_Damping, 1e9}, Range{&m_MaxForce, 1e12}, Range{&m_Preload, 1000000}}) {
        r.field->SetRange(0, r.maximum);
        r.field->SetGFormat(9);
        AddControl(r.field);
    }
    AddControl(&m_TensionOnly);
    // Shown per degree, stored per radian; the range holds for the shown value.
    for (auto* column : {&m_RotStiffness, &m_RotDamping})
        for (auto& f : *column) {
            // With the conversion, the shown maximum of 1000000 Nm/° corresponds to about 5.73e7
            // Nm/rad in m_value, since one degree is 0.01745 rad. Without the two style flags the
            // limit would not be tied to the shown unit.
            f.SetRange(0, 1000000);
            f.SetStyle(Tavlin::DDXEdit::MinInDisplayUnits | Tavlin::DDXEdit::MaxInDisplayUnits);
            f.SetConvFactor(kDegToRad);
            f.SetGFormat(9);
            AddControl(&f);
        }
    // The same three starting values are set again in PreTranslateData when nothing is selected;
    // change both places together.
    m_Stiffness.m_value = 1000;
    m_Damping.m_value = 100;
    m_MaxForce.m_value = 1e9;

    // Widths derive from dialog units, so the edits scale with the dialog font instead of having a
    // fixed pixel size.
    const int unit = ConvertDialogToPixels(wxSize(44, 0)).x;
    wxFlexGridSizer* left = MakeEndsGrid("Spring/damper");
    AddPointRows(left, unit);
    AddRow(left, "Stiffness [N/m]", MakeEdit(IDC_STIFFNESS, 2 * unit));
    AddRow(left, "Damping [Ns/m]", MakeEdit(IDC_DAMPING, 2 * unit));
    AddRow(left, "Maximum force [N]", MakeEdit(IDC_MAX_FORCE, 2 * unit));
    AddRow(left, "Preload [N]", MakeEdit(IDC_PRELOAD, 2 * unit));
    // The empty cell takes the label column, which puts the check box under the edits.
    left->AddSpacer(0);
    left->Add(new wxCheckBox(this, ui::ToWindowId(IDC_TENSION_ONLY), "Tension only"));
    // One row per axis: stiffness on the left, damping on the right.
    left->AddSpacer(0);
    left->Add(MakeLabel(wxString::FromUTF8("Rotation: Nm/\u00B0, Nms/\u00B0")));
    const char* const axes[3] = {"x", "y", "z"};
    for (int k = 0; k < 3; ++k) {
        left->Add(MakeLabel(axes[k]), 0, wxALIGN_CENTER_VERTICAL);
        auto* pair = new wxBoxSizer(wxHORIZONTAL);
        pair->Add(MakeEdit(kRotStiffnessIds[k], unit), 1, wxRIGHT, 2);
        pair->Add(MakeEdit(kRotDampingIds[k], unit), 1);
        left->Add(pair, 0, wxEXPAND);
    }
    FinishLayout(left);
}

// Runs InitSpringDampers on the whole system, not just on the selected element, and needs
// m_pSystem to be set.
void CPMBSysSDampers::AfterEdits()
{
    m_pSystem->InitSpringDampers();
}

// The second end may also be on a vehicle of the project.
int32_t CPMBSysSDampers::SecondEndVehicles() const
{
    return g_nCars;
}

// Uses the same filter as ListedCount, so the list and the count refer to the same subsystem.
void CPMBSysSDampers::ListElements(std::vector<ElementItem>& items) const
{
    for (MBListEntry& e : MBSpringDamperEntries(*m_pSystem, m_nFilter)) items.emplace_back(std::move(e.text), e.data);
}

size_t CPMBSysSDampers::ElementCount() const
{
    return m_pSystem->m_SpringDampers.size();
}

int CPMBSysSDampers::ListedCount() const
{
    return m_pSystem->GetSpringDamperCount(m_nFilter);
}

// The vector keeps ownership, so the pointer is good only until the element is removed. The index
// is used unchecked once HasSelection says yes.
const CMBSpringDamper* CPMBSysSDampers::SelectedSpringDamper() const
{
    return HasSelection() ? m_pSystem->m_SpringDampers[size_t(m_nSelected)].get() : nullptr;
}

// Without a selection the ends are cleared and three values return to their defaults, while
// preload, tension only and the rotational values keep their contents.
void CPMBSysSDampers::PreTranslateData(ui::DataExchange*)
{
    const CMBSpringDamper* s = SelectedSpringDamper();
    if (!s) {
        ClearEnds();
        m_Damping.m_value = 100;
        m_Stiffness.m_value = 1000;
        m_MaxForce.m_value = 1e9;
        return;
    }
    LoadPoints(s->JointPos1, s->JointPos2);
    // In copy mode only the points are taken from the model; name, bodies and all values stay as
    // the members hold them.
    if (m_bCopy) return;
    const MBSpringDamperValues v = MBGetSpringDamperValues(*s);
    ShowEnds(v.name, v.body1, v.body2);
    for (int k = 0; k < 3; ++k) {
        m_RotDamping[size_t(k)].m_value = v.rotDamping[k];
        m_RotStiffness[size_t(k)].m_value = v.rotStiffness[k];
    }
    m_Damping.m_value = v.damping;
    m_Stiffness.m_value = v.stiffness;
    m_TensionOnly.m_value = v.tensionOnly;
    m_MaxForce.m_value = v.maxForce;
    m_Preload.m_value = v.preload;
}

// Mirrors PreTranslateData, and does nothing without a selection. A value added to one has to be
// added to the other, or an edit would be lost or overwritten.
void CPMBSysSDampers::PostTranslateData(ui::DataExchange*)
{
    if (!SelectedSpringDamper()) return;
    // The element is fetched again by index because SelectedSpringDamper returns a const pointer.
    CMBSpringDamper& s = *m_pSystem->m_SpringDampers[size_t(m_nSelected)];
    // The points go straight into the element, while the names, bodies and coefficients are
    // gathered in v and stored in one call at the end.
    StorePoints(s.JointPos1, s.JointPos2);
    MBSpringDamperValues v;
    TakeEnds(v.name, v.body1, v.body2);
    for (int k = 0; k < 3; ++k) {
        v.rotDamping[k] = m_RotDamping[size_t(k)].m_value;
        v.rotStiffness[k] = m_RotStiffness[size_t(k)].m_value;
    }
    v.damping = m_Damping.m_value;
    v.stiffness = m_Stiffness.m_value;
    v.tensionOnly = m_TensionOnly.m_value;
    v.maxForce = m_MaxForce.m_value;
    v.preload = m_Preload.m_value;
    MBStoreSpringDamperValues(*m_pSystem, s, v);
}

void CPMBSysSDampers::SetPoint(int end, int axis, double value)
{
    MBSetSpringDamperPoint(*m_pSystem, m_nSelected, end, axis, value);
}

int32_t CPMBSysSDampers::AddElement()
{
    m_pSystem->AddSpringDamper();
    // The returned index relies on the system appending the new element at the end of the vector.
    return int32_t(m_pSystem->m_SpringDampers.size()) - 1;
}

void CPMBSysSDampers::RemoveElement(int32_t index)
{
    m_pSystem->RemoveSpringDamper(index);
}

// Decides whether there is anything to mark: an element must be selected and its first end must
// have a body. Otherwise the page base's default extents are used and the marks stay off.
void CPMBSysSDampers::PreviewExtents(float extents[4])
{
    const CMBSpringDamper* s = SelectedSpringDamper();
    m_bMarks = s && s->m_pBody1;
    if (!m_bMarks) {
        CMBPageBase::PreviewExtents(extents);
        return;
    }
    Tensa::Vector3d corners[8];
    // The marks are copies handed on by address, so working on them leaves the element's own
    // points unchanged.
    m_markPoint1 = s->JointPos1;
    m_markPoint2 = s->JointPos2;
    ViewExtents(s->m_nBody1, extents, corners, &m_markPoint1);
    // A vehicle end's point is taken as it stands.
    ViewExtents(s->m_nBody2, extents, corners, s->m_pBody2 ? &m_markPoint2 : nullptr);
}

void CPMBSysSDampers::DrawPreviewMarks(Zeichna::DrawContext& dc)
{
    if (!m_bMarks) return;
    for (const Tensa::Vector3d& p : {m_markPoint1, m_markPoint2}) {
        POINT at{};
        // Draws a black square of six pixels around the point: one mapped to (100, 50) fills 97 to
        // 103 across and 47 to 53 down. A point that cannot be mapped gets no square.
        if (dc.MapPoint(p, at) && dc.GetDC())
            dc.GetDC()->FillSolidRect(RECT{at.x - 3, at.y - 3, at.x + 3, at.y + 3}, 0);
    }
    dc.DrawLine(m_markPoint1, m_markPoint2);
}

// Returns -1 when there is no system; start is passed on to the system's search.
int CPMBSysSDampers::PickElement(Zeichna::DrawContext& dc, int start)
{
    return m_pSystem ? m_pSystem->PickSpringDamper(dc, m_nFilter, start) : -1;
}
