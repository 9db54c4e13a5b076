/*
 * Computes the smoothed curve of a line from its vertices as control points and stores it as a
 * polyline in m_curvePoints. CalcBSpline() chooses by m_nSplineMode between a direct quadratic
 * evaluation for mode 1 and a NurbCurve built by MakeSplineCurve(). Both paths wrap the control
 * points of a closed line and drop near duplicates at the end.
 */
#include "zeichna/entities/DxfLine.h"

#include "zeichna/entities/NurbCurve.h"

#include <algorithm>

namespace Zeichna {

namespace {

using V3f = Tensa::Vector3f;

constexpr int kFastSteps = 210;
// Samples per knot span of the quadratic and cubic curves: the u step the
// curve renderer is set to for them.
constexpr int kSpanSteps = 50;

} // namespace

void CDxfLine::RemoveCurveDuplicates() const
{
    if (m_curvePoints.Size() < 2) return;
    size_t kept = 1;
    for (size_t i = 1; i < m_curvePoints.Size(); ++i) {
        // Compares with the last point kept, not the previous one, so tiny steps add up: of x = 0,
        // 0.00006 and 0.00012 the third stays, being more than 1e-4 from the first.
        const V3f d = m_curvePoints[i] - m_curvePoints[kept - 1];
        if (d.SquaredLength() < 1e-8f) continue;
        m_curvePoints[kept++] = m_curvePoints[i];
    }
    m_curvePoints.Resize(kept);
}

void CDxfLine::CalcFastBSpline() const
{
    m_curvePoints.Clear();
    int c = static_cast<int>(m_points.Size()) - 1;
    if (c <= 0) return;
    PointList pts(m_points);
    if (m_bClosed) {
        const V3f second = pts[1];
        pts.PushBack(second);
        ++c;
    }
    const int s = std::max(kFastSteps / c, 1);
    m_curvePoints.Reserve(static_cast<size_t>(c - 1) * static_cast<size_t>(s + 1) + 2);
    const bool planar = IsPlanar();
    const float z = m_points[0].z;
    if (!m_bClosed) m_curvePoints.PushBack(pts[0]);
    for (int k = 0; k + 1 < c; ++k) {
        const V3f& p0 = pts[k];
        const V3f& p1 = pts[k + 1];
        const V3f& p2 = pts[k + 2];
        for (int i = 0; i <= s; ++i) {
            const float a = static_cast<float>(i) / static_cast<float>(s);
            // The weights sum to 1. At a = 0 they give the middle of p0 and p1, at a = 1 that of
            // p1 and p2, so neighbouring spans meet; an open line therefore adds its end vertices
            // separately.
            const float w0 = 0.5f * (1.0f - a) * (1.0f - a);
            const float w1 = (1.0f - a) * a + 0.5f;
            const float w2 = 0.5f * a * a;
            V3f q = p0 * w0 + p1 * w1 + p2 * w2;
            if (planar) q.z = z;
            m_curvePoints.PushBack(q);
        }
    }
    if (!m_bClosed) m_curvePoints.PushBack(m_points.Back());
    RemoveCurveDuplicates();
}

bool CDxfLine::MakeSplineCurve(NurbCurve& curve) const
{
    const int p = m_nSplineMode == 3 ? 3 : 2;
    const int d = GetNumPoints();
    if (d < p + 1) return false;
    const int n = m_bClosed ? d + p : d;
    const bool planar = IsPlanar();
    curve.Resize(n, p);
    for (int i = 0; i < n; ++i) {
        const V3f& v = m_points[static_cast<size_t>(i < d ? i : i - d)];
        curve.ControlPoint(i) = H3POINT{v.x, v.y, planar ? 0.0 : static_cast<double>(v.z), 1.0};
    }
    // d is at least p + 1, so the division holds. For d = 5 and p = 3 an open line gets the knots
    // 0, 0, 0, 0, 0.5, 1, 1, 1, 1 and touches its end vertices; a closed one gets even steps of
    // 0.5 from -1.5.
    const double h = 1.0 / (d - p);
    for (int i = 0; i < n + p + 1; ++i) {
        if (m_bClosed)
            curve.Knot(i) = (i - p) * h;
        else if (i <= p)
            curve.Knot(i) = 0.0;
        else if (i < d)
            curve.Knot(i) = (i - p) * h;
        else
            curve.Knot(i) = 1.0;
    }
    return true;
}

void CDxfLine::CalcBSpline() const
{
    if (m_nSplineMode == 1) {
        CalcFastBSpline();
        return;
    }
    m_curvePoints.Clear();
    NurbCurve curve;
    if (!MakeSplineCurve(curve)) {
        m_curvePoints.Append(m_points.Data(), m_points.Size());
        return;
    }
    const int p = curve.GetDegree();
    const int n = curve.GetNumControlPoints();
    const bool planar = IsPlanar();
    const float z = m_points[0].z;
    for (int k = p; k < n; ++k) {
        const double u0 = curve.GetKnot(k);
        const double u1 = curve.GetKnot(k + 1);
        if (!(u1 > u0)) continue;
        // Later spans skip their first sample because the previous span ended on it.
        for (int s = m_curvePoints.Empty() ? 0 : 1; s <= kSpanSteps; ++s) {
            const double u = s == kSpanSteps ? u1 : u0 + (u1 - u0) * s / kSpanSteps;
            E3POINT q;
            curve.Point(u, q);
            m_curvePoints.PushBack(
                V3f(static_cast<float>(q.x), static_cast<float>(q.y), planar ? z : static_cast<float>(q.z)));
        }
    }
    RemoveCurveDuplicates();
}

} // namespace Zeichna
