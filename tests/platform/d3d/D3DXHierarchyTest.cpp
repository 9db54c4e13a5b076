/*
 * Checks the loading of whole X file hierarchies: frames, mesh containers, skin weights and
 * animation sets. The loader builds the tree through an allocator that counts what is alive, and
 * the tests walk the result by its child, sibling and container links. A loaded tree must be
 * handed back to D3DXFrameDestroy with the same allocator, after which the counts must be zero; a
 * failed load must bring them to zero by itself. The skin test moves vertices with hand-made bone
 * matrices, and the animation test rebuilds a frame's matrix from the keys of each set.
 */
#include "platform/d3d/D3DX9Mesh.h"
#include "platform/d3d/RecordingDevice.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using d3d::ComPtr;

// Makes frames and containers as the engine's allocator would, counting the
// live ones; fails the container of a given number when asked.
class CountingAllocator final : public ID3DXAllocateHierarchy {
public:
    // The live counts go up and down, while containersMade only grows and also counts the attempt
    // that is made to fail.
    int liveFrames = 0, liveContainers = 0, containersMade = 0;
    // Zero-based number of the container to refuse; -1 matches none.
    int failContainer = -1;

    HRESULT CreateFrame(const char* name, D3DXFRAME** out) override
    {
        // The braces zero the structure, so the child, sibling and container links start as null.
        auto* f = new D3DXFRAME{};
        // The frame owns its copy of the name. It comes from strdup and so has to go back through
        // free, not delete.
        f->Name = strdup(name);
        ++liveFrames;
        *out = f;
        return S_OK;
    }
    HRESULT CreateMeshContainer(const char* name, const D3DXMESHDATA* data, const D3DXMATERIAL*, const void*,
                                DWORD numMaterials, const DWORD* adjacency, ID3DXSkinInfo* skin,
                                D3DXMESHCONTAINER** out) override
    {
        // The number is compared before it is raised: with failContainer at 1 the first container
        // is made and the second refused. The check comes before anything is allocated, so a
        // refusal has nothing to undo.
        if (containersMade++ == failContainer) return E_OUTOFMEMORY;
        auto* c = new D3DXMESHCONTAINER{};
        c->Name = strdup(name);
        c->MeshData = *data;
        // Copying the mesh data copies only the pointer, so the container takes a reference of its
        // own, which DestroyMeshContainer releases.
        c->MeshData.pMesh->AddRef();
        c->NumMaterials = numMaterials;
        c->pSkinInfo = skin;
        // Meshes without weights come with a null skin.
        if (skin) skin->AddRef();
        // The adjacency is copied, three entries per face, and stays null if none is given.
        c->pAdjacency = adjacency ? new DWORD[data->pMesh->GetNumFaces() * 3] : nullptr;
        if (adjacency) std::memcpy(c->pAdjacency, adjacency, data->pMesh->GetNumFaces() * 3 * sizeof(DWORD));
        ++liveContainers;
        *out = c;
        return S_OK;
    }
    // Frees this one frame only; D3DXFrameDestroy walks the tree and calls back for the children
    // and containers.
    HRESULT DestroyFrame(D3DXFRAME* f) override
    {
        free(f->Name);
        delete f;
        --liveFrames;
        return S_OK;
    }
    // Undoes CreateMeshContainer step by step. The mesh is released without a null check, since
    // creation stores one in every container it makes.
    HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* c) override
    {
        free(c->Name);
        c->MeshData.pMesh->Release();
        if (c->pSkinInfo) c->pSkinInfo->Release();
        delete[] c->pAdjacency;
        delete c;
        --liveContainers;
        return S_OK;
    }
};

const char* const kTree = R"(xof 0303txt 0032
Frame body {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,7,1;; }
  Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
  Mesh shell { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 1; 4;0,1,2,3;; }
  Frame wheel_lf { }
  Frame wheel_rf { Frame hub { } }
}
)";

struct Hierarchy : ::testing::Test {
    ComPtr<d3d::RecordingDevice> device = ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    test_support::TempFolder folder;
    CountingAllocator alloc;

