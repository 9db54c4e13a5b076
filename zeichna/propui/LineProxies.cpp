/*
 * Gives the property grid editable copies of a line or polyline. The constructors read points,
 * widths and bulges from the entity, GetValue and SetValue convert between shown and stored units,
 * OnValueChanged recalculates what an edit affects, and Apply writes the copies back. The current
 * segment is held in several forms at once, as end points, delta, lengths and angle; the points
 * lead, and UpdateSegment derives the rest from them. TempLineBase does the shared work and
 * reaches the points through virtual getters, which return a line's two ends or the polyline's
 * current vertex and its successor.
 */
#include "zeichna/propui/LineProxies.h"

#include "platform/tensa/Angle.h"
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Units.h"
#include "platform/tensa/Vector2.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"

#include <algorithm>
#include <cmath>

namespace Zeichna {

namespace {

using Tensa::kRadToDeg;

double LengthFactor()
{
    return g_LibSettings.GetLengthFactor();
}

// The index comes from a grid item's data; anything above 1 means z, so no value reaches outside
// the vector.
float& Component(Tensa::Vector3f& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
float Component(const Tensa::Vector3f& v, uint64_t c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}

// A NaN on either side gives false, so such values count as different.
bool Near(float a, float b, float tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

// The grid compares every proxy for every item: a kind test is cheaper than
// a dynamic cast.
const PropertiesDlgModel::TempLineBase* AsLine(const PropertiesDlgModel::TempObj& proxy)
{
    const int32_t kind = proxy.GetProxyKind();
    return kind == PropKindLine || kind == PropKindPolyline
               ? static_cast<const PropertiesDlgModel::TempLineBase*>(&proxy)
               : nullptr;
}

// Leaves z out, so the radii and bulges of a polyline refer to the chord as seen in the XY plane.
float ChordXY(const Tensa::Vector3f& a, const Tensa::Vector3f& b)
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

// The vertex's second component may stand for a percentage (a profile's
// gradient) instead of a length.
double VertexFactor(uint64_t component)
{
    // With both bits set the first test wins. Under the factor 100 a stored 0.05 is shown as 5,
    // and a typed 5 is stored as 0.05. The other components keep the length factor in each mode.
    const int32_t mask = GetChangeSelMode();
    if (component == 1 && (mask & 0x40)) return 1.0;
    if (component == 1 && (mask & 0x10)) return 100.0;
    return LengthFactor();
}

} // namespace

// A bulge is the tangent of a quarter of the arc's angle, so twice its arctangent is half that
// angle, and half the chord divided by the sine of it is the radius. Bulge 1 over a chord of 10:
// 45 degrees doubled is 90, the sine is 1, the radius 5, a half circle. The radius takes over the
// bulge's sign, and 0 stands for a straight segment.
float RadiusFromBulge(float bulge, float chord)
{
    // Written as a negated comparison so that a NaN bulge also ends up as 0.
    if (!(std::fabs(bulge) > 1e-6f)) return 0.0f;
    const float r = (chord / 2.0f) / std::sin(2.0f * std::atan(std::fabs(bulge)));
    return bulge < 0.0f ? -r : r;
}

float BulgeFromRadius(float radius, float chord)
{
    if (!(std::fabs(radius) > 1e-5f)) return 0.0f;
    const float h = chord / 2.0f;
    const float r = std::fabs(radius);
    float b = 0.0f;
    // The half circle has its own tolerant test; otherwise a radius rounded slightly below half
    // the chord would fall through to 0.
    if (std::fabs(h - r) < 1e-5f)
        b = 1.0f;
    else if (r > h)
        b = std::tan(std::asin(h / r) / 2.0f);
    return radius < 0.0f ? -b : b;
}

// --- the line family's common part ---

PropertiesDlgModel::TempLineBase::TempLineBase(CDxfLine* line) : TempObj(line)
{
    m_fArrowLength = line->GetDimArrowLength();
    m_fLeftWidth = line->GetLeftWidth();
    m_fRightWidth = line->GetRightWidth();
    m_fTotalWidth = m_fLeftWidth + m_fRightWidth;
    const uint32_t kinds = CDxfLine::KindPolyline3D | CDxfLine::KindPolygonMesh | CDxfLine::KindPolyfaceMesh;
    // 3D takes one of the three kinds together with a total width of zero; any other total makes
    // the proxy 2D whatever the flags say.
    m_bTwoDimensional = !((line->GetFlags2() & kinds) && m_fTotalWidth == 0.0f);
}

CDxfLine* PropertiesDlgModel::TempLineBase::Line() const
{
    return static_cast<CDxfLine*>(m_pEntity);
}

// Overwrites the delta, both lengths and the angle, so it has to run after each change to the
// points or to the choice of vertex.
void PropertiesDlgModel::TempLineBase::UpdateSegment()
{
    m_delta = GetEndPoint() - GetStartPoint();
    m_fLength = m_delta.Length();
    m_fLengthXY = std::sqrt(m_delta.x * m_delta.x + m_delta.y * m_delta.y);
    // atan2(0, 0) is 0, so a segment without XY extent loses its angle here; the OnValueChanged
    // methods that move a point save it beforehand and put it back.
    m_fAngle = std::atan2(m_delta.y, m_delta.x);
}

// Comes first in Apply. The width setters here, like the bulges written later, can turn the entity
// 2D, which is why each Apply ends with KeepForm.
void PropertiesDlgModel::TempLineBase::ApplyCommon(CDxfLine& line) const
{
    line.SetDimArrowLengthMode(m_nArrowLengthMode);
    line.SetPolyline3D(!m_bTwoDimensional);
    line.SetLeftWidth(m_fLeftWidth);
    line.SetRightWidth(m_fRightWidth);
    line.SetDimArrowLength(m_fArrowLength);
}

void PropertiesDlgModel::TempLineBase::KeepForm(CDxfLine& line) const
{
    // Writing widths or bulges, even zeros, makes the entity 2D: a line the
    // user made 3D must end 3D.
    line.SetPolyline3D(!m_bTwoDimensional);
}

bool PropertiesDlgModel::TempLineBase::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    const TempLineBase* line = AsLine(other);
    if (!line) return TempObj::IsEqual(other, id, data);
    switch (id) {
    // The delta is compared exactly, whereas the lengths and the angle below, results of roots and
    // atan2, get a tolerance.
    case 2203: return Component(m_delta, data) == Component(line->m_delta, data);
    case 2204: return Near(m_fLength, line->m_fLength, 1e-5f);
    case 2205: return Near(m_fLengthXY, line->m_fLengthXY, 1e-5f);
    case 2206: return Near(m_fAngle, line->m_fAngle, 1e-4f);
    case CDxfLine::PropPolyline3D: return m_bTwoDimensional == line->m_bTwoDimensional;
    default: return TempObj::IsEqual(other, id, data);
    }
}

void PropertiesDlgModel::TempLineBase::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const double factor = LengthFactor();
    switch (item.GetID()) {
    case 2203: item.SetDouble(double(Component(m_delta, item.GetItemData())) * factor); break;
    case 2204: item.SetDouble(double(m_fLength) * factor); break;
    case 2205: item.SetDouble(double(m_fLengthXY) * factor); break;
    // The angle is held in radians and shown in degrees: 1.5708 appears as about 90.
    case 2206: item.SetDouble(double(m_fAngle) * kRadToDeg); break;
    case CDxfLine::PropPolyline3D: item.SetBool(m_bTwoDimensional); break;
    default: TempObj::GetValue(item, draw);
    }
}

// Stores the one field and leaves the others as they were; OnValueChanged brings them back into
// agreement.
void PropertiesDlgModel::TempLineBase::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    const double factor = LengthFactor();
    switch (item.GetID()) {
    case 2203: Component(m_delta, item.GetItemData()) = float(item.GetDouble() / factor); break;
    case 2204: m_fLength = float(item.GetDouble() / factor); break;
    case 2205: m_fLengthXY = float(item.GetDouble() / factor); break;
    case 2206: m_fAngle = float(Tensa::AdjustAngle(item.GetDouble() / kRadToDeg)); break;
    case CDxfLine::PropPolyline3D: m_bTwoDimensional = item.GetBool(); break;
    default: TempObj::SetValue(item, draw);
    }
}

