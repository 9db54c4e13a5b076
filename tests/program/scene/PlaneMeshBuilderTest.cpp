/*
 * Plane grids are built as real D3DX meshes and checked through copies of their index and vertex
 * data. Build fills the fixture's mesh, indices and vertices together, and Pos and Facing read
 * those copies, so it has to run before either is used. Vertices are numbered row by row, and the
 * expected indices follow from that numbering.
 */
#include "program/scene/DxError.h"
#include "program/scene/PlaneMeshBuilder.h"
#include "tests/program/scene/DeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct PlaneGrid : test_scene::DeviceFixture {
    d3d::ComPtr<ID3DXMesh> mesh;
    std::vector<uint32_t> indices;
    std::vector<float> vertices;

    void Build(const dx::PlaneMeshBuilder& b)
    {
        // Adopt takes over the reference CreateMesh returns instead of adding a second one.
        mesh = d3d::ComPtr<ID3DXMesh>::Adopt(b.CreateMesh());
        void* p = nullptr;
        mesh->LockIndexBuffer(D3DLOCK_READONLY, &p);
        indices.clear();
        // Indices are widened to 32 bits here, so the tests compare them alike whichever size the
        // mesh uses.
        for (DWORD i = 0; i < mesh->GetNumFaces() * 3; ++i)
            indices.push_back((mesh->GetOptions() & D3DXMESH_32BIT) ? static_cast<uint32_t*>(p)[i]
                                                                    : static_cast<uint16_t*>(p)[i]);
        mesh->UnlockIndexBuffer();
        mesh->LockVertexBuffer(D3DLOCK_READONLY, &p);
        // The raw vertex bytes are taken as floats. A packed colour therefore sits in one float
        // slot as a bit pattern, not as a number.
        vertices.assign(static_cast<float*>(p),
                        static_cast<float*>(p) + mesh->GetNumVertices() * mesh->GetNumBytesPerVertex() / 4);
        mesh->UnlockVertexBuffer();
    }
    D3DXVECTOR3 Pos(uint32_t v) const
    {
        // The stride in floats depends on the vertex format, but the position comes first in each
        // format used here.
        const size_t s = mesh->GetNumBytesPerVertex() / 4;
        return {vertices[v * s], vertices[v * s + 1], vertices[v * s + 2]};
    }
    // The side a triangle faces: its normal along the plane's normal (+1) or against it (-1).
    float Facing(size_t face, const D3DXVECTOR3& n) const
    {
        // The cross product of two edges gives the triangle's normal, and the sign of its dot
        // product with n tells the side. For (0,0,0), (1,0,0), (0,1,0) it is (0,0,1), which gives
        // +1 against n = (0,0,1).
        const D3DXVECTOR3 a = Pos(indices[face * 3]), b = Pos(indices[face * 3 + 1]), c = Pos(indices[face * 3 + 2]);
        const D3DXVECTOR3 e1 = b - a, e2 = c - a;
        const D3DXVECTOR3 x(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        return std::copysign(1.0f, x.x * n.x + x.y * n.y + x.z * n.z);
    }
};

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

TEST_F(PlaneGrid, OneSegmentIsFourVerticesTwoTrianglesInThePlane)
{
    dx::PlaneMeshBuilder b;
    b.m_plane = {0, 0, 1, -5}; // z = 5
    b.m_fSize1 = 2, b.m_fSize2 = 4;
    b.m_fTiling1 = 3, b.m_fTiling2 = 2;
    Build(b);
    EXPECT_EQ(mesh->GetNumVertices(), 4u);
    EXPECT_EQ(mesh->GetNumFaces(), 2u);
    EXPECT_FALSE(mesh->GetOptions() & D3DXMESH_32BIT);
    // Vertices 0 and 1 form the first row, 2 and 3 the second. Both triangles start in the second
    // row and share the edge from 0 to 3.
    EXPECT_EQ(indices, (std::vector<uint32_t>{2, 0, 3, 3, 0, 1}));
    for (uint32_t v = 0; v < 4; ++v) EXPECT_FLOAT_EQ(Pos(v).z, 5.0f) << v;
    EXPECT_FLOAT_EQ(Distance(Pos(0), Pos(1)), 2.0f);
    EXPECT_FLOAT_EQ(Distance(Pos(0), Pos(2)), 4.0f);
    // Centred on the point of the plane nearest the origin.
    EXPECT_NEAR(Pos(0).x + Pos(3).x, 0.0f, 1e-6);
    // Vertex 3 (i = 1, j = 1): normal (0, 0, 1), u = 3, v = 1 - 2.
    EXPECT_EQ(std::vector<float>(vertices.begin() + 3 * 8 + 3, vertices.begin() + 4 * 8),
              (std::vector<float>{0, 0, 1, 3, -1}));
    // The two triangles must face the same way; which way is left open.
    EXPECT_EQ(Facing(0, {0, 0, 1}), Facing(1, {0, 0, 1}));
}

TEST_F(PlaneGrid, TwoSidedRepeatsTheTrianglesTurned)
{
    dx::PlaneMeshBuilder b;
    b.m_plane = {0, 1, 0, 0};
    // Two segments by the default one make 2 quads, so 4 triangles a side and 8 in all.
    b.m_nSegments1 = 2;
    b.m_bTwoSided = true;
    Build(b);
    ASSERT_EQ(mesh->GetNumFaces(), 8u);
    const float front = Facing(0, {0, 1, 0});
    // The first half faces one way and the second half the other, so the turned copies follow the
    // whole front side.
    for (size_t f = 0; f < 8; ++f) EXPECT_EQ(Facing(f, {0, 1, 0}), f < 4 ? front : -front) << f;
}

TEST_F(PlaneGrid, LargeGridsTakeWideIndicesAndDrawEveryTriangle)
{
    dx::PlaneMeshBuilder b;
    // 301 * 301 = 90601 vertices are more than 16-bit indices can reach, and 300 * 300 * 2 =
    // 180000 triangles.
    b.m_nSegments1 = b.m_nSegments2 = 300;
    // Position and colour take 16 bytes, or 4 floats, so the last vertex's colour is at 90600 * 4
    // + 3.
    b.m_dwFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
    b.m_diffuse = 0xFF336699u;
    Build(b);
    EXPECT_EQ(mesh->GetNumVertices(), 90601u);
    EXPECT_EQ(mesh->GetNumFaces(), 180000u);
    EXPECT_TRUE(mesh->GetOptions() & D3DXMESH_32BIT);
    // The last quad: R0 = 299 * 301 + 299, R1 = R0 + 301.
    EXPECT_EQ(std::vector<uint32_t>(indices.end() - 6, indices.end()),
              (std::vector<uint32_t>{90599, 90298, 90600, 90600, 90298, 90299}));
    std::vector<int> used(90601);
    for (const uint32_t i : indices) ++used[i];
    // A wrapped or truncated index would leave high vertices unused. ASSERT stops at the first one
    // instead of reporting thousands.
    for (size_t v = 0; v < used.size(); ++v) ASSERT_GT(used[v], 0) << v;
    uint32_t colour;
    // Copying the bits avoids a conversion from float, which would change the colour.
    std::memcpy(&colour, &vertices[90600 * 4 + 3], 4);
    EXPECT_EQ(colour, 0xFF336699u);
}

TEST_F(PlaneGrid, EmptyGridIsRefused)
{
    dx::PlaneMeshBuilder b;
    b.m_nSegments2 = 0;
    EXPECT_THROW(b.CreateMesh(), dx::DxError);
}

} // namespace
