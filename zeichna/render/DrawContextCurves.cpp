/*
 * Turns circles, arcs and ellipses into chains of straight pieces that a DrawContext draws or
 * tests for a pick, and builds arrow heads and ticks. GetCircleZoom gives the angle one piece may
 * span at the present scale, SegmentCount divides the sweep by it, and ArcPoints writes the points
 * into a scratch buffer held by g_LibSettings. Drawing and picking take the same route to their
 * points, so both work on outlines made by one rule. Flat arrows go through Process and
 * DrawArrowsCV, while 3D arrows are built here from triangles and lines.
 */
#include "zeichna/render/DrawContext.h"

#include "zeichna/document/LibSettings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <type_traits>
#include <utility>

namespace Zeichna {

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

// Rounds sweep / step to the nearest whole number and keeps it between minimum and 720. A full
// turn at a step of 0.1 gives 62.83, so 63 pieces. The negated comparison also catches a NaN,
// which would otherwise reach the cast to int.
int SegmentCount(double sweep, double step, int minimum)
{
    const double n = std::floor(sweep / step + 0.5);
    if (!(n >= minimum)) return minimum;
    return n > 720 ? 720 : static_cast<int>(n);
}

// The buffer stays with g_LibSettings and is not freed here; callers fill it and finish with it
// before they return.
Tensa::Vector3f* ScratchPoints(size_t n)
{
    return reinterpret_cast<Tensa::Vector3f*>(g_LibSettings.GetScratchPoints(n, true));
}

// The answer for the input asked last, matched on its exact bits (a zero's
// sign reaches a sine): a plan's arcs come in runs of one size, sweep and start.
template <class In, class Out>
class LastAnswer {
public:
    // The reference points into this object, so the next call with another input overwrites what
    // it shows.
    template <class Compute>
    const Out& For(In in, Compute&& compute)
    {
        const auto bits = std::bit_cast<Bits>(in);
        // m_known is needed because m_bits starts at 0, which is also the bit pattern of the input
        // 0.0; without it a first question for 0.0 would get the empty m_out.
        if (!m_known || bits != m_bits) {
            m_out = compute(in);
            m_bits = bits;
            m_known = true;
        }
        return m_out;
    }

private:
    using Bits = std::conditional_t<sizeof(In) == 8, uint64_t, uint32_t>;
    bool m_known = false;
    Bits m_bits = 0;
    Out m_out{};
};

std::pair<double, double> CosSin(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}

// n + 1 points on the axes-aligned ellipse of radii r1, r2 about c, from
// start by n steps of delta, the unit vector advanced by rotation.
void ArcPoints(Tensa::Vector3f* out, int n, float cx, float cy, float cz, float r1, float r2, double start,
               double delta)
{
    // Step and start are held apart, since with one holder each would push out the other's answer.
    // Being thread_local, they need no lock.
    thread_local LastAnswer<double, std::pair<double, double>> lastStep, lastStart;
    const auto [cd, sd] = lastStep.For(delta, CosSin);
    auto [c, s] = lastStart.For(start, CosSin);
    for (int i = 0; i <= n; ++i) {
        out[i].Set(static_cast<float>(cx + r1 * c), static_cast<float>(cy + r2 * s), cz);
        // Angle addition: cos(a + d) = cos a cos d - sin a sin d, and likewise for the sine. The
        // new cosine waits in cn because the next line still needs the old one.
        const double cn = c * cd - s * sd;
        s = c * sd + s * cd;
        c = cn;
    }
}

// The way from start to end in the positive direction, in radians. From 3π/2 to π/2 the difference
// is -π, and one added turn makes it π. Equal angles give 0, not a full turn.
double Sweep(double start, double end)
{
    double sweep = end - start;
    if (sweep < 0) sweep += TwoPi;
    return sweep;
}

// The circle outline: n + 1 points, the last exactly the first.
int CirclePoints(DrawContext& dc, const Tensa::Vector3f& c, float r, Tensa::Vector3f*& pts)
{
    const int n = SegmentCount(TwoPi, dc.GetCircleZoom(c.x, c.y, c.z, r), 4);
    pts = ScratchPoints(static_cast<size_t>(n) + 1);
    ArcPoints(pts, n, c.x, c.y, c.z, r, r, 0.0, TwoPi / n);
    // Rounding in the rotation steps can leave the last point slightly off the first, so both are
    // set directly and the outline closes exactly.
    pts[0].Set(c.x + r, c.y, c.z);
    pts[n] = pts[0];
    return n;
}

// The larger radius sets the step, so the ellipse is cut as finely as a circle of that radius.
int EllipseSegments(DrawContext& dc, const Tensa::Ellipse2f& e, float z, double start, double end)
{
    const float rmax = std::max(e.radius[0], e.radius[1]);
    return SegmentCount(Sweep(start, end), dc.GetCircleZoom(e.center.x, e.center.y, z, rmax), 2);
}

} // namespace

