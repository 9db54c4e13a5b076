#include "zeichna/entities/DxfOutObjects.h"

#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/DxfObject.h"

namespace Zeichna::dxfout {

EntityObject::EntityObject(int kind, const char* name, const CDxfObject& from)
    : m_crColor(from.GetColor()), m_nKind(kind), m_pszName(name)
{
    if (from.GetLayer()) m_strLayer = from.GetLayer()->GetName();
    if (from.GetLinetype()) m_strLinetype = from.GetLinetype()->GetName();
}

PointObject::PointObject(const CDxfObject& from, const Tensa::Vector3f& location)
    : EntityObject(KindPoint, "POINT", from), m_location(location)
{
}

void PointObject::Transform(const Tensa::AffineTransformation3d& t)
{
    m_location = Tensa::Vector3f(t.Transform(Tensa::Vector3d(m_location)));
    const Tensa::Vector3d e = t.TransformVector(Tensa::Vector3d(m_extrusion));
    const double len = e.Length();
    if (len > 0.0) m_extrusion = Tensa::Vector3f(e * (1.0 / len));
}

} // namespace Zeichna::dxfout
