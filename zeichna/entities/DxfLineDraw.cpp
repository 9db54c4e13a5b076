/*
 * Draws, picks and edits a line through its grips and snap points, working in object coordinates
 * and turning to world coordinates where a planar line has a normal. Drawing, picking, extent and
 * grips first call UpdateSegments, then use the segment cache if there is one, else the bare
 * source points. DrawSegments and PickSegments walk the segments in the same order with the same
 * helpers, so a pick meets the shapes that were drawn. Arcs are tessellated into one scratch
 * buffer that the next request reuses. Grip numbers form a contract: GetGrips hands them out, and
 * MoveGrip and the drag feedback count them back the same way.
 */
#include "zeichna/entities/DxfLine.h"

#include "platform/fw/KeyState.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"
#include "zeichna/tools/DrawAction.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

namespace Zeichna {

namespace {

using V2d = Tensa::Vector2d;
using V2f = Tensa::Vector2f;
using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

constexpr double kPi = 3.14159265358979323846;

// The outline of a filled line is gathered while arcs are tessellated into
// the library's scratch buffer, so it keeps a list of its own; it keeps its
// memory from call to call.
util::PodVector<V3f>& OutlineBuffer()
{
    // One list serves each call, so a user has to clear it before gathering, as DrawSegments does.
    static util::PodVector<V3f> outline;
    return outline;
}

// Divides the sweep by the angle step the context gives for this circle, rounded to the nearest
// whole number: a sweep of 1.57 with a step of 0.1 gives 15.7, so 16 steps. The clamp keeps at
// least two steps, so that a tiny arc still bends, and at most 720, which bounds the scratch
// request.
int ArcSteps(DrawContext& dc, const Segment& s, float z)
{
    const double zoom =
        dc.GetCircleZoom(static_cast<float>(s.centerX), static_cast<float>(s.centerY), z, static_cast<float>(s.radius));
    const double n = std::floor(std::fabs(s.endAngle - s.startAngle) / zoom + 0.5);
    return static_cast<int>(std::clamp(n, 2.0, 720.0));
}

// The sweep keeps its sign, so a clockwise arc runs through falling angles. k = 0 is the start and
// k = n the end; n must not be zero, which the lower clamp in ArcSteps ensures.
double AngleAt(const Segment& s, int k, int n)
{
    return s.startAngle + (s.endAngle - s.startAngle) * k / n;
}

V3f ArcPoint(const Segment& s, double a, double r, float z)
{
    return V3f(static_cast<float>(s.centerX + r * std::cos(a)), static_cast<float>(s.centerY + r * std::sin(a)), z);
}

// n + 1 points of a narrow arc in the scratch buffer; valid until the next
// scratch request.
V3f* NarrowArcPoints(const Segment& s, int n, float z)
{
    auto* pts = reinterpret_cast<V3f*>(g_LibSettings.GetScratchPoints(static_cast<size_t>(n) + 1, true));
    for (int k = 0; k <= n; ++k) pts[k] = ArcPoint(s, AngleAt(s, k, n), s.radius, z);
    return pts;
}

// Pairs (outer, inner) for the n + 1 angles of a wide arc, in the scratch buffer.
V2f* WideArcPoints(const Segment& s, int n)
{
    auto* pts = reinterpret_cast<V2f*>(g_LibSettings.GetScratchPoints8(2 * (static_cast<size_t>(n) + 1), true));
    for (int k = 0; k <= n; ++k) {
        const double a = AngleAt(s, k, n);
        const double u = static_cast<double>(k) / n;
        // Both widths run linearly with the angle, outward and inward from the radius. With radius
        // 10 and an outer width going from 1 to 3, the halfway point lies at 10 + 1 + 0.5 * 2 =
        // 12.
        const double outer = s.radius + s.outerWidthStart + u * (s.outerWidthEnd - s.outerWidthStart);
        const double inner = s.radius - (s.innerWidthStart + u * (s.innerWidthEnd - s.innerWidthStart));
        // Even indices hold the outer edge and odd ones the inner. The fill takes this order as a
        // triangle strip, and the outline and pick loops step through it by two.
        pts[2 * k] = V2f(static_cast<float>(s.centerX + outer * std::cos(a)),
                         static_cast<float>(s.centerY + outer * std::sin(a)));
        pts[2 * k + 1] = V2f(static_cast<float>(s.centerX + inner * std::cos(a)),
                             static_cast<float>(s.centerY + inner * std::sin(a)));
    }
    return pts;
}

// Pairs with CapsEnd so that the border between two joined segments is drawn once: after an arc
// the following segment draws it here, before an arc a straight segment draws it at its end. Two
// joined straight segments have no border line, and a missing join is capped from both sides.
bool CapsStart(const Segment* prev)
{
    return !prev || prev->IsArc() || (prev->flags & Segment::NotJoined);
}

// Used for straight segments only. A wide arc leaves out the NextIsArc test, because whatever
// follows an arc already caps its own start.
bool CapsEnd(const Segment& s, const Segment* next)
{
    return !next || (s.flags & (Segment::NotJoined | Segment::NextIsArc));
}

// The ends of the two long edges of a wide straight segment: a0 to b1 is edge 1, c0 to d1 is edge
// 2. Listed in this order the four points serve both as a triangle strip and as two separate
// lines.
struct Corners {
    V2f a0, b1, c0, d1;
};

Corners WideCorners(const Segment& s, const Segment* prev, const Segment* next)
{
    Corners c;
    // Where the previous segment joins this one, that segment holds the corners at which this one
    // starts. Without a join the segment begins at its own square-cut corners.
    if (!prev || (prev->flags & Segment::NotJoined)) {
        c.a0 = s.edge1Start;
        c.c0 = s.edge2Start;
    } else {
        c.a0 = prev->edge1NextStart;
        c.c0 = prev->edge2NextStart;
    }
    // The joined end is taken whenever a segment follows, even when the NotJoined flag is set;
    // only the last segment of an open drawing uses its plain end corners.
    c.b1 = next ? s.edge1JoinedEnd : s.edge1End;
    c.d1 = next ? s.edge2JoinedEnd : s.edge2End;
    return c;
}

V3f At(const V2f& p, float z)
{
    return V3f(p.x, p.y, z);
}

} // namespace

namespace {

// Lays the linetype for segment j: running on along the line or afresh,
// turned into angles on an arc.
struct PatternLayer {
    // Null means a solid line; Lay then does nothing and the callers draw plain edges.
    const Linetype* linetype;
    double scale;
    bool centred;
    bool continuous;
    // Position within a continuous pattern, handed to each call of Lay. It belongs to one walk
    // along the line, so every walk needs a new PatternLayer.
    double offset = 0.0;
    size_t dashIndex = 0;
    size_t dotIndex = 0;

