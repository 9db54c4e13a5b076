/*
 * Copies a spline into a SPLINE record, moves it by an affine map and samples it into points along
 * the curve. SamplePoints checks the stored degree, knots and weights before it builds a
 * NurbCurve, because the members are public and may not fit together.
 */
#include "zeichna/entities/DxfOutSplineObject.h"

#include "zeichna/entities/DxfSpline.h"
#include "zeichna/entities/KnotVector.h"
#include "zeichna/entities/NurbCurve.h"

#include <cmath>

namespace Zeichna::dxfout {

SplineObject::SplineObject(const DxfSpline& spline)
    : EntityObject(KindSpline, "SPLINE", spline), m_nFlags(spline.GetSplineFlags()), m_nDegree(spline.GetDegree()),
      m_knots(spline.GetKnots().begin(), spline.GetKnots().end()), m_startTangent(spline.GetStartTangent()),
      m_endTangent(spline.GetEndTangent()), m_normal(spline.GetNormal())
{
    for (int i = 0; i < spline.GetNumControlPoints(); ++i) {
        m_controlPoints.push_back(spline.GetWorldControlPoint(i));
        m_weights.push_back(spline.GetWeight(i));
    }
    const int fitCount = static_cast<int>(spline.GetNumFitPoints());
    for (int i = 0; i < fitCount; ++i) m_fitPoints.push_back(Tensa::Vector3f(spline.GetFitPoint(i)));
}

void SplineObject::Transform(const Tensa::AffineTransformation3d& t)
{
    for (Tensa::Vector3d& p : m_controlPoints) p = t.Transform(p);
    for (Tensa::Vector3f& p : m_fitPoints) p = Tensa::Vector3f(t.Transform(Tensa::Vector3d(p)));
    // Tangents and normal are directions, so they take the linear part of the map without its
    // shift.
    m_startTangent = t.TransformVector(m_startTangent);
    m_endTangent = t.TransformVector(m_endTangent);
    m_normal = t.TransformVector(m_normal);
}

std::vector<Tensa::Vector3d> SplineObject::SamplePoints() const
{
    // Steps per knot span of a curved spline: the finest the drawing shows.
    constexpr int kSpanSteps = 50;
    const int count = static_cast<int>(m_controlPoints.size());
    const int degree = m_nDegree;
    // A cubic with 4 control points needs 4 + 3 + 1 = 8 knots, and a curve needs at least one
    // point more than its degree.
    if (degree < 1 || degree > kMaxNurbDegree || count <= degree || m_weights.size() != m_controlPoints.size() ||
        m_knots.size() != static_cast<size_t>(count + degree + 1))
        return {};
    // NaN needs its own test, since a comparison with it is false and would pass as ascending.
    for (size_t i = 0; i < m_knots.size(); ++i)
        if (!std::isfinite(m_knots[i]) || (i > 0 && m_knots[i] < m_knots[i - 1])) return {};
    std::vector<R3POINT> control;
    control.reserve(m_controlPoints.size());
    for (size_t i = 0; i < m_controlPoints.size(); ++i) {
        // Written as a negation so that a NaN weight is rejected too.
        if (!(m_weights[i] > 0.0) || !std::isfinite(m_weights[i])) return {};
        control.push_back({m_controlPoints[i].x, m_controlPoints[i].y, m_controlPoints[i].z, m_weights[i]});
    }
    const NurbCurve curve(control.data(), count, sizeof(R3POINT), m_knots.data(), degree);
    // Degree 1 is straight between knots, so the span ends suffice.
    const int steps = degree == 1 ? 1 : kSpanSteps;
    std::vector<Tensa::Vector3d> points;
    auto add = [&](double u) {
        E3POINT p;
        curve.RPoint(u, p);
        points.emplace_back(p.x, p.y, p.z);
    };
    // The curve runs from knot degree to knot count. For a cubic with knots 0, 0, 0, 0, 1, 1, 1, 1
    // that is 0 to 1, a single span that yields 51 points.
    const double first = m_knots[static_cast<size_t>(degree)];
    const double last = m_knots[static_cast<size_t>(count)];
    if (!(last > first)) return {};
    add(first);
    for (int i = degree; i < count; ++i) {
        const double a = m_knots[static_cast<size_t>(i)];
        const double b = m_knots[static_cast<size_t>(i) + 1];
        // Repeated knots make spans of no length, which would only repeat a point.
        if (!(b > a)) continue;
        // Starts at 1 because the previous span or the first add has supplied the point at a; the
        // last step takes b itself to avoid rounding.
        for (int k = 1; k <= steps; ++k) add(k == steps ? b : a + (b - a) * k / steps);
    }
    return points;
}

} // namespace Zeichna::dxfout
