/*
 * Checks models loaded from an .x file against the scene graph, using a real loader and a cube
 * written to a temporary folder. The fixture writes the files and names a scene root; each test
 * then loads models through the device and compares what the model reports with the node that
 * carries it. Model, node and root share state: the node hangs below the root, points back to its
 * model and is released with it. The root is registered globally, so it has to be set before a
 * model is loaded and taken back before the root goes.
 */
#include "tests/program/scene/DeviceFixture.h"

#include "program/scene/Camera.h"
#include "program/scene/DxError.h"
#include "program/scene/Entity.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Material.h"
#include "program/scene/Pass.h"
#include "program/scene/Technique.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/scene/SubEntity.h"
#include "program/model/render3d/Mesh.h"
#include "program/model/render3d/MeshNode.h"
#include "program/model/render3d/RenderDevice.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XFileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using Zeichna::CDXMesh;

// The model of the tests: a unit cube in frame "Box" moved by (1, 2, 3) in
// the file's y-up axes, three faces red and three blue.
struct ModelMeshes : test_scene::DeviceFixture {
    // The files must exist before the first Load(), and the root must be registered by then,
    // because the tests expect a new model's node to be its child at once.
    ModelMeshes()
    {
        folder.Write("cube.x", test_support::kCubeText);
        folder.Write("tex/blue.png", test_support::Png(2, 2, false, [](uint32_t, uint32_t) { return 0xFF0000FFu; }));
        refact::SetMeshSceneRoot(root.get());
    }
    // The global root is cleared first, while the node is still alive, so that no pointer to a
    // destroyed node stays behind for the next test. Dropping the root may leave pass work queued,
    // so the queue is run here, before the material and mesh managers are destroyed as members.
    ~ModelMeshes() override
    {
        refact::SetMeshSceneRoot(nullptr);
        root = nullptr;
        dx::ProcessPendingPasses();
    }
    // Deleter that gives a mesh back through the device that made it instead of calling delete. It
    // keeps a plain pointer, so a Model must end before the fixture's device; the tests hold
    // theirs as locals, which do.
    struct Release {
        refact::RenderDevice* device;
        void operator()(CDXMesh* mesh) const { device->ReleaseMesh(mesh); }
    };
    using Model = std::unique_ptr<CDXMesh, Release>;
    Model Load() { return Model(device.CreateMesh(folder.Wide("cube.x"), folder.Wide("")), Release{&device}); }
    // The downcast holds because the meshes come from refact::RenderDevice. The pointer is
    // borrowed: it is good only while the mesh lives, unless a caller takes its own reference as
    // the first test does.
    static refact::MeshNode* NodeOf(CDXMesh& mesh) { return static_cast<refact::Mesh&>(mesh).m_pNode; }

    dx::ResourceGroupManager groups;
    dx::MaterialManager materials;
    dx::MeshManager meshes;
    test_support::TempFolder folder;
    util::ref_ptr<dx::SceneNode> root = new dx::SceneNode;
    // Declared last and so destroyed first, while the managers, the folder and the root member
    // still exist. The callback supplies an empty program folder.
    refact::RenderDevice device{[] { return std::wstring(); }};
};

TEST_F(ModelMeshes, TheModelsKeepTheirNodesWhenTheSceneGoesFirst)
{
    Model model = Load();
    // An extra reference lets the node be examined after it is detached from the root.
    util::ref_ptr<refact::MeshNode> held(NodeOf(*model));
    ASSERT_EQ(root->GetChildCount(), 1);
    refact::SetMeshSceneRoot(nullptr);
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(held->GetParent(), nullptr);
    // One reference is held here and one by the model. Had the scene been the sole owner,
    // detaching would have left a count of 1 and the model would be pointing at a node about to
    // die.
    EXPECT_EQ(held->GetRefCount(), 2) << "the model holds its node now";
    held = nullptr;
    root = nullptr;
    // The model's node outlived the scene; the model still reaches it.
    Tensa::AxisAlignedBox3f box;
    model->GetWorldBounds(box);
    model.reset();
}