// The step in radians is acos(k / (k + 1)), where k grows with the radius on the window and with
// m_nViewRes. For a full turn, k = 0 gives a step of π/2 and 4 pieces, k = 1 gives π/3 and 6, and
// k = 99 gives about 0.1415 and 44.
double DrawContext::GetCircleZoom(float x, float y, float z, float r) const
{
    // Tiny radii need no matrices: a step of 1.0 cuts a full turn into 6 pieces.
    if (r < 0.001f) return 1.0;
    D3DXMATRIX m;
    float e;
    if (m_bOrtho) {
        m = m_bSelectMode ? GetModelToWindowMatrixForRender() : GetModelToWindowMatrix();
        e = 0.005f;
    } else {
        const D3DXMATRIX& wv = GetWorldViewMatrix();
        const float zv = x * wv._13 + y * wv._23 + z * wv._33 + wv._43;
        float d = -zv;
        // A centre nearer to the eye than r, or behind it, counts as r away. As r is at least
        // 0.001 here, the division below never meets a zero or negative depth.
        if (d < r) d = r;
        e = 0.005f / d;
        m = GetProjectionMatrixForRender();
        // Projected coordinates run from -1 to 1, so half the clip rectangle's width and height
        // turn them into window units.
        m._11 *= (m_rcClipF.right - m_rcClipF.left) / 2;
        m._22 *= (m_rcClipF.bottom - m_rcClipF.top) / 2;
    }
    const float mm = std::max(std::fabs(m._11) + std::fabs(m._12), std::fabs(m._21) + std::fabs(m._22));
    // The limit of 64 acts before the view resolution is multiplied in, so beyond it a larger
    // radius or zoom no longer refines the outline.
    const float k = std::min(e * r * mm, 64.0f) * static_cast<float>(m_nViewRes);
    thread_local LastAnswer<float, double> lastStep;
    return lastStep.For(k, [](float k) {
        const double xp = static_cast<double>(k) / (static_cast<double>(k) + 1.0);
        return std::atan2(std::sqrt(1.0 - xp * xp), xp);
    });
}

void DrawLogicCircle(DrawContext& dc, const Tensa::Vector3f& centre, float r, bool filled)
{
    // Written as a negation so that a NaN radius is turned away along with zero and negative ones.
    if (!(r > 0)) return;
    Tensa::Vector3f* pts;
    const int n = CirclePoints(dc, centre, r, pts);
    // The polygon takes n points, without the repeated one. The polyline takes all n + 1 and is
    // passed as open, since its last point already equals its first.
    if (filled)
        dc.DrawPolygon(static_cast<size_t>(n), pts, 0);
    else
        dc.DrawPolyline(static_cast<size_t>(n) + 1, pts, false, 0);
}

void DrawLogicArc(DrawContext& dc, const Tensa::Vector3f& centre, float r, double start, double end)
{
    if (!(r > 0)) return;
    const double sweep = Sweep(start, end);
    // An arc gets at least 2 pieces; with start equal to end the sweep is 0 and its three points
    // coincide.
    const int n = SegmentCount(sweep, dc.GetCircleZoom(centre.x, centre.y, centre.z, r), 2);
    Tensa::Vector3f* pts = ScratchPoints(static_cast<size_t>(n) + 1);
    ArcPoints(pts, n, centre.x, centre.y, centre.z, r, r, start, sweep / n);
    dc.DrawPolyline(static_cast<size_t>(n) + 1, pts, false, 0);
}

void DrawLogicEllipse(DrawContext& dc, const Tensa::Ellipse2f& ellipse, float z, double start, double end, bool filled)
{
    // Counted before the matrix is pushed, because the centre and z are given in the caller's
    // coordinates and GetCircleZoom reads the current matrices.
    const int n = EllipseSegments(dc, ellipse, z, start, end);
    Tensa::AffineTransformation2f frame;
    ellipse.GetTransformation(frame);
    dc.PushMatrix();
    dc.TranslateZLocal(z);
    dc.MultMatrixLocal(frame);
    Tensa::Vector3f* pts = ScratchPoints(static_cast<size_t>(n) + 1);
    // The points lie about the origin along the ellipse's own axes; the pushed frame carries them
    // into place, so drawing must come before PopMatrix.
    ArcPoints(pts, n, 0, 0, 0, ellipse.radius[0], ellipse.radius[1], start, Sweep(start, end) / n);
    if (filled)
        dc.DrawPolygon(static_cast<size_t>(n), pts, 0);
    else
        dc.DrawPolyline(static_cast<size_t>(n) + 1, pts, false, 0);
    dc.PopMatrix();
}

