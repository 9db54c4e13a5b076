/*
 * Loads small X files, written to a temporary folder, and checks the scene nodes, entities,
 * meshes, materials, skin data and animation that come out. A load hangs its model under a parent
 * node and registers meshes and materials by prefixed name in managers and a resource group that
 * the fixture owns, so later loads can find and share them. Several tests make a load fail and
 * check that parent, group and managers are as before. The skinning tests follow a pose from
 * animation keys through the skeleton into an entity's own vertex buffer and its bounds.
 */
#include "program/scene/AnimationController.h"
#include "program/scene/DxError.h"
#include "program/scene/Entity.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Mesh.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Skeleton.h"
#include "program/scene/SkinData.h"
#include "program/scene/SubEntity.h"
#include "program/scene/Technique.h"
#include "tests/program/scene/DeviceFixture.h"
#include "tests/program/scene/StripModel.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XFileBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using test_scene::kStrip;
using util::ref_ptr;

// Every test starts with empty managers, an empty group and a bare parent node. Models are found
// again by walking down from parent by frame name.
struct Models : test_scene::DeviceFixture {
    dx::MaterialManager materials;
    dx::MeshManager meshes;
    dx::ResourceGroup group{dx::NameKey("General")};
    test_support::TempFolder folder;
    ref_ptr<dx::SceneNode> parent = new dx::SceneNode;

    ~Models() override
    {
        // Dead materials leave their passes queued for deletion.
        parent = nullptr;
        // The parent is dropped before the group is cleared, so entities give up their meshes
        // first. All this runs in the destructor body, while the managers declared above are still
        // alive.
        group.Clear();
        dx::ProcessPendingPasses();
    }

    // The prefix "m" starts the name of every mesh and material made here, so loading the same
    // file twice meets the same names. The texture folder is passed empty, and the folder of the
    // model file then serves.
    dx::SceneNode* Load(const std::string& file, const std::string& bytes, DWORD options = 0,
                        ref_ptr<dx::AnimationController>* animation = nullptr)
    {
        folder.Write(file, bytes);
        return meshes.LoadHierarchy(parent.get(), "m", &group, folder.Wide(file), L"", animation, options);
    }
    // A missing child comes back as null through the cast, which lets tests assert that a frame
    // got no node.
    static dx::SceneNode* Child(dx::Node* node, const std::string& name)
    {
        return static_cast<dx::SceneNode*>(node->FindChild(dx::NameKey(name), 0));
    }
    // Accepts a null node, so a missing frame and a node without objects both end in a null entity
    // that the caller can assert on. The cast holds because the loads attach entities.
    static dx::Entity* EntityOf(dx::SceneNode* node)
    {
        return node && node->GetFirstObject() ? static_cast<dx::Entity*>(node->GetFirstObject()) : nullptr;
    }
    // Strings together the vertices, the indices and the attribute table, so two meshes compare
    // equal only if order and grouping agree too. Indices are taken as 16 bits wide, three to a
    // face: one triangle adds 6 bytes.
    static std::string Bytes(ID3DXMesh* mesh)
    {
        void* p = nullptr;
        mesh->LockVertexBuffer(D3DLOCK_READONLY, &p);
        std::string v(static_cast<const char*>(p), size_t(mesh->GetNumVertices()) * mesh->GetNumBytesPerVertex());
        mesh->UnlockVertexBuffer();
        mesh->LockIndexBuffer(D3DLOCK_READONLY, &p);
        v.append(static_cast<const char*>(p), size_t(mesh->GetNumFaces()) * 3 * 2);
        mesh->UnlockIndexBuffer();
        DWORD n = 0;
        // Asked without a buffer, the call reports just the number of ranges, which sizes the
        // table for the second call.
        mesh->GetAttributeTable(nullptr, &n);
        std::vector<D3DXATTRIBUTERANGE> table(n);
        mesh->GetAttributeTable(table.data(), &n);
        v.append(reinterpret_cast<const char*>(table.data()), table.size() * sizeof(D3DXATTRIBUTERANGE));
        return v;
    }
};

