/*
 * Turns lines, polylines and meshes into LINE or POLYLINE records, numbers their parts and moves
 * them by an affine map. The constructors from an entity call Begin first, then add either plane
 * vertices, whose height is kept once in m_fElevation, or 3D vertices with full coordinates. The
 * flags set on the way decide later, through IsTwoDimensional, how Transform treats the vertices.
 */
#include "zeichna/entities/DxfOutLineObjects.h"

#include "platform/tensa/Matrix3.h"
#include "zeichna/document/Layer.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPolyline.h"

namespace Zeichna::dxfout {

namespace {

Tensa::Vector3f Apply(const Tensa::AffineTransformation3d& t, const Tensa::Vector3f& p)
{
    return Tensa::Vector3f(t.Transform(Tensa::Vector3d(p)));
}

} // namespace

LineObject::LineObject() : EntityObject(KindLine, "LINE") {}

// Reads points 0 and 1, so the line must have two points.
LineObject::LineObject(const CDxfLine& line)
    : EntityObject(KindLine, "LINE", line), m_start(line.GetPoint(0)), m_end(line.GetPoint(1)),
      m_extrusion(line.GetNormal()), m_fThickness(line.GetThickness())
{}

void LineObject::Transform(const Tensa::AffineTransformation3d& t)
{
    m_start = Apply(t, m_start);
    m_end = Apply(t, m_end);
}

void Polyline3dVertex::Transform(const Tensa::AffineTransformation3d& t)
{
    m_point = Apply(t, m_point);
}

SequenceEnd::SequenceEnd() : DxfObject("SEQEND"), m_strLayer(Layer::GetDefaultName()) {}

// Has to run before other flags are added, because it overwrites m_nFlags. A closed square is
// stored as five points and gives a count of 4; an empty line gives 0, closed or not.
size_t PolylineObject::Begin(const CDxfLine& line)
{
    m_nFlags = line.IsClosed() ? FlagClosed : 0;
    m_end = new SequenceEnd;
    m_extrusion = line.GetNormal();
    m_fThickness = line.GetThickness();
    const auto& points = line.GetPoints();
    if (line.IsPlanar() && !points.Empty()) m_fElevation = points[0].z;
    // A closed line stores its first point again at its end.
    return points.Size() - (line.IsClosed() && !points.Empty() ? 1 : 0);
}

void PolylineObject::AddPlaneVertices(const CDxfLine& line, size_t count)
{
    const auto& points = line.GetPoints();
    m_vertices.Reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // The z of the point is dropped here because Begin has put the height into m_fElevation.
        m_vertices.PushBack(new Polyline2dVertex(Tensa::Vector3f(points[i].x, points[i].y, 0.0f),
                                                 line.GetLeftStartWidth(i) + line.GetRightStartWidth(i),
                                                 line.GetLeftEndWidth(i) + line.GetRightEndWidth(i), line.GetBulge(i)));
    }
}

void PolylineObject::Add3dVertices(const CDxfLine& line, size_t count, int32_t flags)
{
    const auto& points = line.GetPoints();
    m_vertices.Reserve(count);
    for (size_t i = 0; i < count; ++i) m_vertices.PushBack(new Polyline3dVertex(flags, points[i]));
}

PolylineObject::PolylineObject(const CDxfLine& line) : EntityObject(KindPolyline, "POLYLINE", line)
{
    const size_t count = Begin(line);
    if (!line.IsPlanar()) {
        // Begin leaves 0 or FlagClosed, so the sum is 8 or 9 and no bit is added twice.
        m_nFlags += Flag3D;
        Add3dVertices(line, count, VertexObject::Vertex3D);
    } else {
        AddPlaneVertices(line, count);
    }
    // The end marker was created on the default layer and has to follow the polyline.
    m_end->m_strLayer = m_strLayer;
}