    PatternLayer(const Linetype* lt, double s, bool c, bool run, double total)
        : linetype(lt), scale(s), centred(c), continuous(run)
    {
        // A continuous pattern is fitted to the total length of the line, so this has to happen
        // before the first segment is laid.
        if (linetype && continuous) TravContext::CalcContinuousPatternTotal(linetype, scale, total, centred);
    }
    // Call once per segment, in order, right before drawing or picking it. The pattern is not
    // returned: the TravContext calls that follow receive no linetype and work on what was laid
    // last.
    void Lay(const Segment& s)
    {
        if (!linetype) return;
        if (continuous)
            TravContext::CalcContinuousPatternForSegment(s.length, offset, dashIndex, dotIndex);
        else
            TravContext::CalcLinePattern(linetype, scale, s.length, centred);
        // The lengths laid along an arc become angles from its start angle; the negative radius
        // makes them run clockwise.
        if (s.IsArc()) TravContext::ConvertToAngles(s.IsClockwise() ? -s.radius : s.radius, s.startAngle);
    }
};

} // namespace

void CDxfLine::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState&)
{
    // Leaves before the matrix is pushed; past this point the function must run down to the
    // matching PopMatrix.
    if (m_points.Size() < 2) return;
    const bool toWorld = IsPlanar() && HasNormal();
    if (toWorld) {
        dc.PushMatrix();
        dc.MultMatrixLocal(GetObjectToWorld());
    }
    // A linetype whose pattern has no length counts as solid, which also keeps it out of the
    // pattern calculations.
    const Linetype* linetype = ctx.m_pLinetype && ctx.m_pLinetype->GetPatternLength() > 0.0 ? ctx.m_pLinetype : nullptr;
    UpdateSegments(linetype);
    // The count includes the closing copy of the first vertex, so a closed triangle holds four
    // points and passes. A closed line of three points is drawn as an open run that ends on its
    // copy.
    const bool closedForDrawing = m_bClosed && m_points.Size() > 3;
    // 0 draws outlines only, 1 fills without outlines, 2 does both. Mode 1 is enough when line and
    // fill colour agree, there is no fill style and the projection is not orthographic.
    int fillMode = 0;
    if (PreDraw(dc, ctx.m_crColor, ctx.m_crFillColor, 0))
        fillMode = ctx.m_crColor != ctx.m_crFillColor || m_nFillStyle != 0 || dc.HasOrthoProjection() ? 2 : 1;

    if ((m_nStyle & StyleShowDimension) && ((m_nStyle & StyleDimAnyRop) || GetRasterOp(dc) == kRopCopyPen))
        DrawLengthText(dc, ctx);
    if (m_pSegments)
        DrawSegments(dc, ctx, fillMode, closedForDrawing);
    else
        DrawWithoutCache(dc, ctx, fillMode, closedForDrawing);
    if (dc.HasOrthoProjection() || (m_nStyle & StyleArrowLengthMode)) DrawArrowEnds(dc, ctx);

    if (toWorld) dc.PopMatrix();
}

