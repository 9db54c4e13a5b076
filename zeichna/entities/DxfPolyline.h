#pragma once
// The mesh form of the DXF polyline: a polygon mesh (a grid of M x N
// vertices, closed in either direction) or a polyface mesh (faces of three or
// four vertex indices whose edges can be hidden one by one). The vertices are
// the line's points in world coordinates; the mesh kind lives in the line's
// kind flags. Line, triangle and normal index lists are built on demand for
// drawing and picking and dropped by every change they depend on.
#include "zeichna/entities/DxfLine.h"

#include <cstdint>

namespace Zeichna {

// One polyface face: vertex indices from 0; a fourth index below 0 makes it a
// triangle.
struct Face {
    int16_t v[4] = {0, 0, 0, -1};
    bool IsTriangle() const { return v[3] < 0; }
};

class DxfPolyline : public CDxfLine {
    FW_DECLARE_SERIAL(DxfPolyline)

public:
    // Kind bits beyond the line's own.
    enum : uint32_t {
        KindClosedM = 0x01,
        KindClosedN = 0x20,
        KindPLineGen = 0x80,
        KindReverseNormals = 0x200,
        KindTwoSidedLighting = 0x400,
    };
    enum PropertyId : int {
        PropClosedM = 3101,
        PropClosedN = 3102,
        PropCountM = 3103,
        PropCountN = 3104,
        PropVertexCount = 3105,
        PropFaceCount = 3106,
        PropFaces = 3107,
        PropEdgeFlags = 3108,
        PropReverseNormals = 3109,
        PropCreaseAngle = 3110,
        PropTwoSidedLighting = 3111,
    };
    // Indices are 16-bit.
    static constexpr size_t kMaxVertices = 32767;

    DxfPolyline();
    // A 3D polyline.
    DxfPolyline(const Tensa::Vector3f* points, size_t count, bool closed);
    // A polygon mesh of M rows of N vertices, in row order.
    DxfPolyline(const Tensa::Vector3f* points, int32_t m, int32_t n, bool closedM, bool closedN);
    // A polyface mesh.
    DxfPolyline(const Tensa::Vector3f* points, size_t count, const Face* faces, size_t faceCount);
    // The derived lists start empty; the edge flags go with the faces.
    DxfPolyline(const DxfPolyline& other);
    ~DxfPolyline() override = default;

    util::RefBase* Clone(const util::CopyOp&) const override { return new DxfPolyline(*this); }

    bool IsMesh() const { return (m_nFlags2 & (KindPolygonMesh | KindPolyfaceMesh)) != 0; }
    bool IsPolygonMesh() const { return (m_nFlags2 & KindPolygonMesh) != 0; }
    bool IsPolyfaceMesh() const { return (m_nFlags2 & KindPolyfaceMesh) != 0; }
    bool IsClosedM() const { return (m_nFlags2 & KindClosedM) != 0; }
    bool IsClosedN() const { return (m_nFlags2 & KindClosedN) != 0; }
    bool IsPLineGen() const { return (m_nFlags2 & KindPLineGen) != 0; }
    bool IsReverseNormals() const { return (m_nFlags2 & KindReverseNormals) != 0; }
    bool IsTwoSidedLighting() const { return (m_nFlags2 & KindTwoSidedLighting) != 0; }
    int32_t GetVertexCountM() const { return m_nM; }
    int32_t GetVertexCountN() const { return m_nN; }
    double GetCreaseAngle() const { return m_dCreaseAngle; }
    size_t GetNumFaces() const { return m_faces.Size(); }
    const Face& GetFace(size_t i) const { return m_faces[i]; }
    util::PodVector<Face> GetFaces() const { return m_faces; }
    uint8_t GetEdgeFlags(size_t i) const { return i < m_edgeFlags.Size() ? m_edgeFlags[i] : 0; }
    size_t GetNumEdgeFlags() const { return m_edgeFlags.Size(); }

    void SetClosedM(bool on);
    void SetClosedN(bool on);
    void SetReverseNormals(bool on);
    void SetTwoSidedLighting(bool on);
    // Held to [0, pi].
    void SetCreaseAngle(double angle);
    void SetPLineGen(bool on);
    void SetEdgeFlags(size_t i, uint8_t flags);
    void AddFace(const Face& face);
    // Faces are edited through the DXF reader only.
    void SetFace(size_t, const Face&) {}
    void RemoveFace(size_t) {}
    void RemveAllFaces() {}

    void ClearCaches();
    // The derived lists as they stand (empty until drawing or picking
    // needs them).
    const util::PodVector<int16_t>& GetLineIndices() const { return m_lineIndices; }
    const util::PodVector<int16_t>& GetTriangleIndices() const { return m_triangleIndices; }
    const util::PodVector<int16_t>& GetNormalIndices() const { return m_normalIndices; }
    const util::PodVector<Tensa::Vector3f>& GetMeshNormals() const { return m_normals; }
    // Builds the lists that are empty, as drawing does.
    void BuildLineIndices() const;
    void BuildTriangles() const;

    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    void Draw3D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    bool GetPickExtent(PickExtent& extent) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& from, const Tensa::Vector3f& to, const fRect& rect,
                  uint16_t axes) override;
    void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    dxfout::EntityObject* DxfOut() const override;
    void PropertyChanged(int id, uint64_t index) override;
    void Serialize(fw::CArchive& ar) override;

private:
    void SetKindBit(uint32_t bit, bool on, int id);
    void MakePMeshLineIndices() const;
    void MakePMeshTriangleIndices() const;
    void MakePFaceLineIndices() const;
    void MakePFaceTriangleIndices() const;
    void MakeNormals() const;
    // The polygon mesh's counts agree with its vertices and fit the indices.
    bool GridFits() const;
    bool FaceFits(const Face& face) const;

    util::PodVector<Face> m_faces;
    util::PodVector<uint8_t> m_edgeFlags;
    int32_t m_nSpareA = 0;
    int32_t m_nM = 0;
    int32_t m_nN = 0;
    int32_t m_nSpareB = 0;
    int32_t m_nSpareC = 0;
    mutable util::PodVector<int16_t> m_lineIndices;
    mutable util::PodVector<int16_t> m_triangleIndices;
    mutable util::PodVector<int16_t> m_normalIndices;
    mutable util::PodVector<Tensa::Vector3f> m_normals;
    double m_dCreaseAngle = 0.0; // radians, 0 gives flat shading
};

} // namespace Zeichna
