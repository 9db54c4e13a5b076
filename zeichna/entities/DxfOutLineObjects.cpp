#include "zeichna/entities/DxfOutLineObjects.h"

#include "platform/tensa/Matrix3.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPolyline.h"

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

PolylineObject::PolylineObject(const DxfPolyline& mesh)
    : EntityObject(kKind, "POLYLINE", mesh), m_extrusion(mesh.GetNormal()), m_fThickness(mesh.GetThickness())
{
    const auto& points = mesh.GetPoints();
    if (mesh.IsPolygonMesh()) {
        m_nFlags = FlagPolygonMesh | (mesh.IsClosedM() ? FlagClosed : 0) | (mesh.IsClosedN() ? FlagClosedN : 0);
        m_nM = mesh.GetVertexCountM();
        m_nN = mesh.GetVertexCountN();
    } else {
        m_nFlags = FlagPolyfaceMesh;
        for (size_t i = 0; i < mesh.GetNumFaces(); ++i) {
            const Face& f = mesh.GetFace(i);
            FaceRecord r;
            for (int k = 0; k < 4; ++k) r.v[k] = f.v[k] < 0 ? 0 : f.v[k] + 1;
            m_faces.push_back(r);
        }
    }
    m_vertices.reserve(points.Size());
    for (const Tensa::Vector3f& p : points) {
        Vertex v;
        v.point = p;
        v.flags = VertexMesh;
        m_vertices.push_back(v);
    }
}

void PolylineObject::Transform(const Tensa::AffineTransformation3d& t)
{
    const bool worldVertices = (m_nFlags & (Flag3D | FlagPolygonMesh | FlagPolyfaceMesh)) != 0;
    if (!worldVertices && !IsDefaultExtrusion(m_extrusion)) {
        Tensa::Matrix3f a;
        a.ArbAxis(m_extrusion);
        for (Vertex& v : m_vertices) v.point = a * Tensa::Vector3f(v.point.x, v.point.y, m_fElevation);
    }
    for (Vertex& v : m_vertices) v.point = Apply(t, v.point);
}

} // namespace Zeichna::dxfout