bool PropertiesDlgModel::TempLineBase::Validate(PropGridItem& item) const
{
    switch (item.GetID()) {
    case 2204:
    case 2205: return CheckDoubleRange(item, LengthFactor(), 0.0, 10000.0);
    default: return TempObj::Validate(item);
    }
}

int PropertiesDlgModel::TempLineBase::OnValueChanged(PropGridItem& item)
{
    // These refer to the derived class's own points, so assigning to end moves a stored vertex. On
    // the last vertex of a closed polyline, end is its first vertex.
    Tensa::Vector3f& start = GetStartPoint();
    Tensa::Vector3f& end = GetEndPoint();
    switch (item.GetID()) {
    case 2203:
        // The segment values stored here make no use of the drawing, so null will do. In all four
        // segment edits the start stays fixed and the end moves.
        SetValue(item, nullptr);
        end = start + m_delta;
        break;
    case 2204: {
        SetValue(item, nullptr);
        // Keeps the direction in space: from (0, 0, 0) to (3, 4, 0), a typed length of 10 moves
        // the end to (6, 8, 0).
        Tensa::Vector3f direction = end - start;
        direction.Normalize();
        end = start + direction * m_fLength;
        break;
    }
    case 2205: {
        SetValue(item, nullptr);
        // A vertical line has no XY direction: it stays the zero vector, so
        // the end keeps its x and y and no NaN reaches the line.
        Tensa::Vector2f direction(end.x - start.x, end.y - start.y);
        direction.Normalize();
        // The end's z is not touched, so the slope changes: from the origin to (3, 4, 12), a typed
        // 10 gives (6, 8, 12).
        end.x = start.x + direction.x * m_fLengthXY;
        end.y = start.y + direction.y * m_fLengthXY;
        break;
    }
    case 2206:
        SetValue(item, nullptr);
        // m_delta.z keeps its value, so the end turns around the start at its own height.
        m_delta.x = std::cos(m_fAngle) * m_fLengthXY;
        m_delta.y = std::sin(m_fAngle) * m_fLengthXY;
        end = start + m_delta;
        break;
    case CDxfLine::PropPolyline3D:
        SetValue(item, nullptr);
        // A 3D polyline has no widths, and a total left over would make the entity read as 2D the
        // next time a proxy is built from it.
        if (!m_bTwoDimensional) m_fTotalWidth = m_fLeftWidth = m_fRightWidth = 0.0f;
        return 1;
    case 2009:
    case CDxfObject::PropLeftWidth:
    case CDxfObject::PropRightWidth:
        // The base class has to take in the edit first, because the test below needs the resulting
        // total width.
        TempObj::OnValueChanged(item);
        // Only a 2D polyline carries widths.
        if (m_fTotalWidth != 0.0f) m_bTwoDimensional = true;
        return 1;
    default: return TempObj::OnValueChanged(item);
    }
    // The angle the user typed stays when the segment has no XY extent left.
    const float angle = m_fAngle;
    // Reached after the four segment edits. It derives every form again from the moved end, so a
    // typed length also updates the XY length and the delta.
    UpdateSegment();
    if (m_fLengthXY == 0.0f) m_fAngle = angle;
    return 1;
}