TEST_F(ModelMeshes, AModelStandsUprightBelowTheScenesRoot)
{
    Model model = Load();
    refact::MeshNode* node = NodeOf(*model);
    ASSERT_NE(node, nullptr);
    // Four characters of prefix, eight hexadecimal digits and the terminator make 13, which fits
    // in 16.
    char name[16];
    std::snprintf(name, sizeof name, "$Msh%08X", refact::LastMeshNumber());
    EXPECT_EQ(node->GetName(), name);
    EXPECT_EQ(node->GetParent(), root.get());
    EXPECT_EQ(node->m_pMesh, model.get());

    // y up in the file, z up in the scene: (x, y, z) lies at (x, -z, y).
    Tensa::AxisAlignedBox3f local, world;
    // The cube's file bounds are (1, 2, 3) to (2, 3, 4). Turning upright swaps the ends of one
    // axis: world y runs from -4 to -3, since z = 4 gives the lower value, and world z takes the
    // file's y, 2 to 3.
    model->GetLocalBounds(local);
    model->GetWorldBounds(world);
    EXPECT_EQ(local.minimum, Tensa::Vector3f(1, 2, 3));
    EXPECT_EQ(local.maximum, Tensa::Vector3f(2, 3, 4));
    EXPECT_EQ(world.minimum, Tensa::Vector3f(1, -4, 2));
    EXPECT_EQ(world.maximum, Tensa::Vector3f(2, -3, 3));

    model.reset();
    EXPECT_EQ(root->GetChildCount(), 0) << "released with its mesh";
}

TEST_F(ModelMeshes, NodeNamesCountModelsInHexadecimal)
{
    Model first = Load();
    // The counter outlives a single test, so its start depends on which tests ran before. The loop
    // below loads and releases models until it reaches 0xFF; releasing does not lower it. The next
    // model is then number 0x100, where a decimal name would show 256.
    const uint32_t start = refact::LastMeshNumber();
    while (refact::LastMeshNumber() < 0xFF) Load();
    Model later = Load();
    if (start < 0x100) {
        EXPECT_EQ(NodeOf(*later)->GetName(), "$Msh00000100");
    }
    // Holds for either start: from 5 the loop stops at 0xFF and the result is 0x100; from 0x120
    // the loop does not run and the result is 0x121.
    EXPECT_EQ(refact::LastMeshNumber(), std::max(start, 0xFFu) + 1);
}

TEST_F(ModelMeshes, AFileThatCannotBeLoadedLeavesNothing)
{
    // The frame is opened and the text ends before its closing brace, so reading fails after it
    // has begun. The second file does not exist at all. In both cases no half-built node may stay
    // below the root.
    folder.Write("bad.x", "xof 0303txt 0032\nFrame {");
    EXPECT_THROW(device.CreateMesh(folder.Wide("bad.x"), L""), dx::DxError);
    EXPECT_THROW(device.CreateMesh(folder.Wide("none.x"), L""), dx::DxError);
    EXPECT_EQ(root->GetChildCount(), 0);
    // Releasing a null mesh is accepted, which callers can rely on after a failed load.
    device.ReleaseMesh(nullptr);
}

