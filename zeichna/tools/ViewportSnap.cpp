/*
 * Finds the points a cursor can snap to and draws the marker for the one in use. PickObjectSnap
 * picks the entities around the cursor, asks each of them or the helpers below for points in every
 * active mode, and leaves them in m_candidates sorted by distance, with m_nCurrentCandidate at the
 * nearest. SnapObjects then hands out the current candidate, and CycleObjectSnap moves on to
 * another. The geometry is worked out in plan view on 2D curves and lifted back onto the entity's
 * plane afterwards. The marker is drawn by inversion, so m_shown must describe exactly what is on
 * the screen until it has been erased.
 */
#include "zeichna/tools/Viewport.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/tensa/ElCLib/ElCLib.h"
#include "platform/tensa/Extrema/ExtPC2d.h"
#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/Geom2d/BSplineCurve.h"
#include "platform/tensa/Geom2d/Circle.h"
#include "platform/tensa/Geom2d/Ellipse.h"
#include "platform/tensa/Geom2d/Line.h"
#include "platform/tensa/Geom2d/TrimmedCurve.h"
#include "platform/tensa/Geom2dInt/Intersection.h"
#include "platform/tensa/math/BracketedRoot.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/PickRecords.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

namespace Zeichna {

namespace {

using Transform = Tensa::AffineTransformation3d;

constexpr int kSnapModes = 11;
// The bit just above the mode bits 0 to 10. When it is set in either mask, PickObjectSnap finds
// nothing, whatever other bits are set.
constexpr uint32_t kSnapOff = 1u << 11;
// These two modes measure from m_basePoint rather than from the cursor, so they are masked out
// when the caller passes canLine as false.
constexpr uint32_t kLineSnaps = (1u << Entity::SnapPerpendicular) | (1u << Entity::SnapTangent);
// PickObjectSnap cuts its sorted list to this length, and PickIntSnap leaves out pairs on the
// strength of that cut, so both must use the same number.
constexpr size_t kMaxCandidates = 25;
constexpr double kTwoPi = 2 * std::numbers::pi;

// --- Glyphs: 15 rows of 16 columns, the leftmost column in the top bit ---

using Glyph = std::array<uint16_t, 15>;

// Asks the predicate about each pixel of a 15 by 15 square at compile time. Column 0 becomes
// 0x8000 and column 14 becomes 0x0002; the lowest bit stays clear.
template <class Inside>
constexpr Glyph MakeGlyph(Inside inside)
{
    Glyph g{};
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 15; ++c)
            if (inside(c, r)) g[size_t(r)] = uint16_t(g[size_t(r)] | (0x8000u >> c));
    return g;
}

constexpr int Sq(int v)
{
    return v * v;
}
// The bounds are squared distances, which keeps the test in integers. With 36 and 56 around (7,7),
// the pixels (7,0) at 49 and (7,1) at 36 are in and (7,2) at 25 is out, so the ring is two pixels
// thick there.
constexpr bool Ring(int c, int r, int cx, int cy, int inner2, int outer2)
{
    const int d = Sq(c - cx) + Sq(r - cy);
    return d >= inner2 && d <= outer2;
}
constexpr bool Cross(int c, int r, int half)
{
    return (c - r <= half && r - c <= half) || (c + r - 14 <= half && 14 - c - r <= half);
}
// The frame of a rectangle whose corners are both inclusive; w is the thickness of the frame,
// measured inwards.
constexpr bool Band(int c, int r, int x0, int y0, int x1, int y1, int w)
{
    const bool in = c >= x0 && c <= x1 && r >= y0 && r <= y1;
    return in && (c < x0 + w || c > x1 - w || r < y0 + w || r > y1 - w);
}
// Within about one pixel of the line through (x0,y0) and (x1,y1).
constexpr bool NearLine(int c, int r, int x0, int y0, int x1, int y1)
{
    const int a = y1 - y0;
    const int b = x0 - x1;
    const int k = a * x0 + b * y0;
    // The distance to the line is |a*c + b*r - k| / sqrt(a*a + b*b); squaring both sides avoids
    // the root. For the line from (7,0) to (0,14), a is 14, b is 7 and k is 98: pixel (6,0) gives
    // 196 against 245 and is in, pixel (5,0) gives 784 and is out.
    return Sq(a * c + b * r - k) <= Sq(a) + Sq(b);
}

// ShowObjectSnap indexes this table with the snap mode, so the order of the glyphs must follow the
// mode numbers.
constexpr std::array<Glyph, kSnapModes> kGlyphs = {
    // Endpoint: hollow square.
    MakeGlyph([](int c, int r) { return Band(c, r, 0, 0, 14, 14, 2); }),
    // Midpoint: triangle on its base.
    MakeGlyph([](int c, int r) {
        return r >= 13 || (NearLine(c, r, 7, 0, 0, 14) && c <= 7) || (NearLine(c, r, 7, 0, 14, 14) && c >= 7);
    }),
    // Center: circle.
    MakeGlyph([](int c, int r) { return Ring(c, r, 7, 7, 36, 56); }),
    // Node: circle with a thin diagonal cross.
    MakeGlyph([](int c, int r) { return Ring(c, r, 7, 7, 36, 56) || c == r || c + r == 14; }),
    // Quadrant: diamond.
    MakeGlyph([](int c, int r) {
        // The sum of the horizontal and vertical steps from the middle; keeping the sums 6 and 7
        // gives a diamond with a double outline.
        const int d = (c > 7 ? c - 7 : 7 - c) + (r > 7 ? r - 7 : 7 - r);
        return d == 6 || d == 7;
    }),
    // Insertion: two overlapping squares.
    MakeGlyph([](int c, int r) { return Band(c, r, 0, 0, 9, 9, 2) || Band(c, r, 5, 5, 14, 14, 2); }),
    // Intersection: wide diagonal cross.
    MakeGlyph([](int c, int r) { return Cross(c, r, 1); }),
    // Perpendicular: right angle with its mark.
    MakeGlyph([](int c, int r) { return c <= 1 || r >= 13 || Band(c, r, 0, 8, 6, 14, 2); }),
    // Nearest: hourglass.
    MakeGlyph([](int c, int r) { return Cross(c, r, 1) || r <= 1 || r >= 13; }),
    // Tangent: circle under a bar.
    MakeGlyph([](int c, int r) { return r <= 1 || Ring(c, r, 7, 8, 25, 42); }),
    // App. Intersection: cross in a thin square.
    MakeGlyph([](int c, int r) { return Cross(c, r, 1) || Band(c, r, 0, 0, 14, 14, 1); }),
};

// --- Picking ---

struct Hit {
    Entity* entity;
    Transform transform;
    // From 1 upwards, PickObjectSnap applies the transform to the points that GetSnaps returns.
    int32_t depth;
};

// Ties EndSelect to the end of a block, so that selection mode is also left when picking throws.
class SelectScope {
public:
    SelectScope(DrawContext& dc, const RECT& r) : m_dc(dc) { m_dc.BeginSelect(r); }
    ~SelectScope() { m_dc.EndSelect(); }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    DrawContext& m_dc;
};

// Runs one selection over the rectangle and returns the placed records as plain values. The result
// does not depend on the pick buffer, so PickIntSnap can run a second pick while PickObjectSnap is
// still walking through its own hits.
std::vector<Hit> PickHits(DrawContext& dc, CDxfDraw& draw, const RECT& r)
{
    util::PodVector<char> picks;
    {
        const TravContext ctx(&draw, &picks, nullptr, 0);
        const TravState state;
        const SelectScope scope(dc, r);
        draw.GetMainBlock()->PickNear(dc, ctx, state);
    }
    std::vector<Hit> hits;
    ForEachPickRecord(picks, [&](const PickRecordHeader& header, const char* bytes) {
        // Distance records repeat the placed ones.
        if (header.kind != 0 || header.size < sizeof(PickRecordPlaced)) return;
        PickRecordPlaced rec;
        // Copied byte by byte, because a record inside the character buffer need not be aligned
        // for its type. The size test above keeps the copy within the record.
        std::memcpy(&rec, bytes, sizeof(rec));
        hits.push_back({rec.entity, rec.transform, rec.depth});
    });
    return hits;
}

// An exact comparison: a transform that is off by rounding is simply applied like any other.
bool IsIdentity(const Transform& t)
{
    return t.matrix.IsIdentity() && t.translation.x == 0 && t.translation.y == 0 && t.translation.z == 0;
}

bool IsBlockRef(const Entity* e)
{
    return e->IsKindOf(BlockRef::GetThisClass());
}

// The plane of an entity in the world, when it has one.
bool WorldPlane(const Entity* e, const Transform& t, bool identity, Tensa::Vector3d& loc, Tensa::Vector3d& normal)
{
    gp::Ax1 axis;
    if (!e->GetPlaneAxis(axis)) return false;
    const gp::Pnt& l = axis.Location();
    const gp::Dir& n = axis.Direction();
    loc = Tensa::Vector3d(l.X(), l.Y(), l.Z());
    normal = Tensa::Vector3d(n.X(), n.Y(), n.Z());
    if (!identity) {
        loc = t.Transform(loc);
        // A scaling transform can change the length of the normal. Lift divides that length out
        // through n.z, and GetIntSnaps divides by it explicitly.
        normal = t.TransformVector(normal);
    }
    return true;
}

// The point (x, y) lifted onto the entity's plane.
Tensa::Vector3f Lift(const Entity* e, const Transform& t, bool identity, double x, double y)
{
    double z = 0;
    Tensa::Vector3d loc, n;
    // Solves n.(x, y, z) = n.loc for z. With the normal (0,1,1) through (0,0,2), the point y = 1
    // gets z = (2 - 1) / 1 = 1. An entity without a plane, or one whose plane is seen edge on so
    // that n.z is almost zero, gets z = 0.
    if (WorldPlane(e, t, identity, loc, n) && std::fabs(n.z) > 1e-5) z = (n.Dot(loc) - n.x * x - n.y * y) / n.z;
    return Tensa::Vector3f(float(x), float(y), float(z));
}

// The plan view of segment i, in the world.
util::ref_ptr<Geom2d::Curve> PlanSegment(const Entity* e, int i, const Transform& t, bool identity)
{
    util::ref_ptr<Geom::Curve> c = e->GetSegment3D(i);
    if (!c) return {};
    // The transform has to come before the projection, since a rotation out of the plane changes
    // the shape seen in plan. A null curve at either stage returns an empty pointer, which the
    // callers skip.
    if (!identity) c = c->Transformed(t);
    if (!c) return {};
    return c->Project();
}

const Geom2d::Curve& BasisOf(const Geom2d::Curve& c)
{
    // Takes off one trimming layer, so that the tangent helpers can work on the full circle,
    // ellipse or spline and test the trimmed range separately. The reference belongs to the curve
    // passed in and must not outlive it.
    if (auto* t = dynamic_cast<const Geom2d::TrimmedCurve*>(&c)) return *t->BasisCurve();
    return c;
}

// A parameter of a periodic basis brought into the curve's range.
bool InRange(double u, const Geom2d::Curve& c)
{
    while (u < c.FirstParameter() - 1e-7) u += kTwoPi;
    // Whole turns have been added until u reaches the start of the range. For an arc from 5 to 7,
    // the angle 0.5 becomes 6.78 and lies on the arc. The 1e-7 keeps points that sit on an end.
    return u <= c.LastParameter() + 1e-7;
}

// z of the cross product of the tangent with the way from P to the curve.
class TangentFunction : public math::Function {
public:
    TangentFunction(const Geom2d::Curve& c, const gp::XY& p) : m_c(c), m_p(p) {}
    bool Value(double t, double& f) override
    {
        gp::Pnt2d q;
        gp::Vec2d d;
        m_c.D1(t, q, d);
        // Zero where the curve's direction points along the line from P, which is the condition
        // for a tangent through P. SplineTangentPoints looks for changes of its sign.
        f = d.XY().Crossed(q.XY() - m_p);
        return true;
    }

private:
    const Geom2d::Curve& m_c;
    gp::XY m_p;
};

// Turns the centre about P by plus and minus the angle between the centre line and the tangent,
// then pulls the result back to the tangent length. With radius 3 and P at distance 5 from the
// centre, v is 4 and the sine of alpha is 0.6; the turned point is 5 away from P and moves back by
// 1 to lie on the circle.
void CircleTangentPoints(const Geom2d::Curve& c2, const Geom2d::Circle& circle, const gp::XY& p,
                         std::vector<gp::XY>& out)
{
    const gp::XY centre = circle.Location().XY();
    const double r = circle.Radius();
    const double d = (p - centre).Modulus();
    // Inside or on the circle there is no pair of tangents. The test also keeps r / d below 1 for
    // the arc sine and is written so that a NaN distance returns as well.
    if (!(d > r + 1e-4)) return;
    const double v = std::sqrt(d * d - r * r);
    const double alpha = std::asin(r / d);
    for (const double angle : {alpha, -alpha}) {
        const gp::XY w = centre - p;
        const double cs = std::cos(angle);
        const double sn = std::sin(angle);
        const gp::XY rotated = p + gp::XY(w.X() * cs - w.Y() * sn, w.X() * sn + w.Y() * cs);
        const gp::XY toP = p - rotated;
        const gp::XY q = rotated + toP * ((d - v) / toP.Modulus());
        if (InRange(ElCLib::CircleParameter(circle.Position(), gp::Pnt2d(q)), c2)) out.push_back(q);
    }
}

// Mirrors the near focus in the tangents, which are not known yet. A mirror image q lies 2a from
// the far focus and as far from P as the near focus does, so two circles find it; the tangent
// touches where the line from the far focus to q meets the ellipse. With a = 5, b = 4, foci at
// (-3,0) and (3,0) and P = (5,4), the images are (7,0) and (3,8) and the points touched are (5,0)
// and (0,4).
void EllipseTangentPoints(const Geom2d::Curve& c2, const Geom2d::Ellipse& ellipse, const gp::XY& p,
                          std::vector<gp::XY>& out)
{
    const double a = ellipse.MajorRadius();
    gp::XY ff = ellipse.Focus1().XY();
    gp::XY fn = ellipse.Focus2().XY();
    if ((p - fn).SquareModulus() > (p - ff).SquareModulus()) std::swap(ff, fn);
    const util::ref_ptr<Geom2d::Curve> big(new Geom2d::Circle(gp::Ax22d(gp::Pnt2d(ff), gp::DX2d()), 2 * a));
    const double rp = (p - fn).Modulus();
    if (!(rp > 0)) return;
    const util::ref_ptr<Geom2d::Curve> small(new Geom2d::Circle(gp::Ax22d(gp::Pnt2d(p), gp::DX2d()), rp));
    const Geom2dInt::Intersection meet(*big, *small, 1e-7, 1e-5);
    // The two circles cross twice when P is outside the ellipse; with any other count there is no
    // pair of tangents to offer.
    if (meet.NbPoints() != 2) return;
    for (int k = 1; k <= 2; ++k) {
        const gp::XY q = meet.Point(k).point.XY();
        const gp::XY dir = q - ff;
        if (!(dir.Modulus() > 0)) continue;
        const Geom2d::Line ray(gp::Pnt2d(ff), gp::Dir2d(dir.X(), dir.Y()));
        const Geom2dInt::Intersection hits(ray, ellipse, 1e-7, 1e-5);
        if (hits.NbPoints() == 0) continue;
        gp::XY t = hits.Point(1).point.XY();
        if (hits.NbPoints() == 2) {
            const gp::XY t2 = hits.Point(2).point.XY();
            // The line runs both ways from the focus and cuts the ellipse on both sides. The point
            // touched is the one on the side of q: for q = (7,0), (5,0) is 2 away and (-5,0) is 12
            // away.
            if ((t2 - q).SquareModulus() < (t - q).SquareModulus()) t = t2;
        }
        const double u = ElCLib::EllipseParameter(ellipse.Position(), a, ellipse.MinorRadius(), gp::Pnt2d(t));
        // The construction used the full ellipse, so points beyond the ends of a trimmed arc are
        // dropped here.
        if (InRange(u, c2)) out.push_back(t);
    }
}

void SplineTangentPoints(const Geom2d::Curve& c2, const Geom2d::BSplineCurve& spline, const gp::XY& p,
                         std::vector<gp::XY>& out)
{
    // The slope of the tangent function contains the curve's second derivative, so splitting at
    // the C2 breaks keeps that slope continuous within each piece that is searched.
    const int n = spline.NbIntervals(GeomAbs_C2);
    math::Array1<double> breaks(1, n + 1);
    spline.Intervals(breaks, GeomAbs_C2);
    TangentFunction f(c2, p);
    for (int i = 1; i <= n; ++i) {
        // The breaks belong to the untrimmed spline; each piece is clipped to the range of the
        // trimmed curve, and pieces that vanish are skipped.
        const double a = std::max(breaks(i), c2.FirstParameter());
        const double b = std::min(breaks(i + 1), c2.LastParameter());
        const double length = b - a;
        if (!(length > 1e-7)) continue;
        // The number of steps grows with the number of poles: a spline with 4 poles is sampled in
        // 80 steps per piece. A change of sign between two samples brackets a root, which is then
        // refined.
        const int samples = spline.NbPoles() * 20;
        const double step = length / samples;
        double prev = 0;
        f.Value(a, prev);
        for (int k = 1; k <= samples; ++k) {
            const double t0 = a + (k - 1) * step;
            // The last sample is b itself, so that accumulated rounding cannot step past the end
            // of the piece.
            const double t1 = k == samples ? b : a + k * step;
            double value = 0;
            f.Value(t1, value);
            if (prev * value < 0) {
                const math::BracketedRoot root(f, t0, t1, 1e-5, 100, 1e-12);
                if (root.IsDone()) out.push_back(c2.Value(root.Root()).XY());
            }
            prev = value;
        }
    }
}

} // namespace

