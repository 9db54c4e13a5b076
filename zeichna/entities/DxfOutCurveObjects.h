#pragma once
// What arcs, circles and ellipses hand to the DXF writer: an ARC or CIRCLE
// in the object coordinates of their extrusion, an ELLIPSE in world
// coordinates.
#include "zeichna/entities/DxfOutObjects.h"

#include <vector>

namespace Zeichna {

class CDxfArc;
class CDxfCircle;

namespace dxfout {

class CircleObject : public EntityObject {
public:
    explicit CircleObject(const CDxfCircle& circle);
    void Transform(const Tensa::AffineTransformation3d& t) override;

    Tensa::Vector3f m_center;
    float m_fRadius = 0.0f;
    float m_fThickness = 0.0f;
    Tensa::Vector3f m_extrusion{0.0f, 0.0f, 1.0f};
};

class EllipseObject : public EntityObject {
public:
    // An elliptic arc: its own angles as parameters.
    explicit EllipseObject(const CDxfArc& arc);
    // A whole ellipse: the parameters 0 and 2π.
    explicit EllipseObject(const CDxfCircle& ellipse);
    void Transform(const Tensa::AffineTransformation3d& t) override;
    // Points along the curve in world coordinates, both ends included, at the
    // step the drawing uses when it turns arcs into polylines.
    std::vector<Tensa::Vector3d> SamplePoints() const;

    Tensa::Vector3f m_center;    // world coordinates
    Tensa::Vector3f m_majorAxis; // the end of the first axis, from the centre
    double m_dRatio = 1.0;       // second radius over first radius
    double m_dStart = 0.0;       // parameters, radians
    double m_dEnd = 0.0;
    float m_fThickness = 0.0f;
    Tensa::Vector3f m_extrusion{0.0f, 0.0f, 1.0f};
};

class ArcObject : public EntityObject {
public:
    explicit ArcObject(const CDxfArc& arc);
    void Transform(const Tensa::AffineTransformation3d& t) override;

    Tensa::Vector3f m_center;
    float m_fRadius = 0.0f;
    double m_dStart = 0.0; // radians
    double m_dEnd = 0.0;
    float m_fThickness = 0.0f;
    Tensa::Vector3f m_extrusion{0.0f, 0.0f, 1.0f};
};

} // namespace dxfout
} // namespace Zeichna
