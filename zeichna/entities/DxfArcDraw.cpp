/*
 * Draws and picks the arc and handles its grips and snap points. Draw2D and Pick test the same
 * cases in the same order, so the shape that is hit is the shape that is shown. When the arc has a
 * normal, both push its object-to-world matrix and work in object coordinates until the matching
 * pop. UpdateSegment has to run first in both, because m_pSegment supplies the band and also tells
 * the ellipse chord routines whether the arc is wide. Grips are handed out in world coordinates;
 * MoveGrip drops the dragged point back onto the arc's plane and fits a new circle through three
 * points.
 */
#include "zeichna/entities/DxfArc.h"

#include "platform/tensa/Angle.h"
#include "platform/tensa/Circle2.h"
#include "platform/tensa/Units.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/CurveDrawing.h"
#include "zeichna/entities/WideSegment.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"

#include <cmath>
#include <cwchar>
#include <memory>

namespace Zeichna {

namespace {

using V2d = Tensa::Vector2d;
using V2f = Tensa::Vector2f;
using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
using Tensa::kRadToDeg;

V2d Unit(double x, double y)
{
    V2d v(x, y);
    v.Normalize();
    return v;
}

} // namespace

void CDxfArc::UpdateSegment() const
{
    // The record is built once and kept, so code that changes the centre, radius, angles or widths
    // must reset m_pSegment or the old band stays. With both widths zero no record is made, and
    // null then means a thin arc.
    if (m_pSegment || (m_fLeftWidth == 0.0f && m_fRightWidth == 0.0f)) return;
    auto s = std::make_unique<Segment>();
    const double w = GetTotalAngle();
    const V3f a = GetStartPoint();
    const V3f b = GetEndPoint();
    s->flags = Segment::Arc | Segment::NotJoined;
    s->centerX = m_center.x;
    s->centerY = m_center.y;
    s->radius = m_fRadius;
    s->startAngle = m_dStartAngle;
    s->endAngle = m_dStartAngle + w;
    s->length = w * m_fRadius;
    // The tangent is the radius vector turned a quarter counter-clockwise: a start point at centre
    // + (r, 0) gives (0, r), normalised to (0, 1).
    s->direction = Unit(m_center.y - a.y, a.x - m_center.x);
    s->endDirection = Unit(m_center.y - b.y, b.x - m_center.x);
    // The offset routine puts its first width outside the radius; the arc's
    // right width is the outer one, its left width lies on the centre side.
    OffsetSegment(*s, V2d(a.x, a.y), V2d(b.x, b.y), m_fRightWidth, m_fLeftWidth, m_fRightWidth, m_fLeftWidth);
    m_pSegment = std::move(s);
}

int CDxfArc::ArcChords(DrawContext& dc, double angle) const
{
    float cx = m_center.x, cy = m_center.y, r = m_fRadius;
    // An ellipse is judged by its larger radius, where chords stray furthest from the curve. Radii
    // 2 and 5 are therefore divided as a circle of radius 5 would be.
    if (m_pEllipse) {
        cx = m_pEllipse->center.x;
        cy = m_pEllipse->center.y;
        r = m_pEllipse->radius[1] > m_pEllipse->radius[0] ? m_pEllipse->radius[1] : m_pEllipse->radius[0];
    }
    return ChordCount(angle, dc.GetCircleZoom(cx, cy, m_center.z, r), 2);
}

void CDxfArc::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState&)
{
    const bool toWorld = HasNormal();
    if (toWorld) {
        dc.PushMatrix();
        dc.MultMatrixLocal(GetObjectToWorld());
    }
    const int fillMode = FillModeOf(PreDraw(dc, ctx.m_crColor, ctx.m_crFillColor, 0), dc, ctx, m_nFillStyle);
    const Linetype* linetype = PatternOf(ctx);
    UpdateSegment();
    const Segment* band = m_pSegment.get();
    const float z = m_center.z;

    // This case must come before the plain ellipse, since DrawLogicEllipse is handed neither the
    // band nor the linetype.
    if (m_pEllipse && (band || linetype)) {
        DrawEllipseChords(dc, ctx, linetype, fillMode);
    } else if (m_pEllipse) {
        DrawLogicEllipse(dc, *m_pEllipse, z, m_dStartAngle, m_dEndAngle, false);
    } else if (linetype) {
        // The draw calls below take no linetype; they rely on the pattern worked out by this call,
        // so it has to come directly before them with this arc's radius and angles.
        TravContext::CalcCircPattern(linetype, m_dLinetypeScale, m_fRadius, m_dStartAngle, m_dEndAngle,
                                     IsLinetypeCentered());
        if (band)
            TravContext::DrawCircPattern(dc, nullptr, band, nullptr, z, fillMode);
        else
            TravContext::DrawCircPattern(dc, V3d(m_center), m_fRadius);
    } else if (band) {
        const double angle = std::fabs(band->endAngle - band->startAngle);
        const int n = ArcChords(dc, angle);
        // Each of the n + 1 steps gives a pair of points, one on the outer and one on the inner
        // edge, so indices run to 2n + 1. With n = 2 there are 6 points and 2n = 4 triangles
        // between them. Subtracting the left width puts it on the centre side.
        const V2f* pts = RingPoints(m_center.x, m_center.y, m_fRadius + m_fRightWidth, m_fRadius - m_fLeftWidth,
                                    band->startAngle, angle, n);
        if (fillMode != 0) dc.DrawTriangleStrip(2 * static_cast<size_t>(n), pts, z, sizeof(V2f));
        // Mode 0 draws the outline alone, mode 1 the fill alone, and other values both. The
        // outline starts at pts[1], crosses to pts[0], follows the even points to the end and
        // returns along the odd ones, which closes it at pts[1].
        if (fillMode != 1) {
            dc.MoveTo3f(pts[1].x, pts[1].y, z);
            for (int i = 0; i <= n; ++i) dc.LineTo3f(pts[2 * i].x, pts[2 * i].y, z);
            for (int i = n; i >= 0; --i) dc.LineTo3f(pts[2 * i + 1].x, pts[2 * i + 1].y, z);
        }
    } else {
        DrawLogicArc(dc, m_center, m_fRadius, m_dStartAngle, m_dEndAngle);
    }

    // Arrows and dimension use object coordinates, so they are drawn before the matrix is popped.
    // Without an orthographic projection arrows appear only in the arrow length mode.
    if (dc.HasOrthoProjection() || (m_nStyle & StyleArrowLengthMode)) DrawArrowEnds(dc, ctx);
    if (dc.HasOrthoProjection() && (m_nStyle & StyleShowDimension) && GetRasterOp(dc) == kRopCopyPen)
        DrawAngleDimension(dc, ctx);
    if (toWorld) dc.PopMatrix();
}

