#include "platform/d3d/D3DX9Mesh.h"
#include "platform/d3d/RecordingDevice.h"
#include "program/scene/MovableObject.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Skeleton.h"
#include "tests/support/TempFolder.h"
#include "tests/platform/d3d/PlainAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using dx::NameKey;
using dx::Skeleton;
using dx::SkeletonLayout;

class Holder : public dx::MovableObject {
public:
    void QueueRenderables(dx::RenderQueue&) override {}
};

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

D3DXMATRIX TurnZ(float degrees)
{
    D3DXMATRIX m;
    D3DXMatrixRotationZ(&m, degrees * 3.14159265f / 180);
    return m;
}

D3DXVECTOR3 Apply(const D3DXMATRIX& m, D3DXVECTOR3 p)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    return out;
}

void ExpectNear(const D3DXVECTOR3& got, float x, float y, float z)
{
    EXPECT_NEAR(got.x, x, 1e-5f);
    EXPECT_NEAR(got.y, y, 1e-5f);
    EXPECT_NEAR(got.z, z, 1e-5f);
}

// Offsets of a skin that is only asked for them; records what the skinning is handed.
class OffsetSkin final : public ID3DXSkinInfo {
public:
    std::vector<D3DXMATRIX> offsets;
    const D3DXMATRIX* lastBones = nullptr;
    const D3DXMATRIX* lastNormals = nullptr;
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    DWORD GetNumBones() override { return DWORD(offsets.size()); }
    const char* GetBoneName(DWORD) override { return ""; }
    D3DXMATRIX* GetBoneOffsetMatrix(DWORD b) override { return b < offsets.size() ? &offsets[b] : nullptr; }
    DWORD GetNumBoneInfluences(DWORD) override { return 0; }
    HRESULT GetBoneInfluence(DWORD, DWORD*, float*) override { return S_OK; }
    HRESULT GetMaxVertexInfluences(DWORD*) override { return S_OK; }
    HRESULT GetMaxFaceInfluences(const void*, bool, DWORD, DWORD*) override { return S_OK; }
    DWORD GetFVF() override { return 0; }
    HRESULT Remap(DWORD, const DWORD*) override { return S_OK; }
    HRESULT UpdateSkinnedMesh(const D3DXMATRIX* bones, const D3DXMATRIX* normals, const void*, void*) override
    {
        lastBones = bones;
        lastNormals = normals;
        return S_OK;
    }
    HRESULT ConvertToBlendedMesh(ID3DXMesh*, DWORD, const DWORD*, DWORD*, DWORD*, ID3DXBuffer**, DWORD*, DWORD*,
                                 ID3DXBuffer**, ID3DXMesh**) override
    {
        return E_NOTIMPL;
    }
    ULONG refs = 1;
};

// The skin's bones "upper" and "lower", then the ancestor frame "hip" they hang from.
util::ref_ptr<SkeletonLayout> Arm()
{
    util::ref_ptr<SkeletonLayout> layout(new SkeletonLayout);
    layout->boneCount = 2;
    layout->AddEntry(NameKey("upper"), Translation(0, 1, 0), 2);
    layout->AddEntry(NameKey("lower"), Translation(1, 0, 0), 0);
    layout->AddEntry(NameKey("hip"), Translation(0, 0, 5), -1);
    return layout;
}

struct Placed : ::testing::Test {
    util::ref_ptr<dx::SceneNode> node{new dx::SceneNode};
    util::ref_ptr<Holder> holder{new Holder};
    void SetUp() override
    {
        node->AttachObject(holder.get());
        node->SetPosition(10, 0, 0);
    }
};

TEST_F(Placed, BonesChainUpToTheEntitysNode)
{
    Skeleton skeleton(holder.get(), Arm().get());
    ASSERT_EQ(skeleton.GetBoneCount(), 2u);
    ASSERT_EQ(skeleton.GetEntryCount(), 3u);
    dx::Bone* lower = skeleton.FindBone(NameKey("lower"));
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->GetParent(), skeleton.GetBone(0));
    // The root bone is placed relative to the entity's node, not in the scene's origin.
    EXPECT_EQ(skeleton.GetBone(2)->GetParent(), node.get());
    ExpectNear(Apply(lower->GetWorldMatrix(), {0, 0, 0}), 11, 1, 5);
    EXPECT_EQ(skeleton.FindBone(NameKey("knee")), nullptr);

    // The node moves: the entity invalidates its skeleton and the bones follow.
    skeleton.UpdateBoneMatrices();
    EXPECT_FALSE(skeleton.IsDirty());
    node->SetPosition(20, 0, 0);
    skeleton.Invalidate();
    EXPECT_TRUE(skeleton.IsDirty());
    ExpectNear(Apply(lower->GetWorldMatrix(), {0, 0, 0}), 21, 1, 5);

    // Without a node the root bone stands where its own matrix puts it.
    Skeleton loose(nullptr, Arm().get());
    ExpectNear(Apply(loose.GetBone(1)->GetWorldMatrix(), {0, 0, 0}), 1, 1, 5);
}

