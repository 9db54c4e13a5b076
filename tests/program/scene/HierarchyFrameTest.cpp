/*
 * Checks the allocator that D3DX calls while loading a mesh hierarchy. Frames and mesh containers
 * must own copies of the names, materials and adjacency they are given, and hold their own
 * reference to the mesh. The tests change the source buffers after creation and read the mesh's
 * reference count to prove it.
 */
#include "platform/d3d/RecordingDevice.h"
#include "program/scene/HierarchyFrame.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using d3d::ComPtr;

TEST(AllocateHierarchy, FramesStartAsIdentityWithTheirOwnCopyOfTheName)
{
    dx::AllocateHierarchy alloc;
    char name[] = "arm";
    D3DXFRAME* frame = nullptr;
    ASSERT_EQ(alloc.CreateFrame(name, &frame), S_OK);
    // Changes the caller's buffer, which would show through if the frame had kept the pointer.
    name[0] = 'x';
    EXPECT_STREQ(frame->Name, "arm");
    EXPECT_EQ(frame->TransformationMatrix.m[3][3], 1.0f);
    EXPECT_EQ(frame->TransformationMatrix.m[0][1], 0.0f);
    EXPECT_EQ(frame->pFrameFirstChild, nullptr);
    auto* ours = static_cast<dx::HierarchyFrame*>(frame);
    EXPECT_EQ(ours->m_pParentFrame, nullptr);
    EXPECT_EQ(ours->m_pSceneNode, nullptr);
    EXPECT_EQ(alloc.DestroyFrame(frame), S_OK);
    ASSERT_EQ(alloc.CreateFrame("", &frame), S_OK);
    // An empty name is stored as null, so code that reads a frame's name has to allow for that.
    EXPECT_EQ(frame->Name, nullptr);
    alloc.DestroyFrame(frame);
}

TEST(AllocateHierarchy, ContainersCopyWhatTheyAreGivenAndRefuseOtherMeshKinds)
{
    ComPtr<d3d::RecordingDevice> device = ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    ComPtr<ID3DXMesh> mesh;
    ASSERT_EQ(D3DXCreateMeshFVF(2, 4, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, device.get(), mesh.Out()), S_OK);
    dx::AllocateHierarchy alloc;
    // Starts as a non-null value, so finding null after a refused call proves that the method
    // cleared it.
    D3DXMESHCONTAINER* out = reinterpret_cast<D3DXMESHCONTAINER*>(1);

    const D3DXMESHDATA none{D3DXMESHTYPE_MESH, nullptr};
    const D3DXMESHDATA progressive{D3DXMESHTYPE_PMESH, mesh.get()};
    EXPECT_EQ(alloc.CreateMeshContainer("m", nullptr, nullptr, nullptr, 0, nullptr, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(alloc.CreateMeshContainer("m", &none, nullptr, nullptr, 0, nullptr, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(alloc.CreateMeshContainer("m", &progressive, nullptr, nullptr, 0, nullptr, nullptr, &out), E_NOTIMPL);
    EXPECT_EQ(out, nullptr);

    char texture[] = "wood.png";
    D3DXMATERIAL materials[2] = {};
    materials[0].MatD3D.Diffuse.a = 0.5f;
    materials[1].pTextureFilename = texture;
    // Two triangles with three edges each; 0xFFFFFFFF marks an edge without a neighbour. Entry 0
    // says triangle 0 borders triangle 1, and entry 3 says the reverse.
    const DWORD adjacency[6] = {1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const D3DXMESHDATA data{D3DXMESHTYPE_MESH, mesh.get()};
    // Unnamed containers are taken: their meshes are named after the model.
    ASSERT_EQ(alloc.CreateMeshContainer("", &data, materials, nullptr, 2, adjacency, nullptr, &out), S_OK);
    EXPECT_EQ(out->Name, nullptr);
    EXPECT_EQ(out->pEffects, nullptr);
    ASSERT_EQ(out->NumMaterials, 2u);
    EXPECT_EQ(out->pMaterials[0].MatD3D.Diffuse.a, 0.5f);
    EXPECT_EQ(out->pMaterials[0].pTextureFilename, nullptr);
    texture[0] = 'x';
    EXPECT_STREQ(out->pMaterials[1].pTextureFilename, "wood.png");
    EXPECT_EQ(out->pAdjacency[3], 0u);
    EXPECT_NE(out->pAdjacency, adjacency);
    // AddRef returns the new count: the test's reference, the container's and this extra one.
    EXPECT_EQ(mesh->AddRef(), 3u) << "the container holds one reference";
    mesh->Release();
    EXPECT_EQ(alloc.DestroyMeshContainer(out), S_OK);
    // One less than before, so destroying the container gave back its reference.
    EXPECT_EQ(mesh->AddRef(), 2u);
    mesh->Release();
}

} // namespace