void CDxfArc::DrawEllipseChords(DrawContext& dc, const TravContext&, const Linetype* linetype, int fillMode)
{
    const double w = GetTotalAngle();
    const float z = m_center.z;
    // The record serves only as a flag here; the widths go to the chain separately. The caller
    // must have run UpdateSegment, or a wide arc would be walked as a thin one. The last branch
    // below is reached only when wide, since the caller comes here only with a band or a linetype.
    const bool wide = m_pSegment != nullptr;
    const ChordChain chain =
        MakeEllipseChain(*m_pEllipse, m_dStartAngle, w, ArcChords(dc, w), z, wide, m_fLeftWidth, m_fRightWidth);
    WalkChain(chain, linetype, m_dLinetypeScale, IsLinetypeCentered(), false,
              [&](int i, const Segment* prev, const Segment& s, const Segment* next) {
                  if (linetype && wide)
                      TravContext::DrawLinePattern(dc, prev, &s, next, z, fillMode);
                  else if (linetype)
                      TravContext::DrawLinePattern(dc, V2d(chain.points[i].x, chain.points[i].y), s.direction, z);
                  else
                      DrawChordBand(dc, BandOf(s, prev, next), z, fillMode);
                  return false;
              });
}

void CDxfArc::DrawArrowEnds(DrawContext& dc, const TravContext& ctx)
{
    const uint16_t style = m_nStyle;
    if (style & (StyleStartB | StyleEndB)) dc.SetPen(PenStyle{0, 0, ctx.m_crColor});
    if (style & (StyleStartA | StyleEndA)) dc.SetBrush(BrushStyle{0, 0, ctx.m_crColor});
    const uint32_t mode = (style & StyleArrowLengthMode) ? DrawContext::ArrowSizeInUnits : 0u;
    const auto draw = [&](const V3f& p, const V3f& q, uint32_t flags) {
        if (dc.HasOrthoProjection())
            dc.DrawArrows(p, q, m_fDimArrowLength, flags);
        else
            dc.DrawArrows3D(p, q, m_fDimArrowLength, flags);
    };
    if (style & (StyleStartB | StyleStartA)) {
        const uint32_t flags = mode | ((style & StyleStartA) ? DrawContext::ArrowAtStart : 0u) |
                               ((style & StyleStartB) ? DrawContext::TickAtStart : 0u);
        // The arrow's direction comes from the chord to a point 5 % along the sweep, which is 4.5
        // degrees in on a quarter circle. The far end mirrors this with 0.95.
        draw(GetStartPoint(), GetPointAtParam(0.05), flags);
    }
    if (style & (StyleEndB | StyleEndA)) {
        const uint32_t flags = mode | ((style & StyleEndA) ? DrawContext::ArrowAtEnd : 0u) |
                               ((style & StyleEndB) ? DrawContext::TickAtEnd : 0u);
        draw(GetPointAtParam(0.95), GetEndPoint(), flags);
    }
}

