#include "zeichna/entities/DxfOutLineObjects.h"

#include "platform/tensa/Matrix3.h"
#include "zeichna/entities/DxfLine.h"

#include <cmath>

namespace Zeichna::dxfout {

namespace {

Tensa::Vector3f Apply(const Tensa::AffineTransformation3d& t, const Tensa::Vector3f& p)
{
    return Tensa::Vector3f(t.Transform(Tensa::Vector3d(p)));
}

} // namespace

LineObject::LineObject(const CDxfLine& line)
    : EntityObject(kKind, "LINE", line), m_start(line.GetPoint(0)), m_end(line.GetPoint(1)),
      m_extrusion(line.GetNormal()), m_fThickness(line.GetThickness())
{
}

void LineObject::Transform(const Tensa::AffineTransformation3d& t)
{
    m_start = Apply(t, m_start);
    m_end = Apply(t, m_end);
}

PolylineObject::PolylineObject(const CDxfLine& line)
    : EntityObject(kKind, "POLYLINE", line), m_nFlags(line.IsClosed() ? FlagClosed : 0),
      m_extrusion(line.GetNormal()), m_fThickness(line.GetThickness())
{
    const bool is3D = !line.IsPlanar();
    const auto& points = line.GetPoints();
    if (!is3D && !points.Empty()) m_fElevation = points[0].z;
    const size_t count = points.Size() - (line.IsClosed() && !points.Empty() ? 1 : 0);
    m_vertices.reserve(count);
    if (is3D) m_nFlags += Flag3D;
    for (size_t i = 0; i < count; ++i) {
        Vertex v;
        if (is3D) {
            v.point = points[i];
            v.flags = Vertex3D;
        } else {
            v.point = Tensa::Vector3f(points[i].x, points[i].y, 0.0f);
            v.startWidth = line.GetLeftStartWidth(i) + line.GetRightStartWidth(i);
            v.endWidth = line.GetLeftEndWidth(i) + line.GetRightEndWidth(i);
            v.bulge = line.GetBulge(i);
        }
        m_vertices.push_back(v);
    }
}

void PolylineObject::Transform(const Tensa::AffineTransformation3d& t)
{
    if (!(m_nFlags & Flag3D) && !IsDefaultExtrusion(m_extrusion)) {
        Tensa::Matrix3f a;
        a.ArbAxis(m_extrusion);
        for (Vertex& v : m_vertices) v.point = a * Tensa::Vector3f(v.point.x, v.point.y, m_fElevation);
    }
    for (Vertex& v : m_vertices) v.point = Apply(t, v.point);
}

} // namespace Zeichna::dxfout
