/*
 * Checks how X file meshes are loaded, created, cloned, joined by adjacency and optimised, using a
 * recording device. The loading tests hand file text or bytes to one fixture method, which writes
 * a temporary file, loads it and copies the locked buffers into plain vectors, so the assertions
 * compare values and hold no locks. The other tests create a mesh of a given vertex format, fill
 * its buffers between lock and unlock, run an operation and read the result back the same way.
 * Vertex data is read as floats, so the offsets in the assertions follow from each mesh's format.
 */
#include "platform/d3d/D3DX9Mesh.h"
#include "platform/d3d/RecordingDevice.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XFileBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using d3d::ComPtr;

// The status starts as a failure and the vectors start empty. A failed load leaves the vectors
// empty, so a test must check hr before it indexes them.
struct Loaded {
    HRESULT hr = E_FAIL;
    ComPtr<ID3DXMesh> mesh;
    ComPtr<ID3DXBuffer> materials, adjacency;
    DWORD numMaterials = 0;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    std::vector<DWORD> attributes;
    std::vector<D3DXATTRIBUTERANGE> table;
};

struct MeshLoad : ::testing::Test {
    ComPtr<d3d::RecordingDevice> device = ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    test_support::TempFolder folder;

    Loaded Load(const std::string& bytes, DWORD options = D3DXMESH_SYSTEMMEM)
    {
        folder.Write("m.x", bytes);
        Loaded l;
        l.hr = D3DXLoadMeshFromXW(folder.Wide("m.x").c_str(), options, device.get(), l.adjacency.Out(),
                                  l.materials.Out(), nullptr, &l.numMaterials, l.mesh.Out());
        // A failed load gives no mesh to lock. The outputs go back as the loader left them, which
        // lets the bad-file test check that they are null.
        if (FAILED(l.hr)) return l;
        ID3DXMesh* m = l.mesh.get();
        void* p = nullptr;
        m->LockVertexBuffer(D3DLOCK_READONLY, &p);
        // Vertex count times stride is the size in bytes, and a quarter of that the number of
        // floats: the cube's 8 vertices of 12 bytes give 24. A format with normals has 6 floats
        // per vertex.
        l.vertices.resize(m->GetNumVertices() * m->GetNumBytesPerVertex() / 4);
        std::memcpy(l.vertices.data(), p, l.vertices.size() * 4);
        m->UnlockVertexBuffer();
        m->LockIndexBuffer(D3DLOCK_READONLY, &p);
        // The mesh's options, not the options asked for, decide the element width. Both widths are
        // widened to 32 bits, so the tests compare indices without caring how they were stored.
        for (DWORD i = 0; i < m->GetNumFaces() * 3; ++i)
            l.indices.push_back((m->GetOptions() & D3DXMESH_32BIT) ? static_cast<uint32_t*>(p)[i]
                                                                   : static_cast<uint16_t*>(p)[i]);
        m->UnlockIndexBuffer();
        DWORD* a = nullptr;
        m->LockAttributeBuffer(D3DLOCK_READONLY, &a);
        l.attributes.assign(a, a + m->GetNumFaces());
        m->UnlockAttributeBuffer();
        DWORD n = 0;
        // The first call, with a null table, only asks for the number of ranges; the second fills
        // the vector sized from it.
        m->GetAttributeTable(nullptr, &n);
        l.table.resize(n);
        m->GetAttributeTable(l.table.data(), &n);
        return l;
    }
};

