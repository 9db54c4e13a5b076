/*
 * Checks how entities show a shared mesh: how they load and release it, build a sub-entity for
 * each sub-mesh, queue those for drawing, follow their scene node and copy themselves. The fixture
 * builds a small mesh of two quads with one material each, so that expected counts, bounds and
 * depths can be worked out by hand. The last test hands the triangles to a collector and compares
 * them with the indices that were written.
 */
#include "program/scene/Camera.h"
#include "program/scene/Entity.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Mesh.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneNode.h"
#include "program/scene/SubEntity.h"
#include "program/scene/Technique.h"
#include "program/scene/TriangleCollector.h"
#include "tests/program/scene/DeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using util::ref_ptr;

// The members are built after the base class has made the device, and destroyed before it is
// released.
struct Entities : test_scene::DeviceFixture {
    dx::MaterialManager materials;
    dx::MeshManager meshes;
    dx::ResourceGroup group{dx::NameKey("General")};

    // The body runs before the members are destroyed, so the managers and the device are still
    // there when the passes are deleted.
    ~Entities() override
    {
        // Dead materials leave their passes queued for deletion.
        group.Clear();
        dx::ProcessPendingPasses();
    }

    // Two quads side by side at x 0..1 (material "left") and 1..2 ("right"),
    // the right one's faces first; each material draws in one pass.
    ref_ptr<dx::Mesh> TwoQuads(DWORD options, const std::string& name = "quads")
    {
        // Room for 4 triangles and 6 vertices: the quads share the two vertices at x = 1. Sorting
        // by attribute gives one run of faces, and so one sub-mesh, for each material.
        auto mesh = meshes.CreateManual(name, &group, 4, 6, D3DFVF_XYZ, options | D3DXMESHOPT_ATTRSORT);
        const float v[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
        // Vertices 0 to 2 are the bottom row and 3 to 5 the top row. The first six indices make
        // the right quad, from vertices 1, 2, 5 and 4.
        const uint32_t idx[12] = {1, 2, 5, 1, 5, 4, 0, 1, 4, 0, 4, 3};
        std::memcpy(mesh->LockVertexBuffer(0).pData, v, sizeof v);
        mesh->UnlockVertexBuffer();
        void* ib = mesh->LockIndexBuffer(0).pData;
        for (int i = 0; i < 12; ++i) {
            // The index buffer's element size follows the mesh option, so writing the wrong width
            // would scramble the triangles.
            if (options & D3DXMESH_32BIT)
                static_cast<uint32_t*>(ib)[i] = idx[i];
            else
                static_cast<uint16_t*>(ib)[i] = uint16_t(idx[i]);
        }
        mesh->UnlockIndexBuffer();
        DWORD* attributes = mesh->LockAttributeBuffer(0).pData;
        // There is one attribute per triangle, in index order. The right material is added first,
        // so it belongs to sub-mesh 0 and the left one to sub-mesh 1; later tests rely on this.
        attributes[0] = attributes[1] = mesh->AddMaterial(OnePass("right").get());
        attributes[2] = attributes[3] = mesh->AddMaterial(OnePass("left").get());
        mesh->UnlockAttributeBuffer();
        return mesh;
    }
    ref_ptr<dx::Material> OnePass(const std::string& name)
    {
        auto m = materials.Create(name, &group);
        // The guard keeps a material at a single pass when the name was used before, as happens
        // when a test builds the mesh twice.
        if (m->GetTechniqueCount() == 0) m->CreateTechnique()->CreatePass();
        return m;
    }
};

TEST_F(Entities, EachEntityLoadsItsMeshOnceAndShowsItThroughOneSubEntityPerSubMesh)
{
    auto mesh = TwoQuads(0);
    ref_ptr<dx::Entity> a = new dx::Entity(mesh.get());
    ref_ptr<dx::Entity> b = new dx::Entity(mesh.get());
    EXPECT_EQ(mesh->GetUseCount(), 2u);
    // New entities go to the front of the mesh's list, so the latest comes first.
    EXPECT_EQ(mesh->GetFirstEntity(), b.get());
    EXPECT_EQ(b->GetNextOfMesh(), a.get());
    ASSERT_EQ(a->GetSubEntityCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        const dx::SubEntity* s = a->GetSubEntity(i);
        EXPECT_EQ(&s->GetSubMesh(), &mesh->GetSubMesh(i));
        EXPECT_EQ(s->GetMaterial(), mesh->GetMaterial(mesh->GetSubMesh(i).m_nAttribId));
        EXPECT_EQ(s->m_nRenderFlags, a->GetRenderFlags());
    }

    // A reload remakes the sub-meshes: every entity's sub-entities follow.
    mesh->Reload();
    ASSERT_EQ(b->GetSubEntityCount(), 2u);
    EXPECT_EQ(&b->GetSubEntity(1)->GetSubMesh(), &mesh->GetSubMesh(1));

    // Removes the entity at the end of the list; the remaining one must not keep a link to it.
    a = nullptr;
    EXPECT_EQ(mesh->GetUseCount(), 1u);
    EXPECT_EQ(mesh->GetFirstEntity(), b.get());
    EXPECT_EQ(b->GetNextOfMesh(), nullptr);
    // The last user unloads the mesh: its vertex buffer is gone although the mesh object itself is
    // still held here.
    b = nullptr;
    EXPECT_EQ(mesh->GetUseCount(), 0u);
    EXPECT_EQ(mesh->GetVertexBuffer(), nullptr);
    EXPECT_EQ(mesh->GetFirstEntity(), nullptr);
}

TEST_F(Entities, SubEntitiesAnswerWithTheNodesMatrixAndTheirCentroidsDepth)
{
    auto mesh = TwoQuads(0);
    ref_ptr<dx::Entity> entity = new dx::Entity(mesh.get());
    ref_ptr<dx::SceneNode> node = new dx::SceneNode;
    node->SetPosition(1, 2, 3);
    node->AttachObject(entity.get());
    dx::SubEntity* right = entity->GetSubEntity(0);
    ASSERT_EQ(right->GetMaterial()->GetName(), "right");

    // No bones does not mean no matrix: the call below still fills in the node's matrix, with the
    // position in its last row.
    EXPECT_EQ(right->GetNumWorldTransforms(), 0u) << "a plain mesh has no bones";
    const D3DXMATRIX w = right->GetWorldTransforms(0);
    EXPECT_EQ(w.m[3][0], 1.0f);
    EXPECT_EQ(w.m[3][2], 3.0f);

    // Right quad's centroid (1.5, 0.5, 0), moved by the node to (2.5, 2.5, 3).
    dx::Camera camera;
    camera.SetPosition(0, 0, 0);
    // The depth is a squared distance, here 6.25 + 6.25 + 9 = 21.5; no root is taken, since the
    // order of squares is the same.
    EXPECT_FLOAT_EQ(right->GetSquaredViewDepth(camera), 2.5f * 2.5f + 2.5f * 2.5f + 9.0f);
    camera.SetPosition(2.5f, 2.5f, 3);
    EXPECT_FLOAT_EQ(right->GetSquaredViewDepth(camera), 0.0f);

    dx::RenderOperation op;
    right->GetRenderOperation(op);
    EXPECT_EQ(op.m_pVertexBuffers[0], mesh->GetVertexBuffer());
    // Covers just this sub-mesh: two triangles, not the four of the mesh.
    EXPECT_EQ(op.m_nIndexCount, 6u);
    node->DetachAllObjects();
}

TEST_F(Entities, OnlyVisibleSubEntitiesAreQueued)
{
    auto mesh = TwoQuads(0);
    ref_ptr<dx::Entity> entity = new dx::Entity(mesh.get());
    entity->SetRenderQueueGroup(50);
    dx::RenderQueue queue;
    // Clears the queue, queues the entity afresh and counts the passes found. The two materials
    // have a pass each, so every visible sub-entity adds one entry. The lookup guards against a
    // priority that holds nothing.
    auto queued = [&] {
        queue.Clear(0);
        entity->QueueRenderables(queue);
        auto& groups = queue.GetGroup(50)->GetPriorityGroups();
        auto it = groups.find(queue.m_nDefaultPriority);
        return it == groups.end() ? 0u : it->second->GetCollection(dx::QueuePriorityGroup::BASIC).GetPassEntryCount();
    };
    EXPECT_EQ(queued(), 2u);
    entity->GetSubEntity(1)->SetVisible(false);
    EXPECT_EQ(queued(), 1u);
}

TEST_F(Entities, WorldBoundsFollowTheNode)
{
    auto mesh = TwoQuads(0);
    ref_ptr<dx::Entity> entity = new dx::Entity(mesh.get());
    entity->UpdateWorldBounds();
    EXPECT_EQ(entity->GetWorldBounds().GetMaximum().x, 2.0f) << "unattached: the mesh's own box";
    ref_ptr<dx::SceneNode> node = new dx::SceneNode;
    node->SetPosition(10, 0, 0);
    node->AttachObject(entity.get());
    // The bounds are worked out anew on request: the mesh's box from x = 0 to 2 moves by the
    // node's 10 to 10 to 12, while the local box stays as it was.
    entity->UpdateWorldBounds();
    EXPECT_EQ(entity->GetLocalBounds().GetMinimum().x, 0.0f);
    EXPECT_EQ(entity->GetWorldBounds().GetMinimum().x, 10.0f);
    EXPECT_EQ(entity->GetWorldBounds().GetMaximum().x, 12.0f);
    // Half size (1, 0.5, 0).
    EXPECT_FLOAT_EQ(entity->GetBoundingRadius(), std::sqrt(1.25f));
    node->DetachAllObjects();
}

TEST_F(Entities, AClonesSubEntitiesDrawWithTheSourcesMaterials)
{
    auto mesh = TwoQuads(0);
    ref_ptr<dx::Entity> source = new dx::Entity(mesh.get());
    auto red = OnePass("red");
    // Replaces the material for this entity alone, so the copy can show whether it takes the
    // source's choice or falls back on the mesh's.
    source->GetSubEntity(0)->SetMaterial(red.get());
    source->SetRenderQueueGroup(7);
    ref_ptr<dx::Entity> copy(static_cast<dx::Entity*>(source->Clone(util::CopyOp())));
    EXPECT_EQ(copy->GetMesh(), mesh.get());
    // The copy shares the mesh instead of duplicating it, so it counts as a second user and heads
    // the mesh's list of entities.
    EXPECT_EQ(mesh->GetUseCount(), 2u);
    EXPECT_EQ(copy->GetRenderQueueGroup(), 7);
    EXPECT_EQ(copy->GetSubEntity(0)->GetMaterial(), red.get());
    EXPECT_EQ(copy->GetSubEntity(1)->GetMaterial()->GetName(), "left");
    EXPECT_EQ(mesh->GetFirstEntity(), copy.get());
    EXPECT_EQ(copy->GetBoundsScale(), 1.0f);
}

// Copies what it is handed into plain vectors, widening 16-bit indices to 32 bits so that both
// mesh kinds compare against one list.
struct Collector : dx::TriangleCollector {
    std::vector<float> positions;
    uint32_t stride = 0, primitive = 0;
    std::vector<uint32_t> indices;
    bool wide = false;
    void AddVertices(const void* v, uint32_t count, uint32_t s) override
    {
        stride = s;
        for (uint32_t i = 0; i < count; ++i) {
            float p[3];
            // Steps by the stride and takes the first 12 bytes, so the position must come first in
            // the vertex.
            std::memcpy(p, static_cast<const uint8_t*>(v) + size_t(i) * s, sizeof p);
            positions.insert(positions.end(), p, p + 3);
        }
    }
    void AddIndices(uint32_t type, const void* idx, uint32_t count, bool w) override
    {
        primitive = type, wide = w;
        for (uint32_t i = 0; i < count; ++i)
            indices.push_back(w ? static_cast<const uint32_t*>(idx)[i] : static_cast<const uint16_t*>(idx)[i]);
    }
};

TEST_F(Entities, TrianglesGoToACollectorInTheMeshsIndexWidth)
{
    for (const DWORD options : {DWORD(0), DWORD(D3DXMESH_32BIT)}) {
        SCOPED_TRACE(options);
        // The option is made part of the name so that the second round gets a mesh of its own and
        // not the first one again.
        ref_ptr<dx::Entity> entity = new dx::Entity(TwoQuads(options, "quads" + std::to_string(options)).get());
        Collector c;
        EXPECT_TRUE(entity->CollectTriangles(c));
        // A vertex of position alone is 3 floats, so 12 bytes, and 6 vertices give 18 floats.
        // Element 15 is the x of vertex 5, the top right corner at x = 2.
        EXPECT_EQ(c.stride, 12u);
        ASSERT_EQ(c.positions.size(), 18u);
        EXPECT_EQ(c.positions[3 * 5], 2.0f);
        // 4 is D3DPT_TRIANGLELIST, passed as a plain number.
        EXPECT_EQ(c.primitive, 4u);
        EXPECT_EQ(c.wide, options == D3DXMESH_32BIT);
        // The faces were already grouped by material when written, so sorting leaves their order
        // alone.
        EXPECT_EQ(c.indices, (std::vector<uint32_t>{1, 2, 5, 1, 5, 4, 0, 1, 4, 0, 4, 3}));
    }
}

} // namespace
