#pragma once
// What a skinned mesh keeps of its model file: the bones, and for each bone
// and each ancestor frame up to the model's scene nodes a name, the local
// matrix at load time and the parent entry. Every entity of the mesh builds
// its skeleton from this.
#include "platform/d3d/D3DX9Mesh.h"
#include "program/scene/NameKey.h"
#include "platform/util/RefBase.h"

#include <cstdint>
#include <vector>

namespace dx {

struct HierarchyFrame;
class SkeletonLayout;

class SkinData {
public:
    static constexpr int32_t kNoParent = -1;

    // The skin's bones first, in its order; then the ancestor frames added
    // while looking for parents.
    SkinData(ID3DXSkinInfo* skin, const HierarchyFrame* root);
    ~SkinData();
    SkinData(const SkinData&) = delete;
    SkinData& operator=(const SkinData&) = delete;

    ID3DXSkinInfo* GetSkinInfo() const { return m_pSkinInfo; }
    uint32_t GetBoneCount() const { return m_nBoneCount; }
    uint32_t GetEntryCount() const { return uint32_t(m_names.size()); }
    const NameKey& GetEntryName(uint32_t entry) const { return m_names[entry]; }
    // The first entry of that name; kNoParent when none.
    int32_t FindEntry(const NameKey& name) const;
    const D3DXMATRIX& GetLocalMatrix(uint32_t entry) const { return m_localMatrices[entry]; }
    int32_t GetParent(uint32_t entry) const { return m_parents[entry]; }
    // The entries as the skeletons of this mesh's entities are built from them.
    SkeletonLayout* GetLayout() const { return m_pLayout.get(); }

private:
    bool WouldCloseCycle(uint32_t entry, int32_t parent) const;

    ID3DXSkinInfo* m_pSkinInfo; // one reference
    uint32_t m_nBoneCount;
    std::vector<NameKey> m_names;
    NameMap<uint32_t> m_index;
    std::vector<D3DXMATRIX> m_localMatrices;
    std::vector<int32_t> m_parents;
    util::ref_ptr<SkeletonLayout> m_pLayout;
};

} // namespace dx