// The point is written only when a candidate is current; on false the caller keeps its own value.
bool Viewport::SnapObjects(Tensa::Vector3f& point)
{
    if (!m_handler.IsSnapObjectsEnabled()) return false;
    if (m_nCurrentCandidate < 0 || size_t(m_nCurrentCandidate) >= m_candidates.size()) return false;
    point = m_candidates[size_t(m_nCurrentCandidate)].point;
    return true;
}

// Rebuilds the candidate list for the cursor at pixel pt and world point P. It returns false when
// there is no drawing to search or when the nearest candidate is already marked. True does not
// promise a candidate: the list is also empty when snapping is off or nothing was found, so
// callers must go through SnapObjects for the point.
bool Viewport::PickObjectSnap(POINT pt, Tensa::Vector3f& P, bool canLine)
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (!draw || !draw->GetMainBlock() || draw->IsEmpty()) return false;
    m_candidates.clear();
    m_nCurrentCandidate = -1;
    uint32_t modes = m_nSnapModes | m_handler.GetRunningObjectSnapModes();
    if (!canLine) modes &= ~kLineSnaps;
    if (!m_handler.IsSnapObjectsEnabled() || modes == 0 || (modes & kSnapOff)) return true;

    m_snapCursor = P;
    const int32_t c = m_handler.GetAperture() / 2;
    const float scale = std::fabs(m_dc.GetWVT().sx);
    // Half the aperture times 1.41 reaches the corners of the pick square, and the scale turns
    // pixels into drawing units. An aperture of 10 at scale 2 gives 5 * 1.41 / 2 = 3.525. The
    // square of it is stored because GetNeaSnaps compares squared distances.
    const float radius = float(c) * 1.41f / scale;
    m_fSnapRadius = radius * radius;

    const std::vector<Hit> hits = PickHits(m_dc, *draw, RECT{pt.x - c, pt.y - c, pt.x + c, pt.y + c});
    SnapPoints points;
    for (const Hit& hit : hits) {
        for (int mode = 0; mode < kSnapModes; ++mode) {
            if (!(modes >> mode & 1u)) continue;
            points.Clear();
            bool own = mode <= Entity::SnapInsertion;
            if (mode == Entity::SnapIntersection || mode == Entity::SnapApparentIntersection) {
                // A block reference answers for intersections through its own GetSnaps, and
                // PickIntSnap leaves references out as partners.
                if (IsBlockRef(hit.entity))
                    own = true;
                else
                    PickIntSnap(mode, hit.entity, hit.transform, points);
            } else if (mode == Entity::SnapPerpendicular) {
                // Perpendicular and nearest share one search, because a point where the distance
                // to a curve is extreme is also the foot of a perpendicular. They differ in the
                // point they start from, the base point or the cursor.
                GetNeaSnaps(mode, hit.entity, hit.transform, m_basePoint, points);
            } else if (mode == Entity::SnapNearest) {
                GetNeaSnaps(mode, hit.entity, hit.transform, P, points);
            } else if (mode == Entity::SnapTangent) {
                GetTanSnaps(hit.entity, hit.transform, m_basePoint, points);
            }
            if (own) {
                hit.entity->GetSnaps(Entity::SnapMode(mode), points);
                // GetSnaps is not given the transform, so its points are moved into the world
                // here. The other helpers take the transform and return world points already.
                if (hit.depth >= 1)
                    for (Tensa::Vector3f& q : points) q = Tensa::Vector3f(hit.transform.Transform(Tensa::Vector3d(q)));
            }
            for (const Tensa::Vector3f& q : points) m_candidates.push_back({hit.entity, mode, q});
        }
    }
    if (m_candidates.empty()) return true;

    if (m_candidates.size() > 1) {
        auto dist = [&P](const SnapCandidate& s) {
            const float dx = s.point.x - P.x;
            const float dy = s.point.y - P.y;
            return dx * dx + dy * dy;
        };
        // Distance is measured in plan only, and PickIntSnap relies on the same measure. At equal
        // distance the lower mode number wins, and beyond that the order of finding is kept.
        std::stable_sort(m_candidates.begin(), m_candidates.end(), [&](const SnapCandidate& a, const SnapCandidate& b) {
            const float da = dist(a);
            const float db = dist(b);
            return da != db ? da < db : a.mode < b.mode;
        });
        if (m_candidates.size() > kMaxCandidates) m_candidates.resize(kMaxCandidates);
        // Duplicates go after the cut, so fewer than 25 may remain. PickIntSnap counts duplicates
        // among its 25 nearest too; removing them before the cut would let candidates move up that
        // it had already skipped.
        m_candidates.erase(std::unique(m_candidates.begin(), m_candidates.end(),
                                       [](const SnapCandidate& a, const SnapCandidate& b) {
                                           return a.mode == b.mode && a.point == b.point;
                                       }),
                           m_candidates.end());
    }
    m_nCurrentCandidate = 0;
    return !(m_shown.entity && m_shown.point == m_candidates[0].point);
}

