/*
 * Keeps a sloped area of the terrain in step in three forms: the single-precision polyline of
 * CDxfLine, an outline of double (x, y) pairs, and a plane given by normal, distance and two
 * angles. Heights are not stored with the outline but come from the plane. Outside edits arrive
 * through PropertyChanged, which rebuilds the outline or the plane; the polygon's own writes set
 * m_bUpdating so that this does not happen halfway. A polygon tied to a road passes its moves on
 * to the matching road surface.
 */
#include "program/model/terrain/SlopePolygon.h"

#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

using Tensa::Vector3d;
using Tensa::Vector3f;

FW_IMPLEMENT_DYNAMIC(SlopePolygon, Zeichna::CDxfLine)

namespace {

// Sets the flag for the polygon's own writes, so its notifications do not
// rebuild what it is writing; cleared on every way out.
class UpdatingScope {
public:
    // The old value is kept, so an inner scope that ends inside an outer one leaves the flag set.
    explicit UpdatingScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~UpdatingScope() { m_flag = m_old; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

// The order is min x, min y, max x, max y. The rectangle is inside out, so the first vertex
// replaces all four values and an unfilled one contains no point.
void EmptyBounds(double bounds[4])
{
    constexpr double kMax = std::numeric_limits<double>::max();
    bounds[0] = bounds[1] = kMax;
    bounds[2] = bounds[3] = -kMax;
}

} // namespace

SlopePolygon::SlopePolygon(SlopePolygonList* owner, const Vector3f* points, size_t count)
    : CDxfLine(points, points ? count : 0, true), m_pOwner(owner)
{
    EmptyBounds(m_dBounds);
    m_nStyle = kStyleFilledPolygon;
    m_nFlags2 |= KindSlopePolygon;
    SetPolyline3D(false);
}

// The road is not taken over: a copy has grips of its own and does not move the road's surface
// until SetRoad ties it to one. The owner is shared with the original.
SlopePolygon::SlopePolygon(const SlopePolygon& other)
    : CDxfLine(other), m_dMue(other.m_dMue), m_bSoftSoil(other.m_bSoftSoil), m_dK(other.m_dK), m_dN(other.m_dN),
      m_dZ0(other.m_dZ0), m_dMueMin(other.m_dMueMin), m_dMueMax(other.m_dMueMax),
      m_dFrictionLength(other.m_dFrictionLength), m_pOwner(other.m_pOwner), m_outline(other.m_outline),
      m_normal3d(other.m_normal3d), m_d(other.m_d), m_dSlopeAngleX(other.m_dSlopeAngleX),
      m_dSlopeAngleY(other.m_dSlopeAngleY)
{
    EmptyBounds(m_dBounds);
    // The base part may bring a valid flag along while m_dBounds has just been emptied; clearing
    // it makes IsPointInside recompute the rectangle.
    m_nFlags &= ~static_cast<uint32_t>(FlagBoundsValid);
}

SlopePolygon::~SlopePolygon() = default;

// HeightAt divides by n.z, so the normal has to point upwards and must not be vertical. (0, 0, -1)
// is turned round to (0, 0, 1), while (1, 0, 0) is replaced by +Z and reported as true.
bool SlopePolygon::LevelNormal(Vector3d& n)
{
    if (n.z < 0) n = -n;
    if (std::fabs(n.z) <= kMinNormalZ) {
        n = Vector3d(0, 0, 1);
        return true;
    }
    return false;
}

// The inverse of the normal formula in SetSlope, for a unit normal: (-0.6, 0, 0.8) gives ay = 0
// and ax = asin(0.6), about 0.64 rad. The clamps catch components that rounding has pushed just
// past 1, and with cos(ay) near zero ax is undefined and set to 0.
void SlopePolygon::CalcSlopeAngles(const Vector3d& n, double& ax, double& ay)
{
    ay = -std::asin(std::clamp(n.y, -1.0, 1.0));
    const double c = std::cos(ay);
    ax = std::fabs(c) >= 1e-6 ? -std::asin(std::clamp(n.x / c, -1.0, 1.0)) : 0.0;
}

void SlopePolygon::SetRoad(CRoadParams* road)
{
    m_pRoad = util::ref_ptr<CRoadParams>(road);
}

void SlopePolygon::SetPlane(double angleX, double angleY, const Vector3d& normal, double d)
{
    // Keeps SetNormal from reaching UpdatePlaneFromNormal, which would replace the given angles
    // and distance with derived ones.
    UpdatingScope scope(m_bUpdating);
    m_dSlopeAngleX = angleX;
    m_dSlopeAngleY = angleY;
    m_normal3d = normal;
    m_d = d;
    if (LevelNormal(m_normal3d)) m_dSlopeAngleX = m_dSlopeAngleY = 0.0;
    SetNormal(Vector3f(m_normal3d));
}

void SlopePolygon::SetSlope(double angleX, double angleY)
{
    if (angleX == m_dSlopeAngleX && angleY == m_dSlopeAngleY) return;
    // Without vertices the plane turns about the origin's point of the plane.
    const double x0 = m_outline.empty() ? 0.0 : m_outline[0].x;
    const double y0 = m_outline.empty() ? 0.0 : m_outline[0].y;
    // Has to be read before the normal changes, since it is the height the first vertex keeps.
    const double z0 = HeightAt(x0, y0);

    UpdatingScope scope(m_bUpdating);
    m_dSlopeAngleX = angleX;
    m_dSlopeAngleY = angleY;
    m_normal3d = Vector3d(-std::sin(angleX) * std::cos(angleY), -std::sin(angleY), std::cos(angleX) * std::cos(angleY));
    if (LevelNormal(m_normal3d)) m_dSlopeAngleX = m_dSlopeAngleY = 0.0;
    // With the first vertex at (10, 0), height 2 and a normal of (-0.6, 0, 0.8), d is -6 + 1.6 =
    // -4.4. HeightAt(10, 0) is then still 2, and HeightAt(20, 0) is 9.5.
    m_d = m_normal3d.x * x0 + m_normal3d.y * y0 + m_normal3d.z * z0;
    // A triangle has four points with its closing copy; below that the plane alone is updated.
    if (GetNumPoints() < 4) return;

    const bool spline = IsSplineFit();
    if (spline) {
        util::PodVector<Vector3f> source;
        OutlineSource(source);
        m_outline.clear();
        for (const Vector3f& p : source) m_outline.emplace_back(p.x, p.y);
    }
    util::PodVector<Vector3f> lifted;
    for (const Tensa::Vector2d& v : m_outline) lifted.PushBack(Vector3f(Vector3d(v.x, v.y, HeightAt(v.x, v.y))));
    if (!lifted.Empty()) lifted.PushBack(lifted[0]);
    // The points go in as world points of the new normal.
    SetNormal(Vector3f(m_normal3d));
    // Fetched after SetNormal, because the points must fit the new orientation. TransposeTimes
    // undoes the toWorld product that OutlineSource applies.
    const Tensa::Matrix3f toWorld = GetObjectToWorld();
    const bool object = IsPlanar() && HasNormal();
    for (Vector3f& p : lifted)
        if (object) p = toWorld.TransposeTimes(p);
    SetPoints(lifted);
    if (spline) {
        // UpdateOutline returns at once while the flag is set, and the scope lasts until the end
        // of the function, so the flag is cleared by hand.
        m_bUpdating = false;
        UpdateOutline();
    }
}

void SlopePolygon::SetRefHeight(double z)
{
    if (m_outline.empty()) return;
    const double x0 = m_outline[0].x, y0 = m_outline[0].y;
    if (z != HeightAt(x0, y0)) m_d = m_normal3d.x * x0 + m_normal3d.y * y0 + m_normal3d.z * z;
    const float zf = static_cast<float>(z);
    const double base = GetBasePoint().z;
    // This goes through the override below, so a road surface tied to the polygon is raised by the
    // same amount.
    if (std::fabs(zf - base) > 1e-6) Translate(Vector3f(0.0f, 0.0f, static_cast<float>(zf - base)));
}

void SlopePolygon::SetPoints3D(const Vector3d* points, int count)
{
    {
        UpdatingScope scope(m_bUpdating);
        RemoveAllPoints();
        m_outline.clear();
        SetNormal(Vector3f(0, 0, 1));
        if (!points || count < 3) return;

        Vector3d n;
        CalcNormalFast(points, count, n);
        LevelNormal(n);
        m_normal3d = n;
        m_d = n.Dot(points[0]);
        util::PodVector<Vector3f> list;
        for (int i = 0; i < count; ++i) {
            list.PushBack(Vector3f(points[i]));
            // The z value is dropped here: a point off the plane later comes back from
            // GetVertices3D with the plane's height.
            m_outline.emplace_back(points[i].x, points[i].y);
        }
        list.PushBack(list[0]);
        // Held in world coordinates until the normal below takes them over.
        SetNormal(Vector3f(0, 0, 1));
        // The closing copy makes the line closed again.
        SetPoints(list);
    }
    // The normal change reaches UpdatePlaneFromNormal, which derives the angles.
    SetNormal(Vector3f(m_normal3d));
    InvalidateBounds();
}

void SlopePolygon::AddPoint(double x, double y)
{
    m_outline.emplace_back(x, y);
    // Without the scope the notification would rebuild the outline from the float polyline and
    // lose the double coordinates just stored.
    UpdatingScope scope(m_bUpdating);
    AddWorldPoint(Vector3f(Vector3d(x, y, HeightAt(x, y))), 0.0f);
    InvalidateBounds();
}

// Counts the edges that cross the horizontal through the point to its right; an odd count means
// inside. In the square from (0, 0) to (10, 10), the point (5, 5) meets the edge at x = 10 and no
// other on that side.
bool SlopePolygon::IsPointInside(double x, double y) const
{
    if (GetColor() == kNeverFoundColor || m_outline.size() < 3) return false;
    if (!AreBoundsValid()) UpdateBounds();
    // Written as a negated "inside" test so that a NaN coordinate is refused as well.
    if (!(x >= m_dBounds[0] && x <= m_dBounds[2] && y >= m_dBounds[1] && y <= m_dBounds[3])) return false;

    // Starting from the last vertex includes the closing edge, as the outline holds no closing
    // copy.
    const Tensa::Vector2d* prev = &m_outline.back();
    int sx = x > prev->x ? -1 : 1;
    int sy = y > prev->y ? -1 : 1;
    int count = 0;
    for (const Tensa::Vector2d& cur : m_outline) {
        // A vertex level with the point counts as above it, so a crossing exactly at a vertex is
        // counted by one of two edges running on through it, not both.
        const int nsy = y > cur.y ? -1 : 1;
        const int nsx = x > cur.x ? -1 : 1;
        const int cy = nsy != sy ? nsy : 0;
        const int cx = nsx != sx ? nsx : 0;
        sy = nsy;
        sx = nsx;
        // Nonzero when the edge passes the point's height: 1 going up, -1 going down. If both ends
        // lie on the same side in x, that side decides without a multiplication.
        if (cy != 0) {
            if (cx == 0) {
                if (sx == 1) ++count;
            } else {
                const double a = (y - prev->y) * (cur.x - prev->x);
                const double b = (cur.y - prev->y) * (x - prev->x);
                // Compares the crossing with x without dividing; the sign of the height difference
                // turns the comparison round. For the edge (0, 0) to (10, 10) and the point (2,
                // 5), a = 50 exceeds b = 20: the crossing at x = 5 is to the right.
                if (cy == 1 ? a > b : a <= b) ++count;
            }
        }
        prev = &cur;
    }
    return (count & 1) != 0;
}

void SlopePolygon::GetVertices3D(std::vector<Vector3d>& out) const
{
    out.clear();
    for (const Tensa::Vector2d& v : m_outline) out.emplace_back(v.x, v.y, HeightAt(v.x, v.y));
}

void SlopePolygon::GetVertices3f(std::vector<Vector3f>& out) const
{
    out.clear();
    for (const Tensa::Vector2d& v : m_outline) out.push_back(Vector3f(Vector3d(v.x, v.y, HeightAt(v.x, v.y))));
}

int SlopePolygon::RoadSurfaceIndex() const
{
    if (!m_pRoad) return -1;
    // The group number is the road id plus the surface index: with id 20, group 21 is surface 1,
    // while 19 and 23 give -1.
    const int index = static_cast<int>(m_nGroupNr) - static_cast<int>(m_pRoad->m_nRoadId);
    return index >= 0 && index < CRoadParams::SurfaceCount ? index : -1;
}

void SlopePolygon::Draw2D(Zeichna::DrawContext& dc, const Zeichna::TravContext& ctx, const Zeichna::TravState& state)
{
    // Set or cleared at each draw, so the fill returns by itself once the polygon is deselected.
    if (IsSelected() && dc.HasOrthoProjection())
        m_nStyle |= kStyleOutlineOnly;
    else
        m_nStyle &= static_cast<uint16_t>(~kStyleOutlineOnly);
    CDxfLine::Draw2D(dc, ctx, state);
}

void SlopePolygon::Draw3D(Zeichna::DrawContext& dc, const Zeichna::TravContext& ctx, const Zeichna::TravState& state)
{
    const int surface = RoadSurfaceIndex();
    // The road's own surface stands in for its triangles.
    if (surface >= 0 && m_pRoad->m_bUseBSplineSurface && m_pRoad->GetSurface(surface)) return;
    CDxfLine::Draw3D(dc, ctx, state);
}

size_t SlopePolygon::GetGrips(util::PodVector<Zeichna::Grip>& grips)
{
    // Having a road is enough, even when the group number matches none of its surfaces.
    if (m_pRoad) return 0;
    return CDxfLine::GetGrips(grips);
}

void SlopePolygon::PreTransformNotify()
{
    const int surface = RoadSurfaceIndex();
    if (surface >= 0) m_pRoad->ClearTransformed(surface);
}

void SlopePolygon::Translate(const Vector3f& offset)
{
    const int surface = RoadSurfaceIndex();
    if (surface >= 0) {
        Tensa::AffineTransformation3d shift;
        shift.translation = Vector3d(offset);
        // Draw3D may show the road's surface in place of this polygon, so the surface has to make
        // the same move.
        m_pRoad->TransformSurface(surface, shift);
    }
    CDxfLine::Translate(offset);
}

void SlopePolygon::Transform3D(const Tensa::AffineTransformation3d& transform, int kind)
{
    const int surface = RoadSurfaceIndex();
    if (surface >= 0) m_pRoad->TransformSurface(surface, transform);
    CDxfLine::Transform3D(transform, kind);
}

void SlopePolygon::UpdateBounds() const
{
    CDxfLine::UpdateBounds();
    // The rectangle of the double outline, so that single-precision rounding
    // of the polyline never cuts off a point on an edge.
    EmptyBounds(m_dBounds);
    for (const Tensa::Vector2d& v : m_outline) {
        m_dBounds[0] = std::min(m_dBounds[0], v.x);
        m_dBounds[1] = std::min(m_dBounds[1], v.y);
        m_dBounds[2] = std::max(m_dBounds[2], v.x);
        m_dBounds[3] = std::max(m_dBounds[3], v.y);
    }
}

void SlopePolygon::InvalidateBounds()
{
    CDxfLine::InvalidateBounds();
    // The owner holds bounds that cover its polygons, so they go stale along with these.
    if (m_pOwner) m_pOwner->InvalidatePolygonBounds();
}

// During the polygon's own writes the derived data is left alone, but the base class still gets
// the notification.
void SlopePolygon::PropertyChanged(int id, uint64_t index)
{
    if (!m_bUpdating) {
        if (id == PropVertices || id == PropSplineMode) {
            ClearSegments();
            UpdateOutline();
        } else if (id == PropNormal) {
            UpdatePlaneFromNormal();
        }
    }
    CDxfLine::PropertyChanged(id, index);
}

void SlopePolygon::SetGroupNr(uint16_t group)
{
    // The number selects the road's surface, so a new one ends the tie to the road; setting the
    // same number again keeps it.
    if (group != m_nGroupNr) m_pRoad = nullptr;
    CDxfLine::SetGroupNr(group);
}

void SlopePolygon::OutlineSource(util::PodVector<Vector3f>& points) const
{
    // Comes before m_curvePoints is read, as PropertyChanged clears the segments just before the
    // outline is rebuilt.
    UpdateSegments(GetLinetype());
    points.Clear();
    const util::PodSpan<Vector3f> source = IsSplineFit() && !m_curvePoints.Empty()
                                               ? util::PodSpan<Vector3f>(m_curvePoints)
                                               : util::PodSpan<Vector3f>(m_points);
    size_t n = source.Size();
    // Four stored points A, B, C, A give three vertices. Testing n first keeps n - 1 from wrapping
    // on an empty list.
    if (m_bClosed && n > 0 && source[0] == source[n - 1]) --n;
    const bool object = IsPlanar() && HasNormal();
    const Tensa::Matrix3f toWorld = GetObjectToWorld();
    for (size_t i = 0; i < n; ++i) points.PushBack(object ? toWorld * source[i] : source[i]);
}

void SlopePolygon::UpdateOutline()
{
    if (m_bUpdating) return;
    util::PodVector<Vector3f> points;
    OutlineSource(points);
    m_outline.clear();
    // Done before the size test as well, so a polygon left with fewer than three points does not
    // keep its old rectangle.
    InvalidateBounds();
    if (points.Size() < 3) return;
    for (const Vector3f& p : points) m_outline.emplace_back(p.x, p.y);
    // Follows the first vertex with the normal unchanged: for a level plane and z = 3, d is 3 and
    // so is each height.
    m_d = Vector3d(points[0]).Dot(m_normal3d);
    InvalidateBounds();
}

void SlopePolygon::UpdatePlaneFromNormal()
{
    if (m_bUpdating) return;
    Vector3d n(GetNormal());
    LevelNormal(n);
    m_normal3d = n;
    // The normal is levelled first, because d must belong to the upward one: (0, 0, -1) over a
    // base point at z = 4 gives d = 4, not -4.
    m_d = m_outline.empty() ? 0.0 : n.Dot(GetBasePoint());
    CalcSlopeAngles(n, m_dSlopeAngleX, m_dSlopeAngleY);
}

Zeichna::EntityIterator InitEntityIterator(const util::RefVector<Zeichna::Entity>& entities, bool selectedOnly)
{
    return Zeichna::EntityIterator(entities, SlopePolygon::GetThisClass(), selectedOnly);
}