// --- two-point lines ---

PropertiesDlgModel::TempLine::TempLine(CDxfLine* line) : TempLineBase(line)
{
    // A line entity may hold fewer than two vertices: a missing one reads as
    // the last there is, the origin when there is none.
    const size_t n = line->GetPoints().Size();
    if (n > 0) m_start = line->GetWorldPoint(0);
    m_end = n > 1 ? line->GetWorldPoint(1) : m_start;
    // Called here and not in the base constructor, where the virtual point getters would not reach
    // this class yet.
    UpdateSegment();
}

bool PropertiesDlgModel::TempLine::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    const TempLineBase* line = AsLine(other);
    // Goes through the other proxy's getter, so a two-point line can also be compared with the
    // current segment of a polyline.
    if (line && id == 2201) return Component(m_start, data) == Component(line->GetStartPoint(), data);
    if (line && id == 2202) return Component(m_end, data) == Component(line->GetEndPoint(), data);
    return TempLineBase::IsEqual(other, id, data);
}

void PropertiesDlgModel::TempLine::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const uint64_t c = item.GetItemData();
    switch (item.GetID()) {
    case 2201: item.SetDouble(double(Component(m_start, c)) * LengthFactor()); break;
    case 2202: item.SetDouble(double(Component(m_end, c)) * LengthFactor()); break;
    default: TempLineBase::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempLine::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    const uint64_t c = item.GetItemData();
    switch (item.GetID()) {
    case 2201: Component(m_start, c) = float(item.GetDouble() / LengthFactor()); break;
    case 2202: Component(m_end, c) = float(item.GetDouble() / LengthFactor()); break;
    default: TempLineBase::SetValue(item, draw);
    }
}