    // Passes no user data loader and asks for no animation controller; the animation test calls
    // the loader directly for that.
    HRESULT Load(const std::string& text, D3DXFRAME** root)
    {
        folder.Write("m.x", text);
        return D3DXLoadMeshHierarchyFromXW(folder.Wide("m.x").c_str(), D3DXMESH_SYSTEMMEM, device.get(), &alloc,
                                           nullptr, root, nullptr);
    }
};

TEST_F(Hierarchy, FramesAndContainersComeAsTheFileHasThem)
{
    D3DXFRAME* root = nullptr;
    ASSERT_EQ(Load(kTree, &root), S_OK);
    // The loader puts an unnamed frame above the file's top frame, so "body" is the root's child
    // and not the root.
    EXPECT_STREQ(root->Name, "");
    const D3DXFRAME* body = root->pFrameFirstChild;
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->Name, "body");
    EXPECT_EQ(body->TransformationMatrix._43, 7.0f);
    // The unnamed container is kept, with its name empty.
    const D3DXMESHCONTAINER* first = body->pMeshContainer;
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Name, "");
    EXPECT_EQ(first->MeshData.Type, D3DXMESHTYPE_MESH);
    EXPECT_EQ(first->MeshData.pMesh->GetNumFaces(), 1u);
    // The mesh lists no materials in the file, yet its container counts one.
    EXPECT_EQ(first->NumMaterials, 1u);
    ASSERT_NE(first->pNextMeshContainer, nullptr);
    EXPECT_STREQ(first->pNextMeshContainer->Name, "shell");
    EXPECT_EQ(first->pNextMeshContainer->MeshData.pMesh->GetNumFaces(), 2u);
    // The fanned quad (0, 1, 2), (0, 2, 3) meets itself along 2-0.
    EXPECT_EQ(first->pNextMeshContainer->pAdjacency[2], 1u);
    EXPECT_EQ(first->pNextMeshContainer->pAdjacency[3], 0u);
    // Siblings keep the file's order: wheel_lf is the first child and wheel_rf follows it.
    EXPECT_STREQ(body->pFrameFirstChild->pFrameSibling->Name, "wheel_rf");
    EXPECT_EQ(D3DXFrameFind(root, "hub"), body->pFrameFirstChild->pFrameSibling->pFrameFirstChild);
    EXPECT_EQ(D3DXFrameFind(root, "wheel_lf"), body->pFrameFirstChild);
    EXPECT_EQ(D3DXFrameFind(root, "wheel_lr"), nullptr);
    // The unnamed root, body, wheel_lf, wheel_rf and hub.
    EXPECT_EQ(alloc.liveFrames, 5);
    EXPECT_EQ(alloc.liveContainers, 2);
    EXPECT_EQ(D3DXFrameDestroy(root, &alloc), S_OK);
    EXPECT_EQ(alloc.liveFrames, 0);
    EXPECT_EQ(alloc.liveContainers, 0);
}

TEST_F(Hierarchy, FailuresLeaveNothingMade)
{
    // An address that is not null, so that the check below shows that the failing load itself
    // clears the output.
    D3DXFRAME* root = reinterpret_cast<D3DXFRAME*>(1);
    // The second container fails, when the first one and some frames already exist and have to be
    // destroyed again.
    alloc.failContainer = 1;
    EXPECT_EQ(Load(kTree, &root), E_OUTOFMEMORY);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(alloc.liveFrames, 0);
    EXPECT_EQ(alloc.liveContainers, 0);

    alloc.failContainer = -1;
    alloc.containersMade = 0;
    // The 18 characters are the exact length of the replaced frame. The patch mesh comes after two
    // ordinary meshes, yet no container may have been made: the file is refused before building
    // starts.
    const std::string patch = std::string(kTree).replace(std::string(kTree).find("Frame wheel_lf { }"), 18,
                                                         "PatchMesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 0; }");
    EXPECT_EQ(Load(patch, &root), D3DXERR_INVALIDDATA);
    EXPECT_EQ(alloc.containersMade, 0);
    // The cut falls inside the vertex list of the first mesh.
    EXPECT_EQ(Load(std::string(kTree).substr(0, 120), &root), D3DXERR_INVALIDDATA);
    EXPECT_EQ(alloc.liveFrames, 0);
    EXPECT_EQ(root, nullptr);
}