TEST_F(MeshLoad, CubeFansQuadsSortsAttributesAndKeepsMaterials)
{
    const Loaded l = Load(test_support::kCubeText);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.mesh->GetFVF(), D3DFVF_XYZ);
    EXPECT_EQ(l.mesh->GetNumVertices(), 8u);
    EXPECT_EQ(l.mesh->GetNumFaces(), 12u);
    // Vertex 6 (1, 1, 1) moved by the frame's (1, 2, 3).
    EXPECT_EQ(std::vector<float>(l.vertices.begin() + 18, l.vertices.begin() + 21), (std::vector<float>{2, 3, 4}));
    // Quad 0, 3, 2, 1 fans into (0, 3, 2) and (0, 2, 1).
    EXPECT_EQ(std::vector<uint32_t>(l.indices.begin(), l.indices.begin() + 6),
              (std::vector<uint32_t>{0, 3, 2, 0, 2, 1}));
    // Each quad passes its material on to both of its triangles, so three quads per material make
    // six faces of 0 followed by six of 1. The second range below therefore starts at face 6.
    EXPECT_EQ(l.attributes, (std::vector<DWORD>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
    ASSERT_EQ(l.table.size(), 2u);
    EXPECT_EQ(l.table[1].AttribId, 1u);
    EXPECT_EQ(l.table[1].FaceStart, 6u);
    EXPECT_EQ(l.table[1].FaceCount, 6u);
    ASSERT_EQ(l.numMaterials, 2u);
    const auto* mats = static_cast<const D3DXMATERIAL*>(l.materials->GetBufferPointer());
    EXPECT_EQ(mats[0].MatD3D.Diffuse.r, 1.0f);
    EXPECT_EQ(mats[0].MatD3D.Power, 5.0f);
    // A material without a texture has a null name, not an empty one.
    EXPECT_EQ(mats[0].pTextureFilename, nullptr);
    EXPECT_EQ(mats[1].MatD3D.Diffuse.a, 0.5f);
    ASSERT_NE(mats[1].pTextureFilename, nullptr);
    EXPECT_STREQ(mats[1].pTextureFilename, "tex\\blue.png");
    // A closed cube: every triangle has three neighbours.
    const auto* adj = static_cast<const DWORD*>(l.adjacency->GetBufferPointer());
    // Twelve faces with three edges each give 36 entries. An open edge is marked 0xFFFFFFFF, so
    // the one bound rejects both open edges and face numbers out of range.
    for (DWORD i = 0; i < 36; ++i) EXPECT_LT(adj[i], 12u) << i;
}

TEST_F(MeshLoad, BinaryCubesLoadAsTheText)
{
    const Loaded text = Load(test_support::kCubeText);
    // The same cube is stored once with single and once with double precision numbers; both must
    // end up as the floats the text gives.
    for (const bool doubles : {false, true}) {
        SCOPED_TRACE(doubles);
        const Loaded bin = Load(test_support::CubeBinary(doubles));
        ASSERT_EQ(bin.hr, S_OK);
        EXPECT_EQ(bin.vertices, text.vertices);
        EXPECT_EQ(bin.indices, text.indices);
        EXPECT_EQ(bin.attributes, text.attributes);
        EXPECT_EQ(bin.numMaterials, text.numMaterials);
        // The range structure consists of DWORDs only and has no padding, so comparing bytes
        // compares the fields.
        EXPECT_EQ(std::memcmp(&bin.table[0], &text.table[0], sizeof(D3DXATTRIBUTERANGE) * 2), 0);
    }
}

TEST_F(MeshLoad, SplitsVerticesWhereFacesGiveOtherNormals)
{
    // A folded quad: two triangles sharing the edge 0-2, each with its own normal.
    const Loaded l = Load(R"(xof 0303txt 0032
Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;1;; 2; 3;0,1,2;, 3;0,2,3;;
  MeshNormals { 2; 0;0;2;, 0;-1;0;; 2; 3;0,0,0;, 3;1,1,1;; } }
)");
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL);
    // Vertices 0 and 2 are used with both normals and need a second copy each, so 4 becomes 6.
    // Vertices 1 and 3 belong to one triangle and stay single.
    ASSERT_EQ(l.mesh->GetNumVertices(), 6u);
    // The copies are appended: 4 stands for 0 and 5 for 2. The second triangle (0, 2, 3) thus
    // becomes (4, 5, 3), and vertex 3 keeps its number.
    EXPECT_EQ(l.indices, (std::vector<uint32_t>{0, 1, 2, 4, 5, 3}));
    // Normals come unit length; the split copies keep their positions.
    EXPECT_EQ(l.vertices[0 * 6 + 5], 1.0f);
    // Six floats per vertex, position in 0 to 2 and normal in 3 to 5: 4 * 6 + 0 is the x of vertex
    // 4, and 4 * 6 + 4 its normal's y.
    EXPECT_EQ(l.vertices[4 * 6 + 0], 0.0f);
    EXPECT_EQ(l.vertices[4 * 6 + 4], -1.0f);
    EXPECT_EQ(l.vertices[5 * 6 + 0], 1.0f);
    EXPECT_EQ(l.vertices[5 * 6 + 1], 1.0f);
    EXPECT_EQ(l.vertices[3 * 6 + 4], -1.0f);
}

