#pragma once
// What solids, traces and texts hand to the DXF writer: a 3DFACE with its
// corners and hidden edges, a TRACE with its corners, thickness and
// extrusion direction, a TEXT with its contents, justification, place, height
// and angle.
#include "zeichna/entities/DxfOutObjects.h"

#include <cstdint>
#include <string>

namespace Zeichna {

class CDxfSolid;
class CDxfText;
class CDxfTrace;

namespace dxfout {

class Face3DObject : public EntityObject {
public:
    explicit Face3DObject(const CDxfSolid& solid);
    void Transform(const Tensa::AffineTransformation3d& t) override;

    Tensa::Vector3f m_corners[4];
    int32_t m_nEdgeFlags = 0; // hidden edges
};

class TraceObject : public EntityObject {
public:
    explicit TraceObject(const CDxfTrace& trace);
    void Transform(const Tensa::AffineTransformation3d& t) override;

    float m_fThickness = 0.0f;
    Tensa::Vector3f m_extrusion{0.0f, 0.0f, 1.0f};
    Tensa::Vector3f m_corners[4];
};

class TextObject : public EntityObject {
public:
    explicit TextObject(const CDxfText& text);
    void Transform(const Tensa::AffineTransformation3d& t) override;

    std::wstring m_strStyle;
    std::wstring m_strText;
    int32_t m_nHorizontal = 0; // DXF horizontal justification
    int32_t m_nVertical = 0;   // DXF vertical justification
    Tensa::Vector3f m_first;   // alignment points
    Tensa::Vector3f m_second;
    float m_fHeight = 0.0f;
    double m_dRotation = 0.0; // radians
    Tensa::Vector3f m_extrusion{0.0f, 0.0f, 1.0f};
};

} // namespace dxfout
} // namespace Zeichna