bool Viewport::GetNeaSnaps(int mode, const Entity* e, const Transform& t, const Tensa::Vector3f& Q, SnapPoints& out)
{
    const bool identity = IsIdentity(t);
    const gp::Pnt2d q(Q.x, Q.y);
    // The list may hold points already, so the result tells whether this call added any.
    const size_t before = out.Size();
    for (int i = e->GetSegmentCount() - 1; i >= 0; --i) {
        const util::ref_ptr<Geom2d::Curve> c = PlanSegment(e, i, t, identity);
        if (!c) continue;
        Extrema::ExtPC2d ext;
        ext.Initialize(*c, 10, 1e-5);
        ext.Perform(q);
        if (!ext.IsDone() || ext.NbExt() == 0) continue;
        const bool bounded = std::isfinite(c->FirstParameter()) && std::isfinite(c->LastParameter());
        for (int k = 1; k <= ext.NbExt(); ++k) {
            gp::Pnt2d x = ext.Point(k).Value();
            if (mode == Entity::SnapNearest) {
                const double b = ext.SquareDistance(k);
                if (bounded) {
                    // An extremum need not be the closest point of a bounded curve, since an end
                    // has no perpendicular of its own. Curves without finite ends skip this step.
                    const gp::Pnt2d end = c->Value(c->LastParameter());
                    if (end.SquareDistance(q) < b) x = end;
                    const gp::Pnt2d start = c->Value(c->FirstParameter());
                    if (start.SquareDistance(q) < b) x = start;
                }
                // This limit applies to nearest only; a perpendicular foot may lie far from the
                // cursor. A circle of radius 3 seen from 5 away has extrema at squared distances 4
                // and 64, and with a squared radius of 12.4 only the first is kept.
                if (b > double(m_fSnapRadius)) continue;
            }
            out.PushBack(Lift(e, t, identity, x.X(), x.Y()));
        }
    }
    return out.Size() > before;
}

