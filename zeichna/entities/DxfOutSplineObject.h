#pragma once
// What a spline hands to the DXF writer: a SPLINE with its knots, its control
// points and fit points in world coordinates, its tangents and its normal.
#include "zeichna/entities/DxfOutObjects.h"

#include <cstdint>
#include <vector>

namespace Zeichna {

class DxfSpline;

namespace dxfout {

class SplineObject : public EntityObject {
public:
    explicit SplineObject(const DxfSpline& spline);
    void Transform(const Tensa::AffineTransformation3d& t) override;
    // Points along the curve in world coordinates, both ends included, at the
    // drawing's finest step; empty when the data form no curve.
    std::vector<Tensa::Vector3d> SamplePoints() const;

    int32_t m_nFlags = 0;
    int32_t m_nDegree = 0;
    std::vector<Tensa::Vector3f> m_fitPoints;
    std::vector<double> m_knots;
    std::vector<Tensa::Vector3d> m_controlPoints; // divided by their weights
    std::vector<double> m_weights;
    Tensa::Vector3d m_startTangent;
    Tensa::Vector3d m_endTangent;
    Tensa::Vector3d m_normal{0.0, 0.0, 1.0};
};

} // namespace dxfout
} // namespace Zeichna
