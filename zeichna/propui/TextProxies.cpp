/*
 * Connects property grid items to texts and splines and provides two font helpers. The text proxy
 * holds back position and font, while its other values go to the entity in SetValue. The spline
 * proxy works on copies of the points, flags, degree and tolerance, and remembers one current
 * control point and one current fit point, which the coordinate items refer to. Its OnValueChanged
 * updates those copies during editing; Apply writes them to the spline, refits it and loads the
 * copies afresh. The spline must outlive its proxy, whose destructor still calls it.
 */
#include "zeichna/propui/TextProxies.h"

#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/entities/DxfText.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace Zeichna {

namespace {

using Tensa::kRadToDeg;

// Converts between stored and shown lengths: multiply to show, divide to store.
double LengthFactor()
{
    return g_LibSettings.GetLengthFactor();
}

// Axis 0 is x, 1 is y and anything else is z. The float versions serve text positions and fit
// points, the double ones below control points and tangents.
float& Component(Tensa::Vector3f& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
float Component(const Tensa::Vector3f& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
double& Component(Tensa::Vector3d& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
double Component(const Tensa::Vector3d& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}

// The count stops at the array's end, so a name that fills it without a terminating null is not
// read past its bounds.
size_t FaceLength(const gdi::LOGFONTW& font)
{
    size_t n = 0;
    while (n < std::size(font.lfFaceName) && font.lfFaceName[n]) ++n;
    return n;
}

} // namespace

std::wstring FontDescription(const gdi::LOGFONTW& font)
{
    std::wstring text(font.lfFaceName, FaceLength(font));
    // Exactly 700 counts as bold; a weight of 600 or 800 adds nothing. A bold italic font reads
    // "Name; bold; italic".
    if (font.lfWeight == 700) text += L"; bold";
    if (font.lfItalic) text += L"; italic";
    return text;
}

// Compares field by field instead of the raw structure, because characters after the name's
// terminator may differ between equal fonts. The lengths are checked before wmemcmp, so n is valid
// for both names.
bool SameFont(const gdi::LOGFONTW& a, const gdi::LOGFONTW& b)
{
    const size_t n = FaceLength(a);
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily && n == FaceLength(b) &&
           std::wmemcmp(a.lfFaceName, b.lfFaceName, n) == 0;
}

// --- texts ---

PropertiesDlgModel::TempText::TempText(CDxfText* text) : TempObj(text)
{
    m_position = text->GetPosition();
    m_font = text->GetFont();
}

CDxfText* PropertiesDlgModel::TempText::Text() const
{
    return static_cast<CDxfText*>(m_pEntity);
}

bool PropertiesDlgModel::TempText::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    // Must precede the cast below, which is valid only for another text proxy.
    if (other.GetProxyKind() != PropKindText) return TempObj::IsEqual(other, id, data);
    const auto& text = static_cast<const TempText&>(other);
    switch (id) {
    case CDxfText::PropContents: return Text()->GetContents() == text.Text()->GetContents();
    // Font and position are compared in the proxies' copies, since pending edits are there; the
    // other cases ask the two texts.
    case CDxfText::PropFont: return SameFont(m_font, text.m_font);
    case CDxfText::PropAlignment: return Text()->GetAlignment() == text.Text()->GetAlignment();
    case CDxfText::PropHeight: return Text()->GetHeight() == text.Text()->GetHeight();
    case CDxfText::PropAngle: return std::fabs(Text()->GetAngle() - text.Text()->GetAngle()) <= 1e-4f;
    case CDxfText::PropPosition: return Component(m_position, data) == Component(text.m_position, data);
    default: return TempObj::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempText::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const CDxfText* text = Text();
    switch (item.GetID()) {
    case CDxfText::PropContents: item.SetText(text->GetContents()); break;
    case CDxfText::PropFont: item.SetText(FontDescription(m_font)); break;
    // The grid needs a list index, so the alignment goes through FromAlignment here and back
    // through ToAlignment in SetValue.
    case CDxfText::PropAlignment: item.SetIndex(CDxfText::FromAlignment(text->GetAlignment())); break;
    case CDxfText::PropHeight: item.SetDouble(double(text->GetHeight()) * LengthFactor()); break;
    case CDxfText::PropAngle: item.SetDouble(double(text->GetAngle()) * kRadToDeg); break;
    case CDxfText::PropPosition:
        item.SetDouble(double(Component(m_position, item.GetItemData())) * LengthFactor());
        break;
    default: TempObj::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempText::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    CDxfText* text = Text();
    switch (item.GetID()) {
    case CDxfText::PropContents: text->SetContents(item.GetText()); break;
    // The item shows a mere description, from which no font can be rebuilt, so its text is
    // ignored; Apply writes m_font.
    case CDxfText::PropFont: break;
    case CDxfText::PropAlignment:
        // The clamp keeps the index within the 12 list entries before it is cast to Justify; -1
        // becomes 0.
        text->SetAlignment(CDxfText::ToAlignment(CDxfText::Justify(std::clamp(item.GetIndex(), 0, 11))));
        break;
    case CDxfText::PropHeight: text->SetHeight(float(item.GetDouble() / LengthFactor())); break;
    case CDxfText::PropAngle: text->SetAngle(float(item.GetDouble() / kRadToDeg)); break;
    case CDxfText::PropPosition:
        Component(m_position, item.GetItemData()) = float(item.GetDouble() / LengthFactor());
        break;
    default: TempObj::SetValue(item, draw);
    }
}

void PropertiesDlgModel::TempText::Apply()
{
    CDxfText* text = Text();
    // Contents, alignment, height and angle are already in the entity from SetValue, which leaves
    // these two.
    text->SetPosition(m_position);
    text->SetFont(m_font);
    TempObj::Apply();
}

// --- splines ---

PropertiesDlgModel::TempSpline::TempSpline(DxfSpline* spline) : TempObj(spline)
{
    m_nDegree = spline->GetDegree();
    m_dFitTolerance = spline->GetFitTolerance();
    m_bClosed = (spline->GetSplineFlags() & DxfSpline::SplineClosed) != 0;
    m_bPlanar = (spline->GetSplineFlags() & DxfSpline::SplinePlanar) != 0;
    m_fArrowLength = spline->GetDimArrowLength();
    Reload();
    // The spline shows its control points beside its fit points meanwhile.
    spline->ShowControlPoints(true);
    spline->Redraw(false);
}

// Undoes the display changes made while the proxy existed: the control points shown by the
// constructor, and the fit points that OnValueChanged hides once a control point is edited.
PropertiesDlgModel::TempSpline::~TempSpline()
{
    DxfSpline* spline = Spline();
    spline->ShowControlPoints(false);
    spline->HideFitPoints(false);
    spline->Redraw(false);
}

DxfSpline* PropertiesDlgModel::TempSpline::Spline() const
{
    return static_cast<DxfSpline*>(m_pEntity);
}

// Fills the copies from the spline, for the constructor and again after Apply has refitted it,
// when the points may have changed. Both current indices are reset, so an earlier choice of point
// is lost.
void PropertiesDlgModel::TempSpline::Reload()
{
    const DxfSpline* spline = Spline();
    m_nControlCount = spline->GetNumControlPoints();
    m_controlPoints.clear();
    m_weights.clear();
    for (int i = 0; i < m_nControlCount; ++i) {
        m_controlPoints.push_back(spline->GetWorldControlPoint(i));
        // Weights and control points are filled in step, as Apply uses one index for both.
        m_weights.push_back(spline->GetWeight(i));
    }
    m_nCurrentControl = 0;
    m_nFitCount = int32_t(spline->GetNumFitPoints());
    m_fitPoints.clear();
    for (int i = 0; i < m_nFitCount; ++i) {
        const Tensa::Vector3d p = spline->GetFitPoint(i);
        // Fit points are kept as floats, while control points keep double precision.
        m_fitPoints.emplace_back(float(p.x), float(p.y), float(p.z));
    }
    // -1 stands for no current fit point. The control index is 0 even for an empty list, so its
    // users check the list's size.
    m_nCurrentFit = m_nFitCount > 0 ? 0 : -1;
}

// Appends up to two points, the current fit point first and then the current control point, and
// leaves what is already in the list. An index without a point adds nothing.
void PropertiesDlgModel::TempSpline::AddMarkerPoints(std::vector<Tensa::Vector3f>& points) const
{
    if (m_nCurrentFit >= 0 && size_t(m_nCurrentFit) < m_fitPoints.size())
        points.push_back(m_fitPoints[size_t(m_nCurrentFit)]);
    if (m_nCurrentControl >= 0 && size_t(m_nCurrentControl) < m_controlPoints.size()) {
        const Tensa::Vector3d& p = m_controlPoints[size_t(m_nCurrentControl)];
        points.emplace_back(float(p.x), float(p.y), float(p.z));
    }
}

bool PropertiesDlgModel::TempSpline::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    if (other.GetProxyKind() != PropKindSpline) return TempObj::IsEqual(other, id, data);
    const auto& spline = static_cast<const TempSpline&>(other);
    switch (id) {
    // Control points and the tolerance are never taken as common.
    case DxfSpline::PropControlPoints:
    case DxfSpline::PropWeights:
    case DxfSpline::PropFitTolerance: return false;
    case DxfSpline::PropFitPoints: return spline.m_nCurrentFit >= 0;
    case DxfSpline::PropStartTangent:
        // Tangents have no copy in the proxy, so both splines are asked; one component is
        // compared, with a small tolerance.
        return std::fabs(Component(Spline()->GetStartTangent(), data) -
                         Component(spline.Spline()->GetStartTangent(), data)) <= 1e-5;
    case DxfSpline::PropEndTangent:
        return std::fabs(Component(Spline()->GetEndTangent(), data) -
                         Component(spline.Spline()->GetEndTangent(), data)) <= 1e-5;
    case DxfSpline::PropClosed: return m_bClosed == spline.m_bClosed;
    case DxfSpline::PropPlanar: return m_bPlanar == spline.m_bPlanar;
    case 3209: return m_nDegree == spline.m_nDegree;
    case kSplineControlCount: return m_nControlCount == spline.m_nControlCount;
    case kSplineFitCount: return m_nFitCount == spline.m_nFitCount;
    // These indices say which point the grid is showing and are no property of the spline, so they
    // never count as a difference.
    case kVertexIndexItem:
    case kSplineFitIndex: return true;
    default: return TempObj::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempSpline::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const uint64_t c = item.GetItemData();
    switch (item.GetID()) {
    case DxfSpline::PropControlPoints:
        // Cast to size_t, a negative index becomes huge, so this one comparison rules out both a
        // negative index and an empty list. The item is then left unchanged.
        if (size_t(m_nCurrentControl) < m_controlPoints.size())
            item.SetDouble(Component(m_controlPoints[size_t(m_nCurrentControl)], c) * LengthFactor());
        break;
    // Nothing shows or takes the weights: the item stays empty.
    case DxfSpline::PropWeights: item.SetEmpty(); break;
    case DxfSpline::PropFitPoints:
        if (m_nCurrentFit >= 0 && size_t(m_nCurrentFit) < m_fitPoints.size())
            item.SetDouble(double(Component(m_fitPoints[size_t(m_nCurrentFit)], c)) * LengthFactor());
        break;
    case DxfSpline::PropFitTolerance: item.SetDouble(m_dFitTolerance); break;
    case DxfSpline::PropStartTangent: item.SetDouble(Component(Spline()->GetStartTangent(), c)); break;
    case DxfSpline::PropEndTangent: item.SetDouble(Component(Spline()->GetEndTangent(), c)); break;
    case DxfSpline::PropClosed:
        item.SetBool(m_bClosed);
        // Besides the value this sets the item's state: without a current fit point the closed
        // flag can't be edited.
        item.SetReadOnly(m_nCurrentFit < 0);
        break;
    case DxfSpline::PropPlanar: item.SetBool(m_bPlanar); break;
    case 3209: item.SetIndex(m_nDegree); break;
    case kVertexIndexItem: item.SetIndex(m_nCurrentControl); break;
    case kSplineFitIndex: item.SetIndex(m_nCurrentFit); break;
    case kSplineControlCount: item.SetIndex(m_nControlCount); break;
    case kSplineFitCount: item.SetIndex(m_nFitCount); break;
    default: TempObj::GetValue(item, draw);
    }
}

// Writes to the proxy's copies; the spline sees nothing before Apply. The coordinate items change
// the current point, so the index must be right before they are set.
void PropertiesDlgModel::TempSpline::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    const uint64_t c = item.GetItemData();
    switch (item.GetID()) {
    case DxfSpline::PropControlPoints:
        if (size_t(m_nCurrentControl) < m_controlPoints.size())
            Component(m_controlPoints[size_t(m_nCurrentControl)], c) = item.GetDouble() / LengthFactor();
        break;
    case DxfSpline::PropFitPoints:
        if (m_nCurrentFit >= 0 && size_t(m_nCurrentFit) < m_fitPoints.size())
            Component(m_fitPoints[size_t(m_nCurrentFit)], c) = float(item.GetDouble() / LengthFactor());
        break;
    case DxfSpline::PropFitTolerance: m_dFitTolerance = item.GetDouble(); break;
    case DxfSpline::PropPlanar: m_bPlanar = item.GetBool(); break;
    // These ids are caught here so they don't reach TempObj. The closed flag and the two indices
    // are taken over in OnValueChanged instead.
    case DxfSpline::PropWeights:
    case DxfSpline::PropStartTangent:
    case DxfSpline::PropEndTangent:
    case DxfSpline::PropClosed:
    case 3209:
    case kVertexIndexItem:
    case kSplineFitIndex:
    case kSplineControlCount:
    case kSplineFitCount: break;
    default: TempObj::SetValue(item, draw);
    }
}

int PropertiesDlgModel::TempSpline::OnValueChanged(PropGridItem& item)
{
    switch (item.GetID()) {
    case DxfSpline::PropControlPoints:
        // A moved control point leaves the fit points behind.
        m_fitPoints.clear();
        m_nFitCount = 0;
        m_nCurrentFit = -1;
        Spline()->HideFitPoints(true);
        m_bClosed = false;
        SetValue(item, nullptr);
        return 1;
    case DxfSpline::PropFitPoints: SetValue(item, nullptr); return 1;
    case DxfSpline::PropClosed: m_bClosed = item.GetBool(); return 1;
    case DxfSpline::PropPlanar: m_bPlanar = item.GetBool(); return 1;
    case kVertexIndexItem:
        // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
        // doesn't allow. With 5 points an index of 9 becomes 4; with none it becomes 0.
        m_nCurrentControl = std::clamp(item.GetIndex(), 0, std::max(m_nControlCount - 1, 0));
        return 1;
    case kSplineFitIndex:
        // Without fit points the index stays at -1, which the other methods take as no point.
        if (m_nFitCount > 0) m_nCurrentFit = std::clamp(item.GetIndex(), 0, m_nFitCount - 1);
        return 1;
    default: return TempObj::OnValueChanged(item);
    }
}

// The order matters: points, flags and tolerance must be in the spline before Refit works with
// them, and Reload must follow so that the copies match the result.
void PropertiesDlgModel::TempSpline::Apply()
{
    DxfSpline* spline = Spline();
    spline->SetDimArrowLengthMode(m_nArrowLengthMode);
    util::PodVector<Tensa::Vector3f> fit;
    // SetFitPoints takes a PodVector, so the points are copied over.
    for (const Tensa::Vector3f& p : m_fitPoints) fit.PushBack(p);
    spline->SetFitPoints(fit);
    // Bounded by both counts, as the spline may by now have a different number of control points
    // than the copy.
    for (size_t i = 0; i < m_controlPoints.size() && int(i) < spline->GetNumControlPoints(); ++i)
        spline->SetWorldControlPoint(int(i), m_controlPoints[i], m_weights[i]);
    // The flags are read first and just the planar and closed bits changed, so the spline's other
    // flags survive.
    uint16_t flags = spline->GetSplineFlags();
    flags = m_bPlanar ? uint16_t(flags | DxfSpline::SplinePlanar) : uint16_t(flags & ~DxfSpline::SplinePlanar);
    spline->SetSplineFlags(flags);
    flags = m_bClosed ? uint16_t(flags | DxfSpline::SplineClosed) : uint16_t(flags & ~DxfSpline::SplineClosed);
    spline->SetSplineFlags(flags);
    spline->SetFitTolerance(m_dFitTolerance);
    spline->Refit();
    Reload();
    spline->SetDimArrowLength(m_fArrowLength);
}

} // namespace Zeichna