// Works on the basis curve for the geometry and on the trimmed curve for its range. Segments that
// are not circles, ellipses or splines, such as straight lines, add nothing.
bool Viewport::GetTanSnaps(const Entity* e, const Transform& t, const Tensa::Vector3f& P, SnapPoints& out)
{
    const bool identity = IsIdentity(t);
    const gp::XY p(P.x, P.y);
    const size_t before = out.Size();
    std::vector<gp::XY> found;
    for (int i = e->GetSegmentCount() - 1; i >= 0; --i) {
        const util::ref_ptr<Geom2d::Curve> c = PlanSegment(e, i, t, identity);
        if (!c) continue;
        found.clear();
        const Geom2d::Curve& basis = BasisOf(*c);
        switch (c->GetType()) {
        case GeomAbs_Circle:
            if (auto* circle = dynamic_cast<const Geom2d::Circle*>(&basis)) CircleTangentPoints(*c, *circle, p, found);
            break;
        case GeomAbs_Ellipse:
            if (auto* ellipse = dynamic_cast<const Geom2d::Ellipse*>(&basis))
                EllipseTangentPoints(*c, *ellipse, p, found);
            break;
        case GeomAbs_BSplineCurve:
            if (auto* spline = dynamic_cast<const Geom2d::BSplineCurve*>(&basis))
                SplineTangentPoints(*c, *spline, p, found);
            break;
        default: break;
        }
        for (const gp::XY& q : found) out.PushBack(Lift(e, t, identity, q.X(), q.Y()));
    }
    return out.Size() > before;
}