void CDxfArc::DrawAngleDimension(DrawContext& dc, const TravContext& ctx)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.*f \u00B0", GetAngularPrecision(), GetTotalAngle() * kRadToDeg);
    const V3f mid = GetPointAtParam(0.5);
    // The text sits halfway between the centre and the middle of the arc. A quarter circle of
    // radius 2 about the origin has its middle at (1.41, 1.41) and its text at (0.71, 0.71).
    const V3f at((m_center.x + mid.x) * 0.5f, (m_center.y + mid.y) * 0.5f, (m_center.z + mid.z) * 0.5f);
    const int oldAlign = dc.SetTextAlign(14);
    FontStyle font;
    font.Height(dc, m_fDimTextHeight, V3f(0.0f, 1.0f, 0.0f));
    dc.SetFont(font);
    dc.SetTextColor(ctx.m_crColor | 0xFF000000u);
    dc.DrawTextW(at, text, static_cast<int>(std::wcslen(text)));
    // The alignment belongs to the context, so the value found on entry is put back for later
    // text.
    dc.SetTextAlign(oldAlign);
    dc.DrawLine(m_center, GetStartPoint());
    dc.DrawLine(m_center, GetEndPoint());
}

bool CDxfArc::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    const bool toWorld = HasNormal();
    if (toWorld) {
        dc.PushMatrix();
        dc.MultMatrixLocal(GetObjectToWorld());
    }
    const Linetype* linetype = PatternOf(ctx);
    UpdateSegment();
    const Segment* band = m_pSegment.get();
    const float z = m_center.z;
    const V2f* pickPoint = ctx.m_pPickPoint;
    // Starts above real distances, so that a measured one can replace it. In the band case it
    // keeps this value when there is no pick point.
    float d = 1e30f;
    bool hit = false;

    if (m_pEllipse && (band || linetype)) {
        hit = PickEllipseChords(dc, linetype, pickPoint, d);
    } else if (m_pEllipse) {
        hit = PickLogicEllipse(dc, *m_pEllipse, z, m_dStartAngle, m_dEndAngle, pickPoint, d);
    } else if (linetype) {
        TravContext::CalcCircPattern(linetype, m_dLinetypeScale, m_fRadius, m_dStartAngle, m_dEndAngle,
                                     IsLinetypeCentered());
        hit = band ? TravContext::PickCircPattern(dc, nullptr, band, nullptr, z, 0, pickPoint, d)
                   : TravContext::PickCircPattern(dc, V3d(m_center), m_fRadius, pickPoint, d);
    } else if (band) {
        const double angle = std::fabs(band->endAngle - band->startAngle);
        const int n = ArcChords(dc, angle);
        const V2f* pts = RingPoints(m_center.x, m_center.y, m_fRadius + m_fRightWidth, m_fRadius - m_fLeftWidth,
                                    band->startAngle, angle, n);
        const auto edge = [&](const V2f& p, const V2f& q) {
            const V3f a(p.x, p.y, z), b(q.x, q.y, z);
            if (!dc.ClipLine(a, b)) return false;
            if (pickPoint) GetLineDist(a, b, *pickPoint, d);
            return true;
        };
        // The edges are tried in the order of the drawn outline: start cap, outer edge, end cap,
        // inner edge. The walk ends at the first edge that ClipLine accepts, and the distance is
        // measured to that edge.
        hit = edge(pts[0], pts[1]);
        for (int i = 0; i < n && !hit; ++i) hit = edge(pts[2 * i], pts[2 * i + 2]);
        if (!hit) hit = edge(pts[2 * n], pts[2 * n + 1]);
        for (int i = n; i > 0 && !hit; --i) hit = edge(pts[2 * i + 1], pts[2 * i - 1]);
    } else {
        hit = PickLogicArc(dc, m_center, m_fRadius, m_dStartAngle, m_dEndAngle, pickPoint, d);
    }

    if (toWorld) dc.PopMatrix();
    if (hit && ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, d);
    return hit;
}