TEST(Skeleton, RepeatedNamesFindTheFirstAndNeverCloseACycle)
{
    // Two frames named "a": the second a's parent is found as the first, whose
    // own parent (found by the repeated name "b") is the second a's child.
    util::ref_ptr<SkeletonLayout> layout(new SkeletonLayout);
    layout->boneCount = 3;
    layout->AddEntry(NameKey("a"), Translation(1, 0, 0), 1);
    layout->AddEntry(NameKey("b"), Translation(0, 1, 0), 2);
    layout->AddEntry(NameKey("a"), Translation(0, 0, 1), 0);
    layout->AddEntry(NameKey("self"), Translation(0, 0, 2), 3);
    layout->AddEntry(NameKey("stray"), Translation(0, 0, 3), 99);
    Skeleton skeleton(nullptr, layout.get());
    EXPECT_EQ(skeleton.FindBone(NameKey("a")), skeleton.GetBone(0));
    // 0 under 1 and 1 under 2 are made; 2 under 0 would close the ring and stays a root.
    EXPECT_EQ(skeleton.GetBone(0)->GetParent(), skeleton.GetBone(1));
    EXPECT_EQ(skeleton.GetBone(1)->GetParent(), skeleton.GetBone(2));
    EXPECT_EQ(skeleton.GetBone(2)->GetParent(), nullptr);
    EXPECT_EQ(skeleton.GetBone(3)->GetParent(), nullptr);
    EXPECT_EQ(skeleton.GetBone(4)->GetParent(), nullptr);
    // The world update ends.
    ExpectNear(Apply(skeleton.GetBone(0)->GetWorldMatrix(), {0, 0, 0}), 1, 1, 1);
}

TEST_F(Placed, BoneMatricesAreOffsetTimesWorldAndNormalsOnlyWhenAsked)
{
    OffsetSkin skin;
    skin.offsets = {Translation(-1, 0, 0), TurnZ(90)};
    util::ref_ptr<SkeletonLayout> layout = Arm();
    layout->skin = &skin;
    {
        Skeleton skeleton(holder.get(), layout.get());
        EXPECT_TRUE(skeleton.IsDirty());
        std::vector<float> vertices(6);
        ASSERT_EQ(skeleton.UpdateSkinnedMesh(vertices.data(), vertices.data()), S_OK);
        EXPECT_FALSE(skeleton.IsDirty());
        EXPECT_EQ(skin.lastBones, skeleton.GetBoneMatrices());
        EXPECT_EQ(skin.lastNormals, nullptr);
        // Bone 0: (-1 offset) then its world (0, 1, 0) + hip (0, 0, 5) + node (10, 0, 0).
        ExpectNear(Apply(skeleton.GetBoneMatrices()[0], {1, 0, 0}), 10, 1, 5);
        // Bone 1 turns first: (1, 0, 0) -> (0, 1, 0), then (11, 1, 5) further.
        ExpectNear(Apply(skeleton.GetBoneMatrices()[1], {1, 0, 0}), 11, 2, 5);
        ExpectNear(Apply(skeleton.GetWorldMatrices()[1], {0, 0, 0}), 11, 1, 5);

        // A bone's new pose makes the skeleton dirty again.
        skeleton.GetBone(1)->SetLocalMatrix(Translation(2, 0, 0));
        EXPECT_TRUE(skeleton.IsDirty());
        skeleton.SetComputeNormalMatrices(true);
        ASSERT_EQ(skeleton.UpdateSkinnedMesh(vertices.data(), vertices.data()), S_OK);
        EXPECT_EQ(skin.lastNormals, skeleton.GetNormalMatrices());
        // The normal matrix of a turn and a move is the turn alone.
        const D3DXMATRIX& n = skeleton.GetNormalMatrices()[1];
        EXPECT_NEAR(n._12, 1.0f, 1e-6f);
        EXPECT_NEAR(n._21, -1.0f, 1e-6f);
        for (float f : {n._14, n._24, n._34, n._41, n._42, n._43}) EXPECT_EQ(f, 0.0f);
        EXPECT_NEAR(n._44, 1.0f, 1e-6f);
    }
    EXPECT_EQ(skin.refs, 2u);
}