bool PropertiesDlgModel::TempLine::Validate(PropGridItem& item) const
{
    return TempLineBase::Validate(item);
}

int PropertiesDlgModel::TempLine::OnValueChanged(PropGridItem& item)
{
    if (item.GetID() != 2201 && item.GetID() != 2202) return TempLineBase::OnValueChanged(item);
    // The user types an end point directly, so neither end has to be moved to match; just the
    // derived values follow.
    SetValue(item, nullptr);
    const float angle = m_fAngle;
    UpdateSegment();
    if (m_fLengthXY == 0.0f) m_fAngle = angle;
    return 1;
}

void PropertiesDlgModel::TempLine::Apply()
{
    CDxfLine* line = Line();
    ApplyCommon(*line);
    // Only vertices the entity has are written: a short one keeps its count.
    const size_t n = line->GetPoints().Size();
    if (n > 0) line->SetWorldPoint(0, m_start);
    if (n > 1) line->SetWorldPoint(1, m_end);
    KeepForm(*line);
}

// --- polylines ---

PropertiesDlgModel::TempPLine::TempPLine(CDxfLine* line) : TempLineBase(line)
{
    m_bClosed = line->IsClosed();
    const size_t stored = line->GetPoints().Size();
    // A closed polyline with five stored points yields four vertices here; the fifth repeats the
    // first and is written again in Apply.
    m_nCount = int32_t(m_bClosed && stored > 0 ? stored - 1 : stored);
    for (size_t i = 0; i < size_t(m_nCount); ++i) {
        m_vertices.push_back(line->GetWorldPoint(i));
        m_bulges.push_back(line->GetBulge(i));
    }
    m_radii.assign(m_vertices.size(), 0.0f);
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        // RadiusFromBulge works on the current vertex, so m_nCurrent serves as the loop index and
        // is set back to 0 afterwards. m_bClosed and the size of m_radii must be settled before
        // this loop.
        m_nCurrent = int32_t(i);
        RadiusFromBulge();
    }
    m_nCurrent = 0;
    UpdateSegment();
}

// Of four vertices, the last (3) leads to 0 when the polyline is closed and to itself when it is
// open. Without vertices the result is no valid index, so the getters test for that first.
size_t PropertiesDlgModel::TempPLine::Next() const
{
    const size_t i = size_t(m_nCurrent);
    if (i + 1 < m_vertices.size()) return i + 1;
    return m_bClosed ? 0 : i;
}

// Each vertex of a closed polyline starts a segment; in an open one the last does not.
bool PropertiesDlgModel::TempPLine::HasSegment() const
{
    return !m_vertices.empty() && (size_t(m_nCurrent) + 1 < m_vertices.size() || m_bClosed);
}

const Tensa::Vector3f& PropertiesDlgModel::TempPLine::GetStartPoint() const
{
    // m_none gives the reference something to bind to when there are no vertices; the non-const
    // getters return it too, so a write then lands there and in no vertex.
    return m_vertices.empty() ? m_none : m_vertices[size_t(m_nCurrent)];
}

Tensa::Vector3f& PropertiesDlgModel::TempPLine::GetStartPoint()
{
    return m_vertices.empty() ? m_none : m_vertices[size_t(m_nCurrent)];
}

const Tensa::Vector3f& PropertiesDlgModel::TempPLine::GetEndPoint() const
{
    return m_vertices.empty() ? m_none : m_vertices[Next()];
}

Tensa::Vector3f& PropertiesDlgModel::TempPLine::GetEndPoint()
{
    return m_vertices.empty() ? m_none : m_vertices[Next()];
}

void PropertiesDlgModel::TempPLine::RadiusFromBulge()
{
    if (m_vertices.empty()) return;
    const size_t i = size_t(m_nCurrent);
    // The Zeichna:: prefix is needed because the member function hides the free one of the same
    // name. The last vertex of an open polyline starts no arc and gets 0.
    m_radii[i] = HasSegment() ? Zeichna::RadiusFromBulge(m_bulges[i], ChordXY(GetStartPoint(), GetEndPoint())) : 0.0f;
}