TEST_F(Models, TheCubeLoadsAlikeFromTextAndBinaryFiles)
{
    // The content is no image; what is checked is that the blue material gets a texture unit for
    // this name.
    folder.Write("tex/blue.png", "x");
    std::string reference;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text", test_support::kCubeText},
        {"binary, 32-bit floats", test_support::CubeBinary(false)},
        {"binary, 64-bit floats", test_support::CubeBinary(true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parent = new dx::SceneNode;
        dx::SceneNode* root = Load("cube.x", c.bytes);
        EXPECT_EQ(root, parent.get());
        EXPECT_EQ(meshes.GetModelFile(), folder.Wide("cube.x"));
        // Cutting the six characters of "cube.x" leaves the folder part of the path, which must
        // have become the texture folder.
        EXPECT_EQ(meshes.GetTextureFolder(), folder.Wide("cube.x").substr(0, folder.Wide("cube.x").size() - 6));
        dx::SceneNode* box = Child(parent.get(), "Box");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetLocalMatrix().m[3][1], 2.0f);
        dx::Entity* entity = EntityOf(box);
        ASSERT_NE(entity, nullptr);
        dx::Mesh* mesh = entity->GetMesh();
        // Names are built from the prefix, a backslash and the mesh's name; materials append # and
        // a three-digit index, which keeps the two apart.
        EXPECT_EQ(mesh->GetName(), "m\\Cube");
        EXPECT_EQ(mesh->GetUseCount(), 1u);
        ASSERT_EQ(mesh->GetMaterialCount(), 2u);
        EXPECT_EQ(mesh->GetMaterial(0)->GetName(), "m\\Cube#000");
        EXPECT_EQ(mesh->GetMaterial(1)->GetName(), "m\\Cube#001");
        // Diffuse alpha 0.5: blended over what is there, without depth write.
        const dx::Pass* blue = mesh->GetMaterial(1)->GetFirstTechnique()->GetFirstPass();
        EXPECT_EQ(blue->m_nSourceBlend, 5);
        EXPECT_EQ(blue->m_nDestBlend, 6);
        EXPECT_FALSE(blue->m_bDepthWrite);
        EXPECT_EQ(blue->GetTextureUnitCount(), 1u);
        EXPECT_EQ(entity->GetSubEntityCount(), 2u);
        const std::string bytes = Bytes(mesh->GetD3DXMesh());
        // The text form sets the reference and both binary forms are held against it byte for
        // byte, so the 64-bit floats must narrow to exactly the same values.
        if (reference.empty())
            reference = bytes;
        else
            EXPECT_EQ(bytes, reference);
        // Drop this load's model so the next one is made anew.
        parent = nullptr;
        // If the mesh stayed registered, the next round would find "m\Cube" by name and compare
        // the old mesh with itself.
        group.Clear();
        EXPECT_EQ(meshes.GetCount(), 0u);
    }
}

// The only matrix is car's move by 5 along x. The mesh in body has no name, empty and deeper lead
// to no mesh, and rim lies two frames below car.
const char* const kTree = R"(xof 0303txt 0032
Frame car {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1;; }
  Frame body { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }
  Frame empty { Frame deeper { } }
  Frame wheel { Frame hub { Mesh rim { 3; 0;0;0;, 1;0;0;, 0;0;1;; 1; 3;0,1,2;; } } }
}
)";