// Looks for partners in the whole visible box of the entity rather than in the aperture, then
// intersects the entity with each of them by way of GetIntSnaps.
bool Viewport::PickIntSnap(int mode, const Entity* e, const Transform& t, SnapPoints& out)
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (!draw || !draw->GetMainBlock()) return false;
    Tensa::AxisAlignedBox3f box = e->GetBounds();
    if (!IsIdentity(t)) t.Transform(Tensa::AxisAlignedBox3f(box), box);
    if (m_dc.ClipBoundingBox(box) & DrawContext::ClipAllOutside) return false;
    Tensa::Vector2f p1, p2;
    m_dc.MapPoint(box.minimum, p1);
    m_dc.MapPoint(box.maximum, p2);
    const RECT& clip = m_dc.GetClipRect();
    // Converting a float outside the range of an int is undefined, so the value is clamped to the
    // clip rectangle first. Infinities go to the matching edge and NaN goes to the lower one.
    auto hold = [&clip](float v, int32_t lo, int32_t hi) {
        if (!std::isfinite(v)) return v > 0 ? hi : lo;
        return int32_t(std::clamp(v, float(lo), float(hi)));
    };
    const int32_t x1 = hold(p1.x, clip.left, clip.right);
    const int32_t y1 = hold(p1.y, clip.top, clip.bottom);
    const int32_t x2 = hold(p2.x, clip.left, clip.right);
    const int32_t y2 = hold(p2.y, clip.top, clip.bottom);
    // Mapping can reverse an axis, hence the minimum and maximum. The extra pixel gives a flat box
    // some height: a horizontal line at row 40 picks from 39 to 41.
    const RECT r{std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 1, std::max(y1, y2) + 1};
    const std::vector<Hit> others = PickHits(m_dc, *draw, r);
    // A crossing lies in both boxes, so its distance from the cursor is at
    // least the farther box's. Pairs are intersected nearest first, and a
    // pair whose crossings would all come after the 25 nearest candidates
    // known by then is skipped: the list is cut there. The points keep the
    // order of the hits.
    const double cx = m_snapCursor.x;
    const double cy = m_snapCursor.y;
    const auto reach = [cx, cy](const Tensa::AxisAlignedBox3f& b) {
        const auto gap = [](double v, double lo, double hi) {
            // Room for bounds taken from a curve's approximation, and for rounding.
            const double pad = 0.02 * (hi - lo) + 1e-4 * (std::fabs(lo) + std::fabs(hi) + 1.0) + 1e-3;
            // Zero inside the padded interval, otherwise the distance to it. For 0 to 100 the pad
            // is about 2.01, so a cursor at 110 is counted as 7.99 away. Too small a distance only
            // costs an extra intersection; too large a one could lose a candidate.
            return std::max({lo - pad - v, v - hi - pad, 0.0});
        };
        const double dx = gap(cx, b.minimum.x, b.maximum.x);
        const double dy = gap(cy, b.minimum.y, b.maximum.y);
        return dx * dx + dy * dy;
    };
    double own = reach(box);
    if (!std::isfinite(own)) own = 0.0;
    std::vector<std::pair<double, size_t>> order;
    order.reserve(others.size());
    for (size_t i = 0; i < others.size(); ++i) {
        const Hit& other = others[i];
        if (other.entity == e || IsBlockRef(other.entity)) continue;
        Tensa::AxisAlignedBox3f b = other.entity->GetBounds();
        if (!IsIdentity(other.transform)) other.transform.Transform(Tensa::AxisAlignedBox3f(b), b);
        const double d = std::max(own, reach(b));
        // A box that gives no bound never leaves its pair out.
        order.emplace_back(std::isfinite(d) ? d : 0.0, i);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // The distances of the 25 nearest points known, largest on top.
    std::vector<double> nearest;
    const auto note = [&nearest, cx, cy](const Tensa::Vector3f& q) {
        const double dx = q.x - cx;
        const double dy = q.y - cy;
        const double d = dx * dx + dy * dy;
        // A point without a distance bounds nothing.
        if (std::isnan(d)) return;
        if (nearest.size() < kMaxCandidates) {
            nearest.push_back(d);
            std::push_heap(nearest.begin(), nearest.end());
        } else if (d < nearest.front()) {
            // pop_heap moves the largest distance to the back, where the smaller one overwrites
            // it, so the front remains the limit a new point has to beat.
            std::pop_heap(nearest.begin(), nearest.end());
            nearest.back() = d;
            std::push_heap(nearest.begin(), nearest.end());
        }
    };
    // Candidates from earlier hits and modes compete for the same 25 places, so they tighten the
    // limit from the start.
    for (const SnapCandidate& k : m_candidates) note(k.point);
    for (const Tensa::Vector3f& q : out) note(q);

    // Filled in order of distance but indexed by hit, so that the points can be appended in hit
    // order below; the stable sort in PickObjectSnap settles ties by that order.
    std::vector<SnapPoints> found(others.size());
    for (const auto& [distance, i] : order) {
        // The pairs are sorted, so once one lies too far away all the later ones do too. The small
        // allowance keeps rounding from dropping a pair at equal distance.
        if (nearest.size() == kMaxCandidates && distance > nearest.front() * (1 + 1e-6) + 1e-9) break;
        GetIntSnaps(mode, e, t, others[i].entity, others[i].transform, found[i]);
        for (const Tensa::Vector3f& q : found[i]) note(q);
    }
    bool any = false;
    for (const SnapPoints& points : found) {
        for (const Tensa::Vector3f& q : points) out.PushBack(q);
        any = any || !points.Empty();
    }
    return any;
}

