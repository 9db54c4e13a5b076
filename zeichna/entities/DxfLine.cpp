/*
 * Holds a line or polyline with its vertices, bulges, widths, normal and closed state, and the
 * caches derived from them. A planar line keeps its points in the coordinates of its normal, a 3D
 * one in world coordinates, and switching kind or normal converts them. A closed line stores its
 * first point again at the end, which edits of the vertices have to keep up. Bulge and width lists
 * may be shorter than the vertex list. Setters leave early when nothing changes and otherwise go
 * through PropertyChanged, which drops stale caches before it passes the change to the base class.
 */
#include "zeichna/entities/DxfLine.h"

#include "platform/tensa/Circle2.h"

#include <cmath>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(CDxfLine, CDxfObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {

using V3f = Tensa::Vector3f;

constexpr float kPiF = 3.1415927f;
constexpr double kTwoPi = 6.283185307179586;
constexpr float kCloseTolerance = 0.001f;

bool Same(const V3f& a, const V3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

float HalfChord(const V3f& a, const V3f& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return 0.5f * std::sqrt(dx * dx + dy * dy);
}

} // namespace

CDxfLine::CDxfLine() = default;

CDxfLine::CDxfLine(const V3f& start, const V3f& end, const V3f& normal, float thickness)
    : m_normal(normal), m_fThickness(thickness)
{
    m_points.Reserve(2);
    m_points.PushBack(start);
    m_points.PushBack(end);
    m_nFlags2 = KindPolyline3D;
}

CDxfLine::CDxfLine(const V3f* points, size_t count, bool closed)
{
    m_points.Append(points, count);
    m_nFlags2 = KindPolyline3D;
    // Must follow the points, because closing appends a copy of the first one.
    SetClosed(closed);
}

CDxfLine::CDxfLine(const Tensa::Vector2f* points, size_t count, float elevation, bool closed, const V3f& normal,
                   float thickness)
    : m_normal(normal), m_fThickness(thickness)
{
    // One more than count leaves room for the repeated first point of a closed line.
    m_points.Reserve(count + 1);
    for (size_t i = 0; i < count; ++i) m_points.PushBack(V3f(points[i].x, points[i].y, elevation));
    SetClosed(closed);
}

// The segment cache is not copied. The list is written by hand, so a new field of this class has
// to be added here or copies lose it.
CDxfLine::CDxfLine(const CDxfLine& other)
    : CDxfObject(other), m_points(other.m_points), m_curvePoints(other.m_curvePoints), m_bulges(other.m_bulges),
      m_widths(other.m_widths), m_bClosed(other.m_bClosed), m_bPLineGen(other.m_bPLineGen),
      m_nSplineMode(other.m_nSplineMode), m_fLeftWidth(other.m_fLeftWidth), m_fRightWidth(other.m_fRightWidth),
      m_fDefStartWidth(other.m_fDefStartWidth), m_fDefEndWidth(other.m_fDefEndWidth),
      m_fDimTextHeight(other.m_fDimTextHeight), m_fDimArrowLength(other.m_fDimArrowLength), m_normal(other.m_normal),
      m_fThickness(other.m_fThickness)
{}

CDxfLine::~CDxfLine() = default;

int CDxfLine::GetNumPoints() const
{
    const int n = static_cast<int>(m_points.Size());
    // A closed triangle stores four points, of which three count; GetNumSegments gives three for
    // it too.
    return n > 0 && m_bClosed ? n - 1 : n;
}

int CDxfLine::GetNumSegments() const
{
    const int n = static_cast<int>(m_points.Size());
    return n > 0 ? n - 1 : 0;
}

float CDxfLine::GetElevation() const
{
    return IsPlanar() && !m_points.Empty() ? m_points[0].z : 0.0f;
}

bool CDxfLine::HasNormal() const
{
    return std::fabs(m_normal.x) > 1e-5f || std::fabs(m_normal.y) > 1e-5f || std::fabs(m_normal.z - 1.0f) > 1e-5f;
}

