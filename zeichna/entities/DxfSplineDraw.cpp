/*
 * Draws, picks and snaps the spline and handles its grips. Drawing first brings the curve up to
 * date, then enters the plane's frame if there is one and draws the label, the curve with or
 * without a line pattern, control point markers and arrows. Patterns are cached as curve
 * parameters by UpdateSegments; drawing and picking flatten the curve to a polyline that carries
 * parameters and walk both together, so what is picked matches the dashes that are drawn. GetGrips
 * and MoveGrip share one numbering, fit points before control points, and must change together.
 */
#include "zeichna/entities/DxfSpline.h"

#include "platform/tensa/CPnts/AbscissaPoint.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"

#include <cmath>
#include <cwchar>
#include <string>

namespace Zeichna {

namespace {

using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;
using CurvePoint = NurbEvaluator::CurvePoint;

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcTolerance = 1e-7;
constexpr uint16_t kStartArrow = CDxfObject::StyleStartB | CDxfObject::StyleStartA;
constexpr uint16_t kEndArrow = CDxfObject::StyleEndB | CDxfObject::StyleEndA;

// Linear interpolation by parameter: with a.u = 2, b.u = 4 and u = 3, t is 0.5. The pieces must
// differ in u; both walkers skip those no longer than 1e-5 before they call this.
V3d At(const CurvePoint& a, const CurvePoint& b, double u)
{
    const double t = (u - a.u) / (b.u - a.u);
    return V3d(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

// Walks the polyline and the dash pairs together, handing each visible piece
// to piece(a, b); stops when it answers true.
template <class Piece>
bool WalkDashes(const util::PodVector<CurvePoint>& line, const util::PodVector<double>& dashes, Piece&& piece)
{
    const size_t pairs = dashes.Size() / 2;
    size_t d = 0;
    for (size_t i = 0; i + 1 < line.Size() && d < pairs; ++i) {
        const CurvePoint& a = line[i];
        const CurvePoint& b = line[i + 1];
        if (b.u <= a.u + 1e-5) continue;
        while (d < pairs) {
            const double s = dashes[2 * d];
            const double e = dashes[2 * d + 1];
            // A dash may span several pieces. With pieces 0 to 1 and 1 to 2 and a dash from 0.5 to
            // 1.5, the first piece yields 0.5 to 1 and the second 1 to 1.5. A piece wholly inside
            // a dash is handed over from end to end.
            const bool startIn = s >= a.u && s <= b.u;
            const bool endIn = e >= a.u && e <= b.u;
            const bool empty = startIn && endIn && s >= e;
            if (!empty && (startIn || endIn || (s <= a.u && e >= b.u))) {
                if (piece(startIn ? At(a, b, s) : V3d(a.x, a.y, a.z), endIn ? At(a, b, e) : V3d(b.x, b.y, b.z)))
                    return true;
            }
            // A dash that reaches the end of this piece is kept for the next one; d moves on only
            // when the dash ends inside.
            if (!(e < b.u)) break;
            ++d;
        }
    }
    return false;
}

// Hands every dot that lies on the polyline to dot(p); stops when it answers true.
template <class Dot>
bool WalkDots(const util::PodVector<CurvePoint>& line, const util::PodVector<double>& dots, Dot&& dot)
{
    size_t d = 0;
    for (size_t i = 0; i + 1 < line.Size() && d < dots.Size(); ++i) {
        const CurvePoint& a = line[i];
        const CurvePoint& b = line[i + 1];
        if (b.u <= a.u + 1e-5) continue;
        while (d < dots.Size() && dots[d] < a.u) ++d;
        // The index carries over between pieces, so a dot exactly on a joint is handed over with
        // the first piece and not again with the second.
        for (; d < dots.Size() && dots[d] <= b.u; ++d)
            if (dot(At(a, b, dots[d]))) return true;
    }
    return false;
}

const Linetype* PatternedLinetype(const TravContext& ctx)
{
    // A missing linetype or one without a pattern length means a solid line, which the callers
    // draw or clip as a whole curve.
    return ctx.m_pLinetype && ctx.m_pLinetype->GetPatternLength() > 0.0 ? ctx.m_pLinetype : nullptr;
}

// Pushes the plane frame of a spline that has one and lifts it to its
// elevation; pops it again on every way out.
class PlaneFrameScope {
public:
    PlaneFrameScope(DrawContext& dc, bool active, const Tensa::Matrix3d& frame, double elevation)
        : m_dc(dc), m_active(active)
    {
        if (!m_active) return;
        dc.PushMatrix();
        dc.MultMatrixLocal(frame);
        // Applied after the frame, so the shift runs along the plane's normal. Whatever is drawn
        // inside has to use z = 0, or its elevation would be counted twice.
        dc.TranslateZLocal(static_cast<float>(elevation));
    }
    ~PlaneFrameScope()
    {
        if (m_active) m_dc.PopMatrix();
    }
    // A copy would pop the matrix a second time.
    PlaneFrameScope(const PlaneFrameScope&) = delete;
    PlaneFrameScope& operator=(const PlaneFrameScope&) = delete;

private:
    DrawContext& m_dc;
    bool m_active;
};

} // namespace

void DxfSpline::UpdateSegments(const Linetype* linetype) const
{
    // The pattern is kept while the same linetype is asked for. Two empty lists count as no cache,
    // so they are worked out again.
    if (linetype == m_pCacheLinetype && (!m_dashes.Empty() || !m_dots.Empty())) return;
    ClearCaches();
    const util::ref_ptr<Geom::Curve> segment = GetSegment3D(0);
    if (!segment) return;
    CPnts::AbscissaPoint search;
    search.Init(*segment, kArcTolerance);
    TravContext::CalcLinePattern(linetype, m_dLinetypeScale, search.Length(), IsLinetypeCentered());
    // The pattern comes back in static lists shared through TravContext, as distances along the
    // curve, and is turned into parameters below before anything else can refill them.
    const util::PodVector<float>& dashes = TravContext::s_patternDashes;
    const util::PodVector<float>& dots = TravContext::s_patternDots;
    // For a length of 100, ends from 99.9999 onwards are taken as the curve's end without a
    // search.
    const double endX = search.Length() * (1.0 - 1e-6);
    size_t i = 0;
    size_t j = 0;
    double previousX = 0.0;
    double previousU = segment->FirstParameter();
    while (i < dashes.Size() || j < dots.Size()) {
        // Merges two ascending lists: dashes 0, 3, 5, 8 and a dot at 4 are taken as 0, 3, 4, 5, 8.
        // On a tie both flags are set, both indices move and one search serves both.
        const bool fromDash = i < dashes.Size() && (j >= dots.Size() || dashes[i] <= dots[j]);
        const bool fromDot = j < dots.Size() && (i >= dashes.Size() || dots[j] <= dashes[i]);
        const double x = fromDash ? dashes[i] : dots[j];
        if (fromDash) ++i;
        if (fromDot) ++j;
        double u = segment->LastParameter();
        // The pattern cuts its last dash at the length, which the search
        // may just miss: such an end is the curve's end, so no dash loses
        // its partner.
        if (x < endX) {
            // Searches only the stretch since the last position found: from 3 to 4 it walks 1
            // along the curve, starting at the parameter that belongs to 3.
            search.Perform(x - previousX, previousU, kArcTolerance);
            if (!search.IsDone()) continue;
            u = search.Parameter();
        }
        if (fromDash) m_dashes.PushBack(u);
        if (fromDot) m_dots.PushBack(u);
        previousX = x;
        previousU = u;
    }
    // Recorded last. ClearCaches has reset it, so leaving early for want of a segment does not
    // mark the lists as belonging to this linetype.
    m_pCacheLinetype = linetype;
}

void DxfSpline::DrawLengthLabel(DrawContext& dc, const TravContext& ctx, bool inPlane)
{
    const util::ref_ptr<Geom::Curve> segment = GetSegment3D(0);
    if (!segment) return;
    const double length = CPnts::AbscissaPoint::Length(*segment, kArcTolerance);
    wchar_t buffer[128];
    std::swprintf(buffer, 128, L"%.*f %ls", GetLinearPrecision(), length * g_LibSettings.GetLengthFactor(),
                  g_LibSettings.GetLengthUnitName());
    const std::wstring text = buffer;

    const int k = GetDegree();
    const int n = m_curve.GetNumKnots();
    // The curve's domain runs from knot k to knot n - k - 1. For a cubic with knots 0 0 0 0 1 2 3
    // 3 3 3 these are knots 3 and 6, so the middle is 1.5. This is the middle of the parameter
    // range, not of the length.
    const double middle = (m_curve.GetKnot(k) + m_curve.GetKnot(n - k - 1)) / 2.0;
    V3d derivs[2];
    GetDerivsAtParam(middle, 1, derivs);
    const V3d& p = derivs[0];
    // The direction in the xy plane alone sets the angle; a tangent at 135 degrees ends up as -45
    // degrees below.
    double angle = std::atan2(derivs[1].y, derivs[1].x);
    // Never upside down: a curve running leftwards is labelled from the left.
    if (angle > kPi / 2)
        angle -= kPi;
    else if (angle < -kPi / 2)
        angle += kPi;

    const int oldAlign = dc.SetTextAlign(8);
    FontStyle font;
    font.Height(dc, m_fDimTextHeight, V3f(0.0f, 1.0f, 0.0f));
    font.Angle(dc, static_cast<float>(angle), V3f(1.0f, 0.0f, 0.0f));
    dc.SetFont(font);
    dc.SetTextColor(ctx.m_crColor | 0xFF000000u);
    const Tensa::Vector2f size = dc.GetStrSize(text);
    // Half the label's width in drawing units, from the proportions of the measured text: a height
    // of 0.6 and a size of 200 by 20 give 3. The anchor is set back by this along the text
    // direction, which centres the label on the curve's middle. A text of no height gives 0 and
    // avoids the division.
    const double half = size.y > 0.0f ? m_fDimTextHeight * size.x / (2.0 * size.y) : 0.0;
    const V3f anchor(static_cast<float>(p.x - std::cos(angle) * half), static_cast<float>(p.y - std::sin(angle) * half),
                     inPlane ? 0.0f : static_cast<float>(p.z));
    dc.DrawTextW(anchor, text);
    dc.SetTextAlign(oldAlign);
}

void DxfSpline::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState&)
{
    // Must come first, since everything below reads the control points and knots that a pending
    // refit replaces.
    Refit();
    if (!IsCurveConsistent()) return;
    const bool inPlane = InPlaneFrame();
    // GetElevation is evaluated even when the frame is inactive and reads control point 0, so the
    // consistency check has to stand before this line.
    const PlaneFrameScope frame(dc, inPlane, GetPlaneFrame(), GetElevation());
    const bool copying = GetRasterOp(dc) == kRopCopyPen;
    const int k = GetDegree();
    const int n = m_curve.GetNumKnots();

    const bool arrows = dc.HasOrthoProjection() || (m_nStyle & StyleArrowLengthMode);
    V3d startArrow[2];
    V3d endArrow[2];
    if (m_nStyle & (kStartArrow | kEndArrow | StyleShowDimension)) {
        if ((m_nStyle & StyleShowDimension) && copying) DrawLengthLabel(dc, ctx, inPlane);
        if (arrows) {
            // Gives the point and the unit tangent at a domain end. In the plane's frame z is
            // dropped, because the scope has already lifted the drawing to the elevation.
            const auto end = [&](double u, V3d& p, V3d& t) {
                V3d derivs[2];
                GetDerivsAtParam(u, 1, derivs);
                p = derivs[0];
                t = derivs[1];
                t.Normalize();
                if (inPlane) p.z = t.z = 0.0;
            };
            V3d p;
            V3d t;
            if (m_nStyle & kStartArrow) {
                end(m_curve.GetKnot(k), p, t);
                startArrow[0] = p;
                startArrow[1] = p + t;
            }
            if (m_nStyle & kEndArrow) {
                end(m_curve.GetKnot(n - k - 1), p, t);
                // Both arrow segments run in the direction of the curve: the start one leaves the
                // first point, the end one arrives at the last. The start and end bits of the
                // arrow kinds depend on this order.
                endArrow[0] = p - t;
                endArrow[1] = p;
            }
        }
    }

    PreDraw(dc, ctx.m_crColor, ctx.m_crFillColor, 0);

    // IsRational is read below, and a weight set back to 1 may have left that flag waiting for a
    // recheck.
    CheckWeightsIfDue();
    const int dimension = IsPlanar() ? 2 : 3;
    const H3POINT* points = m_curve.GetControlPoints().Data();
    const Linetype* linetype = PatternedLinetype(ctx);
    if (linetype && copying) {
        // The cached dash ends are curve parameters and the polyline points carry theirs, so the
        // cache stays usable however finely the curve is flattened.
        UpdateSegments(linetype);
        util::PodVector<CurvePoint> line;
        dc.GetNurb().EvalCurve(line, &dc, points, GetNumControlPoints(), GetKnots().Data(), k, dimension, IsRational());
        WalkDashes(line, m_dashes, [&](const V3d& a, const V3d& b) {
            dc.DrawLine(a, b);
            return false;
        });
        WalkDots(line, m_dots, [&](const V3d& p) {
            dc.DrawPoints(1, &p, sizeof(V3d), nullptr, 0);
            return false;
        });
    } else {
        dc.DrawNurbCurve(points, GetNumControlPoints(), GetKnots().Data(), k, dimension, IsRational());
    }

    if (m_nFlags & FlagControlPointsShown) {
        util::PodVector<V3d> markers;
        for (int i = 0; i < GetNumControlPoints(); ++i) {
            V3d c = GetControlPoint(i);
            if (inPlane) c.z = 0.0;
            markers.PushBack(c);
        }
        dc.DrawMarkers(markers.Size(), markers.Data(), sizeof(V3d), 10, DrawContext::MarkerCross);
    }

    if (arrows && (m_nStyle & (kStartArrow | kEndArrow))) {
        if (m_nStyle & (StyleStartB | StyleEndB)) dc.SetPen(PenStyle{0, 0, ctx.m_crColor});
        if (m_nStyle & (StyleStartA | StyleEndA)) dc.SetBrush(BrushStyle{0, 0, ctx.m_crColor});
        const uint32_t units = (m_nStyle & StyleArrowLengthMode) ? DrawContext::ArrowSizeInUnits : 0u;
        const uint32_t startKind = units | ((m_nStyle & StyleStartA) ? DrawContext::ArrowAtStart : 0u) |
                                   ((m_nStyle & StyleStartB) ? DrawContext::TickAtStart : 0u);
        const uint32_t endKind = units | ((m_nStyle & StyleEndA) ? DrawContext::ArrowAtEnd : 0u) |
                                 ((m_nStyle & StyleEndB) ? DrawContext::TickAtEnd : 0u);
        // Under an orthographic projection flat arrows are drawn, otherwise the 3D form. For a
        // spline that is not planar the mask keeps just the size and arrowhead bits, so ticks drop
        // out, and the heads become cones.
        const auto draw = [&](const V3d* seg, uint32_t kind, uint32_t reduced) {
            const V3f a(seg[0]);
            const V3f b(seg[1]);
            if (dc.HasOrthoProjection())
                dc.DrawArrows(a, b, m_fDimArrowLength, kind);
            else if (IsPlanar())
                dc.DrawArrows3D(a, b, m_fDimArrowLength, kind);
            else
                dc.DrawArrows3D(a, b, m_fDimArrowLength, (kind & reduced) | DrawContext::ArrowCones);
        };
        const uint32_t startCone = DrawContext::ArrowSizeInUnits | DrawContext::ArrowAtStart;
        const uint32_t endCone = DrawContext::ArrowSizeInUnits | DrawContext::ArrowAtEnd;
        if (m_nStyle & kStartArrow) draw(startArrow, startKind, startCone);
        if (m_nStyle & kEndArrow) draw(endArrow, endKind, endCone);
    }
}

bool DxfSpline::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    if (!IsCurveConsistent()) return false;
    bool hit = false;
    {
        // The inner block pops the plane's matrix before the pick is recorded. Being const,
        // picking runs no refit and tests the curve as it was last built.
        const PlaneFrameScope frame(dc, InPlaneFrame(), GetPlaneFrame(), GetElevation());
        CheckWeightsIfDue();
        const int dimension = IsPlanar() ? 2 : 3;
        const H3POINT* points = m_curve.GetControlPoints().Data();
        if (const Linetype* linetype = PatternedLinetype(ctx)) {
            UpdateSegments(linetype);
            util::PodVector<CurvePoint> line;
            dc.GetNurb().EvalCurve(line, &dc, points, GetNumControlPoints(), GetKnots().Data(), GetDegree(), dimension,
                                   IsRational());
            // The walk stops at the first dash that is hit, and dots are tried only if no dash
            // was. Gaps in the pattern cannot be picked.
            hit = WalkDashes(line, m_dashes, [&](const V3d& a, const V3d& b) { return dc.ClipLine(a, b); }) ||
                  WalkDots(line, m_dots, [&](const V3d& p) { return dc.ClipPoints(1, &p, sizeof(V3d)) >= 0; });
        } else {
            hit = dc.ClipNurbCurve(points, GetNumControlPoints(), GetKnots().Data(), GetDegree(), dimension,
                                   IsRational());
        }
    }
    // Without a pick list the caller still gets the answer, just no record of it.
    if (hit && ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, 0.0f);
    return hit;
}

size_t DxfSpline::GetGrips(util::PodVector<Grip>& grips)
{
    const size_t first = grips.Size();
    const auto add = [&](const V3d& p) {
        Grip g;
        g.position = V3f(p);
        g.entity = this;
        // Counted from this spline's first grip, since the list may already hold grips of other
        // entities. MoveGrip takes this number back.
        g.index = static_cast<int32_t>(grips.Size() - first);
        grips.PushBack(g);
    };
    const bool hideFit = (m_nFlags & FlagFitPointsHidden) != 0;
    if (!hideFit)
        for (const V3f& f : m_fitPoints) add(V3d(f));
    // Control points get grips when they are shown, or when there are no fit point grips to hold
    // the spline by.
    if (hideFit || m_fitPoints.Empty() || (m_nFlags & FlagControlPointsShown))
        for (int i = 0; i < GetNumControlPoints(); ++i) add(GetControlPoint(i));
    if (InPlaneFrame()) {
        const Tensa::Matrix3d m = GetPlaneFrame();
        // Positions were gathered in stored coordinates; only the grips added here are turned into
        // world, not those already in the list.
        for (size_t i = first; i < grips.Size(); ++i) grips[i].position = V3f(m * V3d(grips[i].position));
    }
    return grips.Size() - first;
}

void DxfSpline::MoveGrip(int index, const V3f&, const V3f& to, const fRect&, uint16_t)
{
    V3d p(to);
    if (!ProjectPoint(p) || index < 0) return;
    // Repeats the numbering of GetGrips: with three fit points, index 4 is control point 1, but
    // with the fit points hidden it is control point 4.
    const int fitCount = (m_nFlags & FlagFitPointsHidden) ? 0 : FitCount();
    if (index < fitCount) {
        m_fitPoints[static_cast<size_t>(index)] = V3f(p);
        Refit();
        PropertyChanged(PropFitPoints, 0);
        return;
    }
    const int c = index - fitCount;
    if (c >= GetNumControlPoints()) return;
    m_curve.ControlPoint(c) = H3POINT{p.x, p.y, p.z, 1.0};
    // The weight may have been the last one other than 1.
    m_nFlags |= FlagCheckWeights;
    PropertyChanged(PropControlPoints, 0);
}

Entity* DxfSpline::GetClosestObj(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    // Without a pick point there is no distance to compare a grip by.
    if (IsSelected() && ctx.m_pPickPoint) {
        util::PodVector<Grip> grips;
        GetGrips(grips);
        // The positions are read in place inside the grips, hence the stride of a whole Grip. An
        // empty list is answered with -1, because grips[0] would not exist.
        const int i = grips.Empty() ? -1 : dc.ClipPoints(grips.Size(), &grips[0].position, sizeof(Grip));
        if (i >= 0) {
            float distance = ctx.m_fBestDist;
            GetPointDist(grips[static_cast<size_t>(i)].position, *ctx.m_pPickPoint, distance);
            // Only a strictly nearer grip takes over the best distance; otherwise the base class
            // gets its turn with the curve itself.
            if (distance < ctx.m_fBestDist) {
                ctx.m_fBestDist = distance;
                return this;
            }
        }
    }
    return CDxfObject::GetClosestObj(dc, ctx, state);
}

void DxfSpline::GetSnaps(SnapMode mode, util::PodVector<V3f>& points) const
{
    if (mode != SnapEndPoint && mode != SnapMidPoint) return;
    const util::ref_ptr<Geom::Curve> segment = GetSegment3D(0);
    if (!segment) return;
    const auto push = [&](double u) {
        const gp::Pnt p = segment->Value(u);
        points.PushBack(V3f(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())));
    };
    if (mode == SnapEndPoint) {
        push(segment->FirstParameter());
        push(segment->LastParameter());
        return;
    }
    // The midpoint is found by length, not by parameter: on a curve of length 10 it lies 5 along,
    // which can be far from the middle of the knot range. If the search fails, no snap is offered.
    CPnts::AbscissaPoint search;
    search.Init(*segment, kArcTolerance);
    // Measured from the start of the domain, wherever the knots put it.
    search.Perform(search.Length() / 2.0, segment->FirstParameter(), kArcTolerance);
    if (search.IsDone()) push(search.Parameter());
}

} // namespace Zeichna
