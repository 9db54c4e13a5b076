/*
 * Draws and hit-tests the dashes and dots of a line pattern on thin lines, thin circles and arcs,
 * and wide straight or arc pieces. The pattern is not passed in: every method reads it from
 * s_patternDashes, as pairs of start and end, and from s_patternDots, so both lists must be filled
 * beforehand. Entries are places along a line, or angles in radians on a circle. Each Pick method
 * builds its geometry with the same helpers as the Draw method of the same shape and stops at the
 * first hit, so a change to one of the two belongs in the other as well. Arc points pass through a
 * scratch buffer shared by the settings, while straight dashes and dots use small local arrays.
 */
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/Segment.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Zeichna {

namespace {

constexpr size_t kBatch = 200;
// Counts cross lines, not points: each takes two slots, so the arrays of 2 * kWideBatch also hold
// 200 points.
constexpr size_t kWideBatch = 100;

using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

// Chords of a dash of the given sweep on a circle of this context.
int ChordCount(DrawContext& dc, double cx, double cy, double z, double radius, double sweep)
{
    // A smaller zoom value gives more chords. With zoom 0.1 and a quarter circle, 2.5 / 0.1 *
    // 1.5708 + 0.5 is 39.77, so 39 chords.
    const double zoom = dc.GetCircleZoom(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(z),
                                         static_cast<float>(radius));
    const double k = std::floor(2.5 / zoom * std::fabs(sweep) + 0.5);
    // The lower bound matters to the callers: they divide by the count, and even a dash of no
    // sweep must yield one chord with two points. The upper bound limits the scratch space and the
    // work for one dash.
    return static_cast<int>(std::clamp(k, 1.0, 720.0));
}

// The k + 1 points of an arc from a0 in k equal steps, made by rotating the
// first point step by step, in the settings' scratch buffer.
V2f* ArcPoints(double cx, double cy, double radius, double a0, double a1, int k)
{
    auto* pts = reinterpret_cast<V2f*>(g_LibSettings.GetScratchPoints8(static_cast<size_t>(k) + 1, true));
    // The step keeps its sign, so a dash with a1 below a0 runs clockwise. Sine and cosine of the
    // step are taken once for the whole arc.
    const double step = (a1 - a0) / k;
    const double cs = std::cos(step);
    const double sn = std::sin(step);
    double x = radius * std::cos(a0);
    double y = radius * std::sin(a0);
    for (int i = 0; i <= k; ++i) {
        // Only the stored point is narrowed to float. The running x and y stay double and relative
        // to the centre, so that rounding does not build up noticeably over as many as 720
        // rotations.
        pts[i] = V2f(static_cast<float>(cx + x), static_cast<float>(cy + y));
        // The old x is still needed for the new y, hence the temporary.
        const double nx = x * cs - y * sn;
        y = x * sn + y * cs;
        x = nx;
    }
    return pts;
}

// A pattern dot at angle a on a circle.
V2f CirclePoint(const Tensa::Vector2d& centre, double radius, float a)
{
    return V2f(static_cast<float>(centre.x + radius * std::cos(a)),
               static_cast<float>(centre.y + radius * std::sin(a)));
}

// Runs over `count` entries in batches of at most `batch`: fill(slot, entry)
// puts an entry into its slot of the batch and hit(size) takes the filled
// batch. Stops at the first batch that hit takes as a hit and says whether
// there was one.
template <class Fill, class Hit>
bool AnyBatch(size_t count, size_t batch, Fill fill, Hit hit)
{
    for (size_t i = 0; i < count;) {
        size_t n = 0;
        // Both counters advance together, but n starts again at 0 for each batch while i runs on
        // through the entries.
        for (; n < batch && i < count; ++n, ++i) fill(n, i);
        if (hit(n)) return true;
    }
    return false;
}

// The same for drawing, which takes every batch.
template <class Fill, class Draw>
void EachBatch(size_t count, size_t batch, Fill fill, Draw draw)
{
    AnyBatch(count, batch, fill, [&](size_t n) {
        draw(n);
        // Reporting no hit is what keeps AnyBatch going to the last entry.
        return false;
    });
}

// u is not limited to 0 to 1; a value outside continues the line beyond its ends.
V2f Lerp(const V2f& a, const V2f& b, double u)
{
    return V2f(static_cast<float>(a.x + u * (b.x - a.x)), static_cast<float>(a.y + u * (b.y - a.y)));
}

// The corners of a wide straight piece after joining with its neighbours.
struct WideEdges {
    // Edge 1 runs from a0 to b1 and edge 2 from c0 to d1, so a0 and c0 face each other at the
    // start, b1 and d1 at the end.
    V2f a0, c0, b1, d1;
    // The corners of the dash from u0 to u1 (0 at the piece's start, 1 at its
    // end): along edge 1, then along edge 2; in this order a triangle strip.
    std::array<V2f, 4> Dash(double u0, double u1) const
    {
        // The first two corners form one long side and the last two the other, so the same array
        // also serves as a list of two lines, as PickLinePattern uses it.
        return {Lerp(a0, b1, u0), Lerp(a0, b1, u1), Lerp(c0, d1, u0), Lerp(c0, d1, u1)};
    }
    // The cross line of the piece at u.
    void Cross(double u, V2f out[2]) const
    {
        out[0] = Lerp(a0, b1, u);
        out[1] = Lerp(c0, d1, u);
    }
    // Tells whether the dash needs a closing line at its start. A dash that begins inside the
    // piece always gets one; one that begins at the piece's start gets it only where nothing is
    // joined on.
    bool capStart(const Segment* previous, double u0) const
    {
        return !previous || (previous->flags & (Segment::NextCapsStart | Segment::NotJoined)) || std::fabs(u0) > 1e-4;
    }
};

// Chooses the corners at both ends. At a joint the start corners come from the previous piece,
// which stores where its successor's edges begin, so that neighbouring pieces meet without a gap
// or overlap.
WideEdges EdgesOf(const Segment* previous, const Segment* piece, const Segment* next)
{
    WideEdges e;
    if (previous && !(previous->flags & Segment::NotJoined)) {
        e.a0 = previous->edge1NextStart;
        e.c0 = previous->edge2NextStart;
    } else {
        e.a0 = piece->edge1Start;
        e.c0 = piece->edge2Start;
    }
    // next only signals that a piece follows; the joined corners are stored in the piece itself.
    if (next) {
        e.b1 = piece->edge1JoinedEnd;
        e.d1 = piece->edge2JoinedEnd;
    } else {
        e.b1 = piece->edge1End;
        e.d1 = piece->edge2End;
    }
    return e;
}

// The tolerance here and in capStart is a fraction of the piece: on a length of 50, an end within
// 0.005 counts as the piece's own end.
bool CapEnd(const Segment* piece, const Segment* next, double u1)
{
    return !next || (piece->flags & (Segment::CapAtEnd | Segment::NotJoined)) || std::fabs(1.0 - u1) > 1e-4;
}

// Widths of a wide arc piece at an angle, changing linearly over the piece.
struct ArcWidths {
    const Segment* s;
    double Inner(double a) const { return Interp(s->innerWidthStart, s->innerWidthEnd, a); }
    double Outer(double a) const { return Interp(s->outerWidthStart, s->outerWidthEnd, a); }
    double Interp(float w0, float w1, double a) const
    {
        const double sweep = s->endAngle - s->startAngle;
        // A piece without sweep takes its start width instead of dividing by zero. Otherwise, with
        // widths 0.2 to 0.6 over angles 0 to 2, angle 0.5 gives t = 0.25 and a width of 0.3.
        const double t = sweep != 0.0 ? (a - s->startAngle) / sweep : 0.0;
        return w0 + t * (w1 - w0);
    }
    V2f Point(double a, double r) const
    {
        return V2f(static_cast<float>(s->centerX + r * std::cos(a)), static_cast<float>(s->centerY + r * std::sin(a)));
    }
    V2f OuterPoint(double a) const { return Point(a, s->radius + Outer(a)); }
    V2f InnerPoint(double a) const { return Point(a, s->radius - Inner(a)); }
    // The cross line (outer, inner) at angle a.
    void Cross(double a, V2f out[2]) const
    {
        out[0] = OuterPoint(a);
        out[1] = InnerPoint(a);
    }
};

// Pairs (outer, inner) for the k + 1 angles of a dash.
V2f* WideArcPoints(DrawContext& dc, const ArcWidths& w, double a0, double a1, float z, int& k)
{
    const Segment* s = w.s;
    // The steps are chosen for the centre line's radius, so both edges get the same number and
    // pair up.
    k = ChordCount(dc, s->centerX, s->centerY, z, s->radius, a1 - a0);
    auto* pts = reinterpret_cast<V2f*>(g_LibSettings.GetScratchPoints8(2 * (static_cast<size_t>(k) + 1), true));
    for (int i = 0; i <= k; ++i) {
        // Each angle is computed directly rather than by rotation, since the widths depend on it
        // and the radius changes from step to step.
        const double a = a0 + (a1 - a0) * i / k;
        pts[2 * i] = w.OuterPoint(a);
        pts[2 * i + 1] = w.InnerPoint(a);
    }
    return pts;
}

bool CapArcStart(const Segment* previous, const Segment* piece, double a0)
{
    // Unlike the straight pieces, the tolerance is an angle in radians and not a fraction of the
    // piece.
    return !previous || (previous->flags & (Segment::NextCapsStart | Segment::NotJoined)) ||
           std::fabs(a0 - piece->startAngle) > 1e-4;
}

bool CapArcEnd(const Segment* piece, double a1)
{
    return (piece->flags & Segment::NotJoined) || std::fabs(a1 - piece->endAngle) > 1e-4;
}

} // namespace

// Positions are multiples of direction, so its length scales the pattern: from origin (0, 0) with
// direction (2, 0), a dash from 1 to 3 runs from (2, 0) to (6, 0).
void TravContext::DrawLinePattern(DrawContext& dc, const Tensa::Vector2d& origin, const Tensa::Vector2d& direction,
                                  float z)
{
    V2f pts[kBatch];
    const auto at = [&](float t) {
        return V2f(static_cast<float>(origin.x + t * direction.x), static_cast<float>(origin.y + t * direction.y));
    };
    const auto dash = [&](size_t n, size_t i) {
        pts[2 * n] = at(s_patternDashes[2 * i]);
        pts[2 * n + 1] = at(s_patternDashes[2 * i + 1]);
    };
    // A dash fills two points, so a batch is half the array: 100 dashes. The halved size also
    // drops a last entry without a partner.
    EachBatch(s_patternDashes.Size() / 2, kBatch / 2, dash, [&](size_t n) { dc.DrawLines(n, pts, z); });
    EachBatch(
        s_patternDots.Size(), kBatch, [&](size_t n, size_t i) { pts[n] = at(s_patternDots[i]); },
        [&](size_t n) { dc.DrawPoints(n, pts, z, sizeof(V2f), nullptr, 0); });
}

void TravContext::DrawLinePattern(DrawContext& dc, const Tensa::Vector3d& origin, const Tensa::Vector3d& direction)
{
    V3f pts[kBatch];
    // The sum is formed in double and narrowed afterwards, which keeps precision for an origin
    // with large coordinates.
    const auto at = [&](float t) { return V3f(origin + direction * static_cast<double>(t)); };
    const auto dash = [&](size_t n, size_t i) {
        pts[2 * n] = at(s_patternDashes[2 * i]);
        pts[2 * n + 1] = at(s_patternDashes[2 * i + 1]);
    };
    EachBatch(s_patternDashes.Size() / 2, kBatch / 2, dash, [&](size_t n) { dc.DrawLines(n, pts); });
    EachBatch(
        s_patternDots.Size(), kBatch, [&](size_t n, size_t i) { pts[n] = at(s_patternDots[i]); },
        [&](size_t n) { dc.DrawPoints(n, pts, sizeof(V3f), nullptr, 0); });
}

void TravContext::DrawCircPattern(DrawContext& dc, const Tensa::Vector2d& centre, const double& radius, float z)
{
    // Dashes go out one by one because each has its own number of chords. The condition lets an
    // empty list or an unpaired last entry draw nothing.
    for (size_t i = 0; i + 1 < s_patternDashes.Size(); i += 2) {
        const double a0 = s_patternDashes[i];
        const double a1 = s_patternDashes[i + 1];
        const int k = ChordCount(dc, centre.x, centre.y, z, radius, a1 - a0);
        dc.DrawPolyline(static_cast<size_t>(k) + 1, ArcPoints(centre.x, centre.y, radius, a0, a1, k), z, false);
    }
    V2f pts[kBatch];
    const auto dot = [&](size_t n, size_t i) { pts[n] = CirclePoint(centre, radius, s_patternDots[i]); };
    EachBatch(s_patternDots.Size(), kBatch, dot, [&](size_t n) { dc.DrawPoints(n, pts, z, sizeof(V2f), nullptr, 0); });
}

void TravContext::DrawCircPattern(DrawContext& dc, const Tensa::Vector3d& centre, const double& radius)
{
    // The circle lies parallel to the xy plane, at the height of its centre.
    DrawCircPattern(dc, Tensa::Vector2d(centre.x, centre.y), radius, static_cast<float>(centre.z));
}

void TravContext::DrawLinePattern(DrawContext& dc, const Segment* previous, const Segment* piece, const Segment* next,
                                  float z, int fillMode)
{
    // The divisions by length below need this exit. So short a piece is drawn as a single cross
    // line, whatever the pattern says.
    if (piece->length < 1e-5) {
        dc.DrawLine(piece->edge1Start, piece->edge2Start, z);
        return;
    }
    const WideEdges e = EdgesOf(previous, piece, next);
    for (size_t i = 0; i + 1 < s_patternDashes.Size(); i += 2) {
        // Distances along the piece become fractions: 5 on a piece of length 20 is 0.25.
        const double u0 = s_patternDashes[i] / piece->length;
        const double u1 = s_patternDashes[i + 1] / piece->length;
        const std::array<V2f, 4> corners = e.Dash(u0, u1);
        const auto& [a, b, c, d] = corners;
        // Mode 0 draws the outline only, 1 the fill only, and other values both.
        if (fillMode != 0) dc.DrawTriangleStrip(2, corners.data(), z, sizeof(V2f));
        if (fillMode != 1) {
            dc.DrawLine(a, b, z);
            dc.DrawLine(c, d, z);
            if (e.capStart(previous, u0)) dc.DrawLine(a, c, z);
            if (CapEnd(piece, next, u1)) dc.DrawLine(b, d, z);
        }
    }
    V2f pts[2 * kWideBatch];
    // A dot on a wide piece becomes a line across its full width.
    const auto dot = [&](size_t n, size_t i) { e.Cross(s_patternDots[i] / piece->length, pts + 2 * n); };
    EachBatch(s_patternDots.Size(), kWideBatch, dot, [&](size_t n) { dc.DrawLines(n, pts, z); });
}

void TravContext::DrawCircPattern(DrawContext& dc, const Segment* previous, const Segment* piece, const Segment* next,
                                  float z, int fillMode)
{
    (void)next;
    const ArcWidths w{piece};
    for (size_t i = 0; i + 1 < s_patternDashes.Size(); i += 2) {
        const double a0 = s_patternDashes[i];
        const double a1 = s_patternDashes[i + 1];
        int k = 0;
        // The fill and the outline below both read these points, so nothing may request the
        // scratch buffer again before the outline is finished.
        const V2f* pts = WideArcPoints(dc, w, a0, a1, z, k);
        if (fillMode != 0) dc.DrawTriangleStrip(2 * static_cast<size_t>(k), pts, z, sizeof(V2f));
        if (fillMode != 1) {
            // The outline is one pen path: across the start from inner to outer, along the outer
            // edge, across the end, and back along the inner edge. Where a cap is left out, the
            // pen is moved instead of drawing.
            if (CapArcStart(previous, piece, a0)) {
                dc.MoveTo3f(pts[1].x, pts[1].y, z);
                dc.LineTo3f(pts[0].x, pts[0].y, z);
            } else {
                dc.MoveTo3f(pts[0].x, pts[0].y, z);
            }
            for (int j = 1; j <= k; ++j) dc.LineTo3f(pts[2 * j].x, pts[2 * j].y, z);
            if (CapArcEnd(piece, a1))
                dc.LineTo3f(pts[2 * k + 1].x, pts[2 * k + 1].y, z);
            else
                dc.MoveTo3f(pts[2 * k + 1].x, pts[2 * k + 1].y, z);
            // Starts at k - 1 because the pen already stands on the inner point of step k. It ends
            // on pts[1], where a capped path began, and so closes the outline.
            for (int j = k - 1; j >= 0; --j) dc.LineTo3f(pts[2 * j + 1].x, pts[2 * j + 1].y, z);
        }
    }
    V2f cross[2 * kWideBatch];
    const auto dot = [&](size_t n, size_t i) { w.Cross(s_patternDots[i], cross + 2 * n); };
    EachBatch(s_patternDots.Size(), kWideBatch, dot, [&](size_t n) { dc.DrawLines(n, cross, z); });
}

// The hit reported is the first in pattern order, dashes before dots, and not necessarily the
// nearest.
bool TravContext::PickLinePattern(DrawContext& dc, const Tensa::Vector2d& origin, const Tensa::Vector2d& direction,
                                  float z, const Tensa::Vector2f* pickPoint, float& distance)
{
    const auto at = [&](float t) {
        return V2f(static_cast<float>(origin.x + t * direction.x), static_cast<float>(origin.y + t * direction.y));
    };
    for (size_t i = 0; i + 1 < s_patternDashes.Size(); i += 2) {
        const V2f line[2] = {at(s_patternDashes[i]), at(s_patternDashes[i + 1])};
        if (dc.ClipLines(1, line, z, sizeof(V2f))) {
            // The distance is worked out only when the caller supplies a pick point; without one,
            // distance is left alone.
            if (pickPoint)
                GetLineDist(V3f(line[0].x, line[0].y, z), V3f(line[1].x, line[1].y, z), *pickPoint, distance);
            return true;
        }
    }
    for (float t : s_patternDots) {
        const V2f p = at(t);
        // A negative result means that no point was hit; 0 already counts as a hit.
        if (dc.ClipPoints(1, &p, z, sizeof(V2f)) >= 0) {
            if (pickPoint) GetPointDist(V3f(p.x, p.y, z), *pickPoint, distance);
            return true;
        }
    }
    return false;
}

bool TravContext::PickLinePattern(DrawContext& dc, const Tensa::Vector3d& origin, const Tensa::Vector3d& direction,
                                  const Tensa::Vector2f* pickPoint, float& distance)
{
    const auto at = [&](float t) { return V3f(origin + direction * static_cast<double>(t)); };
    for (size_t i = 0; i + 1 < s_patternDashes.Size(); i += 2) {
        const V3f line[2] = {at(s_patternDashes[i]), at(s_patternDashes[i + 1])};
        if (dc.ClipLines(1, line, sizeof(V3f))) {
            if (pickPoint) GetLineDist(line[0], line[1], *pickPoint, distance);
            return true;
        }
    }
    for (float t : s_patternDots) {
        const V3f p = at(t);
        if (dc.ClipPoints(1, &p, sizeof(V3f)) >= 0) return true;
    }
    return false;
}

bool TravContext::PickCircPattern(DrawContext& dc, const Tensa::Vector2d& centre, const double& radius, float z,
                                  const Tensa::Vector2f* pickPoint, float& distance)
{
    for (size_t i = 0; i + 1 < s_patternDashes.Size(); i += 2) {
        const double a0 = s_patternDashes[i];
        const double a1 = s_patternDashes[i + 1];
        const int k = ChordCount(dc, centre.x, centre.y, z, radius, a1 - a0);
        const V2f* pts = ArcPoints(centre.x, centre.y, radius, a0, a1, k);
        if (dc.ClipPolyline(static_cast<size_t>(k) + 1, pts, z, sizeof(V2f))) {
            // Reads the arc points again after the clip test, so the scratch buffer must still
            // hold them.
            if (pickPoint) GetPolylineDist(static_cast<size_t>(k) + 1, pts, *pickPoint, distance);
            return true;
        }
    }
    V2f pts[kBatch];
    const auto dot = [&](size_t n, size_t i) { pts[n] = CirclePoint(centre, radius, s_patternDots[i]); };
    return AnyBatch(s_patternDots.Size(), kBatch, dot, [&](size_t n) {
        // Returning false sends AnyBatch on to the next batch.
        if (dc.ClipPoints(n, pts, z, sizeof(V2f)) < 0) return false;
        // Covers the batch that was hit, up to 200 dots; later ones are not looked at.
        if (pickPoint) GetPointListDist(n, pts, *pickPoint, distance);
        return true;
    });
}

bool TravContext::PickCircPattern(DrawContext& dc, const Tensa::Vector3d& centre, const double& radius,
                                  const Tensa::Vector2f* pickPoint, float& distance)
{
    return PickCircPattern(dc, Tensa::Vector2d(centre.x, centre.y), radius, static_cast<float>(centre.z), pickPoint,
                           distance);
}

bool TravContext::PickLinePattern(DrawContext& dc, const Segment* previous, const Segment* piece, const Segment* next,
                                  float z, int fillMode, const Tensa::Vector2f* pickPoint, float& distance)
{
    // Matches the single cross line drawn for so short a piece, and again guards the divisions by
    // length.
    if (piece->length < 1e-5) {
        const bool hit = dc.ClipLine(piece->edge1Start, piece->edge2Start, z);
        if (hit && pickPoint)
            GetLineDist(V3f(piece->edge1Start.x, piece->edge1Start.y, z),
                        V3f(piece->edge2Start.x, piece->edge2Start.y, z), *pickPoint, distance);
        return hit;
    }
    const WideEdges e = EdgesOf(previous, piece, next);
    const auto lineDist = [&](const V2f& p, const V2f& q) {
        if (pickPoint) GetLineDist(V3f(p.x, p.y, z), V3f(q.x, q.y, z), *pickPoint, distance);
    };
    for (size_t i = 0; i + 1 < s_patternDashes.Size(); i += 2) {
        const double u0 = s_patternDashes[i] / piece->length;
        const double u1 = s_patternDashes[i + 1] / piece->length;
        const std::array<V2f, 4> corners = e.Dash(u0, u1);
        const auto& [a, b, c, d] = corners;
        // The fill is tested first, so with both fill and outline on, the outline is tested only
        // after the fill was missed.
        if (fillMode != 0 && dc.ClipTriangleStrip(2, corners.data(), z, sizeof(V2f))) return true;
        if (fillMode != 1) {
            // Tests both long sides in one call, reading the corners as the lines a to b and c to
            // d.
            if (dc.ClipLines(2, corners.data(), z, sizeof(V2f))) {
                if (pickPoint) GetLineListDist(2, corners.data(), *pickPoint, distance);
                return true;
            }
            // A cap can be hit only under the same condition under which it is drawn, so a joint
            // without a visible line is not picked as one.
            if (e.capStart(previous, u0) && dc.ClipLine(a, c, z)) {
                lineDist(a, c);
                return true;
            }
            if (CapEnd(piece, next, u1) && dc.ClipLine(b, d, z)) {
                lineDist(b, d);
                return true;
            }
        }
    }
    V2f pts[2 * kWideBatch];
    const auto dot = [&](size_t n, size_t i) { e.Cross(s_patternDots[i] / piece->length, pts + 2 * n); };
    return AnyBatch(s_patternDots.Size(), kWideBatch, dot, [&](size_t n) {
        if (!dc.ClipLines(n, pts, z, sizeof(V2f))) return false;
        if (pickPoint) GetLineListDist(n, pts, *pickPoint, distance);
        return true;
    });
}

bool TravContext::PickCircPattern(DrawContext& dc, const Segment* previous, const Segment* piece, const Segment* next,
                                  float z, int fillMode, const Tensa::Vector2f* pickPoint, float& distance)
{
    (void)next;
    const ArcWidths w{piece};
    // Tests one outline line and, on a hit, measures the distance to that line alone.
    const auto single = [&](const V2f& p, const V2f& q) {
        if (!dc.ClipLine(p, q, z)) return false;
        if (pickPoint) GetLineDist(V3f(p.x, p.y, z), V3f(q.x, q.y, z), *pickPoint, distance);
        return true;
    };
    for (size_t i = 0; i + 1 < s_patternDashes.Size(); i += 2) {
        const double a0 = s_patternDashes[i];
        const double a1 = s_patternDashes[i + 1];
        int k = 0;
        const V2f* pts = WideArcPoints(dc, w, a0, a1, z, k);
        if (fillMode != 0 && dc.ClipTriangleStrip(2 * static_cast<size_t>(k), pts, z, sizeof(V2f))) return true;
        if (fillMode != 1) {
            // The tests follow the drawn outline: start cap, outer edge, end cap, inner edge
            // backwards.
            if (CapArcStart(previous, piece, a0) && single(pts[1], pts[0])) return true;
            for (int j = 0; j < k; ++j)
                if (single(pts[2 * j], pts[2 * j + 2])) return true;
            if (CapArcEnd(piece, a1) && single(pts[2 * k], pts[2 * k + 1])) return true;
            // For k = 2 this tests the inner points 5 to 3 and then 3 to 1.
            for (int j = k; j > 0; --j)
                if (single(pts[2 * j + 1], pts[2 * j - 1])) return true;
        }
    }
    V2f cross[2 * kWideBatch];
    const auto dot = [&](size_t n, size_t i) { w.Cross(s_patternDots[i], cross + 2 * n); };
    return AnyBatch(s_patternDots.Size(), kWideBatch, dot, [&](size_t n) {
        if (!dc.ClipLines(n, cross, z, sizeof(V2f))) return false;
        if (pickPoint) GetLineListDist(n, cross, *pickPoint, distance);
        return true;
    });
}

} // namespace Zeichna