bool Viewport::GetIntSnaps(int mode, const Entity* a, const Transform& ta, const Entity* b, const Transform& tb,
                           SnapPoints& out)
{
    const bool identityA = IsIdentity(ta);
    const bool identityB = IsIdentity(tb);
    // A true intersection needs both entities in one plane: the normals must be parallel or
    // opposite, and the second location must lie within 1e-5 of the first plane. An entity without
    // a plane has none. Apparent intersections skip this test.
    if (mode == Entity::SnapIntersection) {
        Tensa::Vector3d la, na, lb, nb;
        if (!WorldPlane(a, ta, identityA, la, na) || !WorldPlane(b, tb, identityB, lb, nb)) return false;
        const double angle = gp::XYZ(na.x, na.y, na.z).Angle(gp::XYZ(nb.x, nb.y, nb.z));
        if (angle > 1e-6 && std::numbers::pi - angle > 1e-6) return false;
        const double len = na.Length();
        if (!(len > 0) || std::fabs((lb - la).Dot(na) / len) > 1e-5) return false;
    }
    // Projected once here instead of again for each segment of a. Null entries stay in the list
    // and are skipped in the loop.
    std::vector<util::ref_ptr<Geom2d::Curve>> curvesB;
    for (int j = b->GetSegmentCount() - 1; j >= 0; --j) curvesB.push_back(PlanSegment(b, j, tb, identityB));
    const size_t before = out.Size();
    for (int i = a->GetSegmentCount() - 1; i >= 0; --i) {
        const util::ref_ptr<Geom2d::Curve> ca = PlanSegment(a, i, ta, identityA);
        if (!ca) continue;
        for (const auto& cb : curvesB) {
            if (!cb) continue;
            const Geom2dInt::Intersection meet(*ca, *cb, 1e-7, 1e-5);
            for (int k = 1; k <= meet.NbPoints(); ++k) {
                const Geom2dInt::IntersectionPoint& ip = meet.Point(k);
                // At least one curve must be met between its ends. A T joint counts, while two
                // segments that only share a corner give nothing here.
                if (ip.position1 != Geom2dInt::PositionMiddle && ip.position2 != Geom2dInt::PositionMiddle) continue;
                if (mode == Entity::SnapIntersection)
                    out.PushBack(Lift(a, ta, identityA, ip.point.X(), ip.point.Y()));
                else
                    out.PushBack(Tensa::Vector3f(float(ip.point.X()), float(ip.point.Y()), 0.0f));
            }
        }
    }
    return out.Size() > before;
}

