#pragma once
// What a line hands to the DXF writer: a LINE for a plain two-point line, a
// POLYLINE with its vertices for every other line.
#include "zeichna/entities/DxfOutObjects.h"

#include <cstdint>
#include <vector>

namespace Zeichna {

class CDxfLine;
class DxfPolyline;

namespace dxfout {

class LineObject : public EntityObject {
public:
    static constexpr int kKind = 0;

    explicit LineObject(const CDxfLine& line);
    void Transform(const Tensa::AffineTransformation3d& t) override;

    Tensa::Vector3f m_start;
    Tensa::Vector3f m_end;
    Tensa::Vector3f m_extrusion{0.0f, 0.0f, 1.0f};
    float m_fThickness = 0.0f;
};

class PolylineObject : public EntityObject {
public:
    static constexpr int kKind = 1;
    enum : int32_t { FlagClosed = 1, Flag3D = 8, FlagPolygonMesh = 16, FlagClosedN = 32, FlagPolyfaceMesh = 64 };
    enum : int32_t { Vertex3D = 32, VertexMesh = 64, VertexFace = 128 };

    struct Vertex {
        Tensa::Vector3f point;
        int32_t flags = 0;
        // Full widths (left plus right) and the bulge of the piece that
        // starts here; 2D vertices only.
        float startWidth = 0.0f;
        float endWidth = 0.0f;
        float bulge = 0.0f;
    };

    // A face record of a polyface mesh: vertex numbers from 1, 0 for none.
    struct FaceRecord {
        int32_t v[4] = {0, 0, 0, 0};
        int32_t flags = VertexFace;
    };

    explicit PolylineObject(const CDxfLine& line);
    // A polygon or polyface mesh.
    explicit PolylineObject(const DxfPolyline& mesh);
    void Transform(const Tensa::AffineTransformation3d& t) override;

    int32_t m_nFlags = 0;
    int32_t m_nM = 0;
    int32_t m_nN = 0;
    std::vector<Vertex> m_vertices;
    std::vector<FaceRecord> m_faces;
    Tensa::Vector3f m_extrusion{0.0f, 0.0f, 1.0f};
    float m_fThickness = 0.0f;
    float m_fElevation = 0.0f;
};

} // namespace dxfout
} // namespace Zeichna
