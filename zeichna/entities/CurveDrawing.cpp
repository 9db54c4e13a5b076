/*
 * Steps round rings and ellipses to get points, makes chords of the points, and draws or picks the
 * band of each wide chord. MakeEllipseChain fills the points and has BuildChordChain measure and
 * join the chords; in a walk along the chain, ChainPattern then advances chord by chord, and
 * BandOf picks the corners that the draw and pick functions take. The points lie in shared scratch
 * buffers, so they must be used before the next request.
 */
#include "zeichna/entities/CurveDrawing.h"

#include "zeichna/document/LibSettings.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/WideSegment.h"
#include "zeichna/render/DrawContext.h"

namespace Zeichna {

namespace {

using V2d = Tensa::Vector2d;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

V2d XY(const V3f& p)
{
    return V2d(p.x, p.y);
}
V3f At(const V2f& p, float z)
{
    return V3f(p.x, p.y, z);
}

} // namespace

// Outer points take the even places and inner ones the odd, the order a triangle strip needs: n =
// 4 gives 10 points.
V2f* RingPoints(double cx, double cy, double outer, double inner, double start, double angle, int n)
{
    auto* pts = reinterpret_cast<V2f*>(g_LibSettings.GetScratchPoints8(2 * (static_cast<size_t>(n) + 1), true));
    TurnAngles(start, angle, n, [&](int i, double c, double s) {
        pts[2 * i] = V2f(static_cast<float>(cx + outer * c), static_cast<float>(cy + outer * s));
        pts[2 * i + 1] = V2f(static_cast<float>(cx + inner * c), static_cast<float>(cy + inner * s));
    });
    return pts;
}

const Linetype* PatternOf(const TravContext& ctx)
{
    return ctx.m_pLinetype && ctx.m_pLinetype->GetPatternLength() > 0.0 ? ctx.m_pLinetype : nullptr;
}

int FillModeOf(bool filled, const DrawContext& dc, const TravContext& ctx, uint16_t fillStyle)
{
    if (!filled) return 0;
    // The outline is left out just when colours match, the style is 0 and the view is not
    // orthographic.
    return ctx.m_crColor != ctx.m_crFillColor || fillStyle != 0 || dc.HasOrthoProjection() ? 2 : 1;
}

double BuildChordChain(const V3f* pts, int n, Segment* chords, bool wide, float left, float right)
{
    double total = 0.0;
    for (int k = 0; k < n; ++k) {
        Segment& s = chords[k];
        s = Segment();
        const V2d d = XY(pts[k + 1]) - XY(pts[k]);
        const double length = d.Length();
        if (length < 1e-5) {
            // Too short to divide by: the difference is kept unnormalised and nothing is added to
            // the total.
            s.direction = d;
        } else {
            s.length = length;
            s.direction = d / length;
        }
        s.endDirection = s.direction;
        total += s.length;
        if (wide) OffsetSegment(s, XY(pts[k]), XY(pts[k + 1]), left, right, left, right);
    }
    // Joining needs the edges of both chords, hence a second pass. The last chord is joined to the
    // first even on an open stretch; BandOf ignores that join when it is given no neighbour there.
    if (wide)
        for (int k = 0; k < n; ++k) JoinSegments(chords[k], XY(pts[k + 1]), chords[(k + 1) % n]);
    return total;
}

ChordChain MakeEllipseChain(const Tensa::Ellipse2f& e, double start, double sweep, int n, float z, bool wide,
                            float left, float right)
{
    ChordChain chain;
    chain.n = n;
    auto* pts = reinterpret_cast<V3f*>(g_LibSettings.GetScratchPoints(static_cast<size_t>(n) + 1, true));
    TurnAngles(start, sweep, n, [&](int i, double c, double s) {
        // The angle is the ellipse's parameter: with radii 3 and 2, a quarter turn gives the
        // centre plus 2·axis[1].
        const double ca = c * e.radius[0];
        const double sb = s * e.radius[1];
        pts[i] = V3f(static_cast<float>(e.center.x + ca * e.axis[0].x + sb * e.axis[1].x),
                     static_cast<float>(e.center.y + ca * e.axis[0].y + sb * e.axis[1].y), z);
    });
    chain.points = pts;
    chain.chords.reset(new Segment[static_cast<size_t>(n)]);
    chain.total = BuildChordChain(pts, n, chain.chords.get(), wide, left, right);
    return chain;
}

// The layout is not kept in this object, and Advance relies on the one last set up, so finish one
// chain before starting another.
ChainPattern::ChainPattern(const Linetype* linetype, double scale, bool centred, double total) : m_pLinetype(linetype)
{
    if (linetype) TravContext::CalcContinuousPatternTotal(linetype, scale, total, centred);
}

void ChainPattern::Advance(const Segment& chord)
{
    if (m_pLinetype) TravContext::CalcContinuousPatternForSegment(chord.length, m_dOffset, m_nDash, m_nDot);
}

ChordBand BandOf(const Segment& s, const Segment* prev, const Segment* next)
{
    ChordBand b;
    const bool joinedBefore = prev && !(prev->flags & Segment::NotJoined);
    b.corners[0] = joinedBefore ? prev->edge1NextStart : s.edge1Start;
    b.corners[2] = joinedBefore ? prev->edge2NextStart : s.edge2Start;
    b.corners[1] = next ? s.edge1JoinedEnd : s.edge1End;
    b.corners[3] = next ? s.edge2JoinedEnd : s.edge2End;
    b.capStart = !joinedBefore;
    // A chord flagged NotJoined is capped at its end, and the chord after it, seeing the flag on
    // prev, at its start.
    b.capEnd = !next || (s.flags & Segment::NotJoined);
    return b;
}

void DrawChordBand(DrawContext& dc, const ChordBand& b, float z, int fillMode)
{
    // The corner order serves both calls: 0 to 3 as a strip cover the band, and the pairs 0-1 and
    // 2-3 are its long edges.
    if (fillMode != 0) dc.DrawTriangleStrip(2, b.corners, z, sizeof(V2f));
    if (fillMode == 1) return;
    dc.DrawLines(2, b.corners, z);
    if (b.capStart) dc.DrawLine(b.corners[0], b.corners[2], z);
    if (b.capEnd) dc.DrawLine(b.corners[1], b.corners[3], z);
}

// Tests lines, not the area between them. The distance is worked out on a hit and just when a pick
// point is given.
bool PickChordBand(DrawContext& dc, const ChordBand& b, float z, bool withCaps, const V2f* pickPoint, float& d)
{
    if (dc.ClipLines(2, b.corners, z, sizeof(V2f))) {
        if (pickPoint) GetLineListDist(2, b.corners, *pickPoint, d);
        return true;
    }
    if (!withCaps) return false;
    const auto cap = [&](const V2f& p, const V2f& q) {
        if (!dc.ClipLine(At(p, z), At(q, z))) return false;
        if (pickPoint) GetLineDist(At(p, z), At(q, z), *pickPoint, d);
        return true;
    };
    return (b.capStart && cap(b.corners[0], b.corners[2])) || (b.capEnd && cap(b.corners[1], b.corners[3]));
}

} // namespace Zeichna