// Steps to the next or previous candidate that maps to the screen, wrapping around. With three
// candidates and both others failing to map, the third step lands on the starting one and the loop
// ends there.
void Viewport::CycleObjectSnap(bool backwards)
{
    if (!m_handler.IsSnapObjectsEnabled() || m_nCurrentCandidate < 0 || m_candidates.size() < 2) return;
    const int32_t n = int32_t(m_candidates.size());
    int32_t index = m_nCurrentCandidate;
    for (int32_t failed = 0;; ++failed) {
        // Adding n first keeps the remainder from going negative: from index 0 of 3, stepping back
        // gives 2.
        index = backwards ? (index + n - 1) % n : (index + 1) % n;
        if (failed >= n - 1) break;
        POINT q;
        if (m_dc.MapPoint(m_candidates[size_t(index)].point, q)) break;
    }
    m_nCurrentCandidate = index;
    const SnapCandidate& now = m_candidates[size_t(index)];
    if (m_shown.entity && m_shown.mode == now.mode && m_shown.point == now.point) return;
    // The old marker has to be erased while m_shown still describes it; only then may the new
    // candidate be stored and drawn.
    ShowObjectSnap(false);
    m_shown = now;
    ShowObjectSnap(true);
}

// Draws the marker at m_shown, and drawing it a second time at the same place removes it. Passing
// keep as false also forgets the marker, so a call that erases ends with m_shown.entity null.
void Viewport::ShowObjectSnap(bool keep)
{
    if (!m_handler.IsSnapObjectsEnabled() || !m_shown.entity) return;
    POINT q;
    if (m_shown.mode >= 0 && m_shown.mode < kSnapModes && m_dc.MapPoint(m_shown.point, q)) {
        if (CDC* dc = GetDC()) {
            gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, GetObjectSnapMarkerColor());
            const gdi::HGDIOBJ oldPen = dc->SelectObject(pen);
            // This mode inverts against the background, so two passes with the same pen restore
            // the pixels. Each pixel must therefore be drawn exactly once per pass.
            const int32_t oldRop = dc->SetROP2(gdi::R2_NOTXORPEN);
            const Glyph& glyph = kGlyphs[size_t(m_shown.mode)];
            // Row 7 and column 7 of the glyph fall on the mapped point, which centres the 15 by 15
            // marker on it.
            for (int r = 0; r < 15; ++r)
                for (int c = 0; c < 16; ++c)
                    if (glyph[size_t(r)] & (0x8000u >> c)) {
                        // A line of one pixel: the end point is not drawn.
                        dc->MoveTo(q.x + c - 7, q.y + r - 7);
                        dc->LineTo(q.x + c - 6, q.y + r - 7);
                    }
            dc->SetROP2(oldRop);
            // The pen has to be out of the device context before it is deleted, so the old one is
            // selected back first.
            dc->SelectObject(oldPen);
            gdi::DeleteObject(pen);
            ReleaseDC(dc);
        }
    }
    if (!keep) m_shown.entity = nullptr;
}

} // namespace Zeichna