TEST_F(MeshLoad, BadFilesGiveTheLoadErrorAndNothingElse)
{
    const std::string cube = test_support::kCubeText;
    // One input is the cube's text cut off after a third, the other has a header that announces
    // compressed text but no compressed data behind it.
    for (const std::string& bytes : {cube.substr(0, cube.size() / 3), std::string("xof 0303tzip0032 rest")}) {
        Loaded l = Load(bytes);
        EXPECT_EQ(l.hr, D3DXERR_INVALIDDATA);
        EXPECT_FALSE(l.mesh);
        EXPECT_FALSE(l.materials);
        EXPECT_FALSE(l.adjacency);
        EXPECT_EQ(l.numMaterials, 0u);
    }
    // This file is well formed but holds no mesh, which is reported with its own code and not as
    // invalid data.
    Loaded empty = Load("xof 0303txt 0032\nHeader { 1; 0; 1; }\n");
    EXPECT_EQ(empty.hr, D3DXERR_LOADEDMESHASNODATA);
    EXPECT_FALSE(empty.mesh);
}

TEST(MeshCreate, SixteenBitIndicesReachNoFurtherThan65535Vertices)
{
    ComPtr<d3d::RecordingDevice> device = ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    ComPtr<ID3DXMesh> mesh;
    // A 16-bit index cannot address 70000 vertices, so creation is refused unless 32-bit indices
    // are asked for.
    EXPECT_EQ(D3DXCreateMeshFVF(1, 70000, 0, D3DFVF_XYZ, device.get(), mesh.Out()), D3DERR_INVALIDCALL);
    EXPECT_EQ(
        D3DXCreateMeshFVF(1, 70000, D3DXMESH_32BIT, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, device.get(), mesh.Out()),
        S_OK);
    // Position 12, normal 12 and one texture coordinate pair 8 bytes make 32.
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
}

TEST(MeshClone, CopiesTheSharedPartsIntoTheNewFormatAndIndexWidth)
{
    ComPtr<d3d::RecordingDevice> device = ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    ComPtr<ID3DXMesh> mesh, clone;
    // Vertex i: position (i, 10 + i, 20 + i), normal (0, 0, 1), colour 0xFF00000i, uv (0.5 i, 1).
    ASSERT_EQ(
        D3DXCreateMeshFVF(1, 3, 0, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, device.get(), mesh.Out()),
        S_OK);
    void* p = nullptr;
    mesh->LockVertexBuffer(0, &p);
    for (uint32_t i = 0; i < 3; ++i) {
        // The stride is 36 bytes: position at 0, normal at 12, colour at 24 and texture
        // coordinates at 28. The order is fixed by the vertex format, not by the order of the
        // flags.
        auto* v = static_cast<uint8_t*>(p) + i * 36;
        const float f[6] = {float(i), 10.0f + i, 20.0f + i, 0, 0, 1};
        const uint32_t colour = 0xFF000000u + i;
        const float uv[2] = {0.5f * i, 1};
        std::memcpy(v, f, 24);
        std::memcpy(v + 24, &colour, 4);
        std::memcpy(v + 28, uv, 8);
    }
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(0, &p);
    const uint16_t idx[3] = {2, 0, 1};
    std::memcpy(p, idx, sizeof idx);
    mesh->UnlockIndexBuffer();
    // Attribute 3 covers one face from face 0 and three vertices from vertex 0. An id other than 0
    // shows that the clone takes over the table and does not build a default one.
    const D3DXATTRIBUTERANGE range{3, 0, 1, 0, 3};
    ASSERT_EQ(mesh->SetAttributeTable(&range, 1), S_OK);

    ASSERT_EQ(
        mesh->CloneMeshFVF(D3DXMESH_32BIT | D3DXMESH_SYSTEMMEM, D3DFVF_XYZ | D3DFVF_TEX1, device.get(), clone.Out()),
        S_OK);
    // Without normal and colour, 12 + 8 = 20 bytes are left, or five floats per vertex. The
    // texture coordinates move from byte 28 to byte 12, so a plain copy of the vertex bytes would
    // fail the checks below.
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 20u);
    EXPECT_EQ(clone->GetOptions() & D3DXMESH_32BIT, DWORD(D3DXMESH_32BIT));
    clone->LockVertexBuffer(D3DLOCK_READONLY, &p);
    const auto* v = static_cast<const float*>(p);
    EXPECT_EQ(v[5 * 2 + 1], 12.0f) << "vertex 2's y";
    EXPECT_EQ(v[5 * 2 + 3], 1.0f) << "vertex 2's u";
    clone->UnlockVertexBuffer();
    clone->LockIndexBuffer(D3DLOCK_READONLY, &p);
    EXPECT_EQ(std::vector<uint32_t>(static_cast<const uint32_t*>(p), static_cast<const uint32_t*>(p) + 3),
              (std::vector<uint32_t>{2, 0, 1}));
    clone->UnlockIndexBuffer();
    DWORD n = 0;
    D3DXATTRIBUTERANGE got{};
    clone->GetAttributeTable(nullptr, &n);
    ASSERT_EQ(n, 1u);
    clone->GetAttributeTable(&got, &n);
    EXPECT_EQ(got.AttribId, 3u);

    // Back to 16 bits with a part the source lacks: zero.
    ComPtr<ID3DXMesh> narrow;
    ASSERT_EQ(clone->CloneMeshFVF(0, D3DFVF_XYZ | D3DFVF_NORMAL, device.get(), narrow.Out()), S_OK);
    narrow->LockVertexBuffer(D3DLOCK_READONLY, &p);
    // Vertex 1 starts at float 6, so this is its z, 20 + 1. The normal's z three floats on is 0,
    // although the first mesh had 1 there: the clone in between had dropped the normals.
    EXPECT_EQ(static_cast<const float*>(p)[6 + 2], 21.0f);
    EXPECT_EQ(static_cast<const float*>(p)[6 + 5], 0.0f);
    narrow->UnlockVertexBuffer();

    ComPtr<ID3DXMesh> big, tooNarrow;
    ASSERT_EQ(D3DXCreateMeshFVF(1, 70000, D3DXMESH_32BIT, D3DFVF_XYZ, device.get(), big.Out()), S_OK);
    // Narrowing the indices is refused when the vertex count is too large for 16 bits, and the
    // output stays null.
    EXPECT_EQ(big->CloneMeshFVF(0, D3DFVF_XYZ, device.get(), tooNarrow.Out()), D3DERR_INVALIDCALL);
    EXPECT_FALSE(tooNarrow);
}

} // namespace