// Sums the straight distances between the source points twice, in space and in plan, and writes
// the text centred on the middle piece. It works under the matrix set by Draw2D, so the positions
// are object coordinates.
void CDxfLine::DrawLengthText(DrawContext& dc, const TravContext& ctx)
{
    const util::PodSpan<V3f> pts = SourcePoints();
    double length3 = 0.0;
    double length2 = 0.0;
    for (size_t i = 0; i + 1 < pts.Size(); ++i) {
        const V3d d = V3d(pts[i + 1]) - V3d(pts[i]);
        length3 += d.Length();
        length2 += std::hypot(d.x, d.y);
    }
    const double factor = g_LibSettings.GetLengthFactor();
    const int precision = GetLinearPrecision();
    const wchar_t* unit = g_LibSettings.GetLengthUnitName();
    wchar_t buffer[128];
    std::swprintf(buffer, 128, L"%.*f %ls", precision, length3 * factor, unit);
    std::wstring text = buffer;
    // The plan length is added in brackets only if it differs noticeably. A piece from (0, 0, 0)
    // to (3, 0, 4) shows 5 followed by 3 in brackets, before the length factor. The comparison
    // uses unscaled lengths, so the threshold does not depend on the chosen unit.
    if (std::fabs(length2 - length3) > 0.001) {
        std::swprintf(buffer, 128, L" (%.*f %ls)", precision, length2 * factor, unit);
        text += buffer;
    }

    // Picks the middle piece, from point k - 1 to point k: two points give k = 1 and the only
    // piece, five points give k = 2 and the second piece.
    const size_t k = std::max<size_t>(pts.Size() / 2, 1);
    const V3f& a = pts[k - 1];
    const V3f& b = pts[k];
    double angle = std::atan2(b.y - a.y, b.x - a.x);
    // Turns the text by half a circle when it would stand upside down: a piece running at 170
    // degrees gets text at -10 degrees.
    if (angle > kPi / 2)
        angle -= kPi;
    else if (angle < -kPi / 2)
        angle += kPi;
    const V3f along(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)), 0.0f);
    const V3f up(-along.y, along.x, 0.0f);
    FontStyle font;
    font.Height(dc, m_fDimTextHeight, up);
    font.Angle(dc, static_cast<float>(angle), along);
    dc.SetFont(font);
    const V2f size = dc.GetStrSize(text);
    // Half the text width in drawing units, found by scaling the measured size to the wanted
    // height. With height 0.6 and a measured 40 by 10 this is 0.6 * 0.5 * 4 = 1.2. A measured
    // height of zero would divide by zero, so the text then starts at the middle point.
    const float half = size.y > 0.0f ? m_fDimTextHeight * 0.5f * size.x / size.y : 0.0f;
    const V3f mid((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, m_points[0].z);
    const V3f anchor = mid - along * half;
    const int oldAlign = dc.SetTextAlign(8);
    if (GetRasterOp(dc) != kRopCopyPen && dc.GetDC()) {
        DrawTextOutline(dc, anchor, text);
    } else {
        dc.SetTextColor(ctx.m_crColor | 0xFF000000u);
        dc.DrawTextW(anchor, text.c_str(), static_cast<int>(text.size()));
    }
    dc.SetTextAlign(oldAlign);
}

