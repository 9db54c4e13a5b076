#pragma once
// What the DXF writer puts into a file: small reference-counted records built
// from the drawing, each holding exactly the values one DXF object receives,
// numbered with handles as they are collected. The writer owns them through
// its lists; blocks and polylines own their parts.
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Vector3.h"
#include "platform/util/RefBase.h"

#include <cstdint>
#include <string>

namespace Zeichna {

class CDxfObject;

// The DXF colour index of an entity colour: 256 for by layer (-2), 0 for by
// block (-1), else the nearest entry 1 to 255 of the library's colour table.
int GetNearestDxfColorIndex(int32_t colour);

namespace dxfout {

class DxfObject : public util::RefBase {
public:
    // Numbers the object from next on; returns the first number left free.
    virtual uint32_t AssignHandles(uint32_t next)
    {
        m_nHandle = static_cast<int32_t>(next);
        return next + 1;
    }

    const char* GetTypeWord() const { return m_pszType; }
    int32_t GetHandle() const { return m_nHandle; }

protected:
    explicit DxfObject(const char* type) : m_pszType(type) {}

private:
    const char* m_pszType; // written after group 0
    int32_t m_nHandle = -1;
};

class EntityObject : public DxfObject {
public:
    enum Kind : int {
        KindLine = 0,
        KindPolyline = 1,
        KindVertex = 2,
        KindCircle = 4,
        KindEllipse = 5,
        KindArc = 6,
        KindPoint = 7,
        KindText = 8,
        KindFace3D = 9,
        KindTrace = 11,
        KindSpline = 12,
        KindInsert = 13,
    };
    static constexpr int kByLayer = 256;

    int GetKind() const { return m_nKind; }
    // Moves the geometry in place; T(p) = L·p + t.
    virtual void Transform(const Tensa::AffineTransformation3d&) {}

    int32_t m_nColor = kByLayer; // DXF colour index: 256 by layer, 0 by block
    std::wstring m_strLayer;
    std::wstring m_strLinetype;
    double m_dLinetypeScale = 1.0;
    bool m_bInvisible = false;

protected:
    // Layer "0", linetype by layer, colour by layer, scale 1.
    EntityObject(Kind kind, const char* type);
    // The same without the two names, for the parts of an entity whose own
    // names are never written: a drawing's polylines give hundreds of
    // thousands of vertices, each of which would otherwise hold two copies.
    struct Unnamed {};
    EntityObject(Kind kind, const char* type, Unnamed) : DxfObject(type), m_nKind(kind) {}
    // Colour, layer, linetype and linetype scale of the entity.
    EntityObject(Kind kind, const char* type, const CDxfObject& from);

private:
    Kind m_nKind;
};

// Within 1e-5 of (0, 0, 1) in each component: the extrusion the writer leaves out.
bool IsDefaultExtrusion(const Tensa::Vector3f& e);
bool IsDefaultExtrusion(const Tensa::Vector3d& e);

class PointObject : public EntityObject {
public:
    PointObject(const CDxfObject& from, const Tensa::Vector3f& position);
    void Transform(const Tensa::AffineTransformation3d& t) override;

    Tensa::Vector3f m_position;
};

} // namespace dxfout
} // namespace Zeichna