bool CDxfArc::GetPickExtent(PickExtent& extent) const
{
    // Bands are joined chord by chord; they are tried at every pick.
    if (m_fLeftWidth != 0.0f || m_fRightWidth != 0.0f) return false;
    PickExtentBuilder b;
    b.Add(m_center);
    b.AddSquare(m_center.x, m_center.y, m_center.z, m_fRadius);
    // With unit axes, no point of the ellipse lies further from its centre in x or y than the sum
    // of its radii, however it is turned. Radii 3 and 1 thus give a half side of 4, which needs no
    // look at the axes.
    if (m_pEllipse)
        b.AddSquare(m_pEllipse->center.x, m_pEllipse->center.y, m_center.z,
                    std::fabs(m_pEllipse->radius[0]) + std::fabs(m_pEllipse->radius[1]));
    if (HasNormal()) b.Transform(GetObjectToWorld());
    return b.Finish(extent);
}

bool CDxfArc::PickEllipseChords(DrawContext& dc, const Linetype* linetype, const V2f* pickPoint, float& d) const
{
    const double w = GetTotalAngle();
    const float z = m_center.z;
    const bool wide = m_pSegment != nullptr;
    // Built with the same arguments as in DrawEllipseChords, so picking meets the chords that were
    // drawn; keep the two calls alike.
    const ChordChain chain =
        MakeEllipseChain(*m_pEllipse, m_dStartAngle, w, ArcChords(dc, w), z, wide, m_fLeftWidth, m_fRightWidth);
    return WalkChain(chain, linetype, m_dLinetypeScale, IsLinetypeCentered(), false,
                     [&](int i, const Segment* prev, const Segment& s, const Segment* next) {
                         if (linetype && wide)
                             return TravContext::PickLinePattern(dc, prev, &s, next, z, 0, pickPoint, d);
                         if (linetype)
                             return TravContext::PickLinePattern(dc, V2d(chain.points[i].x, chain.points[i].y),
                                                                 s.direction, z, pickPoint, d);
                         return PickChordBand(dc, BandOf(s, prev, next), z, true, pickPoint, d);
                     });
}