// Draws each end by itself, the start along the first piece and the end along the last. On a line
// with one piece both calls get the same two points and differ only in their flags.
void CDxfLine::DrawArrowEnds(DrawContext& dc, const TravContext& ctx)
{
    const int startStyle = GetLineStartStyle();
    const int endStyle = GetLineEndStyle();
    if (startStyle == 0 && endStyle == 0) return;
    const util::PodSpan<V3f> pts = SourcePoints();
    if (pts.Size() < 2) return;
    // Colours are set only for the normal raster operation; under another one the pen and brush
    // already in the context stay in place.
    if (GetRasterOp(dc) == kRopCopyPen) {
        if (m_nStyle & (StyleStartB | StyleEndB)) dc.SetPen(PenStyle{0, 0, ctx.m_crColor});
        if (m_nStyle & (StyleStartA | StyleEndA)) dc.SetBrush(BrushStyle{0, 0, ctx.m_crColor});
    }
    const uint32_t mode = (m_nStyle & StyleArrowLengthMode) ? 0x20u : 0u;
    const auto draw = [&](const V3f& a, const V3f& b, uint32_t flags) {
        if (dc.HasOrthoProjection())
            dc.DrawArrows(a, b, m_fDimArrowLength, flags);
        else
            dc.DrawArrows3D(a, b, m_fDimArrowLength, flags | (IsPlanar() ? 0u : 0x40u));
    };
    // A style is a pair of choices: 1 is filled, 2 is open, 3 is both. Each end has its own flag
    // bits, 1 and 4 for the start, 2 and 8 for the end, so start style 3 gives 5 and end style 2
    // gives 8.
    const auto filled = [](int style) { return style == 1 || style == 3; };
    const auto open = [](int style) { return style == 2 || style == 3; };
    if (startStyle != 0) draw(pts[0], pts[1], (filled(startStyle) ? 1u : 0u) | (open(startStyle) ? 4u : 0u) | mode);
    if (endStyle != 0)
        draw(pts[pts.Size() - 2], pts.Back(), (filled(endStyle) ? 2u : 0u) | (open(endStyle) ? 8u : 0u) | mode);
}

