/*
 * Turns the centre line of a piece into its arc, its two offset edges and the corners where those
 * edges meet the next piece. For each piece ArcFromBulge comes before OffsetSegment, which reads
 * the arc flag and centre; JoinSegments then needs both neighbours offset. It also reads the
 * direction at the end of the first piece and at the start of the second, which nothing here fills
 * in. Flags are only added, never cleared, so a reused Segment must have them reset first.
 */
#include "zeichna/entities/WideSegment.h"

#include <cmath>

namespace Zeichna {

namespace {

using V2d = Tensa::Vector2d;
using V2f = Tensa::Vector2f;

constexpr double kPi = 3.14159265358979323846;
// At this turn a mitre of two edges with equal offset already reaches about four times the offset
// from the shared point, and it grows without bound towards 180 degrees.
constexpr double kReversalLimit = 2.6354471705114375; // 151 degrees
constexpr double kMiterLimit = 0.4886921905584123;    // 28 degrees
constexpr double kParallel = 1e-12;
constexpr double kSameWidth = 1e-5;

V2d D(const V2f& v)
{
    return V2d(v.x, v.y);
}
V2f F(const V2d& v)
{
    return V2f(static_cast<float>(v.x), static_cast<float>(v.y));
}

// The point where the line through p along d meets the line through q along
// e; false when they are (nearly) parallel.
bool Intersect(const V2d& p, const V2d& d, const V2d& q, const V2d& e, V2f& out)
{
    // The lines are unbounded, so the point may lie beyond either edge. The directions are not
    // normalised: det scales with their lengths, and an edge of no length counts as parallel.
    const double det = d.Cross(e);
    if (std::fabs(det) < kParallel) return false;
    const double t = (q - p).Cross(e) / det;
    out = F(p + d * t);
    return true;
}

bool EdgeMeetsLine(const V2f& from, const V2f& to, const V2d& p, const V2d& dir, V2f& out)
{
    return Intersect(D(from), D(to) - D(from), p, dir, out);
}

void PlainJoin(Segment& a, const Segment& b)
{
    a.edge1JoinedEnd = a.edge1End;
    a.edge2JoinedEnd = a.edge2End;
    a.edge1NextStart = b.edge1Start;
    a.edge2NextStart = b.edge2Start;
    a.flags |= Segment::NotJoined;
}

} // namespace

double ArcFromBulge(Segment& s, const V2d& start, const V2d& end, double bulge)
{
    s.radius = 0.0;
    // Near zero the radius would grow without limit, since cos(beta) goes to 0.
    if (std::fabs(bulge) < kStraightBulge) return kStraightBulge;
    const bool clockwise = bulge < 0.0;
    s.flags |= Segment::Arc;
    if (clockwise) s.flags |= Segment::Clockwise;
    // The bulge is the tangent of a quarter of the swept angle, and beta is the angle between the
    // chord and the line from start to centre. Bulge 1 from (0, 0) to (2, 0) gives beta 0, radius
    // 1, centre (1, 0) and angles from pi to 2 pi. Above 1 beta turns negative, which puts the
    // centre on the other side of the chord.
    const double q = std::atan(std::fabs(bulge));
    const double beta = kPi / 2.0 - 2.0 * q;
    const V2d chord = end - start;
    s.radius = chord.Length() / 2.0 / std::cos(beta);
    const double toCentre = std::atan2(chord.y, chord.x) + (clockwise ? -beta : beta);
    s.centerX = start.x + s.radius * std::cos(toCentre);
    s.centerY = start.y + s.radius * std::sin(toCentre);
    s.startAngle = std::atan2(start.y - s.centerY, start.x - s.centerX);
    // Not brought back into one turn, so the difference from the start angle keeps the sweep and
    // its sign.
    s.endAngle = s.startAngle + (clockwise ? -4.0 * q : 4.0 * q);
    return s.endAngle;
}

void OffsetSegment(Segment& s, const V2d& start, const V2d& end, float leftStart, float rightStart, float leftEnd,
                   float rightEnd)
{
    if (leftStart == 0.0f && rightStart == 0.0f && leftEnd == 0.0f && rightEnd == 0.0f) {
        s.edge1Start = s.edge2Start = F(start);
        s.edge1End = s.edge2End = F(end);
        return;
    }
    s.flags |= Segment::Wide;
    float w[4] = {leftStart, leftEnd, rightStart, rightEnd};
    if (s.IsArc() && s.IsClockwise()) {
        w[0] = rightStart;
        w[1] = rightEnd;
        w[2] = leftStart;
        w[3] = leftEnd;
    }
    s.outerWidthStart = w[0];
    s.outerWidthEnd = w[1];
    s.innerWidthStart = w[2];
    s.innerWidthEnd = w[3];

    V2d n0, n1;
    if (s.IsArc()) {
        const V2d c(s.centerX, s.centerY);
        n0.Normalize(start - c);
        n1.Normalize(end - c);
    } else {
        V2d d = end - start;
        // A piece of no length gets zero normals, so its corners fall on its end points.
        if (!d.Normalize()) d = V2d(0.0, 0.0);
        n0 = n1 = d.Perp();
    }
    s.startNormal = F(n0);
    s.endNormal = F(n1);
    s.edge1Start = F(start + n0 * static_cast<double>(w[0]));
    s.edge1End = F(end + n1 * static_cast<double>(w[1]));
    s.edge2Start = F(start - n0 * static_cast<double>(w[2]));
    s.edge2End = F(end - n1 * static_cast<double>(w[3]));
}

void JoinSegments(Segment& a, const V2d& p, const Segment& b)
{
    if (!a.IsWide()) return;
    if (b.IsArc()) a.flags |= Segment::NextIsArc;
    const V2d& da = a.endDirection;
    const V2d& db = b.direction;
    // Unsigned, from 0 for straight on to pi for a full reversal; left and right turns are treated
    // alike.
    const double turn = std::fabs(std::atan2(da.Cross(db), da.Dot(db)));

    if (!a.IsArc() && !b.IsArc() && b.IsWide() && turn <= kReversalLimit) {
        const bool sameWidth = std::fabs(a.outerWidthEnd - b.outerWidthStart) < kSameWidth ||
                               std::fabs(a.innerWidthEnd - b.innerWidthStart) < kSameWidth;
        if (sameWidth || turn > kMiterLimit) {
            // Both points are found before a is touched, so a failed second intersection leaves no
            // half-made join. With offsets of 1 and a left turn from +x to +y at (10, 0), the
            // edges meet at (9, 1) and (11, -1).
            V2f j1, j2;
            if (Intersect(D(a.edge1Start), D(a.edge1End) - D(a.edge1Start), D(b.edge1Start),
                          D(b.edge1End) - D(b.edge1Start), j1) &&
                Intersect(D(a.edge2Start), D(a.edge2End) - D(a.edge2Start), D(b.edge2Start),
                          D(b.edge2End) - D(b.edge2Start), j2)) {
                a.edge1JoinedEnd = a.edge1NextStart = j1;
                a.edge2JoinedEnd = a.edge2NextStart = j2;
                return;
            }
            PlainJoin(a, b);
            return;
        }
        // At such a small turn, edges with different offsets would meet far away: a difference of
        // 1 at 5 degrees puts the point some 11 units off. Each edge is instead cut at the line
        // through p along the sum of the normals, giving a and b separate corners on it.
        const V2d cut = D(a.endNormal) + D(b.startNormal);
        V2f a1, a2, b1, b2;
        if (EdgeMeetsLine(a.edge1Start, a.edge1End, p, cut, a1) &&
            EdgeMeetsLine(a.edge2Start, a.edge2End, p, cut, a2) &&
            EdgeMeetsLine(b.edge1Start, b.edge1End, p, cut, b1) &&
            EdgeMeetsLine(b.edge2Start, b.edge2End, p, cut, b2)) {
            a.edge1JoinedEnd = a1;
            a.edge2JoinedEnd = a2;
            a.edge1NextStart = b1;
            a.edge2NextStart = b2;
            a.flags |= Segment::FourPointJoin;
            return;
        }
        PlainJoin(a, b);
        return;
    }

    if (b.IsWide() && turn > kReversalLimit && a.IsArc() != b.IsArc()) {
        // A sharp reversal between a straight piece and an arc: the straight
        // edges are cut by the arc's normal at the shared point.
        const Segment& straight = a.IsArc() ? b : a;
        const V2d cut = a.IsArc() ? D(a.endNormal) : D(b.startNormal);
        V2f j1, j2;
        if (EdgeMeetsLine(straight.edge1Start, straight.edge1End, p, cut, j1) &&
            EdgeMeetsLine(straight.edge2Start, straight.edge2End, p, cut, j2)) {
            a.edge1JoinedEnd = a.edge1NextStart = j1;
            a.edge2JoinedEnd = a.edge2NextStart = j2;
            return;
        }
    }
    // Also reached by two straight pieces that reverse, by two arcs, by gentler turns with an arc,
    // and by a narrow b, whose edges both start on its centre line.
    PlainJoin(a, b);
}

} // namespace Zeichna
