/*
 * Turns a line's vertices into measurable geometry and answers queries on it: segment curves,
 * points, tangents, hit tests and bounds, as well as cutting and transforming. Queries that need
 * arcs first call UpdateSegments(), which fills a segment cache on demand; a plain line gets no
 * cache, so they fall back on the stored points. A planar line with its own normal keeps its
 * vertices in object coordinates, and world results pass through the matrix built from that
 * normal. Editing methods read what they need from the old shape before they alter it.
 */
#include "zeichna/entities/DxfLine.h"

#include "platform/tensa/Geom/Circle.h"
#include "platform/tensa/Geom/Line.h"
#include "platform/tensa/Geom/TrimmedCurve.h"
#include "platform/tensa/Geom2d/Circle.h"
#include "platform/tensa/Geom2d/Line.h"
#include "platform/tensa/Geom2d/TrimmedCurve.h"
#include "zeichna/entities/WideSegment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zeichna {

namespace {

using V2d = Tensa::Vector2d;
using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

constexpr double kTwoPi = 6.283185307179586;

V2d XY(const V3f& p)
{
    return V2d(p.x, p.y);
}

V2d Unit(V2d v)
{
    v.Normalize();
    return v;
}

} // namespace

// Returns at once while m_pSegments exists, so the cache must be cleared after a change. Without
// widths, bulges and linetype no array is built and the total length stays 0; a later call with a
// linetype can still build it.
void CDxfLine::UpdateSegments(const Linetype* linetype) const
{
    if (m_pSegments) return;
    m_dTotalLength = 0.0;
    if (m_points.Size() < 2) return;
    HasBulges();
    const bool wide = HasWidths();

    if (m_nSplineMode != 0 && m_points.Size() > 2) {
        if (!CurvePointsInUse()) {
            CalcBSpline();
            // The curve points now replace the vertices as source. Bulge j belongs to vertex j, so
            // it must not be applied to the curve's short pieces.
            m_nFlags &= ~static_cast<uint32_t>(FlagHasBulges);
            m_nFlags |= FlagCurvePointsValid;
        }
    } else if (CurvePointsInUse()) {
        m_curvePoints.Free();
        m_nFlags &= ~static_cast<uint32_t>(FlagCurvePointsValid);
    }
    const bool bulged = (m_nFlags & FlagHasBulges) != 0;
    if (!wide && !bulged && !linetype) return;

    const util::PodSpan<V3f> src = SourcePoints();
    if (src.Size() < 2) return;
    const size_t n = src.Size() - 1;
    m_pSegments.reset(new Segment[n]());
    m_nSegments = n;
    for (size_t j = 0; j < n; ++j) {
        Segment& s = m_pSegments[j];
        const V2d a = XY(src[j]);
        const V2d b = XY(src[j + 1]);
        if (bulged) ArcFromBulge(s, a, b, GetBulge(j));
        if (s.IsArc()) {
            s.length = std::fabs(s.endAngle - s.startAngle) * s.radius;
            s.direction = Unit(V2d(s.centerY - a.y, a.x - s.centerX));
            if (wide) s.endDirection = Unit(V2d(s.centerY - b.y, b.x - s.centerX));
        } else {
            V2d d = b - a;
            s.length = d.Length();
            // A piece shorter than 1e-5 keeps its raw difference as direction, which avoids
            // dividing by nearly zero but leaves no unit vector.
            if (s.length >= 1e-5) d /= s.length;
            s.direction = d;
            if (wide) s.endDirection = d;
        }
        m_dTotalLength += s.length;
        if (wide) OffsetSegment(s, a, b, m_fLeftWidth, m_fRightWidth, m_fLeftWidth, m_fRightWidth);
    }
    if (wide) {
        // A joint needs the offset edges of both neighbours, hence a second pass. On a closed line
        // src[n] repeats the first vertex, where the last segment meets segment 0.
        for (size_t j = 0; j + 1 < n; ++j) JoinSegments(m_pSegments[j], XY(src[j + 1]), m_pSegments[j + 1]);
        if (m_bClosed) JoinSegments(m_pSegments[n - 1], XY(src[n]), m_pSegments[0]);
    }
}

int CDxfLine::GetSegmentCount() const
{
    const size_t n = CurvePointsInUse() ? m_curvePoints.Size() : m_points.Size();
    return n > 0 ? static_cast<int>(n - 1) : 0;
}