Tensa::Matrix3f CDxfLine::GetObjectToWorld() const
{
    Tensa::Matrix3f a;
    if (IsPlanar() && HasNormal()) a.ArbAxis(m_normal);
    return a;
}

void CDxfLine::ToObject(V3f& p) const
{
    if (IsPlanar() && HasNormal()) p = GetObjectToWorld().TransposeTimes(p);
}

// Finds the answer once and keeps it in two flags until FlagWidthsKnown is cleared. Both flags are
// set in advance, so the early returns leave a yes behind; running through to the end takes
// FlagHasWidths back.
bool CDxfLine::HasWidths() const
{
    if (!(m_nFlags & FlagWidthsKnown)) {
        m_nFlags |= FlagWidthsKnown | FlagHasWidths;
        if (!m_widths.Empty()) {
            for (const VertexWidths& w : m_widths)
                if (w.leftStart >= 0.0f || w.rightStart >= 0.0f || w.leftEnd >= 0.0f || w.rightEnd >= 0.0f) return true;
            m_widths.Free();
        }
        if (m_fLeftWidth != 0.0f || m_fRightWidth != 0.0f) return true;
        m_nFlags &= ~static_cast<uint32_t>(FlagHasWidths);
    }
    return (m_nFlags & FlagHasWidths) != 0;
}

// Works like HasWidths. When all entries lie below the epsilon, the list is freed although the
// method is const, so callers must not hold pointers into it across this call.
bool CDxfLine::HasBulges() const
{
    if (!(m_nFlags & FlagBulgesKnown)) {
        m_nFlags |= FlagBulgesKnown | FlagHasBulges;
        for (float b : m_bulges)
            if (std::fabs(b) >= BULGE_EPSILON) return true;
        m_bulges.Free();
        m_nFlags &= ~static_cast<uint32_t>(FlagHasBulges);
    }
    return (m_nFlags & FlagHasBulges) != 0;
}

void CDxfLine::SetLeftWidth(float w)
{
    if (w == m_fLeftWidth) return;
    m_fLeftWidth = w;
    PropertyChanged(PropLeftWidth, 0);
}

void CDxfLine::SetRightWidth(float w)
{
    if (w == m_fRightWidth) return;
    m_fRightWidth = w;
    PropertyChanged(PropRightWidth, 0);
}

void CDxfLine::SetDefStartWidth(float w)
{
    if (w == m_fDefStartWidth) return;
    m_fDefStartWidth = w;
    PropertyChanged(PropDefStartWidth, 0);
}

void CDxfLine::SetDefEndWidth(float w)
{
    if (w == m_fDefEndWidth) return;
    m_fDefEndWidth = w;
    PropertyChanged(PropDefEndWidth, 0);
}

void CDxfLine::SetDimTextHeight(float h)
{
    if (h == m_fDimTextHeight) return;
    m_fDimTextHeight = h;
    PropertyChanged(PropDimTextHeight, 0);
}

void CDxfLine::SetDimArrowLength(float l)
{
    if (l == m_fDimArrowLength) return;
    m_fDimArrowLength = l;
    PropertyChanged(PropDimArrowLength, 0);
}

void CDxfLine::SetThickness(float t)
{
    if (t == m_fThickness) return;
    m_fThickness = t;
    PropertyChanged(PropThickness, 0);
}

void CDxfLine::SetPLineGen(bool on)
{
    if (on == m_bPLineGen) return;
    m_bPLineGen = on;
    PropertyChanged(PropPLineGen, 0);
}

void CDxfLine::SetSplineMode(uint8_t mode)
{
    if (mode == m_nSplineMode) return;
    m_nSplineMode = mode;
    if (mode != 0)
        m_nStyle |= StyleSplineFit;
    else
        m_nStyle &= static_cast<uint16_t>(~StyleSplineFit);
    PropertyChanged(PropSplineMode, 0);
}