TEST_F(Models, OnlyFramesLeadingToMeshesGetNodesAndUnnamedMeshesAreNamedX)
{
    // Set before the load, because the entities take the flags as they are made and pass them on
    // to their sub-entities.
    meshes.m_nEntityRenderFlags = 0x3D;
    Load("tree.x", kTree);
    dx::SceneNode* car = Child(parent.get(), "car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetLocalMatrix().m[3][0], 5.0f);
    // The two are body and wheel: wheel has no mesh of its own but is needed as the way to hub.
    EXPECT_EQ(car->GetChildCount(), 2);
    EXPECT_EQ(Child(car, "empty"), nullptr);
    dx::Entity* body = EntityOf(Child(car, "body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetMesh()->GetName(), "m\\x");
    EXPECT_EQ(body->GetMesh()->GetMaterial(0)->GetName(), "m\\x#000") << "the reader gives white";
    EXPECT_EQ(body->GetRenderFlags(), 0x3Du);
    EXPECT_EQ(body->GetSubEntity(0)->m_nRenderFlags, 0x3Du);
    dx::Entity* rim = EntityOf(Child(Child(car, "wheel"), "hub"));
    ASSERT_NE(rim, nullptr);
    EXPECT_EQ(rim->GetMesh()->GetName(), "m\\rim");
    // Neither wheel nor hub has a matrix, so car's 5 must arrive unchanged through both of them.
    EXPECT_EQ(rim->GetNode()->GetWorldMatrix().m[3][0], 5.0f);
}

TEST_F(Models, UnnamedMeshesOfOneFileStayApartAndAreSharedByTheNextLoad)
{
    const std::string twins = R"(xof 0303txt 0032
Frame a { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }
Frame b { Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 1; 4;0,1,2,3;; } }
)";
    Load("twins.x", twins);
    const dx::Mesh* a = EntityOf(Child(parent.get(), "a"))->GetMesh();
    const dx::Mesh* b = EntityOf(Child(parent.get(), "b"))->GetMesh();
    EXPECT_EQ(a->GetName(), "m\\x");
    // The second unnamed mesh of a file gets a number. Without it, b would find the mesh of a
    // under "m\x" and show one triangle instead of the two its four-cornered face is split into.
    EXPECT_EQ(b->GetName(), "m\\x:2");
    EXPECT_EQ(a->GetFaceCount(), 1u);
    EXPECT_EQ(b->GetFaceCount(), 2u);
    // Keeps the first model alive while the file is loaded again. The numbering starts over with
    // each load, so b asks for "m\x:2" once more and gets the living mesh; the count stays at 2.
    ref_ptr<dx::SceneNode> first = parent;
    parent = new dx::SceneNode;
    Load("twins.x", twins);
    EXPECT_EQ(EntityOf(Child(parent.get(), "b"))->GetMesh(), b);
    EXPECT_EQ(meshes.GetCount(), 2u);
}

TEST_F(Models, DamagedFilesBuildNothing)
{
    // Changes the first occurrence in a copy. If the text sought is not there, find returns npos
    // and replace throws, so a case cannot quietly run on an undamaged file.
    auto replace = [](std::string s, const std::string& what, const std::string& with) {
        return s.replace(s.find(what), what.size(), with);
    };
    const std::string tree = kTree;
    const std::string binary = test_support::CubeBinary(false);
    // Each case damages one thing in an otherwise good file. The huge count would stand for 3.6 GB
    // of positions at 12 bytes each, and the patch mesh is well formed but of a kind the loader
    // refuses.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated text", tree.substr(0, tree.size() - 40)},
        {"truncated binary", binary.substr(0, binary.size() - 30)},
        {"face index beyond the vertices", replace(tree, "3;0,1,2;; } }", "3;0,1,7;; } }")},
        {"count larger than the bytes left", replace(tree, "Mesh { 3;", "Mesh { 300000000;")},
        {"reference to a missing template", replace(tree, "Frame empty { Frame deeper { } }", "{ Missing }")},
        {"compressed", replace(tree, "0303txt ", "0303tzip")},
        {"other version", replace(tree, "0303txt", "0402txt")},
        {"patch mesh container",
         replace(tree, "Frame empty { Frame deeper { } }", "PatchMesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 0; }")},
    };
    // A mesh from outside the load sets the baseline at 1, so the counts below catch both
    // leftovers and a clean-up that takes too much.
    ref_ptr<dx::Mesh> kept = meshes.CreateManual("kept", &group, 1, 3, D3DFVF_XYZ, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Load("bad.x", c.bytes), dx::DxError);
        EXPECT_EQ(parent->GetChildCount(), 0);
        EXPECT_EQ(parent->GetObjectCount(), 0);
        EXPECT_EQ(group.GetCount(), 1u);
        EXPECT_EQ(meshes.GetCount(), 1u);
    }
    EXPECT_THROW(meshes.LoadHierarchy(parent.get(), "m", &group, folder.Wide("none.x"), L"", nullptr, 0), dx::DxError);
}