// Draws from the cache, which must exist, with at least one point in m_points for the elevation.
// Each segment takes one of four ways, wide or narrow and arc or straight, and each of these has a
// variant for a linetype.
void CDxfLine::DrawSegments(DrawContext& dc, const TravContext& ctx, int fillMode, bool closedForDrawing)
{
    const Linetype* linetype = ctx.m_pLinetype && ctx.m_pLinetype->GetPatternLength() > 0.0 ? ctx.m_pLinetype : nullptr;
    const size_t n = m_nSegments;
    const Segment* seg = m_pSegments.get();
    const util::PodSpan<V3f> src = SourcePoints();
    const float z = m_points[0].z;
    const bool wideLine = HasWidths();
    const int drag = ctx.m_nDragGrip;
    // While a grip is dragged only the segments touching it are redrawn. A line showing curve
    // points is drawn whole, as its segments no longer match the vertices that the grips count.
    const bool feedback = drag >= 0 && !CurvePointsInUse();
    int counter = drag;
    bool drawnAny = false;
    PatternLayer pattern(linetype, m_dLinetypeScale, IsLinetypeCentered(), m_bPLineGen, m_dTotalLength);
    util::PodVector<V3f>& outline = OutlineBuffer();
    outline.Clear();
    // Narrow solid pieces of a filled closed line are collected and drawn as one polygon after the
    // loop. Wide pieces fill their own band, and pieces with a linetype draw their dashes at once.
    const bool gatherOutline = fillMode != 0 && closedForDrawing;

    for (size_t j = 0; j < n; ++j) {
        const Segment& s = seg[j];
        const Segment* prev = j > 0 ? &seg[j - 1] : (closedForDrawing ? &seg[n - 1] : nullptr);
        const Segment* next = j + 1 < n ? &seg[j + 1] : (closedForDrawing ? &seg[0] : nullptr);
        // Laid before the feedback test, so that segments skipped during a drag are still laid and
        // a continuous pattern keeps its place on those drawn.
        pattern.Lay(s);
        if (feedback) {
            // The grip number relative to the start of this segment. A straight segment uses up
            // one number and an arc two, for its middle grip, and the start of the next segment
            // counts as touching too. Dragging grip 1 of a straight line gives 1 for the first
            // segment and 0 for the second, so both are drawn; the third gets -1.
            const int before = counter;
            counter -= s.IsArc() ? 2 : 1;
            bool touches = before >= 0 && before <= (s.IsArc() ? 2 : 1);
            // The first vertex of a closed line is also the end of the last segment.
            if (drag == 0 && closedForDrawing && j + 1 == n) touches = true;
            if (!touches) {
                // Touching segments lie next to each other, so the loop can stop after them. The
                // exception is grip 0 of a closed line, where the last segment is still to come.
                if (drawnAny && !(drag == 0 && closedForDrawing)) break;
                continue;
            }
            drawnAny = true;
        }
        const bool wide = wideLine && s.IsWide();
        if (wide && s.IsArc()) {
            if (linetype) {
                TravContext::DrawCircPattern(dc, prev, &s, next, z, fillMode);
                continue;
            }
            const int steps = ArcSteps(dc, s, z);
            const V2f* pts = WideArcPoints(s, steps);
            // The count is in triangles: 2 * (steps + 1) points make 2 * steps of them. The strip
            // of four corners further down passes 2 for the same reason.
            if (fillMode != 0) dc.DrawTriangleStrip(2 * static_cast<size_t>(steps), pts, z, sizeof(V2f));
            if (fillMode != 1) {
                // One path goes round the band: across the start if it is capped, along the outer
                // edge, across the end or jumping over it, and back along the inner edge. Without
                // a start cap it begins directly on the outer edge.
                if (CapsStart(prev)) {
                    dc.MoveTo3f(pts[1].x, pts[1].y, z);
                    dc.LineTo3f(pts[0].x, pts[0].y, z);
                } else {
                    dc.MoveTo3f(pts[0].x, pts[0].y, z);
                }
                for (int k = 1; k <= steps; ++k) dc.LineTo3f(pts[2 * k].x, pts[2 * k].y, z);
                const V2f& innerEnd = pts[2 * steps + 1];
                if (!next || (s.flags & Segment::NotJoined))
                    dc.LineTo3f(innerEnd.x, innerEnd.y, z);
                else
                    dc.MoveTo3f(innerEnd.x, innerEnd.y, z);
                // The path already stands on the last inner point, so the way back begins one step
                // before it.
                for (int k = steps - 1; k >= 0; --k) dc.LineTo3f(pts[2 * k + 1].x, pts[2 * k + 1].y, z);
            }
        } else if (wide) {
            if (linetype) {
                TravContext::DrawLinePattern(dc, prev, &s, next, z, fillMode);
                continue;
            }
            const Corners c = WideCorners(s, prev, next);
            if (fillMode != 0) {
                const V2f strip[4] = {c.a0, c.b1, c.c0, c.d1};
                dc.DrawTriangleStrip(2, strip, z, sizeof(V2f));
            }
            if (fillMode != 1) {
                dc.DrawLine(c.a0, c.b1, z);
                dc.DrawLine(c.c0, c.d1, z);
                if (CapsStart(prev)) dc.DrawLine(c.a0, c.c0, z);
                if (CapsEnd(s, next)) dc.DrawLine(c.b1, c.d1, z);
            }
        } else if (!s.IsArc()) {
            if (linetype) {
                if (IsPlanar()) {
                    // The plan start and direction are enough here, because a planar line lies at
                    // one elevation.
                    TravContext::DrawLinePattern(dc, V2d(src[j].x, src[j].y), s.direction, z);
                } else if (s.length > 0.0) {
                    // A 3D piece runs the plan pattern along its slope.
                    const V3d a(src[j]);
                    TravContext::DrawLinePattern(dc, a, (V3d(src[j + 1]) - a) / s.length);
                }
            } else if (gatherOutline) {
                // Neighbouring pieces share a point, so only the first piece adds its start. An
                // arc follows the same rule: with 8 steps it adds 9 points as the first piece and
                // 8 later on.
                if (j == 0) outline.PushBack(src[j]);
                outline.PushBack(src[j + 1]);
            } else {
                dc.DrawLine(src[j], src[j + 1]);
            }
        } else {
            if (linetype) {
                TravContext::DrawCircPattern(dc, V2d(s.centerX, s.centerY), s.radius, z);
                continue;
            }
            const int steps = ArcSteps(dc, s, z);
            const V3f* pts = NarrowArcPoints(s, steps, z);
            if (gatherOutline)
                outline.Append(pts + (j == 0 ? 0 : 1), static_cast<size_t>(steps) + (j == 0 ? 1 : 0));
            else
                dc.DrawPolyline(static_cast<size_t>(steps) + 1, pts, false, 0);
        }
    }
    if (!outline.Empty()) dc.DrawPolygon(outline.Size(), outline.Data(), 0);
}

void CDxfLine::DrawWithoutCache(DrawContext& dc, const TravContext& ctx, int fillMode, bool closedForDrawing)
{
    const util::PodSpan<V3f> pts = SourcePoints();
    const int drag = ctx.m_nDragGrip;
    // The whole line is drawn when nothing is dragged, when curve points are shown, or when the
    // grip number equals the point count. The last case is the middle grip of a two-point line,
    // number 2, which moves both ends.
    if (drag < 0 || CurvePointsInUse() || drag == static_cast<int>(m_points.Size())) {
        // A line without length would leave nothing visible as a polyline, so it is drawn as a
        // point.
        if (pts.Size() == 2 && pts[0] == pts[1]) {
            dc.DrawPoints(1, pts.Data(), sizeof(V3f), nullptr, 0);
            return;
        }
        // The closing copy is left out where the drawing closes the outline itself.
        const size_t count = closedForDrawing && !CurvePointsInUse() ? pts.Size() - 1 : pts.Size();
        if (fillMode != 0 && closedForDrawing)
            dc.DrawPolygon(count, pts.Data(), 0);
        else
            dc.DrawPolyline(count, pts.Data(), closedForDrawing, 0);
        return;
    }
    const size_t g = static_cast<size_t>(drag);
    // From here only the pieces on both sides of the dragged vertex are drawn. In a closed square
    // of five points, vertex 0 gets the piece from point 3 and the one to point 1; point 4 is
    // merely the closing copy.
    if (g >= m_points.Size()) return;
    if (g > 0)
        dc.DrawLine(m_points[g - 1], m_points[g]);
    else if (m_bClosed && m_points.Size() > 2)
        dc.DrawLine(m_points[m_points.Size() - 2], m_points[0]);
    if (g + 1 < m_points.Size()) dc.DrawLine(m_points[g], m_points[g + 1]);
}