bool PickLogicCircle(DrawContext& dc, const Tensa::Vector3f& centre, float r, const Tensa::Vector2f* pick,
                     float& distance)
{
    if (!(r > 0)) return false;
    Tensa::Vector3f* pts;
    const int n = CirclePoints(dc, centre, r, pts);
    // A miss returns before distance is touched, so the caller's value stays. Without a pick point
    // a hit is reported but no distance is worked out.
    if (!dc.ClipPolyline(static_cast<size_t>(n) + 1, pts, sizeof(Tensa::Vector3f))) return false;
    if (pick) GetPolylineDist(static_cast<size_t>(n) + 1, pts, *pick, distance);
    return true;
}

bool PickLogicArc(DrawContext& dc, const Tensa::Vector3f& centre, float r, double start, double end,
                  const Tensa::Vector2f* pick, float& distance)
{
    if (!(r > 0)) return false;
    const double sweep = Sweep(start, end);
    const int n = SegmentCount(sweep, dc.GetCircleZoom(centre.x, centre.y, centre.z, r), 2);
    Tensa::Vector3f* pts = ScratchPoints(static_cast<size_t>(n) + 1);
    ArcPoints(pts, n, centre.x, centre.y, centre.z, r, r, start, sweep / n);
    if (!dc.ClipPolyline(static_cast<size_t>(n) + 1, pts, sizeof(Tensa::Vector3f))) return false;
    if (pick) GetPolylineDist(static_cast<size_t>(n) + 1, pts, *pick, distance);
    return true;
}

bool PickLogicEllipse(DrawContext& dc, const Tensa::Ellipse2f& ellipse, float z, double start, double end,
                      const Tensa::Vector2f* pick, float& distance)
{
    const int n = EllipseSegments(dc, ellipse, z, start, end);
    Tensa::AffineTransformation2f frame;
    ellipse.GetTransformation(frame);
    dc.PushMatrix();
    dc.TranslateZLocal(z);
    dc.MultMatrixLocal(frame);
    Tensa::Vector3f* pts = ScratchPoints(static_cast<size_t>(n) + 1);
    ArcPoints(pts, n, 0, 0, 0, ellipse.radius[0], ellipse.radius[1], start, Sweep(start, end) / n);
    // Clipping needs the ellipse's frame still pushed. The points are read again below, so
    // ClipPolyline must leave the scratch buffer as it is.
    const bool hit = dc.ClipPolyline(static_cast<size_t>(n) + 1, pts, sizeof(Tensa::Vector3f));
    dc.PopMatrix();
    if (hit && pick) {
        // Outline and pick point compared in the same model coordinates.
        for (int i = 0; i <= n; ++i) {
            const Tensa::Vector2f p = frame.Transform(Tensa::Vector2f(pts[i].x, pts[i].y));
            pts[i].Set(p.x, p.y, z);
        }
        GetPolylineDist(static_cast<size_t>(n) + 1, pts, *pick, distance);
    }
    return hit;
}

// DrawArrowsCV is handed no points, so Process must take in the two ends just before it. The
// length passed on is 1 unless ArrowSizeInUnits is set; then it is the distance between the ends,
// 5 for (0, 0) to (3, 4).
template <class P>
void DrawContext::Arrows2D(const P pts[2], float size, uint32_t flags)
{
    if (!m_bOrtho) return;
    const uint32_t code = Process(2, pts, 0.0, sizeof(P), false);
    if (code & 0xff00) return;
    float length = 1.0f;
    if (flags & ArrowSizeInUnits) length = static_cast<float>((pts[1] - pts[0]).Length());
    DrawArrowsCV(size, length, flags);
}

void DrawContext::DrawArrows(const Tensa::Vector2f pts[2], float size, uint32_t flags)
{
    Arrows2D(pts, size, flags);
}
void DrawContext::DrawArrows(const Tensa::Vector2d pts[2], float size, uint32_t flags)
{
    Arrows2D(pts, size, flags);
}
void DrawContext::DrawArrows(const Tensa::Vector3f pts[2], float size, uint32_t flags)
{
    Arrows2D(pts, size, flags);
}
void DrawContext::DrawArrows(const Tensa::Vector3d pts[2], float size, uint32_t flags)
{
    Arrows2D(pts, size, flags);
}