void CDxfLine::SetPoint(size_t i, const V3f& p)
{
    if (Same(m_points[i], p)) return;
    m_points[i] = p;
    // The closing copy has to follow the first point.
    if (i == 0 && m_bClosed && m_points.Size() > 1) m_points.Back() = p;
    PropertyChanged(PropVertices, i);
}

void CDxfLine::SetWorldPoint(size_t i, const V3f& w)
{
    V3f p = w;
    ToObject(p);
    SetPoint(i, p);
}

V3f CDxfLine::GetWorldPoint(size_t i) const
{
    if (IsPlanar() && HasNormal()) return GetObjectToWorld() * m_points[i];
    return m_points[i];
}

void CDxfLine::GetWorldPoints(util::PodVector<V3f>& list) const
{
    list.Clear();
    const int n = GetNumPoints();
    list.Reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) list.PushBack(GetWorldPoint(static_cast<size_t>(i)));
}

void CDxfLine::SetPoints(const util::PodVector<V3f>& list)
{
    if (list.Size() == m_points.Size()) {
        bool same = true;
        for (size_t i = 0; i < list.Size() && same; ++i) same = Same(list[i], m_points[i]);
        if (same) return;
    }
    m_points = list;
    // CheckClosed can only turn closing on, so a list given to a line already closed must itself
    // end with the first point again.
    CheckClosed();
    PropertyChanged(PropVertices, kAllElements);
}

// An index out of range appends. On a closed line that means before the closing copy, as
// GetNumPoints leaves the copy out.
void CDxfLine::InsertPoint(int i, V3f p, float bulge)
{
    const int count = GetNumPoints();
    if (i < 0 || i > count) i = count;
    const size_t at = static_cast<size_t>(i);
    const bool wasEmpty = m_points.Empty();
    // A planar line has one elevation, read from its first point, so a new vertex takes it over.
    if (IsPlanar() && !wasEmpty) p.z = m_points[0].z;
    m_points.Insert(at, p);
    try {
        // A bulge beyond the list first fills the gap with zeros. Inserting 0.5 at index 2 into an
        // empty list gives 0, 0, 0.5, 0, the last for the vertex that follows.
        if (bulge != 0.0f && at >= m_bulges.Size()) {
            const size_t old = m_bulges.Size();
            m_bulges.Resize(at + 1);
            for (size_t k = old; k < m_bulges.Size(); ++k) m_bulges[k] = 0.0f;
        }
        // Even a zero bulge is inserted here, so that later entries stay with their vertices.
        if (at < m_bulges.Size()) {
            m_bulges.Insert(at, bulge);
            m_nFlags &= ~static_cast<uint32_t>(FlagBulgesKnown);
        }
        // The new piece takes the widths of the piece it splits, so the
        // records stay with their vertices.
        if (at < m_widths.Size()) {
            const VertexWidths copy = m_widths[at == 0 ? 0 : at - 1];
            m_widths.Insert(at, copy);
        }
    } catch (...) {
        m_points.Erase(at);
        throw;
    }
    if (m_bClosed) {
        if (wasEmpty)
            m_points.PushBack(m_points[0]);
        else if (at == 0)
            m_points.Back() = m_points[0];
    }
    PropertyChanged(PropVertices, kAllElements);
}

void CDxfLine::InsertWorldPoint(int i, const V3f& w, float bulge)
{
    V3f p = w;
    ToObject(p);
    InsertPoint(i, p, bulge);
}