bool CDxfLine::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    if (m_points.Size() < 2) return false;
    const bool toWorld = IsPlanar() && HasNormal();
    if (toWorld) {
        dc.PushMatrix();
        dc.MultMatrixLocal(GetObjectToWorld());
    }
    const Linetype* linetype = ctx.m_pLinetype && ctx.m_pLinetype->GetPatternLength() > 0.0 ? ctx.m_pLinetype : nullptr;
    UpdateSegments(linetype);
    const bool closedForDrawing = m_bClosed && m_points.Size() > 3;
    const Tensa::Vector2f* pickPoint = ctx.m_pPickPoint;
    // Stays at this large value when the context has no pick point; a hit is then reported without
    // a measured distance.
    float best = 1e30f;
    bool hit = false;
    if (m_pSegments) {
        hit = PickSegments(dc, linetype, closedForDrawing, pickPoint, best);
    } else {
        const util::PodSpan<V3f> pts = SourcePoints();
        hit = dc.ClipPolyline(pts.Size(), pts.Data(), sizeof(V3f));
        if (hit && pickPoint) GetPolylineDist(pts.Size(), pts.Data(), *pickPoint, best);
    }
    // A second chance when no piece was hit: a vertex inside the pick area is enough by itself,
    // for example where a linetype leaves a gap.
    if (!hit) {
        const int i = dc.ClipPoints(static_cast<size_t>(GetNumPoints()), m_points.Data(), sizeof(V3f));
        if (i >= 0) {
            hit = true;
            if (pickPoint) GetPointDist(m_points[static_cast<size_t>(i)], *pickPoint, best);
        }
    }
    if (toWorld) dc.PopMatrix();
    if (hit && ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, best);
    return hit;
}

// Gathers the box in object coordinates and turns it to world at the end. Vertices and source
// points are both added, since a fitted curve can leave its vertices while grips and the vertex
// test in Pick still use them.
bool CDxfLine::GetPickExtent(PickExtent& extent) const
{
    if (m_points.Size() < 2) return false;
    UpdateSegments(nullptr);
    PickExtentBuilder b;
    for (const V3f& p : m_points) b.Add(p);
    for (const V3f& p : SourcePoints()) b.Add(p);
    const double z = m_points[0].z;
    for (size_t j = 0; m_pSegments && j < m_nSegments; ++j) {
        const Segment& s = m_pSegments[j];
        // The largest of the four widths serves as margin on all sides, so the box may be larger
        // than the band but does not cut it.
        const double w = std::max({std::fabs(s.outerWidthStart), std::fabs(s.outerWidthEnd),
                                   std::fabs(s.innerWidthStart), std::fabs(s.innerWidthEnd)});
        // Arc pieces stay inside their circle, bands inside the circle grown by the widths.
        if (s.IsArc()) b.AddSquare(s.centerX, s.centerY, z, s.radius + w);
        // Joined corners can lie far beyond the vertices; dashes and caps stay near them.
        if (s.IsWide()) {
            for (const V2f* p : {&s.edge1Start, &s.edge1End, &s.edge2Start, &s.edge2End}) b.AddSquare(p->x, p->y, z, w);
            // Only a segment followed by another has a join: the last one of an
            // open line keeps these corners unset at the origin.
            if (j + 1 < m_nSegments || m_bClosed)
                for (const V2f* p : {&s.edge1JoinedEnd, &s.edge2JoinedEnd, &s.edge1NextStart, &s.edge2NextStart})
                    b.AddSquare(p->x, p->y, z, w);
        }
    }
    if (IsPlanar() && HasNormal()) b.Transform(GetObjectToWorld());
    return b.Finish(extent);
}