// Returns the piece as a bounded curve in the line's own coordinates, or null when a straight
// piece is no longer than 1e-7. Past the last point the piece runs back to the first.
util::ref_ptr<Geom2d::Curve> CDxfLine::GetSegment(int i) const
{
    UpdateSegments(nullptr);
    const size_t at = static_cast<size_t>(i);
    if (m_pSegments && at < m_nSegments && m_pSegments[at].IsArc()) {
        const Segment& s = m_pSegments[at];
        util::ref_ptr<Geom2d::Curve> circle(
            new Geom2d::Circle(gp::Ax22d(gp::Pnt2d(s.centerX, s.centerY), gp::Dir2d(1.0, 0.0), true), s.radius));
        // The circle's x direction is (1, 0), so its parameter is the stored angle. The bounds go
        // in ascending order: a clockwise arc from 2.0 to 0.5 comes back as 0.5 to 2.0 and runs
        // from its end point to its start point.
        return new Geom2d::TrimmedCurve(circle, std::min(s.startAngle, s.endAngle), std::max(s.startAngle, s.endAngle),
                                        true);
    }
    const util::PodSpan<V3f> src = SourcePoints();
    const V2d a = XY(src[at]);
    const V2d b = XY(at + 1 < src.Size() ? src[at + 1] : src[0]);
    const double length = (b - a).Length();
    if (length <= 1e-7) return {};
    const V2d d = (b - a) / length;
    util::ref_ptr<Geom2d::Curve> line(new Geom2d::Line(gp::Pnt2d(a.x, a.y), gp::Dir2d(d.x, d.y)));
    return new Geom2d::TrimmedCurve(line, 0.0, length, true);
}

util::ref_ptr<Geom::Curve> CDxfLine::GetSegment3D(int i) const
{
    UpdateSegments(nullptr);
    Tensa::Matrix3d a;
    if (IsPlanar() && HasNormal()) a.ArbAxis(V3d(m_normal));
    const double e = IsPlanar() && !m_points.Empty() ? m_points[0].z : 0.0;
    const size_t at = static_cast<size_t>(i);
    if (IsPlanar() && m_pSegments && at < m_nSegments && m_pSegments[at].IsArc()) {
        const Segment& s = m_pSegments[at];
        const V3d c = a * V3d(s.centerX, s.centerY, e);
        const V3d z = a.GetColumn(2);
        // Taking the object x axis as the circle's x direction keeps the zero angle where the 2D
        // angles are measured from.
        const V3d x = a.GetColumn(0);
        util::ref_ptr<Geom::Curve> circle(new Geom::Circle(
            gp::Ax2(gp::Pnt(c.x, c.y, c.z), gp::Dir(z.x, z.y, z.z), gp::Dir(x.x, x.y, x.z)), s.radius));
        return new Geom::TrimmedCurve(circle, std::min(s.startAngle, s.endAngle), std::max(s.startAngle, s.endAngle),
                                      true);
    }
    const util::PodSpan<V3f> src = SourcePoints();
    V3d p(src[at]);
    V3d q(at + 1 < src.Size() ? src[at + 1] : src[0]);
    if (IsPlanar()) p.z = q.z = e;
    p = a * p;
    q = a * q;
    const double length = (q - p).Length();
    if (length <= 1e-7) return {};
    const V3d d = (q - p) / length;
    util::ref_ptr<Geom::Curve> line(new Geom::Line(gp::Pnt(p.x, p.y, p.z), gp::Dir(d.x, d.y, d.z)));
    return new Geom::TrimmedCurve(line, 0.0, length, true);
}

// Interpolates the angle on an arc and the coordinates on a straight piece. The latter reads
// vertex i + 1, so i must not be the last vertex.
V3f CDxfLine::GetPointAtParam(int i, double t) const
{
    UpdateSegments(nullptr);
    const size_t at = static_cast<size_t>(i);
    if (m_pSegments && at < m_nSegments && m_pSegments[at].IsArc()) {
        const Segment& s = m_pSegments[at];
        const double phi = (1.0 - t) * s.startAngle + t * s.endAngle;
        return V3f(static_cast<float>(s.centerX + s.radius * std::cos(phi)),
                   static_cast<float>(s.centerY + s.radius * std::sin(phi)), m_points[at].z);
    }
    const V3d a(m_points[at]);
    const V3d b(m_points[at + 1]);
    return V3f(a * (1.0 - t) + b * t);
}