// The two ends are copied side by side because Process steps from one to the next by sizeof(P).
void DrawContext::DrawArrows(const Tensa::Vector2f& a, const Tensa::Vector2f& b, float size, uint32_t flags)
{
    const Tensa::Vector2f pts[2] = {a, b};
    Arrows2D(pts, size, flags);
}
void DrawContext::DrawArrows(const Tensa::Vector2d& a, const Tensa::Vector2d& b, float size, uint32_t flags)
{
    const Tensa::Vector2d pts[2] = {a, b};
    Arrows2D(pts, size, flags);
}
void DrawContext::DrawArrows(const Tensa::Vector3f& a, const Tensa::Vector3f& b, float size, uint32_t flags)
{
    const Tensa::Vector3f pts[2] = {a, b};
    Arrows2D(pts, size, flags);
}
void DrawContext::DrawArrows(const Tensa::Vector3d& a, const Tensa::Vector3d& b, float size, uint32_t flags)
{
    const Tensa::Vector3d pts[2] = {a, b};
    Arrows2D(pts, size, flags);
}

void DrawContext::DrawArrows3D(Tensa::Vector3f a, Tensa::Vector3f b, float size, uint32_t flags)
{
    const Tensa::Vector3f pts[2] = {a, b};
    DrawArrows3D(pts, size, flags);
}

void DrawContext::DrawArrows3D(const Tensa::Vector3f pts[2], float size, uint32_t flags)
{
    const Tensa::Vector3f d = pts[1] - pts[0];
    const float len = d.Length();
    // Guards the division by len: an arrow shorter than 0.01 draws nothing, ticks included.
    if (len < 0.01f) return;
    // s runs along the arrow with length size, and u is s turned by a quarter turn in the XY
    // plane: s = (3, 4, 0) gives u = (-4, 3, 0).
    Tensa::Vector3f s = d * (size / len);
    Tensa::Vector3f u(-s.y, s.x, 0.0f);
    Tensa::Vector3f p0 = pts[0];
    Tensa::Vector3f p1 = pts[1];
    const bool cones = (flags & ArrowCones) != 0;
    Tensa::Matrix3f rim;
    if (cones) {
        Tensa::Matrix3f r;
        r.ArbAxis(s / s.Length());
        PushMatrix();
        MultMatrixLocal(r);
        // Points and direction are turned back by r, so that the matrix just pushed brings them to
        // where they were. In this frame the arrow runs along z, and a cone's rim is made by
        // turning about z.
        p0 = r.TransposeTimes(p0);
        p1 = r.TransposeTimes(p1);
        s = r.TransposeTimes(s);
        u.Set(size, 0.0f, 0.0f);
        rim.RotZ(static_cast<float>(std::numbers::pi / 6));
    }
    // Half the width of a head's base: a cone of size 10 reaches 2.68 from its axis.
    const Tensa::Vector3f w(0.268f * u.x, 0.268f * u.y, 0.0f);

    auto head = [&](const Tensa::Vector3f& tip, const Tensa::Vector3f& c) {
        if (!cones) {
            const Tensa::Vector3f tri[3] = {tip, c + w, c - w};
            DrawTriangles(1, tri, sizeof(Tensa::Vector3f), static_cast<const Tensa::Vector3f*>(nullptr), 0, 0);
            return;
        }
        Tensa::Vector3f fan[14];
        fan[0] = tip;
        Tensa::Vector3f wk = w;
        for (int k = 0; k < 12; ++k) {
            fan[k + 1] = c + wk;
            wk = rim * wk;
        }
        // The tip, 12 rim points 30 degrees apart and this copy of the first rim point make 12
        // triangles. Copying it, not rotating once more, closes the cone without a rounding gap.
        fan[13] = fan[1];
        DrawTriangleFan(12, fan, sizeof(Tensa::Vector3f), static_cast<const Tensa::Vector3f*>(nullptr), 0, 0);
    };
    // Each tip sits on its end point, and the base lies inward along the arrow, hence plus s at
    // the start and minus s at the end.
    if (flags & ArrowAtStart) head(p0, p0 + s);
    if (flags & ArrowAtEnd) head(p1, p1 - s);
    const Tensa::Vector3f half = u * 0.5f;
    if (flags & TickAtStart) {
        const Tensa::Vector3f tick[2] = {p0 + half, p0 - half};
        DrawLines(1, tick);
    }
    if (flags & TickAtEnd) {
        const Tensa::Vector3f tick[2] = {p1 + half, p1 - half};
        DrawLines(1, tick);
    }
    // Pairs with the push made for cones; a return added in between would leave the matrix stack
    // one too deep.
    if (cones) PopMatrix();
}

} // namespace Zeichna