size_t CDxfArc::GetGrips(util::PodVector<Grip>& grips)
{
    // The index is a contract with MoveGrip: 0 is the start, 1 the middle and 2 the end.
    const V3f at[3] = {GetWorldStartPoint(), GetWorldPointAtParam(0.5), GetWorldEndPoint()};
    for (int i = 0; i < 3; ++i) {
        Grip g;
        g.position = at[i];
        g.entity = this;
        g.index = i;
        grips.PushBack(g);
    }
    return 3;
}

void CDxfArc::MoveGrip(int index, const V3f&, const V3f& to, const fRect&, uint16_t)
{
    if (m_pEllipse || index < 0 || index > 2) return;
    V3f p = to;
    if (!ProjectPoint(p)) return;
    // All three points are taken before anything is written, because they are computed from the
    // centre, radius and angles changed below. The two points not dragged stay where they are.
    const V3f ends[3] = {GetStartPoint(), GetPointAtParam(0.5), GetEndPoint()};
    V2d q[3];
    for (int i = 0; i < 3; ++i) q[i] = V2d(ends[i].x, ends[i].y);
    q[index] = V2d(p.x, p.y);
    Tensa::Circle2d circle;
    const int turn = circle.Set3P(q[0], q[1], q[2]);
    // No circle came out of the three points, so the arc is left as it was.
    if (turn == 0) return;
    m_center.x = static_cast<float>(circle.center.x);
    m_center.y = static_cast<float>(circle.center.y);
    m_fRadius = static_cast<float>(circle.radius);
    PropertyChanged(PropCenter, 0);
    PropertyChanged(PropRadius, 0);
    // Suppose the middle of a half circle from (1, 0) to (-1, 0) is dragged to (0, -1). The points
    // then run clockwise with angles 0 and π; swapped, the arc starts at π and sweeps through
    // 3π/2, where the dragged point lies.
    double first = circle.Parameter(q[0]);
    double second = circle.Parameter(q[2]);
    // Points that run clockwise keep the arc counter-clockwise from the end.
    if (turn < 0) std::swap(first, second);
    const double start = Tensa::AdjustAngle(first);
    const double end = Tensa::AdjustAngle(second);
    if (start != m_dStartAngle) {
        m_dStartAngle = start;
        PropertyChanged(PropStartAngle, 0);
    }
    if (end != m_dEndAngle) {
        m_dEndAngle = end;
        PropertyChanged(PropEndAngle, 0);
    }
}

void CDxfArc::GetSnaps(SnapMode mode, util::PodVector<V3f>& points) const
{
    // The list may already hold points of other entities; only those from this index on are turned
    // into world coordinates below.
    const size_t first = points.Size();
    switch (mode) {
    case SnapEndPoint:
        points.PushBack(GetStartPoint());
        points.PushBack(GetEndPoint());
        break;
    case SnapMidPoint: points.PushBack(GetPointAtParam(0.5)); break;
    case SnapCenter: points.PushBack(m_center); break;
    case SnapQuadrant: {
        const double b = Tensa::AdjustPeriodic(m_dStartAngle, kTwoPi);
        // The small allowance keeps a quadrant point that falls exactly on the end from being lost
        // to rounding. With a start of 0.5 and a sweep of 3 the limit is 3.5: quarter turns at
        // 1.571 and 3.142 are taken, 4.712 is not.
        const double last = b + GetTotalAngle() + 1e-7;
        double c = 0.0;
        while (c < b) c += kHalfPi;
        // Four tries are enough: a fifth quarter turn would repeat the first point.
        for (int k = 0; k < 4; ++k) {
            const double t = c + k * kHalfPi;
            if (b <= t && t <= last) points.PushBack(GetArcPoint(t));
        }
        break;
    }
    default: break;
    }
    if (HasNormal()) {
        const Tensa::Matrix3f a = GetObjectToWorld();
        for (size_t i = first; i < points.Size(); ++i) points[i] = a * points[i];
    }
}

} // namespace Zeichna
