/*
 * Draws the circle or ellipse, finds out whether a pick hits it, and supplies and moves its grips
 * and snap points. Draw2D and Pick choose between the same cases: an ellipse with a band or
 * linetype is walked as a chain of chords, a plain ellipse goes to its own routine, and a circle
 * is handled as a pattern, a ring or a simple outline. Both work in object coordinates under a
 * pushed matrix when the circle has its own normal. A change to these cases must be made in both
 * methods, or picks no longer match what is seen.
 */
#include "zeichna/entities/DxfCircle.h"

#include "platform/fw/KeyState.h"
#include "platform/gdi/DC.h"
#include "platform/tensa/AffineTransformation3.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/CurveDrawing.h"
#include "zeichna/entities/PlaneOfNormal.h"
#include "zeichna/entities/WideSegment.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"

#include <cmath>

namespace Zeichna {

namespace {

using V2d = Tensa::Vector2d;
using V2f = Tensa::Vector2f;
using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
constexpr float kLeastRadius = 1e-5f;

} // namespace

// The left width lies inside the radius, so it must be smaller than the radius, or than the
// smaller one of an ellipse, for an inner edge to exist. Radius 2 with left width 2.5 would put
// that edge at -0.5, so there is no band.
bool CDxfCircle::HasBand() const
{
    if (m_fLeftWidth == 0.0f && m_fRightWidth == 0.0f) return false;
    float limit = m_fRadius;
    if (m_pEllipse) limit = std::fmin(m_pEllipse->radius[0], m_pEllipse->radius[1]);
    return m_fLeftWidth < limit;
}

// Describes the full circle as one arc segment that starts and ends at angle 0, the point (centre
// x + radius, centre y), where the tangent of a counter-clockwise turn is (0, 1). The ellipse is
// not looked at; callers use this only for circles.
Segment CDxfCircle::BandRecord() const
{
    Segment s;
    s.length = m_fRadius * kTwoPi;
    s.direction = V2d(0.0, 1.0);
    s.endDirection = V2d(0.0, 1.0);
    s.centerX = m_center.x;
    s.centerY = m_center.y;
    s.radius = m_fRadius;
    s.startAngle = 0.0;
    s.endAngle = kTwoPi;
    s.flags = Segment::Arc;
    const V2d at(m_center.x + m_fRadius, m_center.y);
    // The offset routine puts its first width outside the radius: the right
    // width is the outer one, as in the band drawn without a linetype.
    OffsetSegment(s, at, at, m_fRightWidth, m_fLeftWidth, m_fRightWidth, m_fLeftWidth);
    return s;
}

// The count follows the zoom at the outermost reach, the larger radius plus the right width.
// Draw2D and Pick both take it from here, so a pick tests the same chords that were drawn.
int CDxfCircle::CircleChords(DrawContext& dc) const
{
    float cx = m_center.x, cy = m_center.y, reach = m_fRadius;
    if (m_pEllipse) {
        cx = m_pEllipse->center.x;
        cy = m_pEllipse->center.y;
        reach = std::fmax(m_pEllipse->radius[0], m_pEllipse->radius[1]);
    }
    reach += m_fRightWidth;
    return ChordCount(kTwoPi, dc.GetCircleZoom(cx, cy, m_center.z, reach), 4);
}

// The matrix pushed here is popped at the end, so a new early return in between would leave it on
// the stack.
void CDxfCircle::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState&)
{
    const bool toWorld = HasNormal();
    if (toWorld) {
        dc.PushMatrix();
        dc.MultMatrixLocal(GetObjectToWorld());
    }
    // In the ring below, 0 draws the outline only, 1 the filling only, and other values both.
    const int fillMode = FillModeOf(PreDraw(dc, ctx.m_crColor, ctx.m_crFillColor, 0), dc, ctx, m_nFillStyle);
    const bool band = HasBand();
    const Linetype* linetype = PatternOf(ctx);
    const float z = m_center.z;

    if (m_pEllipse && (band || linetype)) {
        // The chain carries the widths only if there is a band; a linetype alone follows the bare
        // curve.
        const ChordChain chain =
            MakeEllipseChain(*m_pEllipse, 0.0, kTwoPi, CircleChords(dc), z, band, m_fLeftWidth, m_fRightWidth);
        WalkChain(chain, linetype, m_dLinetypeScale, IsLinetypeCentered(), true,
                  [&](int k, const Segment* prev, const Segment& s, const Segment* next) {
                      if (linetype && band)
                          TravContext::DrawLinePattern(dc, prev, &s, next, z, fillMode);
                      else if (band)
                          DrawChordBand(dc, BandOf(s, prev, next), z, fillMode);
                      else
                          TravContext::DrawLinePattern(dc, V2d(chain.points[k].x, chain.points[k].y), s.direction, z);
                      return false;
                  });
    } else if (m_pEllipse) {
        DrawLogicEllipse(dc, *m_pEllipse, z, 0.0, kTwoPi, fillMode != 0);
    } else if (linetype) {
        // DrawCircPattern is not given the linetype, so the pattern has to be worked out by this
        // call first. Pick needs the same order.
        TravContext::CalcCircPattern(linetype, m_dLinetypeScale, m_fRadius, 0.0, kTwoPi, IsLinetypeCentered());
        if (band) {
            Segment record = BandRecord();
            if (IsLinetypeCentered()) record.flags &= ~static_cast<uint32_t>(Segment::Arc);
            // The record serves as its own predecessor and successor, because a full circle closes
            // onto itself.
            TravContext::DrawCircPattern(dc, &record, &record, &record, z, fillMode);
        } else {
            TravContext::DrawCircPattern(dc, V3d(m_center), m_fRadius + m_fRightWidth);
        }
    } else if (band) {
        const int n = CircleChords(dc);
        // The points come in pairs, outer edge at even and inner edge at odd indices, for n + 1
        // positions from 0 to a full turn.
        const V2f* pts =
            RingPoints(m_center.x, m_center.y, m_fRadius + m_fRightWidth, m_fRadius - m_fLeftWidth, 0.0, kTwoPi, n);
        // The n + 1 pairs make 2n triangles: n = 4 has 10 points and 8 triangles.
        if (fillMode != 0) dc.DrawTriangleStrip(2 * static_cast<size_t>(n), pts, z, sizeof(V2f));
        if (fillMode != 1) {
            dc.MoveTo3f(pts[0].x, pts[0].y, z);
            for (int k = 1; k <= n; ++k) dc.LineTo3f(pts[2 * k].x, pts[2 * k].y, z);
            // A new start for the inner edge, so that no line joins the two rings. It runs
            // backwards from the last pair to the first.
            dc.MoveTo3f(pts[2 * n + 1].x, pts[2 * n + 1].y, z);
            for (int k = n - 1; k >= 0; --k) dc.LineTo3f(pts[2 * k + 1].x, pts[2 * k + 1].y, z);
        }
    } else {
        // The right width still counts here, since a left width too large for a band also ends in
        // this branch: radius 2, left 2.5 and right 0.5 give a circle of radius 2.5.
        DrawLogicCircle(dc, m_center, m_fRadius + m_fRightWidth, fillMode != 0);
    }

    // The centre mark is for the screen and is left out in print. It must come before PopMatrix,
    // because m_center is in object coordinates.
    if (!(dc.GetDC() && dc.GetDC()->IsPrinting())) {
        dc.SetPen(PenStyle{0, 0, ctx.m_crColor});
        dc.DrawMarkers(1, &m_center, 0, 2, DrawContext::MarkerPlus);
    }
    if (toWorld) dc.PopMatrix();
}