// A strip of two squares along x; bone "upper" holds the first, "lower"
// (jointed at x = 1) the second, and vertex 3 on the joint half each.
const char* const kStrip = R"(xof 0303txt 0032
Frame strip {
  Mesh { 6; 0;0;0;, 0;1;0;, 1;0;0;, 1;1;0;, 2;0;0;, 2;1;0;; 2; 4;0,2,3,1;, 4;2,4,5,3;;
    MeshNormals { 2; 0;0;1;, 0;0;-1;; 2; 4;0,0,0,0;, 4;1,1,1,1;; }
    XSkinMeshHeader { 2; 2; 2; }
    SkinWeights { "upper"; 4; 0,1,2,3; 1,1,1,0.5; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
    SkinWeights { "lower"; 3; 3,4,5; 0.5,1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, -1,0,0,1;; }
  }
}
)";

TEST_F(Hierarchy, SkinnedStripFollowsItsBones)
{
    D3DXFRAME* root = nullptr;
    ASSERT_EQ(Load(kStrip, &root), S_OK);
    const D3DXMESHCONTAINER* c = root->pFrameFirstChild->pMeshContainer;
    ID3DXSkinInfo* skin = c->pSkinInfo;
    ID3DXMesh* mesh = c->MeshData.pMesh;
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetNumBones(), 2u);
    EXPECT_STREQ(skin->GetBoneName(1), "lower");
    EXPECT_EQ(skin->GetBoneOffsetMatrix(1)->_41, -1.0f);
    // Vertices 2 and 3 are split for the second square's normal: their copies move with them.
    ASSERT_EQ(mesh->GetNumVertices(), 8u);
    // The file gives the lower bone vertices 3, 4 and 5; the copy of vertex 3 is the fourth.
    EXPECT_EQ(skin->GetNumBoneInfluences(1), 4u);
    DWORD most = 0;
    EXPECT_EQ(skin->GetMaxVertexInfluences(&most), S_OK);
    EXPECT_EQ(most, 2u);
    void* ib = nullptr;
    mesh->LockIndexBuffer(D3DLOCK_READONLY, &ib);
    EXPECT_EQ(skin->GetMaxFaceInfluences(ib, false, mesh->GetNumFaces(), &most), S_OK);
    mesh->UnlockIndexBuffer();
    EXPECT_EQ(most, 2u);
    // Starts at a value the call must overwrite, so the zero checked below cannot be left over.
    DWORD influences = 0, combinations = 9;
    ComPtr<ID3DXMesh> blended;
    // The call succeeds and reports the two influences per vertex, but no bone combinations and no
    // mesh.
    EXPECT_EQ(skin->ConvertToBlendedMesh(mesh, 0x4000110, nullptr, nullptr, nullptr, nullptr, &influences,
                                         &combinations, nullptr, blended.Out()),
              S_OK);
    EXPECT_EQ(influences, 2u);
    EXPECT_EQ(combinations, 0u);
    EXPECT_FALSE(blended);

    // The lower bone turned 90 degrees about z at its joint: offset x turn x joint.
    D3DXMATRIX turn, joint, lower, bones[2];
    D3DXMatrixRotationZ(&turn, 3.14159265f / 2);
    D3DXMatrixTranslation(&joint, 1, 0, 0);
    // Vectors are rows, so the leftmost matrix acts first. The offset brings the joint to the
    // origin, the turn follows, and the translation moves the joint back. Vertex 4 goes from (2,
    // 0) to (1, 0), then (0, 1), then (1, 1).
    D3DXMatrixMultiply(&lower, skin->GetBoneOffsetMatrix(1), &turn);
    D3DXMatrixMultiply(&bones[1], &lower, &joint);
    D3DXMatrixIdentity(&bones[0]);
    std::vector<float> src(8 * 6), dst(8 * 6);
    void* vb = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, &vb);
    std::memcpy(src.data(), vb, src.size() * 4);
    mesh->UnlockVertexBuffer();
    // No inverse transposes are passed. The normals lie along z, the axis of the turn, so they
    // must come out as they went in.
    ASSERT_EQ(skin->UpdateSkinnedMesh(bones, nullptr, src.data(), dst.data()), S_OK);
    const struct {
        uint32_t vertex;
        float x, y, nz;
    } expected[] = {
        {0, 0, 0, 1},       // upper bone: stays
        {2, 1, 0, 1},       // on the joint, weight 1 upper
        {4, 1, 1, -1},      // (2, 0): one unit along the turned x
        {5, 0, 1, -1},      // (2, 1): turned about the joint
        {3, 0.5f, 0.5f, 1}, // half (1, 1), half the turned (1, 1) = (0, 0)
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.vertex);
        EXPECT_NEAR(dst[e.vertex * 6 + 0], e.x, 1e-6);
        EXPECT_NEAR(dst[e.vertex * 6 + 1], e.y, 1e-6);
        EXPECT_NEAR(dst[e.vertex * 6 + 5], e.nz, 1e-6);
    }

    // Vertices renumbered (new 0 is old 7, and so on): the weights go with them.
    const DWORD reversed[8] = {7, 6, 5, 4, 3, 2, 1, 0};
    const DWORD beyond[1] = {8};
    // Vertex 8 is past the last of the eight. The valid remap comes after this refusal and works
    // on the weights as loaded.
    EXPECT_EQ(skin->Remap(1, beyond), D3DERR_INVALIDCALL);
    ASSERT_EQ(skin->Remap(8, reversed), S_OK);
    // The influence count sizes both arrays before the call fills them.
    std::vector<DWORD> vertices(skin->GetNumBoneInfluences(0));
    std::vector<float> weights(vertices.size());
    skin->GetBoneInfluence(0, vertices.data(), weights.data());
    // Old vertex v is now 7 - v. Old vertex 4 would show up as 3, which must not be among the
    // upper bone's vertices, while old vertex 0 must appear once, as 7.
    for (size_t k = 0; k < vertices.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(vertices[k], 7u - 4u) << "old vertex 4 is moved by the lower bone only";
    }
    EXPECT_EQ(std::count(vertices.begin(), vertices.end(), 7u), 1) << "old vertex 0 is the upper bone's";
    D3DXFrameDestroy(root, &alloc);
    EXPECT_EQ(alloc.liveContainers, 0);
}