// Stops at the first segment that is hit, so the distance belongs to that one and not to the
// nearest of the line. Only borders are tested on solid wide segments; a fill plays no part.
bool CDxfLine::PickSegments(DrawContext& dc, const Linetype* linetype, bool closedForDrawing,
                            const Tensa::Vector2f* pickPoint, float& best) const
{
    const size_t n = m_nSegments;
    const Segment* seg = m_pSegments.get();
    const util::PodSpan<V3f> src = SourcePoints();
    const float z = m_points[0].z;
    const bool wideLine = HasWidths();
    PatternLayer pattern(linetype, m_dLinetypeScale, IsLinetypeCentered(), m_bPLineGen, m_dTotalLength);
    // Tests one edge against the pick area and measures the distance only after a hit and with a
    // pick point given.
    const auto edge = [&](const V3f& a, const V3f& b) {
        if (!dc.ClipLine(a, b)) return false;
        if (pickPoint) GetLineDist(a, b, *pickPoint, best);
        return true;
    };
    for (size_t j = 0; j < n; ++j) {
        const Segment& s = seg[j];
        const Segment* prev = j > 0 ? &seg[j - 1] : (closedForDrawing ? &seg[n - 1] : nullptr);
        const Segment* next = j + 1 < n ? &seg[j + 1] : (closedForDrawing ? &seg[0] : nullptr);
        pattern.Lay(s);
        const bool wide = wideLine && s.IsWide();
        if (wide && s.IsArc()) {
            if (linetype) {
                if (TravContext::PickCircPattern(dc, prev, &s, next, z, 0, pickPoint, best)) return true;
                continue;
            }
            const int steps = ArcSteps(dc, s, z);
            const V2f* pts = WideArcPoints(s, steps);
            if (CapsStart(prev) && edge(At(pts[1], z), At(pts[0], z))) return true;
            // Outer points lie at even indices, so neighbours are two apart; the inner edge below
            // does the same on the odd ones.
            for (int k = 0; k < steps; ++k)
                if (edge(At(pts[2 * k], z), At(pts[2 * k + 2], z))) return true;
            if ((!next || (s.flags & Segment::NotJoined)) && edge(At(pts[2 * steps], z), At(pts[2 * steps + 1], z)))
                return true;
            for (int k = 0; k < steps; ++k)
                if (edge(At(pts[2 * k + 1], z), At(pts[2 * k + 3], z))) return true;
        } else if (wide) {
            if (linetype) {
                if (TravContext::PickLinePattern(dc, prev, &s, next, z, 0, pickPoint, best)) return true;
                continue;
            }
            const Corners c = WideCorners(s, prev, next);
            const V2f edges[4] = {c.a0, c.b1, c.c0, c.d1};
            if (dc.ClipLines(2, edges, z, sizeof(V2f))) {
                if (pickPoint) GetLineListDist(2, edges, *pickPoint, best);
                return true;
            }
            if (CapsStart(prev) && edge(At(c.a0, z), At(c.c0, z))) return true;
            if (CapsEnd(s, next) && edge(At(c.b1, z), At(c.d1, z))) return true;
        } else if (!s.IsArc()) {
            if (linetype) {
                if (IsPlanar()) {
                    if (TravContext::PickLinePattern(dc, V2d(src[j].x, src[j].y), s.direction, z, pickPoint, best))
                        return true;
                } else if (s.length > 0.0) {
                    const V3d a(src[j]);
                    if (TravContext::PickLinePattern(dc, a, (V3d(src[j + 1]) - a) / s.length, pickPoint, best))
                        return true;
                }
                continue;
            }
            if (edge(src[j], src[j + 1])) return true;
        } else {
            if (linetype) {
                if (TravContext::PickCircPattern(dc, V2d(s.centerX, s.centerY), s.radius, z, pickPoint, best))
                    return true;
                continue;
            }
            const int steps = ArcSteps(dc, s, z);
            const V3f* pts = NarrowArcPoints(s, steps, z);
            if (dc.ClipPolyline(static_cast<size_t>(steps) + 1, pts, sizeof(V3f))) {
                if (pickPoint) GetPolylineDist(static_cast<size_t>(steps) + 1, pts, *pickPoint, best);
                return true;
            }
        }
    }
    return false;
}

