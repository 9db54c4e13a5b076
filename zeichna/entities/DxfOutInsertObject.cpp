#include "zeichna/entities/DxfOutInsertObject.h"

#include "platform/tensa/Matrix3.h"

namespace Zeichna::dxfout {

InsertObject::InsertObject(const CDxfObject& from) : EntityObject(kKind, "INSERT", from) {}

void InsertObject::Transform(const Tensa::AffineTransformation3d& t)
{
    Tensa::Matrix3d frame;
    frame.ArbAxis(m_normal);
    const Tensa::Vector3d world = t.Transform(frame * m_insertPoint);
    Tensa::Vector3d normal = t.TransformVector(m_normal);
    if (normal.Normalize()) m_normal = normal;
    frame.ArbAxis(m_normal);
    m_insertPoint = frame.TransposeTimes(world);
}

} // namespace Zeichna::dxfout