TEST_F(ModelMeshes, MatrixEntriesSnapToZeroAndUnits)
{
    Model model = Load();
    refact::MeshNode* node = NodeOf(*model);
    // Values 5e-7 away from -1, 0 or 1 snap to it, while 3e-6 away is kept, so the tolerance lies
    // between the two. One off-diagonal and one diagonal entry are tried, as the rule does not
    // depend on the position within the 3 x 3 part.
    struct Case {
        float given, kept;
    } cases[] = {{1 - 5e-7f, 1}, {-1 + 5e-7f, -1}, {5e-7f, 0}, {-5e-7f, 0}, {0.5f, 0.5f}, {1 - 3e-6f, 1 - 3e-6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        m._12 = c.given;
        m._33 = c.given;
        // Small enough to snap if it were a rotation entry, which shows that the translation row
        // is left out of the rounding.
        m._41 = 5e-7f;
        node->SetLocalMatrix(m);
        EXPECT_EQ(node->GetLocalMatrix()._12, c.kept);
        EXPECT_EQ(node->GetLocalMatrix()._33, c.kept);
        EXPECT_EQ(node->GetLocalMatrix()._41, 5e-7f) << "translation untouched";
    }
    refact::MeshNode loose;
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m._11 = 1 - 5e-7f;
    loose.SetLocalMatrix(m);
    EXPECT_EQ(loose.GetLocalMatrix()._11, 1 - 5e-7f) << "a node of no model takes the matrix as it is";
}

TEST_F(ModelMeshes, AMirroredScaleSurvivesSetAndGet)
{
    Model model = Load();
    // A matrix alone cannot tell which axis was mirrored: (-1, 1, 1) equals (1, -1, 1) with a half
    // turn about z. Getting the same signs back, with no rotation, therefore needs the signs to be
    // remembered beside the matrix.
    struct Case {
        Tensa::Vector3f scale;
    } cases[] = {{{-1, 1, 1}}, {{2, 1, -0.5f}}, {{1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale.x + 10 * c.scale.y + 100 * c.scale.z);
        model->SetTransform(c.scale, Tensa::Quat4f(0, 0, 0, 1), Tensa::Vector3f(4, 5, 6));
        Tensa::Vector3f scale, translation;
        Tensa::Quat4f rotation;
        model->GetTransform(scale, rotation, translation);
        EXPECT_NEAR(scale.x, c.scale.x, 1e-6);
        EXPECT_NEAR(scale.y, c.scale.y, 1e-6);
        EXPECT_NEAR(scale.z, c.scale.z, 1e-6);
        // A quaternion and its negative are the same rotation, so w may come back as 1 or -1.
        EXPECT_NEAR(std::fabs(rotation.w), 1.0, 1e-6) << "no rotation";
        EXPECT_EQ(translation, Tensa::Vector3f(4, 5, 6));
    }
}

TEST_F(ModelMeshes, TheWorldTransformIsSetThroughTheParent)
{
    // The root is moved so that world and local positions differ. With the parent at x = 10, a
    // world x of 1 needs a local x of 1 - 10 = -9.
    root->SetPosition(10, 0, 0);
    Model model = Load();
    Tensa::AffineTransformation3f wanted;
    wanted.SetIdentity();
    wanted.translation = Tensa::Vector3f(1, 2, 3);
    model->SetWorldTransform(wanted);
    EXPECT_FLOAT_EQ(NodeOf(*model)->GetLocalMatrix()._41, -9.0f);
    Tensa::AffineTransformation3f got;
    model->GetWorldTransform(got);
    EXPECT_EQ(got.translation, Tensa::Vector3f(1, 2, 3));
    EXPECT_TRUE(got.matrix.IsIdentity());
}

TEST_F(ModelMeshes, OrthographicCamerasDrawNoModel)
{
    Model model = Load();
    dx::SceneManager manager;
    util::ref_ptr<dx::Camera> camera = new dx::Camera;
    // Above the middle of the cube, whose world box is x 1 to 2, y -4 to -3 and z 2 to 3. It lies
    // 17 to 18 units away, well between the near distance 1 and the far distance 100.
    camera->SetPosition(1.5f, -3.5f, 20.0f);
    camera->SetFrustumExtents(-50, 50, -50, 50, 1, 100);
    EXPECT_TRUE(NodeOf(*model)->IsCulled(*camera));
    // The qualified call bypasses the override and runs the plain box test, so the culling above
    // must come from the kind of projection and not from the position.
    EXPECT_FALSE(NodeOf(*model)->dx::SceneNode::IsCulled(*camera)) << "the box itself is in view";
    util::ref_ptr<dx::Camera> perspective = new dx::Camera;
    perspective->SetPosition(1.5f, -3.5f, 20.0f);
    perspective->SetNearDistance(1);
    ASSERT_EQ(perspective->GetProjectionType(), dx::Camera::PROJECTION_PERSPECTIVE);
    EXPECT_FALSE(NodeOf(*model)->IsCulled(*perspective));
}

TEST_F(ModelMeshes, ColoursAreReadAndChangedPartByPart)
{
    Model model = Load();
    CDXMesh::ColorItem item;
    model->GetColorItems(item);
    ASSERT_EQ(item.children.size(), 1u) << "the frame Box";
    // Colours are stored with red in the low byte: 0x0000FF is red and 0xFF0000 is blue.
    const CDXMesh::ColorItem& box = item.children[0];
    EXPECT_EQ(box.colors, (std::vector<uint32_t>{0x0000FF, 0xFF0000})) << "red, blue; no alpha";
    EXPECT_FALSE(box.name.empty());

    EXPECT_FALSE(model->SetColorItems(item)) << "the same colours change nothing";
    CDXMesh::ColorItem changed = item;
    changed.children[0].colors = {0x00FF00, 0xFF0000, 0x123456};
    EXPECT_TRUE(model->SetColorItems(changed)) << "the extra colour has no part and is left";
    EXPECT_FALSE(model->SetColorItems(changed)) << "applied twice: no change the second time";
    CDXMesh::ColorItem read;
    model->GetColorItems(read);
    EXPECT_EQ(read.children[0].colors, (std::vector<uint32_t>{0x00FF00, 0xFF0000}));

    // The model's node has the frame as its first child, and the frame's first object is the
    // entity with the parts. A missing child gives null, which the assertion below catches.
    auto* entity = static_cast<dx::Entity*>(
        NodeOf(*model)->GetFirstChild() ? static_cast<dx::SceneNode*>(NodeOf(*model)->GetFirstChild())->GetFirstObject()
                                        : nullptr);
    ASSERT_NE(entity, nullptr);
    const std::string copy = entity->GetSubEntity(0)->GetMaterial()->GetName();
    // The material's name ends in the colour as # and six lower-case digits, so the last seven
    // characters are compared.
    EXPECT_EQ(copy.substr(copy.size() - 7), "#00ff00");
    changed.children[0].colors = {0x0000FF};
    EXPECT_TRUE(model->SetColorItems(changed)) << "a shorter list leaves the rest";
    model->GetColorItems(read);
    EXPECT_EQ(read.children[0].colors, (std::vector<uint32_t>{0x0000FF, 0xFF0000}));

    changed.children[0].colors = {0x0000FF, 0x00FF00};
    EXPECT_TRUE(model->SetColorItems(changed));
    // The second part goes from blue to green here. A colour item carries no alpha, so 0.5 can
    // only come from the material the part had before.
    const dx::Material* blue = entity->GetSubEntity(1)->GetMaterial();
    EXPECT_FLOAT_EQ(blue->GetTechnique(0)->GetPass(0)->m_Material.m_Material.Diffuse.a, 0.5f)
        << "the part keeps its transparency";
}

TEST_F(ModelMeshes, ClonesAndMarksReachEveryPart)
{
    Model model = Load();
    // A mirrored scale is used because its sign is the part of the transform that copying the
    // matrix alone would not carry over.
    model->SetTransform(Tensa::Vector3f(-1, 1, 1), Tensa::Quat4f(0, 0, 0, 1), Tensa::Vector3f(0, 0, 0));
    Model copy(model->Clone(), Release{&device});
    ASSERT_NE(NodeOf(*copy), nullptr);
    EXPECT_NE(NodeOf(*copy), NodeOf(*model));
    EXPECT_EQ(NodeOf(*copy)->GetParent(), root.get());
    EXPECT_EQ(NodeOf(*copy)->m_pMesh, copy.get());
    Tensa::AxisAlignedBox3f a, b;
    model->GetWorldBounds(a);
    copy->GetWorldBounds(b);
    EXPECT_EQ(a.minimum, b.minimum);
    EXPECT_EQ(a.maximum, b.maximum);
    Tensa::Vector3f scale, translation;
    Tensa::Quat4f rotation;
    copy->GetTransform(scale, rotation, translation);
    EXPECT_NEAR(scale.x, -1.0, 1e-6) << "the mirror flags go with the copy";

    // A frame without a part is passed over.
    NodeOf(*model)->AddChild(new dx::SceneNode);
    model->MarkEntities(true);
    // The empty node was added after the loaded frame, so the first child is still the frame with
    // the entity.
    auto* box = static_cast<dx::SceneNode*>(NodeOf(*model)->GetFirstChild());
    auto* entity = static_cast<dx::Entity*>(box->GetFirstObject());
    EXPECT_TRUE(entity->GetRenderFlags() & dx::MovableObject::RENDER_NORMALISE_NORMALS);
    for (uint32_t i = 0; i < entity->GetSubEntityCount(); ++i)
        EXPECT_TRUE(entity->GetSubEntity(i)->m_nRenderFlags & dx::MovableObject::RENDER_NORMALISE_NORMALS);

    model.reset();
    copy.reset();
    // Two models had two nodes below the root; both are gone, so the clone neither shared nor
    // leaked one.
    EXPECT_EQ(root->GetChildCount(), 0);
}

} // namespace