void PropertiesDlgModel::TempPLine::BulgeFromRadius()
{
    if (m_vertices.empty()) return;
    const size_t i = size_t(m_nCurrent);
    m_bulges[i] = HasSegment() ? Zeichna::BulgeFromRadius(m_radii[i], ChordXY(GetStartPoint(), GetEndPoint())) : 0.0f;
}

// Brings all vertices to the height of vertex `through`, which itself stays put. There must be at
// least one vertex.
void PropertiesDlgModel::TempPLine::MakePlanar(size_t through)
{
    const CDxfLine* line = Line();
    if (!line->HasNormal()) {
        // Without a normal the plane is level: if the edited vertex has z = 5, all of them get z =
        // 5.
        for (Tensa::Vector3f& v : m_vertices) v.z = m_vertices[through].z;
        return;
    }
    Tensa::Matrix3f m;
    // ArbAxis builds a coordinate system whose z axis is the normal. TransposeTimes takes a point
    // into it, where z is the height along the normal; replacing that and multiplying back shifts
    // the point along the normal alone.
    m.ArbAxis(line->GetNormal());
    const float height = m.TransposeTimes(m_vertices[through]).z;
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        // Skipped so that the round trip through the matrix adds no rounding error to the
        // coordinates just typed.
        if (i == through) continue;
        Tensa::Vector3f q = m.TransposeTimes(m_vertices[i]);
        q.z = height;
        m_vertices[i] = m * q;
    }
}

void PropertiesDlgModel::TempPLine::AddMarkerPoints(std::vector<Tensa::Vector3f>& points) const
{
    if (!m_vertices.empty()) points.push_back(GetStartPoint());
}

bool PropertiesDlgModel::TempPLine::IsEqual(const TempObj& other, int id, uint64_t data) const
{
    const auto* line = other.GetProxyKind() == PropKindPolyline ? static_cast<const TempPLine*>(&other) : nullptr;
    // The first two settings are read from the entities, as the proxies hold no copy; the closed
    // state is compared as edited.
    if (line && id == CDxfLine::PropPLineGen) return Line()->IsPLineGen() == line->Line()->IsPLineGen();
    if (line && id == CDxfLine::PropSplineMode) return Line()->GetSplineMode() == line->Line()->GetSplineMode();
    if (line && id == CDxfLine::PropClosed) return m_bClosed == line->m_bClosed;
    return TempLineBase::IsEqual(other, id, data);
}

void PropertiesDlgModel::TempPLine::GetValue(PropGridItem& item, const CDxfDraw* draw) const
{
    const int id = item.GetID();
    if (id >= 2203 && id <= 2208) {
        // Only a vertex that starts a segment has segment values.
        item.SetReadOnly(!HasSegment());
        if (!HasSegment()) {
            item.SetEmpty();
            return;
        }
    }
    const size_t i = size_t(m_nCurrent);
    switch (id) {
    case CDxfLine::PropVertices:
        if (!m_vertices.empty())
            item.SetDouble(double(Component(m_vertices[i], item.GetItemData())) * VertexFactor(item.GetItemData()));
        break;
    case CDxfLine::PropBulges: item.SetDouble(double(m_bulges[i])); break;
    case 2208: item.SetDouble(double(m_radii[i]) * LengthFactor()); break;
    case CDxfLine::PropClosed: item.SetBool(m_bClosed); break;
    case CDxfLine::PropPLineGen: item.SetBool(Line()->IsPLineGen()); break;
    case CDxfLine::PropSplineMode: item.SetIndex(Line()->GetSplineMode()); break;
    case kVertexIndexItem: item.SetIndex(m_nCurrent); break;
    default: TempLineBase::GetValue(item, draw);
    }
}