TEST_F(Placed, ACopyKeepsThePoseAndTheLinks)
{
    OffsetSkin skin;
    skin.offsets = {Translation(-1, 0, 0), TurnZ(90)};
    util::ref_ptr<SkeletonLayout> layout = Arm();
    layout->skin = &skin;
    Skeleton original(holder.get(), layout.get());
    original.FindBone(NameKey("lower"))->SetLocalMatrix(Translation(3, 0, 0));
    original.UpdateBoneMatrices();

    util::ref_ptr<Holder> other(new Holder);
    Skeleton copy(other.get(), original);
    EXPECT_EQ(copy.GetLayout(), layout.get());
    // The matrices come along, but they hang from the other entity's node until updated.
    EXPECT_TRUE(copy.IsDirty());
    EXPECT_EQ(std::memcmp(copy.GetBoneMatrices(), original.GetBoneMatrices(), 2 * sizeof(D3DXMATRIX)), 0);
    EXPECT_EQ(std::memcmp(copy.GetOffsetMatrices(), original.GetOffsetMatrices(), 2 * sizeof(D3DXMATRIX)), 0);
    dx::Bone* lower = copy.FindBone(NameKey("lower"));
    ASSERT_NE(lower, original.FindBone(NameKey("lower")));
    EXPECT_EQ(lower->GetSkeleton(), &copy);
    EXPECT_EQ(lower->GetParent(), copy.GetBone(0));
    // Not attached anywhere yet: the copy's root bone stands on its own.
    ExpectNear(Apply(lower->GetWorldMatrix(), {0, 0, 0}), 3, 1, 5);
    // Moving the copy leaves the original as it was.
    lower->SetLocalMatrix(Translation(4, 0, 0));
    EXPECT_FALSE(original.IsDirty());
}

using PlainAllocator = test_d3d::PlainAllocator;

// Two squares along x without normals; "upper" holds the first, "lower"
// (jointed at x = 1) the second.
const char* const kStrip = R"(xof 0303txt 0032
Frame strip {
  Mesh { 6; 0;0;0;, 0;1;0;, 1;0;0;, 1;1;0;, 2;0;0;, 2;1;0;; 2; 4;0,2,3,1;, 4;2,4,5,3;;
    XSkinMeshHeader { 1; 2; 2; }
    SkinWeights { "upper"; 4; 0,1,2,3; 1,1,1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
    SkinWeights { "lower"; 2; 4,5; 1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, -1,0,0,1;; }
  }
}
)";

TEST(Skeleton, TurningTheSecondBoneOfAStripTurnsItsVertices)
{
    test_support::TempFolder folder;
    folder.Write("strip.x", kStrip);
    auto device = d3d::ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    PlainAllocator alloc;
    D3DXFRAME* root = nullptr;
    ASSERT_EQ(D3DXLoadMeshHierarchyFromXW(folder.Wide("strip.x").c_str(), D3DXMESH_SYSTEMMEM, device.get(), &alloc,
                                          nullptr, &root, nullptr),
              S_OK);
    D3DXMESHCONTAINER* c = root->pFrameFirstChild->pMeshContainer;
    ID3DXMesh* mesh = c->MeshData.pMesh;
    ASSERT_EQ(mesh->GetNumVertices(), 6u);

    util::ref_ptr<SkeletonLayout> layout(new SkeletonLayout);
    layout->skin = c->pSkinInfo;
    layout->boneCount = 2;
    layout->AddEntry(NameKey("upper"), Translation(0, 0, 0), -1);
    layout->AddEntry(NameKey("lower"), Translation(1, 0, 0), 0);
    {
        Skeleton skeleton(nullptr, layout.get());
        std::vector<float> src(6 * 3), dst(6 * 3);
        void* vb = nullptr;
        ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vb), S_OK);
        std::memcpy(src.data(), vb, src.size() * sizeof(float));
        mesh->UnlockVertexBuffer();

        const D3DXMATRIX turn = TurnZ(90), joint = Translation(1, 0, 0);
        D3DXMATRIX pose;
        D3DXMatrixMultiply(&pose, &turn, &joint);
        skeleton.FindBone(NameKey("lower"))->SetLocalMatrix(pose);
        ASSERT_EQ(skeleton.UpdateSkinnedMesh(src.data(), dst.data()), S_OK);
        // The first square stays; (2, 0) and (2, 1) turn about the joint at x = 1.
        const float expected[6][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int v = 0; v < 6; ++v) {
            SCOPED_TRACE(v);
            ExpectNear({dst[v * 3], dst[v * 3 + 1], dst[v * 3 + 2]}, expected[v][0], expected[v][1], expected[v][2]);
        }
    }
    D3DXFrameDestroy(root, &alloc);
}

} // namespace