// Tests the centre mark first and then the outline, in the cases of Draw2D. The distance d is
// measured only if the context has a pick point; otherwise it can stay at 1e30 and is handed on
// like that.
bool CDxfCircle::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    const bool toWorld = HasNormal();
    if (toWorld) {
        dc.PushMatrix();
        dc.MultMatrixLocal(GetObjectToWorld());
    }
    const V2f* pickPoint = ctx.m_pPickPoint;
    const float z = m_center.z;
    float d = 1e30f;
    // A pick on the centre mark hits; the outline is not tested then.
    bool hit = dc.ClipPoints(1, &m_center, sizeof(V3f)) >= 0;
    if (hit) {
        if (pickPoint) GetPointDist(m_center, *pickPoint, d);
    } else {
        const bool band = HasBand();
        const Linetype* linetype = PatternOf(ctx);
        if (m_pEllipse && (band || linetype)) {
            const ChordChain chain =
                MakeEllipseChain(*m_pEllipse, 0.0, kTwoPi, CircleChords(dc), z, band, m_fLeftWidth, m_fRightWidth);
            hit = WalkChain(chain, linetype, m_dLinetypeScale, IsLinetypeCentered(), true,
                            [&](int k, const Segment* prev, const Segment& s, const Segment* next) {
                                if (linetype && band)
                                    return TravContext::PickLinePattern(dc, prev, &s, next, z, 0, pickPoint, d);
                                if (band) return PickChordBand(dc, BandOf(s, prev, next), z, false, pickPoint, d);
                                return TravContext::PickLinePattern(dc, V2d(chain.points[k].x, chain.points[k].y),
                                                                    s.direction, z, pickPoint, d);
                            });
        } else if (m_pEllipse) {
            hit = PickLogicEllipse(dc, *m_pEllipse, z, 0.0, kTwoPi, pickPoint, d);
        } else if (linetype) {
            TravContext::CalcCircPattern(linetype, m_dLinetypeScale, m_fRadius, 0.0, kTwoPi, IsLinetypeCentered());
            if (band) {
                Segment record = BandRecord();
                record.flags &= ~static_cast<uint32_t>(Segment::Arc);
                hit = TravContext::PickCircPattern(dc, &record, &record, &record, z, 0, pickPoint, d);
            } else {
                hit = TravContext::PickCircPattern(dc, V3d(m_center), m_fRadius + m_fRightWidth, pickPoint, d);
            }
        } else if (band) {
            const int n = CircleChords(dc);
            const V2f* pts =
                RingPoints(m_center.x, m_center.y, m_fRadius + m_fRightWidth, m_fRadius - m_fLeftWidth, 0.0, kTwoPi, n);
            const auto chord = [&](const V2f& p, const V2f& q) {
                const V3f a(p.x, p.y, z), b(q.x, q.y, z);
                if (!dc.ClipLine(a, b)) return false;
                if (pickPoint) GetLineDist(a, b, *pickPoint, d);
                return true;
            };
            // Outer edge first, then the inner one backwards, as they are drawn. Both loops end at
            // the first chord that hits, so an outer hit skips the inner edge.
            for (int k = 0; k < n && !hit; ++k) hit = chord(pts[2 * k], pts[2 * k + 2]);
            for (int k = n - 1; k >= 0 && !hit; --k) hit = chord(pts[2 * k + 1], pts[2 * k + 3]);
        } else {
            hit = PickLogicCircle(dc, m_center, m_fRadius + m_fRightWidth, pickPoint, d);
        }
    }
    if (toWorld) dc.PopMatrix();
    if (hit && ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, d);
    return hit;
}

