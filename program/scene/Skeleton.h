#pragma once
// The bones that deform one entity's skinned mesh, and the matrices handed to
// the skinning: bone i's matrix is its offset (mesh to bone space) times its
// world matrix.
#include "platform/d3d/D3DX9Mesh.h"
#include "platform/util/RefBase.h"
#include "program/scene/Bone.h"
#include "program/scene/NameKey.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dx {

class MovableObject;

// The entries a skeleton is made of, laid out once per skinned mesh: the
// skin's bones first in the skin's order, then the ancestor frames they hang
// from. Shared by every skeleton made from it.
class SkeletonLayout : public util::RefBase {
public:
    // Appends an entry and returns its index; a repeated name keeps the first
    // entry's index for lookups.
    uint32_t AddEntry(const NameKey& name, const D3DXMATRIX& local, int32_t parent);
    // The first entry of that name, or -1.
    int32_t Find(const NameKey& name) const;
    uint32_t GetEntryCount() const { return uint32_t(names.size()); }

    d3d::ComPtr<ID3DXSkinInfo> skin;
    uint32_t boneCount = 0;         // entries below it are the skin's bones
    std::vector<NameKey> names;     // per entry
    std::vector<D3DXMATRIX> locals; // per entry: the frame's matrix at load time
    std::vector<int32_t> parents;   // per entry: -1 for none

private:
    NameMap<uint32_t> m_Index;
};

class Skeleton {
public:
    // owner: the object (the entity) whose scene node carries the root bones.
    Skeleton(MovableObject* owner, SkeletonLayout* layout);
    // For a cloned entity: the same layout, bones copied with their current
    // local matrices; the other's matrices too when they are up to date. It
    // starts dirty all the same: its root bones hang from another node.
    Skeleton(MovableObject* owner, const Skeleton& other);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;
    ~Skeleton();

    // Normal matrices are only needed when the processor skins a mesh with normals.
    void SetComputeNormalMatrices(bool compute);
    void UpdateBoneMatrices();
    // The entity's node moved.
    void Invalidate();
    void MarkDirty() { m_bDirty = true; }
    // Skins the source vertices into the destination with the current bones.
    HRESULT UpdateSkinnedMesh(const void* source, void* destination);
    Bone* FindBone(const NameKey& name) const;

    MovableObject* GetOwner() const { return m_pOwner; }
    SkeletonLayout* GetLayout() const { return m_pLayout.get(); }
    uint32_t GetBoneCount() const { return m_nBones; }
    uint32_t GetEntryCount() const { return uint32_t(m_Bones.size()); }
    Bone* GetBone(uint32_t entry) const { return m_Bones[entry].get(); }
    bool IsDirty() const { return m_bDirty; }
    bool ComputesNormalMatrices() const { return m_bNormals; }
    const D3DXMATRIX* GetBoneMatrices() const { return m_Blocks.get(); }
    const D3DXMATRIX* GetNormalMatrices() const { return m_Blocks.get() + m_nBones; }
    const D3DXMATRIX* GetWorldMatrices() const { return m_Blocks.get() + 2 * size_t(m_nBones); }
    const D3DXMATRIX* GetOffsetMatrices() const { return m_Blocks.get() + 3 * size_t(m_nBones); }

private:
    struct AlignedFree {
        void operator()(D3DXMATRIX* p) const;
    };
    D3DXMATRIX* Block(int i) { return m_Blocks.get() + size_t(i) * m_nBones; }
    void AllocateBlocks();
    void LinkParents();

    MovableObject* m_pOwner;
    util::ref_ptr<SkeletonLayout> m_pLayout;
    uint32_t m_nBones;
    bool m_bDirty = true;
    bool m_bNormals = false;
    std::vector<util::ref_ptr<Bone>> m_Bones;
    // Bone, normal, world and offset matrices, bone count each, 16-byte aligned.
    std::unique_ptr<D3DXMATRIX[], AlignedFree> m_Blocks;
};

} // namespace dx
