#include "zeichna/entities/DxfOutSplineObject.h"

#include "zeichna/entities/DxfSpline.h"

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
    m_startTangent = t.TransformVector(m_startTangent);
    m_endTangent = t.TransformVector(m_endTangent);
    m_normal = t.TransformVector(m_normal);
}

} // namespace Zeichna::dxfout