namespace {

TEST(MeshAdjacency, NearlyEqualPositionsJoinFaces)
{
    ComPtr<d3d::RecordingDevice> device = ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    ComPtr<ID3DXMesh> mesh;
    // Two triangles of a square with their own copies of the diagonal's ends,
    // one copy off by 0.00005 and a third triangle far away.
    ASSERT_EQ(D3DXCreateMeshFVF(3, 9, 0, D3DFVF_XYZ, device.get(), mesh.Out()), S_OK);
    const float v[9][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1.00005f, 0},
                           {0, 1, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
    void* p = nullptr;
    mesh->LockVertexBuffer(0, &p);
    std::memcpy(p, v, sizeof v);
    mesh->UnlockVertexBuffer();
    const uint16_t idx[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    mesh->LockIndexBuffer(0, &p);
    std::memcpy(p, idx, sizeof idx);
    mesh->UnlockIndexBuffer();
    DWORD adj[9];
    ASSERT_EQ(mesh->GenerateAdjacency(0.0001f, adj), S_OK);
    // Each face has three entries, entry k for the edge from corner k to the next. The diagonal is
    // the last edge of face 0 and the first of face 1, so entry 2 names face 1 and entry 3 names
    // face 0. The gap of 0.00005 is within the 0.0001 allowed.
    EXPECT_EQ(std::vector<DWORD>(adj, adj + 9), (std::vector<DWORD>{0xFFFFFFFF, 0xFFFFFFFF, 1, 0, 0xFFFFFFFF,
                                                                    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
    // Closer than the gap, the copies stay apart.
    ASSERT_EQ(mesh->GenerateAdjacency(0.00001f, adj), S_OK);
    EXPECT_EQ(adj[2], 0xFFFFFFFFu);
    EXPECT_EQ(mesh->GenerateAdjacency(0.0001f, nullptr), D3DERR_INVALIDCALL);
}

} // namespace

namespace {

TEST(MeshOptimize, SortsFacesByAttributeAndDropsUnusedVertices)
{
    ComPtr<d3d::RecordingDevice> device = ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    ComPtr<ID3DXMesh> mesh;
    ASSERT_EQ(D3DXCreateMeshFVF(4, 6, 0, D3DFVF_XYZ, device.get(), mesh.Out()), S_OK);
    // Vertex i at (i, 0, 0); vertex 1 is used by no face.
    void* p = nullptr;
    mesh->LockVertexBuffer(0, &p);
    for (int i = 0; i < 6; ++i) {
        const float v[3] = {float(i), 0, 0};
        std::memcpy(static_cast<float*>(p) + i * 3, v, sizeof v);
    }
    mesh->UnlockVertexBuffer();
    // Four triangles fan around vertex 2, which each has as its middle corner.
    const uint16_t idx[12] = {0, 2, 3, 3, 2, 4, 4, 2, 5, 5, 2, 0};
    mesh->LockIndexBuffer(0, &p);
    std::memcpy(p, idx, sizeof idx);
    mesh->UnlockIndexBuffer();
    DWORD* attr = nullptr;
    mesh->LockAttributeBuffer(0, &attr);
    const DWORD attributes[4] = {1, 0, 1, 0};
    std::memcpy(attr, attributes, sizeof attributes);
    mesh->UnlockAttributeBuffer();
    // Neighbours are given for the middle edge of each face, leading round the fan from 0 to 1, 2,
    // 3 and back to 0.
    const DWORD adjIn[12] = {~0u, 1, ~0u, ~0u, 2, ~0u, ~0u, 3, ~0u, ~0u, 0, ~0u};

    DWORD adjOut[12], faceRemap[4];
    ComPtr<ID3DXBuffer> vertexRemap;
    ASSERT_EQ(
        mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_COMPACT, adjIn, adjOut, faceRemap, vertexRemap.Out()),
        S_OK);
    // The table maps new faces to old ones. Faces 1 and 3 have attribute 0 and come first, then 0
    // and 2; within an attribute the old order is kept.
    EXPECT_EQ(std::vector<DWORD>(faceRemap, faceRemap + 4), (std::vector<DWORD>{1, 3, 0, 2}));
    ASSERT_EQ(mesh->GetNumVertices(), 5u);
    const auto* remap = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
    // Numbered as the sorted faces meet them: 3, 2, 4, 5, 0.
    EXPECT_EQ(std::vector<DWORD>(remap, remap + 5), (std::vector<DWORD>{3, 2, 4, 5, 0}));
    mesh->LockIndexBuffer(D3DLOCK_READONLY, &p);
    const auto* out = static_cast<const uint16_t*>(p);
    // Old face 1 (3, 2, 4) becomes (0, 1, 2), and old face 3 (5, 2, 0) becomes (3, 1, 4), numbered
    // through the inverse of the vertex remap.
    EXPECT_EQ(std::vector<uint16_t>(out, out + 6), (std::vector<uint16_t>{0, 1, 2, 3, 1, 4}));
    mesh->UnlockIndexBuffer();
    mesh->LockVertexBuffer(D3DLOCK_READONLY, &p);
    EXPECT_EQ(static_cast<const float*>(p)[4 * 3], 0.0f); // new vertex 4 is old vertex 0
    EXPECT_EQ(static_cast<const float*>(p)[3 * 3], 5.0f);
    mesh->UnlockVertexBuffer();
    // Old face 1's neighbour across its middle edge was old face 2, now face 3.
    EXPECT_EQ(adjOut[1], 3u);
    // Rows move with their faces and the values in them are renumbered too: new face 3 is old face
    // 2, whose neighbour, old face 3, is now face 1.
    EXPECT_EQ(adjOut[3 * 3 + 1], 1u);
    D3DXATTRIBUTERANGE table[2];
    DWORD n = 0;
    mesh->GetAttributeTable(nullptr, &n);
    ASSERT_EQ(n, 2u);
    mesh->GetAttributeTable(table, &n);
    EXPECT_EQ(table[0].AttribId, 0u);
    EXPECT_EQ(table[0].FaceCount, 2u);
    EXPECT_EQ(table[1].FaceStart, 2u);
    EXPECT_EQ(table[0].VertexStart, 0u);
    // The two faces of attribute 0 already use all five remaining vertices, from 0 to 4.
    EXPECT_EQ(table[0].VertexCount, 5u);
}

} // namespace