void CDxfLine::RemovePoint(int i)
{
    if (i < 0 || i >= GetNumPoints()) return;
    const size_t at = static_cast<size_t>(i);
    m_points.Erase(at);
    if (at < m_bulges.Size()) {
        m_bulges.Erase(at);
        m_nFlags &= ~static_cast<uint32_t>(FlagBulgesKnown);
    }
    if (at < m_widths.Size()) m_widths.Erase(at);
    // Closed points A B C A without the first are B C A, and the copy at the end becomes B. When
    // just the copy is left, it goes too; the closed flag stays, and InsertPoint adds a new copy
    // with the next first point.
    if (m_bClosed) {
        if (m_points.Size() == 1)
            m_points.Clear();
        else if (at == 0)
            m_points.Back() = m_points[0];
    }
    PropertyChanged(PropVertices, kAllElements);
}

void CDxfLine::RemoveLastPoint()
{
    if (GetNumPoints() > 0) RemovePoint(GetNumPoints() - 1);
}

void CDxfLine::RemoveAllPoints()
{
    if (m_points.Empty()) return;
    m_bClosed = false;
    if (!m_bulges.Empty()) {
        m_bulges.Clear();
        PropertyChanged(PropBulges, kAllElements);
    }
    m_points.Clear();
    PropertyChanged(PropVertices, kAllElements);
}

void CDxfLine::SetClosed(bool closed)
{
    if (closed == m_bClosed) return;
    if (!m_points.Empty()) {
        if (closed)
            m_points.PushBack(m_points[0]);
        else
            m_points.PopBack();
    }
    m_bClosed = closed;
    PropertyChanged(PropClosed, 0);
}

void CDxfLine::CheckClosed()
{
    if (m_points.Size() < 3) return;
    const V3f& a = m_points[0];
    const V3f& b = m_points.Back();
    if (std::fabs(a.x - b.x) < kCloseTolerance && std::fabs(a.y - b.y) < kCloseTolerance &&
        std::fabs(a.z - b.z) < kCloseTolerance) {
        // Ends less than 0.001 apart in each coordinate count as closed. They are made exactly
        // equal, because the last point of a closed line is a copy of the first.
        m_points[0] = b;
        m_bClosed = true;
    }
}

void CDxfLine::SetPolyline3D(bool on)
{
    if (on == IsPolyline3D()) return;
    if (HasNormal()) {
        Tensa::Matrix3f a;
        // The matrix is made here because GetObjectToWorld uses the normal only for a planar line,
        // and this line may still be the other kind.
        a.ArbAxis(m_normal);
        for (V3f& p : m_points) p = on ? a * p : a.TransposeTimes(p);
    }
    if (on)
        m_nFlags2 |= KindPolyline3D;
    else
        m_nFlags2 &= ~static_cast<uint32_t>(KindPolyline3D);
    PropertyChanged(PropPolyline3D, 0);
}

// Keeps the world position of the points: they leave the plane of the old normal and enter that of
// the new one. A 3D line already holds world points, so just the normal changes.
void CDxfLine::SetNormal(const V3f& n)
{
    if (Same(n, m_normal)) return;
    if (IsPlanar() && HasNormal()) {
        const Tensa::Matrix3f a = GetObjectToWorld();
        for (V3f& p : m_points) p = a * p;
    }
    m_normal = n;
    if (IsPlanar() && HasNormal()) {
        const Tensa::Matrix3f a = GetObjectToWorld();
        for (V3f& p : m_points) p = a.TransposeTimes(p);
    }
    PropertyChanged(PropNormal, 0);
}

void CDxfLine::SetBulge(size_t i, float b)
{
    if (std::fabs(b) > BULGE_EPSILON && i >= m_bulges.Size()) {
        const size_t old = m_bulges.Size();
        m_bulges.Resize(i + 1);
        for (size_t k = old; k < m_bulges.Size(); ++k) m_bulges[k] = 0.0f;
    }
    if (i < m_bulges.Size() && std::fabs(m_bulges[i] - b) > BULGE_EPSILON) {
        m_bulges[i] = b;
        PropertyChanged(PropBulges, i);
    }
}

void CDxfLine::RemoveAllBulges()
{
    if (m_bulges.Empty()) return;
    m_bulges.Clear();
    PropertyChanged(PropBulges, kAllElements);
}