// Frame "arm": a quarter turn about z with translation (1, 2, 3). Set "keys"
// holds that pose as an exporter writes it (rotation w, x, y, z: the
// conjugate of the matrix's own quaternion), set "matrix" as a matrix key.
const char* const kArm = R"(xof 0303txt 0032
AnimTicksPerSecond { 160; }
Frame arm {
  FrameTransformMatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 1,2,3,1;; }
  Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
}
AnimationSet keys {
  Animation { { arm }
    AnimationKey { 0; 1; 0; 4; 0.70710678, 0, 0, -0.70710678;;; }
    AnimationKey { 1; 1; 0; 3; 1, 1, 1;;; }
    AnimationKey { 2; 1; 0; 3; 1, 2, 3;;; } }
}
AnimationSet matrix {
  Animation { { arm } AnimationOptions { 0; 0; }
    AnimationKey { 4; 2; 320; 16; 0,1,0,0, -1,0,0,0, 0,0,1,0, 1,2,3,1;;, 0; 16; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;;; } }
}
)";

TEST_F(Hierarchy, PoseKeysConjugatedGiveTheFrameMatrix)
{
    D3DXFRAME* root = nullptr;
    ComPtr<ID3DXAnimationController> controller;
    folder.Write("arm.x", kArm);
    ASSERT_EQ(D3DXLoadMeshHierarchyFromXW(folder.Wide("arm.x").c_str(), D3DXMESH_SYSTEMMEM, device.get(), &alloc,
                                          nullptr, &root, controller.Out()),
              S_OK);
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->GetNumAnimationSets(), 2u);
    // This refers to the matrix inside the frame, so it is valid only until the tree is destroyed
    // below.
    const D3DXMATRIX& frame = D3DXFrameFind(root, "arm")->TransformationMatrix;
    // Both sets must lead to the same pose: one stores scale, rotation and translation keys, the
    // other whole matrices that the loader has to split into such keys.
    for (UINT i = 0; i < 2; ++i) {
        ComPtr<ID3DXKeyframedAnimationSet> set;
        ASSERT_EQ(controller->GetAnimationSet(i, set.Out()), S_OK);
        SCOPED_TRACE(set->GetName());
        EXPECT_EQ(set->GetSourceTicksPerSecond(), 160.0);
        const char* name = nullptr;
        ASSERT_EQ(set->GetAnimationNameByIndex(0, &name), S_OK);
        EXPECT_STREQ(name, "arm");
        D3DXKEY_VECTOR3 s, t;
        D3DXKEY_QUATERNION r;
        ASSERT_EQ(set->GetScaleKey(0, 0, &s), S_OK);
        ASSERT_EQ(set->GetRotationKey(0, 0, &r), S_OK);
        ASSERT_EQ(set->GetTranslationKey(0, 0, &t), S_OK);
        // The matrix key at tick 320 comes after the one at 0.
        EXPECT_EQ(r.Time, 0.0f);
        // The pose is the last key. In "keys" that is the only one; in "matrix" the file lists
        // tick 320 before tick 0, and after sorting the pose comes last. The same index serves for
        // scale and translation, as a matrix key yields one of each.
        const UINT last = set->GetNumRotationKeys(0) - 1;
        ASSERT_EQ(set->GetRotationKey(0, last, &r), S_OK);
        ASSERT_EQ(set->GetScaleKey(0, last, &s), S_OK);
        ASSERT_EQ(set->GetTranslationKey(0, last, &t), S_OK);
        // Conjugate, turn, scale the rows, then translate.
        const D3DXQUATERNION q(-r.Value.x, -r.Value.y, -r.Value.z, r.Value.w);
        D3DXMATRIX m;
        D3DXMatrixRotationQuaternion(&m, &q);
        const float scale[3] = {s.Value.x, s.Value.y, s.Value.z};
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c) m.m[row][c] *= scale[row];
        m._41 = t.Value.x, m._42 = t.Value.y, m._43 = t.Value.z;
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(m.m[k / 4][k % 4], frame.m[k / 4][k % 4], 1e-6) << k;
    }
    ComPtr<ID3DXKeyframedAnimationSet> once;
    controller->GetAnimationSet(1, once.Out());
    EXPECT_EQ(once->GetPlaybackType(), D3DXPLAY_ONCE);
    // The last key is at tick 320, and 320 ticks at 160 per second are 2 seconds.
    EXPECT_DOUBLE_EQ(once->GetPeriod(), 2.0);
    // One track plays the first set; the second track is empty.
    ASSERT_EQ(controller->GetMaxNumTracks(), 2u);
    ComPtr<ID3DXKeyframedAnimationSet> played, none;
    ASSERT_EQ(controller->GetTrackAnimationSet(0, played.Out()), S_OK);
    EXPECT_STREQ(played->GetName(), "keys");
    ASSERT_EQ(controller->GetTrackAnimationSet(1, none.Out()), S_OK);
    EXPECT_FALSE(none);
    D3DXTRACK_DESC desc{};
    ASSERT_EQ(controller->GetTrackDesc(0, &desc), S_OK);
    EXPECT_TRUE(desc.Enable);
    EXPECT_EQ(desc.Weight, 1.0f);
    ASSERT_EQ(controller->GetTrackDesc(1, &desc), S_OK);
    EXPECT_FALSE(desc.Enable);
    // Tracks are numbered 0 and 1, so 2 is one past the end.
    EXPECT_EQ(controller->GetTrackDesc(2, &desc), D3DERR_INVALIDCALL);
    // The tree has to go before root is used again, or its frames could no longer be reached.
    D3DXFrameDestroy(root, &alloc);

    // Without animations no controller is made.
    folder.Write("m.x", kTree);
    ASSERT_EQ(D3DXLoadMeshHierarchyFromXW(folder.Wide("m.x").c_str(), D3DXMESH_SYSTEMMEM, device.get(), &alloc, nullptr,
                                          &root, controller.Out()),
              S_OK);
    EXPECT_FALSE(controller);
    D3DXFrameDestroy(root, &alloc);
    // Zero here covers both trees, since the allocator is shared by the two loads.
    EXPECT_EQ(alloc.liveFrames, 0);
}

} // namespace