void PropertiesDlgModel::TempPLine::SetValue(const PropGridItem& item, CDxfDraw* draw)
{
    const size_t i = size_t(m_nCurrent);
    switch (item.GetID()) {
    case CDxfLine::PropVertices:
        if (!m_vertices.empty())
            Component(m_vertices[i], item.GetItemData()) = float(item.GetDouble() / VertexFactor(item.GetItemData()));
        break;
    case CDxfLine::PropBulges:
        if (!m_vertices.empty()) m_bulges[i] = float(item.GetDouble());
        break;
    case 2208:
        if (!m_vertices.empty()) m_radii[i] = float(item.GetDouble() / LengthFactor());
        break;
    // These two change the entity at once: the proxy keeps no copy.
    case CDxfLine::PropPLineGen: Line()->SetPLineGen(item.GetBool()); break;
    case CDxfLine::PropSplineMode: Line()->SetSplineMode(uint8_t(item.GetIndex())); break;
    // OnValueChanged handles these two itself, so nothing is stored here.
    case CDxfLine::PropClosed:
    case kVertexIndexItem: break;
    default: TempLineBase::SetValue(item, draw);
    }
}

bool PropertiesDlgModel::TempPLine::Validate(PropGridItem& item) const
{
    return TempLineBase::Validate(item);
}

int PropertiesDlgModel::TempPLine::OnValueChanged(PropGridItem& item)
{
    switch (item.GetID()) {
    case CDxfLine::PropVertices:
        SetValue(item, nullptr);
        // A 2D polyline has to stay in one plane, so the other vertices follow the edited one
        // before the segment values are derived.
        if (m_bTwoDimensional && !m_vertices.empty()) MakePlanar(size_t(m_nCurrent));
        UpdateSegment();
        RadiusFromBulge();
        return 1;
    case CDxfLine::PropBulges:
        SetValue(item, nullptr);
        RadiusFromBulge();
        // An arc needs a 2D polyline. Typing 0 leaves the setting alone, so a 3D polyline stays
        // 3D.
        if (item.GetDouble() != 0.0) m_bTwoDimensional = true;
        return 1;
    case 2208:
        SetValue(item, nullptr);
        BulgeFromRadius();
        if (item.GetDouble() != 0.0) m_bTwoDimensional = true;
        return 1;
    case CDxfLine::PropClosed:
        m_bClosed = item.GetBool();
        // Closing gives the last vertex a segment back to the first, and opening takes it away, so
        // the end point may have changed.
        UpdateSegment();
        return 1;
    case CDxfLine::PropPolyline3D:
        // The item's value means two-dimensional, so false is the change to 3D. It straightens the
        // segments of all vertices, not just the current one, before the base class clears the
        // widths.
        if (!item.GetBool()) {
            std::fill(m_bulges.begin(), m_bulges.end(), 0.0f);
            std::fill(m_radii.begin(), m_radii.end(), 0.0f);
        }
        return TempLineBase::OnValueChanged(item);
    case kVertexIndexItem:
        // With four vertices, 9 becomes 3 and -1 becomes 0. The inner max keeps the range valid
        // when there are none.
        m_nCurrent = std::clamp(item.GetIndex(), 0, std::max(int32_t(m_vertices.size()) - 1, 0));
        // Without a segment the former values stay in the fields, but GetValue shows those items
        // empty.
        if (HasSegment()) UpdateSegment();
        return 1;
    case 2203:
    case 2204:
    case 2205:
    case 2206: {
        // Without a segment, start and end are the same vertex, and the base class would move that
        // vertex away from itself.
        if (!HasSegment()) return 0;
        const int refresh = TempLineBase::OnValueChanged(item);
        // The bulge stays; the chord it spans may not.
        RadiusFromBulge();
        return refresh;
    }
    default: return TempLineBase::OnValueChanged(item);
    }
}

void PropertiesDlgModel::TempPLine::Apply()
{
    CDxfLine* line = Line();
    ApplyCommon(*line);
    const size_t stored = line->GetPoints().Size();
    // Bounded by both counts, so no point is written that the entity does not have.
    for (size_t i = 0; i < m_vertices.size() && i < stored; ++i) {
        line->SetWorldPoint(i, m_vertices[i]);
        line->SetBulge(i, m_bulges[i]);
    }
    // A closed polyline stores its first vertex again at the end: it follows
    // a moved first vertex.
    if (line->IsClosed() && m_bClosed && !m_vertices.empty() && m_vertices.size() < stored)
        line->SetWorldPoint(m_vertices.size(), m_vertices[0]);
    // Has to follow the test above, which reads the entity's former closed state to tell whether
    // the extra stored point repeats the first.
    line->SetClosed(m_bClosed);
    KeepForm(*line);
}

} // namespace Zeichna
