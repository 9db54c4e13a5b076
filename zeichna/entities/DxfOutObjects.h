#pragma once
// What an entity hands to the DXF writer: one output object per entity,
// holding what the writer puts into the file. The writer takes the objects
// over (one reference each) and writes them by their kind.
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Vector3.h"
#include "platform/util/RefBase.h"

#include <cstdint>
#include <string>

namespace Zeichna {

class CDxfObject;

namespace dxfout {

class EntityObject : public util::RefBase {
public:
    // Writer kinds of the entities that have one.
    enum Kind : int { KindPoint = 7, KindFace3D = 9, KindTrace = 11, KindSpline = 12, KindText = 14 };

    ~EntityObject() override = default;

    int GetKind() const { return m_nKind; }
    // Entity name in the file ("POINT", ...).
    const char* GetName() const { return m_pszName; }
    virtual void Transform(const Tensa::AffineTransformation3d& t) = 0;

    // The common data: colour (-2 by layer, -1 by block), layer and linetype names.
    uint32_t m_crColor = 0xFFFFFFFEu;
    std::wstring m_strLayer;
    std::wstring m_strLinetype;

protected:
    EntityObject(int kind, const char* name, const CDxfObject& from);

private:
    int m_nKind;
    const char* m_pszName;
};

// An extrusion within 1e-5 of (0, 0, 1) in each component: the writer
// leaves it out.
bool IsDefaultExtrusion(const Tensa::Vector3f& e);

class PointObject : public EntityObject {
public:
    PointObject(const CDxfObject& from, const Tensa::Vector3f& location);
    void Transform(const Tensa::AffineTransformation3d& t) override;

    Tensa::Vector3f m_location;
    Tensa::Vector3f m_extrusion{0.0f, 0.0f, 1.0f};
};

} // namespace dxfout
} // namespace Zeichna
