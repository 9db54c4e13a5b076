/*
 * Checks how meshes are filled, loaded, shared by name, lost with the device and given materials.
 * Most tests start from a small mesh written by hand through its lock calls; one takes its
 * geometry from a plane builder instead. Loading turns that source data into sub-meshes and device
 * buffers, and unloading drops them while the source stays. Use counts on meshes and materials are
 * followed through each step, since they show whether every load is matched by a release. The last
 * test sets up a sub-mesh alone, without a mesh or device.
 */
#include "program/scene/DxError.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Mesh.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/PlaneMeshBuilder.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/Technique.h"
#include "program/scene/TextureUnitState.h"
#include "tests/program/scene/DeviceFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Members are destroyed in reverse order, so the group goes first, then the mesh manager, then the
// materials, and the device of the base fixture last.
struct Meshes : test_scene::DeviceFixture {
    dx::MaterialManager materials;
    dx::MeshManager meshes;
    dx::ResourceGroup group{dx::NameKey("General")};

    // Two quads side by side at x 0..1 and 1..2, one material each, written
    // with the second quad's faces first so that sorting by attribute shows.
    util::ref_ptr<dx::Mesh> TwoQuads(DWORD options)
    {
        // Four faces and six vertices: the quads share the edge between vertices 1 and 4, and each
        // quad is two triangles.
        auto mesh = meshes.CreateManual("quads", &group, 4, 6, D3DFVF_XYZ, options);
        const float v[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
        // Faces 0 and 1 use vertices 1, 2, 5, 4 (the right quad); faces 2 and 3 use 0, 1, 4, 3
        // (the left one).
        const uint16_t idx[12] = {1, 2, 5, 1, 5, 4, 0, 1, 4, 0, 4, 3};
        std::memcpy(mesh->LockVertexBuffer(0).pData, v, sizeof v);
        mesh->UnlockVertexBuffer();
        std::memcpy(mesh->LockIndexBuffer(0).pData, idx, sizeof idx);
        mesh->UnlockIndexBuffer();
        DWORD* attributes = mesh->LockAttributeBuffer(0).pData;
        // The value AddMaterial returns is the attribute id stored per face. The order of the
        // calls matters: "right" becomes id 0 and "left" id 1, and the tests rely on this.
        attributes[0] = attributes[1] = mesh->AddMaterial(materials.Create("right", &group).get());
        attributes[2] = attributes[3] = mesh->AddMaterial(materials.Create("left", &group).get());
        mesh->UnlockAttributeBuffer();
        return mesh;
    }
    static D3DINDEXBUFFER_DESC IndexDesc(const dx::Mesh& m)
    {
        D3DINDEXBUFFER_DESC d{};
        m.GetIndexBuffer()->GetDesc(&d);
        return d;
    }
};

TEST_F(Meshes, ManualMeshLoadsIntoSortedSubMeshesAndADeviceCopy)
{
    auto mesh = TwoQuads(D3DXMESHOPT_ATTRSORT | D3DXMESH_MANAGED);
    EXPECT_EQ(mesh->GetVertexSize(), 12u);
    // The data lives only in the mesh's own copy until Load makes the device buffers.
    EXPECT_EQ(mesh->GetVertexBuffer(), nullptr);
    mesh->Load();
    ASSERT_EQ(mesh->GetSubMeshCount(), 2u);
    const dx::SubMesh& right = mesh->GetSubMesh(0);
    const dx::SubMesh& left = mesh->GetSubMesh(1);
    EXPECT_EQ(right.m_nAttribId, 0u);
    EXPECT_EQ(left.m_nAttribId, 1u);
    // Sub-mesh 0 takes faces 0 and 1, so the left quad starts at face 2.
    EXPECT_EQ(left.m_nFaceStart, 2u);
    EXPECT_EQ(left.m_nFaceCount, 2u);
    EXPECT_EQ(right.m_nBoneCount, 0u);
    // Left quad: corners used 0,1,4, 0,4,3 -> x (0+1+1+0+1+0)/6, y (0+0+1+0+1+1)/6.
    EXPECT_FLOAT_EQ(left.m_centroid[0], 0.5f);
    EXPECT_FLOAT_EQ(left.m_centroid[1], 0.5f);
    // Corners 1, 2, 5, 1, 5, 4 give x (1+2+2+1+2+1)/6 = 1.5. Shared corners count once per use,
    // not once per vertex.
    EXPECT_FLOAT_EQ(right.m_centroid[0], 1.5f);

    ASSERT_NE(mesh->GetVertexBuffer(), nullptr);
    const D3DINDEXBUFFER_DESC d = IndexDesc(*mesh);
    EXPECT_EQ(d.Format, D3DFMT_INDEX16);
    EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
    // 4 faces x 3 indices x 2 bytes.
    EXPECT_EQ(d.Size, 24u);
    void* p = nullptr;
    ASSERT_EQ(mesh->GetVertexBuffer()->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    // Three floats per vertex, so element 15 is the x of vertex 5.
    EXPECT_EQ(static_cast<float*>(p)[3 * 5], 2.0f); // vertex 5 copied as written
    mesh->GetVertexBuffer()->Unlock();
    // Adjacency is freed once the device copy is made.
    EXPECT_EQ(mesh->GetAdjacency(), nullptr);

    dx::RenderOperation op;
    left.FillRenderOperation(op);
    // Draw calls count in indices, not faces: face start 2 x 3 = 6, and two faces make 6 indices.
    EXPECT_EQ(op.m_nStartIndex, 6u);
    EXPECT_EQ(op.m_nIndexCount, 6u);
    EXPECT_EQ(op.m_pIndexBuffer, mesh->GetIndexBuffer());
    EXPECT_EQ(op.m_pVertexBuffers[0], mesh->GetVertexBuffer());
    EXPECT_EQ(op.m_nStrides[0], 12u);
    EXPECT_NE(op.m_pVertexDeclaration, nullptr);
    EXPECT_EQ(op.m_nBlendMatrixCount, 0u);

    // Load takes one use of each sub-mesh's material, which Unload must give back, as checked
    // below.
    EXPECT_EQ(mesh->GetMaterial(0)->GetUseCount(), 1u);
    mesh->Unload();
    EXPECT_EQ(mesh->GetVertexBuffer(), nullptr);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
    EXPECT_EQ(mesh->GetMaterial(0)->GetUseCount(), 0u);
    // A manual mesh keeps its data and loads again.
    mesh->Load();
    EXPECT_EQ(mesh->GetSubMeshCount(), 2u);
}

TEST_F(Meshes, ByNameAndRefusals)
{
    auto a = TwoQuads(0);
    // A name already taken returns the existing mesh, and the new sizes of 1 and 3 are ignored.
    EXPECT_EQ(meshes.CreateManual("quads", &group, 1, 3, D3DFVF_XYZ, 0).get(), a.get());
    EXPECT_THROW(meshes.CreateManual("empty", &group, 0, 3, D3DFVF_XYZ, 0), dx::DxError);
    EXPECT_THROW(meshes.CreateFromBuilder("none", &group, nullptr, 0), dx::DxError);
    // A refused creation must not leave a half-made entry behind under its name.
    EXPECT_EQ(meshes.Find("empty"), nullptr);
    EXPECT_EQ(meshes.GetCount(), 1u);
    // Bounds come from the mesh's own vertices, so no Load is needed; the largest x is that of
    // vertices 2 and 5.
    a->ComputeBounds();
    EXPECT_TRUE(a->AreBoundsValid());
    EXPECT_EQ(a->GetBounds().GetMaximum().x, 2.0f);
}

TEST_F(Meshes, AnIndexBeyondTheVerticesFailsTheLoadAndBuildsNothing)
{
    auto mesh = TwoQuads(D3DXMESHOPT_ATTRSORT);
    // Element 4 is the middle corner of the second face, changed from 5 to 6. With six vertices, 5
    // is the highest valid index, so this is the smallest overshoot.
    static_cast<uint16_t*>(mesh->LockIndexBuffer(0).pData)[4] = 6;
    mesh->UnlockIndexBuffer();
    // Counted after the mesh is filled, so any difference later comes from the failed Load alone.
    const int buffers = int(Device()->LiveResources());
    EXPECT_THROW(mesh->Load(), dx::DxError);
    EXPECT_EQ(mesh->GetUseCount(), 0u);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
    EXPECT_EQ(mesh->GetVertexBuffer(), nullptr);
    EXPECT_EQ(int(Device()->LiveResources()), buffers);
}

TEST_F(Meshes, DeviceLossDropsAndRestoresTheDefaultPoolCopyOnly)
{
    // Without D3DXMESH_MANAGED the device copy goes to the default pool, which Direct3D 9 requires
    // to be released before a device reset.
    auto loaded = TwoQuads(D3DXMESHOPT_ATTRSORT | D3DXMESH_WRITEONLY);
    loaded->Load();
    auto kept = meshes.CreateManual("kept", &group, 1, 3, D3DFVF_XYZ, D3DXMESH_MANAGED);
    kept->Load();
    IDirect3DVertexBuffer9* keptBuffer = kept->GetVertexBuffer();
    for (dx::Mesh* m : {loaded.get(), kept.get()}) m->OnDeviceLost();
    EXPECT_EQ(loaded->GetVertexBuffer(), nullptr);
    EXPECT_EQ(loaded->GetMaterial(0)->GetUseCount(), 0u);
    // The same pointer, not just a non-null one: a managed buffer survives the reset and must not
    // be rebuilt.
    EXPECT_EQ(kept->GetVertexBuffer(), keptBuffer);
    for (dx::Mesh* m : {loaded.get(), kept.get()}) m->OnDeviceReset();
    ASSERT_NE(loaded->GetVertexBuffer(), nullptr);
    EXPECT_EQ(loaded->GetSubMeshCount(), 2u);
    EXPECT_EQ(loaded->GetMaterial(0)->GetUseCount(), 1u);
    // Loss and reset leave the mesh's own use count alone, so the one Load above still needs just
    // one Unload.
    EXPECT_EQ(loaded->GetUseCount(), 1u);

    // A mesh nobody uses only has its device copy dropped and remade.
    loaded->Unload();
    // Makes the device copy without a Load, so the mesh has buffers but no use. The reset must
    // then restore the buffers without taking a use of the material.
    loaded->BuildRenderData(0, true);
    loaded->OnDeviceLost();
    EXPECT_EQ(loaded->GetVertexBuffer(), nullptr);
    loaded->OnDeviceReset();
    EXPECT_NE(loaded->GetVertexBuffer(), nullptr);
    EXPECT_EQ(loaded->GetMaterial(0)->GetUseCount(), 0u);
}

TEST_F(Meshes, BuilderFillsTheMeshOnEveryLoad)
{
    util::ref_ptr<dx::PlaneMeshBuilder> builder(new dx::PlaneMeshBuilder);
    // 300 segments each way give 301 x 301 = 90601 vertices and 300 x 300 x 2 = 180000 faces. That
    // is more vertices than 16-bit indices can address, so the mesh must switch to 32-bit ones.
    builder->m_nSegments1 = builder->m_nSegments2 = 300;
    auto mesh = meshes.CreateFromBuilder("ground", &group, builder.get(), 0);
    // One reference is held here and one by the mesh.
    EXPECT_EQ(builder->GetRefCount(), 2);
    // Creating the mesh does not run the builder; the geometry first appears in Load.
    EXPECT_EQ(mesh->GetD3DXMesh(), nullptr);
    mesh->Load();
    EXPECT_EQ(mesh->GetVertexCount(), 90601u);
    EXPECT_EQ(mesh->GetFaceCount(), 180000u);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetSubMesh(0).m_nFaceCount, 180000u);
    EXPECT_EQ(IndexDesc(*mesh).Format, D3DFMT_INDEX32);
    EXPECT_EQ(IndexDesc(*mesh).Size, 180000u * 3 * 4);
    // Filling again must replace the sub-meshes, not append to them.
    mesh->Reload();
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    mesh->Unload();
    EXPECT_EQ(mesh->GetVertexBuffer(), nullptr);
    mesh->RemoveFromGroup();
    mesh.reset();
    // With the mesh out of its group and the local reference dropped, its hold on the builder is
    // gone too.
    EXPECT_EQ(builder->GetRefCount(), 1);
    EXPECT_EQ(meshes.Find("ground"), nullptr);
}

TEST_F(Meshes, MaterialsFromAModelFileAreNamedAfterTheMesh)
{
    test_support::TempFolder temp;
    temp.Write("model/tyre.png", "x");
    temp.Write("secret.png", "x");
    auto wheel = meshes.CreateManual("wheel", &group, 1, 3, D3DFVF_XYZ | D3DFVF_DIFFUSE, 0);
    // Seventeen entries take the last index to 16, which shows that the number in the name is
    // hexadecimal: 16 becomes "010".
    std::vector<D3DXMATERIAL> list(17);
    // The entries start zeroed, and a zero alpha would make every material translucent. Opaque
    // white leaves entry 1 as the only blended one.
    for (auto& m : list) m.MatD3D.Diffuse = {1, 1, 1, 1};
    // Writable arrays, because pTextureFilename is a pointer to non-const char.
    char tyre[] = "Tyre.PNG", missing[] = "rim.png", outside[] = "..\\secret.png";
    list[1].MatD3D.Diffuse.a = 0.5f;
    list[2].pTextureFilename = tyre;
    list[3].pTextureFilename = missing;
    list[4].pTextureFilename = outside;
    list[5].MatD3D.Specular.g = 0.25f;
    wheel->CreateMaterials(list.data(), uint32_t(list.size()), &group, temp.Wide("model") + L"/");
    ASSERT_EQ(wheel->GetMaterialCount(), 17u);
    EXPECT_EQ(wheel->GetMaterial(0)->GetName(), "wheel#000");
    EXPECT_EQ(wheel->GetMaterial(16)->GetName(), "wheel#010");
    auto pass = [&](uint32_t i) { return wheel->GetMaterial(i)->GetFirstTechnique()->GetFirstPass(); };

    EXPECT_TRUE(pass(0)->m_bDepthWrite);
    EXPECT_EQ(pass(0)->m_nSourceBlend, 2); // no blending
    // The vertex format has D3DFVF_DIFFUSE but no specular colour, so diffuse is read from the
    // vertex and specular from the material.
    EXPECT_EQ(pass(0)->m_Material.m_nDiffuseSource, uint32_t(D3DMCS_COLOR1));
    EXPECT_EQ(pass(0)->m_Material.m_nSpecularSource, uint32_t(D3DMCS_MATERIAL));
    // Specular lighting is off while the specular colour is black; a single non-zero channel, as
    // in entry 5, turns it on.
    EXPECT_FALSE(pass(0)->m_Material.m_bSpecular);
    EXPECT_TRUE(pass(5)->m_Material.m_bSpecular);

    // Alpha 0.5 selects blending, and a blended pass does not write depth, so it cannot hide what
    // is drawn behind it later.
    EXPECT_FALSE(pass(1)->m_bDepthWrite);
    EXPECT_EQ(pass(1)->m_nSourceBlend, D3DBLEND_SRCALPHA);
    EXPECT_EQ(pass(1)->m_nDestBlend, D3DBLEND_INVSRCALPHA);

    ASSERT_EQ(pass(2)->GetTextureUnitCount(), 1u);
    const dx::TextureUnitState* unit = pass(2)->GetFirstTextureUnit();
    // "Tyre.PNG" resolves to the name as it is on disk.
    EXPECT_EQ(unit->GetFrames().at(0).m_strFileName, temp.Wide("model/tyre.png"));
    EXPECT_EQ(unit->m_nColorOp, DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(unit->m_nAlphaOp, DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(pass(2)->m_nAlphaFunc, D3DCMP_NOTEQUAL);
    EXPECT_TRUE(pass(2)->m_bDepthWrite);
    for (uint32_t i : {3u, 4u}) { // missing, and outside the model's folder
        EXPECT_EQ(pass(i)->GetTextureUnitCount(), 0u) << i;
        EXPECT_EQ(pass(i)->m_nAlphaFunc, 8) << i;
    }

    // A second mesh of the same name takes the existing materials as they are.
    list[0].MatD3D.Diffuse.a = 0.5f;
    // Had "wheel#000" been made anew from the changed alpha, its depth write would now be off.
    wheel->CreateMaterials(list.data(), 1, &group, L"");
    EXPECT_TRUE(pass(0)->m_bDepthWrite);
    wheel->CreateMaterials(nullptr, 0, &group, L"");
    // An empty list still leaves one material, the default, so that attribute id 0 has something
    // to refer to.
    ASSERT_EQ(wheel->GetMaterialCount(), 1u);
    EXPECT_EQ(wheel->GetMaterial(0), materials.GetDefaultMaterial().get());
}

TEST(SubMeshBones, KeepsAtMostFourIdsUpToTheFirstEmptySlot)
{
    // Attribute id 3, faces from 0, one face, vertices from 0, three vertices.
    const D3DXATTRIBUTERANGE range{3, 0, 1, 0, 3};
    struct Case {
        const char* name;
        DWORD ids[6];
        // The ids read are limited by this count and by four, whichever is smaller, and reading
        // stops at 0xFFFFFFFF. With 4 influences, {7, 8, empty, 9} keeps 7 and 8; the 9 after the
        // gap is dropped.
        uint32_t influences;
        std::vector<uint32_t> kept;
    } cases[] = {
        {"more than four", {1, 2, 3, 4, 5, 6}, 6, {1, 2, 3, 4}},
        {"ends early", {7, 8, 0xFFFFFFFFu, 9, 10, 11}, 4, {7, 8}},
        {"fewer influences", {1, 2, 3, 4, 5, 6}, 2, {1, 2}},
        {"first empty", {0xFFFFFFFFu, 1, 2, 3, 4, 5}, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dx::SubMesh s;
        s.SetUp(nullptr, range, c.ids, c.influences);
        EXPECT_EQ(s.m_nAttribId, 3u);
        // Only the first m_nBoneCount entries are compared; the rest of the array is not checked.
        EXPECT_EQ(std::vector<uint32_t>(s.m_boneIds, s.m_boneIds + s.m_nBoneCount), c.kept);
    }
}

} // namespace