TEST_F(Models, AFailureAfterReadingTakesBackWhatTheLoadAdded)
{
    // "m\\rim" already stands as a mesh that cannot load (an index beyond its
    // vertices), so the load fails after body's mesh and material were made.
    ref_ptr<dx::Mesh> broken = meshes.CreateManual("m\\rim", &group, 1, 3, D3DFVF_XYZ, 0);
    const uint16_t idx[3] = {0, 1, 5};
    // The mesh has three vertices, so 0 to 2 are the valid indices and 5 makes its load fail.
    std::memcpy(broken->LockIndexBuffer(0).pData, idx, sizeof idx);
    broken->UnlockIndexBuffer();
    // Counted after the broken mesh was added, since that one has to survive.
    const uint32_t resources = group.GetCount();
    // The body frame comes before wheel in the file, so "m\x" and its material already exist when
    // "m\rim" is met and throws.
    EXPECT_THROW(Load("tree.x", kTree), dx::DxError);
    EXPECT_EQ(parent->GetChildCount(), 0);
    EXPECT_EQ(group.GetCount(), resources);
    EXPECT_EQ(meshes.Find("m\\x"), nullptr);
    EXPECT_EQ(materials.Find("m\\x#000"), nullptr);
    EXPECT_EQ(meshes.Find("m\\rim"), broken.get()) << "what was there before stays";
}

TEST_F(Models, ATextureNameLeavingTheFolderLoadsTheMeshUntextured)
{
    // The file really exists one level above the model's folder. A loader that followed the name
    // would find it, so a unit count of 0 means the name itself was refused.
    folder.Write("secret.png", "x");
    for (const char* name : {"..\\\\secret.png", "../secret.png"}) {
        SCOPED_TRACE(name);
        std::string cube = test_support::kCubeText;
        // 13 is the length of the texture name as the file spells it, with the backslash doubled.
        // The first replacement doubles it as well, the second uses a slash.
        cube.replace(cube.find("tex\\\\blue.png"), 13, name);
        parent = new dx::SceneNode;
        folder.Write("model/cube.x", cube);
        meshes.LoadHierarchy(parent.get(), "m", &group, folder.Wide("model/cube.x"), L"", nullptr, 0);
        dx::Entity* entity = EntityOf(Child(parent.get(), "Box"));
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetMesh()->GetMaterial(1)->GetFirstTechnique()->GetFirstPass()->GetTextureUnitCount(), 0u);
        parent = nullptr;
        group.Clear();
    }
}

TEST_F(Models, ASkinnedMeshKeepsItsBonesAndIsSkinnedOnTheProcessor)
{
    Load("strip.x", kStrip);
    dx::SceneNode* model = Child(parent.get(), "model");
    ASSERT_NE(model, nullptr);
    // The frame arm leads to no mesh and so gets no node; it lives on as an entry of the skin
    // data.
    EXPECT_EQ(Child(model, "arm"), nullptr);
    dx::Entity* entity = EntityOf(Child(model, "strip"));
    ASSERT_NE(entity, nullptr);
    const dx::Mesh* mesh = entity->GetMesh();
    const dx::SkinData* skin = mesh->GetSkinData();
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(mesh->IsSoftwareSkinning()) << "the device blends no vertices";
    // Bones first, then "arm", the first ancestor without a node.
    ASSERT_EQ(skin->GetEntryCount(), 3u);
    EXPECT_EQ(skin->GetBoneCount(), 2u);
    EXPECT_EQ(skin->GetEntryName(2).GetName(), "arm");
    // Parents are given as entry indices: entry 1 hangs from entry 0, entry 0 from entry 2, and
    // there the chain ends.
    EXPECT_EQ(skin->GetParent(0), 2);
    EXPECT_EQ(skin->GetParent(1), 0);
    EXPECT_EQ(skin->GetParent(2), dx::SkinData::kNoParent) << "model has a node";
    EXPECT_EQ(skin->GetLocalMatrix(1).m[3][0], 1.0f);
}