PolylineObject::PolylineObject(const DxfPolyline& polyline) : EntityObject(KindPolyline, "POLYLINE", polyline)
{
    const size_t count = Begin(polyline);
    if (polyline.IsPolyline3D()) {
        m_nFlags += Flag3D;
        Add3dVertices(polyline, count, VertexObject::Vertex3D);
    } else if (polyline.IsMesh()) {
        if (polyline.IsPolygonMesh()) {
            // Begin may have set FlagClosed already, so the bits are joined with |= and not added.
            // A polygon mesh closed both ways gets 16 + 1 + 32 = 49.
            m_nFlags |=
                FlagPolygonMesh | (polyline.IsClosedM() ? FlagClosed : 0) | (polyline.IsClosedN() ? FlagClosedN : 0);
            m_nM = polyline.GetVertexCountM();
            m_nN = polyline.GetVertexCountN();
        }
        // Other programs find a polyface mesh's vertices only by the face bit beside the mesh bit.
        Add3dVertices(polyline, count,
                      polyline.IsPolyfaceMesh() ? VertexObject::VertexMesh | VertexObject::VertexFace
                                                : VertexObject::VertexMesh);
    } else {
        AddPlaneVertices(polyline, count);
    }
    if (polyline.IsPolyfaceMesh()) {
        m_nFlags |= FlagPolyfaceMesh;
        m_faces.Reserve(polyline.GetNumFaces());
        // The record counts vertices from 1, so a triangle 0, 1, 2, -1 becomes 1, 2, 3, 0.
        for (size_t i = 0; i < polyline.GetNumFaces(); ++i)
            m_faces.PushBack(new PolyfaceMeshFace(polyline.GetFace(i).v));
    }
    m_end->m_strLayer = m_strLayer;
}

// The points are taken as they come and FlagClosed is not set, so a closed curve must repeat its
// first point at the end of the list.
PolylineObject::PolylineObject(const EntityObject& style, const std::vector<Tensa::Vector3d>& points)
    : EntityObject(KindPolyline, "POLYLINE")
{
    // This is already a DXF colour index and must not go through GetNearestDxfColorIndex again.
    m_nColor = style.m_nColor;
    m_strLayer = style.m_strLayer;
    m_strLinetype = style.m_strLinetype;
    m_dLinetypeScale = style.m_dLinetypeScale;
    m_bInvisible = style.m_bInvisible;
    m_nFlags = Flag3D;
    m_end = new SequenceEnd;
    m_end->m_strLayer = m_strLayer;
    m_vertices.Reserve(points.size());
    for (const Tensa::Vector3d& p : points)
        m_vertices.PushBack(new Polyline3dVertex(VertexObject::Vertex3D, Tensa::Vector3f(p)));
}

// Three vertices and no faces, starting at 16, take 16 to 18, the end marker 19 and the polyline
// 20; 21 is returned.
uint32_t PolylineObject::AssignHandles(uint32_t next)
{
    for (auto& v : m_vertices) next = v->AssignHandles(next);
    for (auto& f : m_faces) next = f->AssignHandles(next);
    if (m_end) next = m_end->AssignHandles(next);
    return DxfObject::AssignHandles(next);
}

void PolylineObject::Transform(const Tensa::AffineTransformation3d& t)
{
    const bool plane = IsTwoDimensional();
    if (plane) {
        // The vertices go through t at their elevation, so that a move along
        // z reaches the polyline's height as it reaches every other entity.
        Tensa::Matrix3f a;
        if (!IsDefaultExtrusion(m_extrusion)) a.ArbAxis(m_extrusion);
        // Whatever z the vertex holds is replaced by the elevation, the only height that counts
        // for a plane polyline.
        for (auto& v : m_vertices) v->m_point = a * Tensa::Vector3f(v->m_point.x, v->m_point.y, m_fElevation);
    }
    for (auto& v : m_vertices) v->Transform(t);
    // Faces hold vertex numbers only and inherit the empty Transform, so moving the mesh leaves
    // them unchanged.
    for (auto& f : m_faces) f->Transform(t);
    // The old extrusion is needed for the lift above and may be replaced only now.
    m_extrusion = Tensa::Vector3f(t.TransformVector(Tensa::Vector3d(m_extrusion)));
    if (plane) {
        Tensa::Matrix3f b;
        if (!IsDefaultExtrusion(m_extrusion)) b.ArbAxis(m_extrusion);
        for (auto& v : m_vertices) v->m_point = b.TransposeTimes(v->m_point);
        // The last vertex supplies the new common height; without vertices the old elevation
        // stays.
        if (!m_vertices.Empty()) m_fElevation = m_vertices[m_vertices.Size() - 1]->m_point.z;
    }
}

} // namespace Zeichna::dxfout