bool CDxfCircle::GetPickExtent(PickExtent& extent) const
{
    // Bands are joined chord by chord; they are tried at every pick.
    if (m_fLeftWidth != 0.0f || m_fRightWidth != 0.0f) return false;
    PickExtentBuilder b;
    b.Add(m_center);
    b.AddSquare(m_center.x, m_center.y, m_center.z, m_fRadius);
    // The sum of both radii bounds the ellipse however its axes are turned, so they need not be
    // looked at: radii 3 and 2 reach at most 5 from the centre.
    if (m_pEllipse)
        b.AddSquare(m_pEllipse->center.x, m_pEllipse->center.y, m_center.z,
                    std::fabs(m_pEllipse->radius[0]) + std::fabs(m_pEllipse->radius[1]));
    // The points were gathered in object coordinates, so this has to follow the last of them.
    if (HasNormal()) b.Transform(GetObjectToWorld());
    return b.Finish(extent);
}

// Grip 0 is the centre, 1 and 3 are the ends of the first axis, 2 and 4 those of the second;
// MoveGrip relies on this numbering. Each grip holds a plain pointer to this circle.
size_t CDxfCircle::GetGrips(util::PodVector<Grip>& grips)
{
    const float r1 = m_pEllipse ? m_pEllipse->radius[0] : m_fRadius;
    const float r2 = m_pEllipse ? m_pEllipse->radius[1] : m_fRadius;
    Tensa::AffineTransformation3f g;
    g.matrix = GetObjectToWorld();
    // The steps act on a point in reverse order: it is turned to the ellipse's first axis, moved
    // to the centre, and then taken to world coordinates.
    g.TranslateLocal(m_center);
    if (m_pEllipse) g.RotateZLocal(std::atan2(m_pEllipse->axis[0].y, m_pEllipse->axis[0].x));
    const V3f at[5] = {V3f(0, 0, 0), V3f(r1, 0, 0), V3f(0, r2, 0), V3f(-r1, 0, 0), V3f(0, -r2, 0)};
    for (int i = 0; i < 5; ++i) {
        Grip grip;
        grip.position = g.Transform(at[i]);
        grip.entity = this;
        grip.index = i;
        grips.PushBack(grip);
    }
    return 5;
}