float CDxfLine::ToRadius(size_t i, float b) const
{
    if (!(std::fabs(b) > BULGE_EPSILON) || i + 1 >= m_points.Size()) return 0.0f;
    const float h = HalfChord(m_points[i], m_points[i + 1]);
    // A bulge is the tangent of a quarter of the arc's angle, so twice its arctangent is half that
    // angle. For a chord of 2 and a bulge of 0.5, the half chord is 1, the sine 0.8 and the radius
    // 1.25.
    const float r = h / std::sin(2.0f * std::atan(std::fabs(b)));
    return b < 0.0f ? -r : r;
}

float CDxfLine::ToBulge(size_t i, float r, bool minorArc) const
{
    if (!(std::fabs(r) > RADIUS_EPSILON) || i + 1 >= m_points.Size()) return 0.0f;
    const float h = HalfChord(m_points[i], m_points[i + 1]);
    const float ar = std::fabs(r);
    float b = 0.0f;
    // A radius equal to half the chord is a semicircle, bulge 1; a smaller one cannot span the
    // chord and gives 0. Otherwise alpha is half the angle of the smaller arc: half chord 1 and
    // radius 1.25 give 53.13 degrees, and the tangent of half of that is 0.5.
    if (std::fabs(h - ar) < RADIUS_EPSILON) {
        b = 1.0f;
    } else if (ar > h) {
        const float alpha = std::asin(h / ar);
        b = minorArc ? std::tan(alpha / 2.0f) : std::tan((alpha + kPiF) / 2.0f);
    } else {
        return 0.0f;
    }
    return r < 0.0f ? -b : b;
}

// Expects radii in m_bulges and replaces them in place, taking the smaller arc each time. A second
// call would read the bulges as radii.
void CDxfLine::ConvertToBulges()
{
    for (size_t i = 0; i < m_bulges.Size(); ++i) m_bulges[i] = ToBulge(i, m_bulges[i], true);
    m_nFlags &= ~static_cast<uint32_t>(FlagBulgesKnown);
    ClearSegments();
}

bool CDxfLine::SetArc3P(size_t i, const Tensa::Vector2d& mid)
{
    const Tensa::Vector2d s(m_points[i].x, m_points[i].y);
    const Tensa::Vector2d e(m_points[i + 1].x, m_points[i + 1].y);
    Tensa::Circle2d circle;
    const int o = circle.Set3P(s, mid, e);
    if (o == 0) return false;
    const Tensa::Vector2d& c = circle.center;
    // The factor o makes the sweep count along the arc's direction, and a full turn is added when
    // the difference comes out negative. From (1, 0) through (0, 1) to (-1, 0), the sweep is pi
    // and the bulge 1; through (0, -1), the bulge is -1.
    double sweep = (std::atan2(e.y - c.y, e.x - c.x) - std::atan2(s.y - c.y, s.x - c.x)) * o;
    if (sweep < 0.0) sweep += kTwoPi;
    SetBulge(i, static_cast<float>(std::tan(sweep / 4.0) * o));
    return true;
}

// The numbers 0 to 3 stand for left start, right start, left end and right end, and GetWidth
// relies on the same order.
float* CDxfLine::WidthSlot(size_t i, int which)
{
    VertexWidths& w = m_widths[i];
    switch (which) {
    case 0: return &w.leftStart;
    case 1: return &w.rightStart;
    case 2: return &w.leftEnd;
    default: return &w.rightEnd;
    }
}

void CDxfLine::SetWidth(size_t i, int which, float w, int id)
{
    // A zero width needs no record. Otherwise the vertices up to i that have none get zero
    // records, which then take the place of the default widths for them.
    if (w != 0.0f && i >= m_widths.Size()) {
        const size_t old = m_widths.Size();
        m_widths.Resize(i + 1);
        for (size_t k = old; k < m_widths.Size(); ++k) m_widths[k] = VertexWidths{0.0f, 0.0f, 0.0f, 0.0f};
    }
    if (i >= m_widths.Size()) return;
    float* slot = WidthSlot(i, which);
    if (*slot == w) return;
    *slot = w;
    PropertyChanged(id, i);
}