// Bones with a repeated name, one without a frame, one below an unnamed frame
// and one whose parent frame gets a node.
const char* const kOddBones = R"(xof 0303txt 0032
Frame model {
  Frame strip {
    Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
      XSkinMeshHeader { 1; 1; 5; }
      SkinWeights { "upper"; 1; 0; 1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
      SkinWeights { "lower"; 1; 1; 1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
      SkinWeights { "ghost"; 1; 2; 1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
      SkinWeights { "upper"; 0; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
      SkinWeights { "top"; 0; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
    }
  }
  Frame top { Frame { Frame upper { FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }
    Frame lower { } } } }
}
)";

TEST_F(Models, BoneEntriesEndAtNodesUnnamedFramesAndMissingFrames)
{
    Load("odd.x", kOddBones);
    dx::Entity* entity = EntityOf(Child(Child(parent.get(), "model"), "strip"));
    ASSERT_NE(entity, nullptr);
    const dx::SkinData* skin = entity->GetMesh()->GetSkinData();
    ASSERT_NE(skin, nullptr);
    // One entry for each of the five weight blocks, in file order and repeats included. The parent
    // of upper has no name, so there is nothing to add it by and the chain stops there.
    ASSERT_EQ(skin->GetEntryCount(), 5u) << "no ancestor is added";
    const struct {
        uint32_t entry;
        const char* name;
        int32_t parent;
        float scale;
    } expected[] = {
        {0, "upper", dx::SkinData::kNoParent, 2}, // below an unnamed frame
        {1, "lower", 0, 1},
        {2, "ghost", dx::SkinData::kNoParent, 1}, // no such frame: identity
        {3, "upper", dx::SkinData::kNoParent, 2},
        {4, "top", dx::SkinData::kNoParent, 1}, // "model" has a node
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.entry);
        EXPECT_EQ(skin->GetEntryName(e.entry).GetName(), e.name);
        EXPECT_EQ(skin->GetEntryName(e.entry).GetHash(), dx::HashName(e.name));
        // Where a name occurs twice, the parent is the first entry: lower points at 0 and not at
        // 3.
        EXPECT_EQ(skin->GetParent(e.entry), e.parent);
        // Both entries named upper read the same frame, whose matrix scales by 2, so both show it
        // on the diagonal.
        EXPECT_EQ(skin->GetLocalMatrix(e.entry).m[0][0], e.scale);
    }
    EXPECT_EQ(skin->FindEntry(dx::NameKey("upper")), 0) << "a repeated name keeps its first entry";
    EXPECT_EQ(skin->FindEntry(dx::NameKey("elbow")), dx::SkinData::kNoParent);
}

TEST_F(Models, AnEntitySkinnedOnTheProcessorDrawsItsOwnVerticesAndBoundsThatFollowTheAnimation)
{
    // Compacting renumbers the vertices: the weights must follow.
    for (const DWORD options : {DWORD(0), DWORD(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT)}) {
        SCOPED_TRACE(options);
        parent = new dx::SceneNode;
        ref_ptr<dx::AnimationController> animation;
        Load("strip.x", kStrip, options, &animation);
        ASSERT_NE(animation, nullptr);
        dx::SceneNode* node = Child(Child(parent.get(), "model"), "strip");
        dx::Entity* entity = EntityOf(node);
        ASSERT_NE(entity, nullptr);
        ASSERT_NE(entity->GetSkeleton(), nullptr);
        EXPECT_TRUE(entity->GetSkeleton()->ComputesNormalMatrices()) << "skinned here, with normals";
        const uint32_t count = entity->GetMesh()->GetVertexCount(), stride = entity->GetMesh()->GetVertexSize();
        ASSERT_EQ(stride, 24u);
        EXPECT_EQ(entity->GetSkinnedVertexBuffer(), nullptr) << "only while in a scene";

        dx::SceneManager manager;
        // Entering a scene is what makes the entity's own vertex buffer.
        entity->SetSceneManager(&manager);
        const dx::VertexBuffer* skinned = entity->GetSkinnedVertexBuffer();
        ASSERT_NE(skinned, nullptr);
        // Reads the positions, the first 12 of each vertex's 24 bytes, straight from the device
        // buffer. The device object is fetched on every call, which matters below, where a reset
        // replaces it.
        auto positions = [&] {
            std::vector<D3DXVECTOR3> p(count);
            void* data = nullptr;
            EXPECT_EQ(skinned->GetDeviceObject()->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
            for (uint32_t v = 0; v < count; ++v) std::memcpy(&p[v], static_cast<const uint8_t*>(data) + v * stride, 12);
            skinned->GetDeviceObject()->Unlock();
            return p;
        };
        const std::vector<D3DXVECTOR3> rest = positions();
        // The tip is looked up by its position at rest, because its number depends on the options.
        // Should no vertex match, tip stays at count and the assertion stops the test.
        uint32_t tip = count;
        for (uint32_t v = 0; v < count; ++v)
            if (rest[v] == D3DXVECTOR3(2, 0, 0)) tip = v;
        ASSERT_LT(tip, count);

        node->SetPosition(0, 0, 0);
        dx::SubEntity* sub = entity->GetSubEntity(0);
        EXPECT_EQ(sub->GetWorldTransforms(0).m[3][0], 0.0f) << "skinned vertices need no world matrix";
        dx::RenderOperation op;
        sub->GetRenderOperation(op);
        // The draw must read the entity's own buffer; with the mesh's buffer the strip would stay
        // in its rest pose.
        EXPECT_EQ(op.m_pVertexBuffers[0], skinned->GetDeviceObject());
        EXPECT_EQ(op.m_nStrides[0], 24u);

        entity->UpdateWorldBounds();
        EXPECT_FLOAT_EQ(entity->GetWorldBounds().GetMaximum().x, 2.0f);
        entity->SetAnimation(animation.get());
        entity->SetAnimationTime(1.0);
        // The lower square turns about the joint (1, 0): (x, y) -> (1 - y, x - 1); the
        // joint's upper corner is half each, (0.5, 0.5); the upper square stays.
        const std::vector<D3DXVECTOR3> turned = positions();
        for (uint32_t v = 0; v < count; ++v) {
            SCOPED_TRACE(v);
            const D3DXVECTOR3 r = rest[v];
            // For example, (2, 0) goes to (1, 1) and (2, 1) to (0, 1). The corner (1, 1) would
            // turn to (0, 0), and halfway between that and its rest place is (0.5, 0.5). The
            // corner (1, 0) is the joint and stays put under either bone.
            const D3DXVECTOR3 want = r.x > 1.5f               ? D3DXVECTOR3(1 - r.y, r.x - 1, 0)
                                     : (r.x == 1 && r.y == 1) ? D3DXVECTOR3(0.5f, 0.5f, 0)
                                                              : r;
            EXPECT_NEAR(turned[v].x, want.x, 1e-6);
            EXPECT_NEAR(turned[v].y, want.y, 1e-6);
        }
        // A new time marks the bounds as stale; asking for the box brings them up to date. In the
        // turned pose no vertex lies beyond x = 1, where the rest pose reached 2.
        EXPECT_FALSE(entity->AreWorldBoundsValid());
        EXPECT_NEAR(entity->GetWorldBoundingBox().GetMaximum().x, 1.0f, 1e-6);
        entity->GetWorldBoundingBox();
        entity->SetAnimationTime(1.0);
        EXPECT_TRUE(entity->AreWorldBoundsValid()) << "the same time changes nothing";

        // After a device reset the buffer is filled again, in the current pose.
        registry.ReleaseDeviceObjects();
        registry.RestoreDeviceObjects();
        // The tip stood at y = 0 when at rest, so a 1 here shows that the pose was written again
        // and not the mesh's original vertices.
        EXPECT_NEAR(positions()[tip].y, 1.0f, 1e-6);

        // The bones hang from the entity's node and follow it.
        node->SetPosition(5, 1, 0);
        entity->UpdateWorldBounds();
        // The turned pose reaches (1, 1), and the node's move by (5, 1) takes that to (6, 2).
        EXPECT_NEAR(entity->GetWorldBounds().GetMaximum().x, 6.0f, 1e-6);
        EXPECT_NEAR(entity->GetWorldBounds().GetMaximum().y, 2.0f, 1e-6);

        ref_ptr<dx::Entity> copy(static_cast<dx::Entity*>(entity->Clone(util::CopyOp())));
        ASSERT_NE(copy->GetSkeleton(), nullptr);
        // The clone gets a skeleton and an animation of its own, so posing one entity does not
        // move the other.
        EXPECT_NE(copy->GetSkeleton(), entity->GetSkeleton());
        EXPECT_NE(copy->GetAnimation(), nullptr);
        EXPECT_NE(copy->GetAnimation(), entity->GetAnimation());

        // The entity leaves the scene while the manager, a local of this round, still exists; its
        // buffer goes with that.
        entity->SetSceneManager(nullptr);
        EXPECT_EQ(entity->GetSkinnedVertexBuffer(), nullptr);
        copy = nullptr;
        parent = nullptr;
        group.Clear();
    }
}

} // namespace

namespace {

// A plain triangle and then the skinned strip, side by side at the top: in
// a scene the strip's own vertex buffer is made only when it is handed over.
const char* const kPlainThenStrip = R"(xof 0303txt 0032
Frame plain { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }
Frame strip {
  Mesh { 6; 0;0;0;, 0;1;0;, 1;0;0;, 1;1;0;, 2;0;0;, 2;1;0;; 2; 4;0,2,3,1;, 4;2,4,5,3;;
    XSkinMeshHeader { 2; 2; 2; }
    SkinWeights { "upper"; 4; 0,1,2,3; 1,1,1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
    SkinWeights { "lower"; 2; 4,5; 1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, -1,0,0,1;; }
  }
}
Frame upper { Frame lower { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; } } }
)";
TEST_F(Models, ALoadThatFailsAnywhereLeavesTheParentInItsSceneAsItWas)
{
    dx::SceneManager manager;
    // The parent is already in a scene, so handing over an entity makes its buffer at once and can
    // fail late, after other parts of the model were attached.
    manager.GetRootNode()->AddChild(parent.get());
    parent->SetName("keep");
    parent->SetPosition(0, 0, 7);
    // Walks the group's links instead of asking for its count, so a resource left in the list is
    // seen itself.
    auto resources = [&] {
        int n = 0;
        for (dx::Resource* r = group.GetFirst(); r; r = dx::ResourceGroup::GetNext(r)) ++n;
        return n;
    };
    const int before = resources();
    bool loaded = false;
    int failures = 0;
    // Fails the first buffer creation, then the second, and so on until a load gets through. A
    // load that makes three buffers would fail in rounds 1 to 3 and succeed in round 4. The limit
    // ends the loop if no load ever succeeds.
    for (int nth = 1; nth < 40 && !loaded; ++nth) {
        SCOPED_TRACE(nth);
        Device()->FailCall("CreateVertexBuffer", nth, D3DERR_OUTOFVIDEOMEMORY);
        try {
            Load("two.x", kPlainThenStrip);
            loaded = true;
        } catch (const dx::DxError&) {
            ++failures;
            EXPECT_EQ(parent->GetName(), "keep");
            // A successful load overwrites the parent's matrix, as the 0 at the end shows, so a
            // failed one has to leave or restore the 7.
            EXPECT_EQ(parent->GetLocalMatrix().m[3][2], 7.0f);
            EXPECT_EQ(parent->GetFirstChild(), nullptr);
            EXPECT_EQ(parent->GetObjectCount(), 0);
            EXPECT_EQ(resources(), before);
        }
    }
    ASSERT_TRUE(loaded);
    // Without one failure the rounds would have proved nothing about taking a load back.
    EXPECT_GE(failures, 1);
    // The strip's own buffer is the load's last one, made after the plain
    // mesh was handed over: the last failure was there.
    dx::Entity* strip = EntityOf(Child(parent.get(), "strip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_NE(strip->GetSkinnedVertexBuffer(), nullptr);
    EXPECT_NE(Child(parent.get(), "plain"), nullptr);
    EXPECT_EQ(parent->GetLocalMatrix().m[3][2], 0.0f) << "the unnamed root's matrix";
    // The manager is a local and is destroyed before the fixture's parent, so the parent is taken
    // out of the scene first.
    parent->Detach();
}

TEST_F(Models, NormalMatricesOnlyWhereTheProcessorSkinsNormalsAndNewSkinReachesLivingEntities)
{
    dx::SceneNode* a = Load("strip.x", test_scene::kStrip);
    dx::Entity* withNormals = EntityOf(Child(Child(a, "model"), "strip"));
    ref_ptr<dx::SceneNode> other = new dx::SceneNode;
    ASSERT_NE(withNormals, nullptr);
    folder.Write("two.x", kPlainThenStrip);
    // Another prefix and another parent keep the two models apart: "m\strip" names and "n\strip"
    // names cannot meet.
    meshes.LoadHierarchy(other.get(), "n", &group, folder.Wide("two.x"), L"", nullptr, 0);
    dx::Entity* without = EntityOf(Child(other.get(), "strip"));
    ASSERT_NE(without, nullptr);
    ASSERT_NE(withNormals->GetSkeleton(), nullptr);
    ASSERT_NE(without->GetSkeleton(), nullptr);
    EXPECT_TRUE(withNormals->GetSkeleton()->ComputesNormalMatrices());
    EXPECT_FALSE(without->GetSkeleton()->ComputesNormalMatrices()) << "no normals to turn";
    dx::Mesh* mesh = withNormals->GetMesh();
    mesh->SetSoftwareSkinning(false);
    // The skeleton is made anew here under the changed setting, and so drops the normal matrices.
    withNormals->ResetSkeleton();
    EXPECT_FALSE(withNormals->GetSkeleton()->ComputesNormalMatrices()) << "the device blends";
    // No reset follows this time: replacing the skin information below has to renew the skeletons
    // by itself.
    mesh->SetSoftwareSkinning(true);

    // New skin information: the living entity's skeleton is made from it,
    // not left on the bones it replaces.
    ref_ptr<dx::Entity> second = new dx::Entity(mesh);
    // Borrowed from the other model's mesh, so it is certain to differ from the one this mesh was
    // loaded with.
    ID3DXSkinInfo* replacement = without->GetMesh()->GetSkinData()->GetSkinInfo();
    mesh->SetSkinInfo(replacement, nullptr);
    for (dx::Entity* e : {withNormals, second.get()}) {
        // Both entities must point at the layout the mesh holds now, and the next check shows that
        // this layout was built on the replacement.
        EXPECT_EQ(e->GetSkeleton()->GetLayout(), mesh->GetSkinData()->GetLayout());
        EXPECT_EQ(e->GetSkeleton()->GetLayout()->skin.get(), replacement);
        EXPECT_TRUE(e->GetSkeleton()->ComputesNormalMatrices());
    }
    second = nullptr;
    other->RemoveAllChildren();
    other->DetachAllObjects();
}

// Bone "arm": a quarter turn about z and a move to (1, 2, 3); set "pose"
// holds the same pose as one key per track (rotation written w, x, y, z).
const char* const kArmModel = R"(xof 0303txt 0032
AnimTicksPerSecond { 160; }
Frame skin {
  Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
    XSkinMeshHeader { 1; 1; 1; }
    SkinWeights { "arm"; 3; 0,1,2; 1,1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  }
}
Frame arm { FrameTransformMatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 1,2,3,1;; } }
AnimationSet pose {
  Animation { { arm }
    AnimationKey { 0; 1; 0; 4; 0.70710678, 0, 0, -0.70710678;;; }
    AnimationKey { 1; 1; 0; 3; 1, 1, 1;;; }
    AnimationKey { 2; 1; 0; 3; 1, 2, 3;;; } }
}
)";

TEST_F(Models, AnEntityPosedByKeysOfItsFramesPoseKeepsTheFrameMatrix)
{
    ref_ptr<dx::AnimationController> animation;
    Load("arm.x", kArmModel, 0, &animation);
    ASSERT_NE(animation, nullptr);
    dx::Entity* entity = EntityOf(Child(parent.get(), "skin"));
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(entity->GetSkeleton(), nullptr);
    dx::Bone* arm = entity->GetSkeleton()->FindBone(dx::NameKey("arm"));
    ASSERT_NE(arm, nullptr);
    // A copy by value, because the bone's own matrix is overwritten next.
    const D3DXMATRIX frame = arm->GetLocalMatrix();
    EXPECT_EQ(frame.m[3][1], 2.0f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Wipes the pose, so the match below can come only from the keys; an animation that did
    // nothing would otherwise pass.
    arm->SetLocalMatrix(identity);
    entity->SetAnimation(animation.get());
    // Every track has a single key, so a time away from that key must still give its pose.
    entity->SetAnimationTime(0.5);
    // The frame matrix turns x onto y, yet the file writes that rotation with a negative z part.
    // Taken with the sign as written, the quaternion would turn the other way and the first two
    // rows would differ.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(arm->GetLocalMatrix().m[r][c], frame.m[r][c], 1e-6) << r << c;
    // The vertex at (1, 0, 0) turns onto y and moves with the bone.
    entity->UpdateWorldBounds();
    // (1, 0, 0) turns to (0, 1, 0) and moves to (1, 3, 3), which gives the largest y. (0, 1, 0)
    // turns to (-1, 0, 0) and moves to (0, 2, 3), which gives the smallest x.
    EXPECT_NEAR(entity->GetWorldBounds().GetMaximum().y, 3.0f, 1e-6);
    EXPECT_NEAR(entity->GetWorldBounds().GetMinimum().x, 0.0f, 1e-6);
}

} // namespace
