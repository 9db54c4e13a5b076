#pragma once
// What a line hands to the DXF writer: a LINE for a plain two-point line, a
// POLYLINE with its vertices and end marker for every other line, for 3D
// polylines and for meshes.
#include "platform/util/RefVector.h"
#include "zeichna/entities/DxfOutObjects.h"

#include <cstdint>
#include <vector>

namespace Zeichna {

class CDxfLine;
class DxfPolyline;

namespace dxfout {

class LineObject : public EntityObject {
public:
    // Both points at the origin, for lines the caller fills in itself.
    LineObject();
    explicit LineObject(const CDxfLine& line);
    void Transform(const Tensa::AffineTransformation3d& t) override;

    Tensa::Vector3f m_start;
    Tensa::Vector3f m_end;
    Tensa::Vector3f m_extrusion{0.0f, 0.0f, 1.0f};
    float m_fThickness = 0.0f;
};

// A VERTEX of a polyline; its own colour, layer and linetype are never written.
class VertexObject : public EntityObject {
public:
    enum : int32_t { Vertex3D = 32, VertexMesh = 64, VertexFace = 128 };

    int32_t m_nVertexFlags = 0;

protected:
    explicit VertexObject(int32_t flags) : EntityObject(KindVertex, "VERTEX", Unnamed{}), m_nVertexFlags(flags) {}
};

class Polyline3dVertex : public VertexObject {
public:
    Polyline3dVertex(int32_t flags, const Tensa::Vector3f& point) : VertexObject(flags), m_point(point) {}
    void Transform(const Tensa::AffineTransformation3d& t) override;

    Tensa::Vector3f m_point;
};

class Polyline2dVertex : public Polyline3dVertex {
public:
    Polyline2dVertex(const Tensa::Vector3f& point, float startWidth, float endWidth, float bulge)
        : Polyline3dVertex(0, point), m_fStartWidth(startWidth), m_fEndWidth(endWidth), m_fBulge(bulge)
    {}

    float m_fStartWidth; // full widths: left plus right
    float m_fEndWidth;
    float m_fBulge;
};

// A face record of a polyface mesh: vertex numbers from 1, 0 for none.
class PolyfaceMeshFace : public VertexObject {
public:
    // From the mesh's own indices, counted from 0 (-1 for none).
    explicit PolyfaceMeshFace(const int16_t (&indices)[4]) : VertexObject(VertexFace)
    {
        // Counted in 32 bits so that the last index of a full mesh does not wrap.
        for (int i = 0; i < 4; ++i) m_nIndices[i] = int32_t(indices[i]) + 1;
    }

    int32_t m_nIndices[4];
};

class SequenceEnd : public DxfObject {
public:
    SequenceEnd();

    std::wstring m_strLayer;
};

class PolylineObject : public EntityObject {
public:
    enum : int32_t { FlagClosed = 1, Flag3D = 8, FlagPolygonMesh = 16, FlagClosedN = 32, FlagPolyfaceMesh = 64 };

    explicit PolylineObject(const CDxfLine& line);
    explicit PolylineObject(const DxfPolyline& polyline);
    // A 3D polyline through world points, with the colour, layer and linetype
    // of another entity object: how a release without that entity keeps it.
    PolylineObject(const EntityObject& style, const std::vector<Tensa::Vector3d>& points);
    // Every vertex, every face, the end marker, then the polyline itself.
    uint32_t AssignHandles(uint32_t next) override;
    void Transform(const Tensa::AffineTransformation3d& t) override;
    // None of the flags 3D, polygon mesh, polyface mesh: the vertices lie in
    // the plane of the extrusion at the elevation.
    bool IsTwoDimensional() const { return (m_nFlags & (Flag3D | FlagPolygonMesh | FlagPolyfaceMesh)) == 0; }

    int32_t m_nFlags = 0;
    int32_t m_nM = 0;
    int32_t m_nN = 0;
    util::RefVector<Polyline3dVertex> m_vertices; // 2D vertices are Polyline2dVertex
    util::RefVector<PolyfaceMeshFace> m_faces;
    util::ref_ptr<SequenceEnd> m_end;
    Tensa::Vector3f m_extrusion{0.0f, 0.0f, 1.0f};
    float m_fThickness = 0.0f;
    float m_fElevation = 0.0f;

private:
    // The first steps both constructors share; returns the vertex count.
    size_t Begin(const CDxfLine& line);
    void AddPlaneVertices(const CDxfLine& line, size_t count);
    void Add3dVertices(const CDxfLine& line, size_t count, int32_t flags);
};

} // namespace dxfout
} // namespace Zeichna