void CDxfCircle::MoveGrip(int index, const V3f&, const V3f& to, const fRect&, uint16_t)
{
    if (index < 0 || index > 4) return;
    // A radius grip finds its z by dividing by m_normal.z, which fails for a plane that stands
    // upright. The centre grip takes the target point with its z and needs no division.
    if (index > 0 && std::fabs(m_normal.z) < 1e-5f) return;
    const Tensa::Matrix3f m = GetObjectToWorld();
    if (index == 0) {
        m_center = m.TransposeTimes(to);
        PropertyChanged(PropCenter, 0);
        return;
    }
    const V3f w = m * m_center;
    // Moves the target along z onto the circle's plane. With normal (0, 0.6, 0.8), the centre at
    // the origin and the target at x = 0, y = 4, z is -2.4 / 0.8 = -3; the offset (0, 4, -3) then
    // gives radius 5.
    const float z = (w.Dot(m_normal) - (to.x * m_normal.x + to.y * m_normal.y)) / m_normal.z;
    const V3f offset(to.x - w.x, to.y - w.y, z - w.z);
    // Keeps a radius from shrinking to zero when the grip is dropped on the centre.
    const auto least = [](float r) { return r > kLeastRadius ? r : kLeastRadius; };
    if (m_pEllipse) {
        Tensa::Ellipse2f& e = *m_pEllipse;
        const V3f l = m.TransposeTimes(offset);
        // Odd grips lie on the first axis and even ones on the second. Only the part of the offset
        // along that axis counts, and its sign is dropped, so opposite grips act alike.
        const int which = (index & 1) ? 0 : 1;
        const V2f& axis = e.axis[which];
        const float r = least(std::fabs(l.x * axis.x + l.y * axis.y));
        e.radius[which] = r;
        // A negative key state means the key is held down; both radii then become equal, while the
        // ellipse record stays.
        if (fw::GetKeyState(fw::VK_SHIFT) < 0) e.radius[1 - which] = r;
        m_fRadius = e.radius[0];
    } else {
        m_fRadius = least(offset.Length());
    }
    PropertyChanged(PropRadius, 0);
}

// Appends to the list and converts only the points added here, from first on; those already there
// stay as they are. Modes other than centre and quadrant add nothing.
void CDxfCircle::GetSnaps(SnapMode mode, util::PodVector<V3f>& points) const
{
    const size_t first = points.Size();
    if (mode == SnapCenter) {
        points.PushBack(m_center);
    } else if (mode == SnapQuadrant) {
        // For a turned ellipse these are the ends of its axes, not its outermost points in x and
        // y.
        for (int i = 0; i < 4; ++i) points.PushBack(GetPoint(i * kHalfPi));
    }
    if (HasNormal()) {
        const Tensa::Matrix3f a = GetObjectToWorld();
        for (size_t i = first; i < points.Size(); ++i) points[i] = a * points[i];
    }
}

} // namespace Zeichna