// The result is not normalised: its length is the radius on an arc and the chord on a straight
// piece. At angle 0 with radius 2, a counterclockwise arc gives (0, 2) and a clockwise one (0,
// -2).
V3f CDxfLine::GetTangentAtParam(int i, double t) const
{
    UpdateSegments(nullptr);
    const size_t at = static_cast<size_t>(i);
    if (m_pSegments && at < m_nSegments && m_pSegments[at].IsArc()) {
        const Segment& s = m_pSegments[at];
        const double phi = (1.0 - t) * s.startAngle + t * s.endAngle;
        const double sign = s.IsClockwise() ? -1.0 : 1.0;
        return V3f(static_cast<float>(-sign * s.radius * std::sin(phi)),
                   static_cast<float>(sign * s.radius * std::cos(phi)), 0.0f);
    }
    return m_points[at + 1] - m_points[at];
}

// Moves a world point along z onto the line's plane and converts it to object coordinates. Fails
// for a planar line without vertices and for a plane nearly parallel to z, which the move cannot
// reach. A non-planar line leaves the point as it is.
bool CDxfLine::ProjectPoint(V3f& p) const
{
    if (!IsPlanar()) return true;
    if (m_points.Empty()) return false;
    if (!HasNormal()) {
        p.z = m_points[0].z;
        return true;
    }
    if (std::fabs(m_normal.z) < 1e-5f) return false;
    const Tensa::Matrix3f a = GetObjectToWorld();
    const V3f origin = a * m_points[0];
    // The plane equation solved for z. With normal (0.6, 0, 0.8), a plane through the origin and p
    // at x = 4, y = 0, z is -2.4 / 0.8 = -3.
    const float z = (m_normal.Dot(origin) - p.x * m_normal.x - p.y * m_normal.y) / m_normal.z;
    p = a.TransposeTimes(V3f(p.x, p.y, z));
    return true;
}

// Picks the nearest segment among those the point projects onto. A point beyond the ends of them
// all gives -1 and leaves t untouched; at equal distances the earlier segment wins.
int CDxfLine::GetParamAtPoint(const V3f& point, double& t) const
{
    V3f p = point;
    if (!ProjectPoint(p) || m_points.Size() < 2) return -1;
    UpdateSegments(nullptr);
    double best = 1e20;
    int answer = -1;
    for (size_t j = 0; j + 1 < m_points.Size(); ++j) {
        double u = -1.0;
        double dist = 0.0;
        const Segment* s = m_pSegments && j < m_nSegments ? &m_pSegments[j] : nullptr;
        if (s && s->IsArc() && std::fabs(s->endAngle - s->startAngle) >= 1e-5) {
            const double lo = std::min(s->startAngle, s->endAngle);
            const double hi = std::max(s->startAngle, s->endAngle);
            // atan2 yields -pi to pi, so the angle is shifted by full turns towards the arc's
            // range. For an arc from 3 to 4, an angle of -2.5 becomes 3.78 and u is 0.78.
            double angle = std::atan2(p.y - s->centerY, p.x - s->centerX);
            while (angle < lo) angle += kTwoPi;
            while (angle > hi && angle - kTwoPi >= lo) angle -= kTwoPi;
            u = (angle - s->startAngle) / (s->endAngle - s->startAngle);
            dist = std::fabs(std::hypot(p.x - s->centerX, p.y - s->centerY) - s->radius);
        } else {
            const V2d a = XY(m_points[j]);
            const V2d b = XY(m_points[j + 1]);
            const double length = (b - a).Length();
            if (length < 1e-4) continue;
            const V2d d = (b - a) / length;
            const V2d ap = XY(p) - a;
            u = ap.Dot(d) / length;
            dist = std::fabs(ap.Cross(d));
        }
        if (u < 0.0 || u > 1.0) continue;
        if (dist < best) {
            best = dist;
            answer = static_cast<int>(j);
            t = u;
        }
    }
    return answer;
}

