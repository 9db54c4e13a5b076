/*
 * Copies a block reference into an INSERT record and moves its placement by an affine map. Point
 * and rotation are taken to world coordinates with the old extrusion, mapped, and expressed in the
 * axes of the new one.
 */
#include "zeichna/entities/DxfOutInsertObject.h"

#include "platform/tensa/Matrix3.h"
#include "zeichna/document/Block.h"
#include "zeichna/entities/BlockRef.h"

#include <cmath>

namespace Zeichna::dxfout {

InsertObject::InsertObject(const BlockRef& ref)
    : EntityObject(KindInsert, "INSERT", ref), m_insertPoint(ref.GetInsertPoint()), m_dScaleX(ref.GetScaleX()),
      m_dScaleY(ref.GetScaleY()), m_dScaleZ(ref.GetScaleZ()), m_dRotation(ref.GetRotation()),
      m_extrusion(ref.GetNormal()), m_nColumns(ref.GetColumnCount()), m_nRows(ref.GetRowCount()),
      m_dColumnSpacing(ref.GetColumnSpacing()), m_dRowSpacing(ref.GetRowSpacing())
{
    // A reference without a block leaves the name empty.
    if (ref.GetBlock()) m_strBlockName = ref.GetBlock()->GetName();
}

bool InsertObject::HasExtrusion() const
{
    return !IsDefaultExtrusion(m_extrusion);
}

void InsertObject::Transform(const Tensa::AffineTransformation3d& t)
{
    Tensa::Matrix3d from, to;
    if (HasExtrusion()) from.ArbAxis(m_extrusion);
    const Tensa::Vector3d point = t.Transform(from * m_insertPoint);
    // The rotation travels as a direction and is read back with atan2: angle 0 gives (1, 0, 0),
    // which a quarter turn about z makes (0, 1, 0), hence π/2.
    const Tensa::Vector3d direction =
        t.TransformVector(from * Tensa::Vector3d(std::cos(m_dRotation), std::sin(m_dRotation), 0.0));
    m_extrusion = t.TransformVector(m_extrusion);
    if (HasExtrusion()) to.ArbAxis(m_extrusion);
    m_insertPoint = to.TransposeTimes(point);
    const Tensa::Vector3d d = to.TransposeTimes(direction);
    m_dRotation = std::atan2(d.y, d.x);
}

} // namespace Zeichna::dxfout