float CDxfLine::GetWidth(size_t i, int which) const
{
    const bool left = which == 0 || which == 2;
    // An overall width wins over the vertex records, and these over the defaults. A default spans
    // both sides, so a default of 4 gives 2 on each.
    const float all = left ? m_fLeftWidth : m_fRightWidth;
    if (all != 0.0f) return all;
    if (i < m_widths.Size()) {
        const VertexWidths& w = m_widths[i];
        const float v[4] = {w.leftStart, w.rightStart, w.leftEnd, w.rightEnd};
        return v[which];
    }
    return 0.5f * (which < 2 ? m_fDefStartWidth : m_fDefEndWidth);
}

void CDxfLine::SetLeftStartWidth(size_t i, float w)
{
    SetWidth(i, 0, w, PropLeftStartWidth);
}
void CDxfLine::SetRightStartWidth(size_t i, float w)
{
    SetWidth(i, 1, w, PropRightStartWidth);
}
void CDxfLine::SetLeftEndWidth(size_t i, float w)
{
    SetWidth(i, 2, w, PropLeftEndWidth);
}
void CDxfLine::SetRightEndWidth(size_t i, float w)
{
    SetWidth(i, 3, w, PropRightEndWidth);
}
float CDxfLine::GetLeftStartWidth(size_t i) const
{
    return GetWidth(i, 0);
}
float CDxfLine::GetRightStartWidth(size_t i) const
{
    return GetWidth(i, 1);
}
float CDxfLine::GetLeftEndWidth(size_t i) const
{
    return GetWidth(i, 2);
}
float CDxfLine::GetRightEndWidth(size_t i) const
{
    return GetWidth(i, 3);
}

void CDxfLine::ClearSegments() const
{
    if (AreBoundsValid()) const_cast<CDxfLine*>(this)->InvalidateBounds();
    m_nFlags &= ~static_cast<uint32_t>(FlagCurvePointsValid);
    m_pSegments.reset();
    m_nSegments = 0;
}

void CDxfLine::WidthsChanged()
{
    m_nFlags &= ~static_cast<uint32_t>(FlagWidthsKnown);
    ClearSegments();
    // Widths belong to a planar line, so a 3D one is converted. That calls PropertyChanged again
    // with PropPolyline3D, which here just clears the segments, so the nesting ends there. The
    // base class hears of the change of kind before that of the width.
    SetPolyline3D(false);
}

void CDxfLine::BulgesChanged()
{
    m_nFlags &= ~static_cast<uint32_t>(FlagBulgesKnown);
    ClearSegments();
    SetPolyline3D(false);
}

void CDxfLine::PropertyChanged(int id, uint64_t index)
{
    switch (id) {
    case PropLinetype:
    case PropVertices:
    case PropClosed:
    case PropPolyline3D:
    case PropPLineGen: ClearSegments(); break;
    case PropSplineMode:
        // A spline curve hides the bulges; without it they count again.
        m_nFlags &= ~static_cast<uint32_t>(FlagBulgesKnown);
        ClearSegments();
        break;
    case PropLeftWidth:
    case PropRightWidth:
    case PropDefStartWidth:
    case PropDefEndWidth:
    case PropLeftStartWidth:
    case PropRightStartWidth:
    case PropLeftEndWidth:
    case PropRightEndWidth: WidthsChanged(); break;
    case PropBulges: BulgesChanged(); break;
    default: break;
    }
    // The caches go first, so that whatever the base class sets off does not meet stale ones.
    CDxfObject::PropertyChanged(id, index);
}

} // namespace Zeichna