int CDxfLine::GetNearestVertex(const V3f& point) const
{
    V3f p = point;
    if (!ProjectPoint(p) || m_points.Empty()) return -1;
    int answer = -1;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < GetNumPoints(); ++i) {
        const float dx = m_points[i].x - p.x;
        const float dy = m_points[i].y - p.y;
        const float d = dx * dx + dy * dy;
        if (answer < 0 || d < best) {
            best = d;
            answer = i;
        }
    }
    return answer;
}

// A planar line has its plane by definition. Otherwise the vertices' heights along the normal must
// agree with the first one within 1e-4.
bool CDxfLine::GetPlaneAxis(gp::Ax1& axis) const
{
    if (m_points.Size() < 2) return false;
    const gp::Dir dir(m_normal.x, m_normal.y, m_normal.z);
    if (IsPlanar()) {
        Tensa::Matrix3d a;
        if (HasNormal()) a.ArbAxis(V3d(m_normal));
        const V3d p = a * V3d(m_points[0]);
        axis = gp::Ax1(gp::Pnt(p.x, p.y, p.z), dir);
        return true;
    }
    Tensa::Matrix3f a;
    a.ArbAxis(m_normal);
    const float d0 = a.TransposeTimes(m_points[0]).z;
    for (const V3f& p : m_points)
        if (std::fabs(a.TransposeTimes(p).z - d0) > 1e-4f) return false;
    axis = gp::Ax1(gp::Pnt(m_points[0].x, m_points[0].y, m_points[0].z), dir);
    return true;
}

Tensa::Vector3d CDxfLine::GetBasePoint() const
{
    V3d p;
    if (!m_curvePoints.Empty())
        p = V3d(m_curvePoints[0]);
    else if (!m_points.Empty())
        p = V3d(m_points[0]);
    if (IsPlanar() && HasNormal()) {
        Tensa::Matrix3d a;
        a.ArbAxis(V3d(m_normal));
        p = a * p;
    }
    return p;
}

void CDxfLine::UpdateBounds() const
{
    m_nFlags |= FlagBoundsValid;
    if (!IsPlanar() || !HasNormal()) {
        m_bounds.SetEmpty();
        for (int i = 0; i < GetNumPoints(); ++i) m_bounds.Extend(m_points[i]);
        return;
    }
    const Tensa::Matrix3f a = GetObjectToWorld();
    m_bounds.SetEmpty();
    for (const V3f& p : m_points) m_bounds.Extend(a * p);
}

// Cuts at parameter t of segment i, keeping the part behind the cut with keepEnd and the part
// before it without. A closed line is handed to MakeOpenAtParam() instead, and false reports that
// nothing was trimmed off.
bool CDxfLine::Trim(int i, double t, bool keepEnd)
{
    if (m_bClosed) {
        MakeOpenAtParam(i, t);
        return false;
    }
    const V3f q = GetPointAtParam(i, t);
    const size_t at = static_cast<size_t>(i);
    const bool arc = GetBulge(at) != 0.0f;
    if (keepEnd) {
        // The middle of the remaining arc must be read before SetPoint() changes the segment;
        // SetArc3P() then fits the arc through it. For t = 0.5 it lies at 0.75 of the old arc.
        const V3f m = arc ? GetPointAtParam(i, (t + 1.0) / 2.0) : V3f();
        SetPoint(at, q);
        if (arc) SetArc3P(at, XY(m));
        // Runs downward so that a removal does not shift the vertices still to go.
        for (int k = i - 1; k >= 0; --k) RemovePoint(k);
    } else {
        const V3f m = arc ? GetPointAtParam(i, t / 2.0) : V3f();
        SetPoint(at + 1, q);
        if (arc) SetArc3P(at, XY(m));
        for (int k = GetNumPoints() - 1; k > i + 1; --k) RemovePoint(k);
    }
    return true;
}

// Splits segment i and keeps its shape: the middles of both halves are read from the old arc, for
// t = 0.5 at 0.25 and 0.75, and each half is fitted through its own after the insertion.
void CDxfLine::AddPointAtParam(int i, double t)
{
    const bool arc = GetBulge(static_cast<size_t>(i)) != 0.0f;
    V3f m1, m2;
    if (arc) {
        m1 = GetPointAtParam(i, t / 2.0);
        m2 = GetPointAtParam(i, (t + 1.0) / 2.0);
    }
    InsertPoint(i + 1, GetPointAtParam(i, t), 0.0f);
    if (arc) {
        SetArc3P(static_cast<size_t>(i), XY(m1));
        SetArc3P(static_cast<size_t>(i) + 1, XY(m2));
    }
}