// With bulges the vertices and arc middles are numbered along the line: three open vertices with
// an arc first give vertex 0, arc middle, vertex 1, vertex 2 as grips 0 to 3. Without bulges the
// numbers are the vertex indices, and a two-point line gets its middle as grip 2. A change here
// has to be repeated in MoveGrip and in the drag counters.
size_t CDxfLine::GetGrips(util::PodVector<Grip>& grips)
{
    UpdateSegments(nullptr);
    if (m_points.Size() < 2) return 0;
    const size_t first = grips.Size();
    const auto add = [&](const V3f& p) {
        Grip g;
        g.position = p;
        g.entity = this;
        // Counted from the entry size, as the list may already hold grips of other entities.
        g.index = static_cast<int32_t>(grips.Size() - first);
        grips.PushBack(g);
    };
    if (HasBulges()) {
        for (size_t j = 0; j + 1 < m_points.Size(); ++j) {
            add(m_points[j]);
            if (m_pSegments && j < m_nSegments && m_pSegments[j].IsArc()) {
                const Segment& s = m_pSegments[j];
                add(ArcPoint(s, (s.startAngle + s.endAngle) / 2.0, s.radius, m_points[0].z));
            }
        }
        // On a closed line the last point is the copy of the first, which already has its grip.
        if (!m_bClosed) add(m_points.Back());
    } else {
        const int n = GetNumPoints();
        for (int i = 0; i < n; ++i) add(m_points[static_cast<size_t>(i)]);
        if (n == 2) add((m_points[0] + m_points[1]) * 0.5f);
    }
    if (IsPlanar() && HasNormal()) {
        const Tensa::Matrix3f a = GetObjectToWorld();
        // Only the grips added here are turned to world; earlier entries are left alone.
        for (size_t i = first; i < grips.Size(); ++i) grips[i].position = a * grips[i].position;
    }
    return grips.Size() - first;
}

void CDxfLine::MoveGrip(int index, const V3f& from, const V3f& to, const fRect&, uint16_t axes)
{
    V3f p = to;
    // Nothing moves when the target cannot be brought into the line's own coordinates.
    if (!ProjectPoint(p)) return;
    UpdateSegments(nullptr);
    if (m_points.Size() < 2 || index < 0) return;
    size_t vertex = 0;
    if (HasBulges()) {
        int k = index;
        // Counts the grip number down along the line. In the example of GetGrips, grip 3 loses 2
        // on the arc and 1 on the straight piece and ends at vertex 2. A remainder of 1 on an arc
        // means its middle grip, which reshapes the arc through the new point and moves no vertex.
        for (size_t j = 0; k != 0 && j + 1 < m_points.Size(); ++j) {
            if (m_pSegments && j < m_nSegments && m_pSegments[j].IsArc()) {
                if (k == 1) {
                    SetArc3P(j, V2d(p.x, p.y));
                    return;
                }
                k -= 2;
            } else {
                k -= 1;
            }
            ++vertex;
        }
        // A remainder means the number lies beyond the last grip.
        if (k != 0) return;
    } else {
        if (m_points.Size() == 2 && index == 2) {
            // The middle grip of a two-point line moves the whole line, by the difference of the
            // points as passed in and not by the projected one.
            Translate(to - from);
            return;
        }
        vertex = static_cast<size_t>(index);
    }
    if (vertex >= m_points.Size()) return;
    V3f& q = m_points[vertex];
    // Each bit of axes releases one coordinate; the others keep their old value.
    if (axes & 1) q.x = p.x;
    if (axes & 2) q.y = p.y;
    if (axes & 4) q.z = p.z;
    // A negative key state means the key is held down. The vertex is then restricted relative to
    // its predecessor, or to vertex 1 when the first vertex is dragged.
    if (fw::GetKeyState(fw::VK_SHIFT) < 0) {
        const size_t neighbour = vertex > 0 ? vertex - 1 : 1;
        if (neighbour < m_points.Size()) DrawAction::Restrict(m_points[neighbour].x, m_points[neighbour].y, q.x, q.y);
    }
    // The closing copy must equal the first vertex, so it follows before the change is announced.
    // The vertex was written directly, which makes the PropertyChanged call below necessary.
    if (vertex == 0 && m_bClosed) m_points.Back() = m_points[0];
    PropertyChanged(PropVertices, 0);
}

// End points come from the vertices and middle points from parameter 0.5 of each piece; other
// modes add nothing. Only the points added here are turned to world, so the caller can collect
// from several entities in one list.
void CDxfLine::GetSnaps(SnapMode mode, util::PodVector<V3f>& points) const
{
    const size_t first = points.Size();
    if (mode == SnapEndPoint) {
        for (int i = 0; i < GetNumPoints(); ++i) points.PushBack(m_points[static_cast<size_t>(i)]);
    } else if (mode == SnapMidPoint) {
        for (size_t j = 0; j + 1 < m_points.Size(); ++j) points.PushBack(GetPointAtParam(static_cast<int>(j), 0.5));
    }
    if (IsPlanar() && HasNormal()) {
        const Tensa::Matrix3f a = GetObjectToWorld();
        for (size_t i = first; i < points.Size(); ++i) points[i] = a * points[i];
    }
}

} // namespace Zeichna