// Opens a closed line at the given place by inserting a vertex and rotating the lists until it
// comes first. n counts the closing vertex and so equals the number of segments after the
// insertion: a square has n = 5, then 6 points and 5 segments. Open lines and those with fewer
// than three points stay unchanged.
void CDxfLine::MakeOpenAtParam(int i, double t)
{
    if (!m_bClosed || m_points.Size() < 3) return;
    const size_t n = m_points.Size();
    AddPointAtParam(i, t);

    util::PodVector<float> bulges;
    bulges.Resize(n);
    for (size_t k = 0; k < n; ++k) bulges[k] = GetBulge((static_cast<size_t>(i) + 1 + k) % n);
    // The width records turn with the vertices; a missing record keeps what
    // the getters answered for it.
    util::PodVector<VertexWidths> widths;
    if (!m_widths.Empty()) {
        const VertexWidths fallback{0.5f * m_fDefStartWidth, 0.5f * m_fDefStartWidth, 0.5f * m_fDefEndWidth,
                                    0.5f * m_fDefEndWidth};
        widths.Resize(n);
        for (size_t k = 0; k < n; ++k) {
            const size_t from = (static_cast<size_t>(i) + 1 + k) % n;
            widths[k] = from < m_widths.Size() ? m_widths[from] : fallback;
        }
    }

    m_points.PopBack();
    m_bClosed = false;
    PropertyChanged(PropClosed, 0);
    for (int k = 0; k <= i; ++k) {
        const V3f first = m_points[0];
        m_points.Erase(0);
        m_points.PushBack(first);
    }
    // For t = 0 the inserted vertex coincides with old vertex i, now the last, so the line already
    // ends where it starts. Otherwise the first vertex is repeated to keep the last segment.
    if (t != 0.0) {
        const V3f first = m_points[0];
        m_points.PushBack(first);
    }
    RemoveAllBulges();
    for (size_t k = 0; k < n; ++k) SetBulge(k, bulges[k]);
    if (!widths.Empty()) {
        m_widths = widths;
        m_nFlags &= ~static_cast<uint32_t>(FlagWidthsKnown);
    }
    ClearSegments();
}

void CDxfLine::GetExtrudeData(util::Vector<util::PodVector<V3f>>& lists) const
{
    util::PodVector<V3f> points;
    points.Assign(m_points.begin(), m_points.end());
    lists.PushBack(points);
}

void CDxfLine::Translate(const V3f& offset)
{
    V3f v = offset;
    ToObject(v);
    for (V3f& p : m_points) p = p + v;
    PropertyChanged(PropVertices, kAllElements);
}

// Vertices are lifted to world space with the old normal and brought back with the new one, so the
// normal has to change between the two conversions.
void CDxfLine::Transform3D(const Tensa::AffineTransformation3d& transform, int kind)
{
    if (IsPlanar() && HasNormal()) {
        const Tensa::Matrix3f a = GetObjectToWorld();
        for (V3f& p : m_points) p = a * p;
    }
    for (V3f& p : m_points) p = V3f(transform.Transform(V3d(p)));
    if (kind & (TransformRotates | TransformScales)) {
        // The inverse transpose keeps the normal square to the plane under uneven scaling. With x
        // doubled, (1, 1, 0) becomes (0.5, 1, 0), still perpendicular to (1, -1, 0), now (2, -1,
        // 0). A singular matrix leaves the normal alone.
        Tensa::Matrix3d inverse = transform.matrix;
        if (inverse.Invert()) {
            inverse.Transpose();
            V3d n = inverse * V3d(m_normal);
            if (n.Normalize()) m_normal = V3f(n);
        }
        PropertyChanged(PropNormal, 0);
    }
    if (IsPlanar() && HasNormal()) {
        const Tensa::Matrix3f a = GetObjectToWorld();
        for (V3f& p : m_points) p = a.TransposeTimes(p);
    }
    // Mirroring reverses the turning direction of an arc, which is the sign of its bulge.
    if (kind & TransformReflects)
        for (float& b : m_bulges)
            if (b != 0.0f) b = -b;
    PropertyChanged(PropVertices, kAllElements);
}

} // namespace Zeichna
