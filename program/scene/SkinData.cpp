#include "program/scene/SkinData.h"

#include "program/scene/DxError.h"
#include "program/scene/HierarchyFrame.h"
#include "program/scene/Skeleton.h"

namespace dx {

SkinData::SkinData(ID3DXSkinInfo* skin, const HierarchyFrame* root) : m_pSkinInfo(skin)
{
    if (!skin) DxError::_Raise(D3DERR_INVALIDCALL);
    m_pSkinInfo->AddRef();
    try {
        m_nBoneCount = skin->GetNumBones();
        m_parents.assign(m_nBoneCount, kNoParent);
        m_names.reserve(m_nBoneCount);
        for (uint32_t i = 0; i < m_nBoneCount; ++i) {
            const char* name = skin->GetBoneName(i);
            m_names.emplace_back(name ? name : "");
            // A repeated bone name keeps its first entry.
            bool inserted = false;
            auto it = m_index.FindOrInsert(m_names.back(), &inserted);
            if (inserted) it->value = i;
        }
        // The entry count grows while ancestors are added.
        for (uint32_t i = 0; i < m_names.size(); ++i) {
            D3DXMATRIX local;
            D3DXMatrixIdentity(&local);
            const auto* frame =
                static_cast<const HierarchyFrame*>(root ? D3DXFrameFind(root, m_names[i].GetName().c_str()) : nullptr);
            if (frame) {
                local = frame->TransformationMatrix;
                const HierarchyFrame* parent = frame->m_pParentFrame;
                // The search ends at the first ancestor with a scene node or without a name.
                if (parent && !parent->m_pSceneNode && parent->Name && *parent->Name) {
                    bool inserted = false;
                    auto it = m_index.FindOrInsert(std::string(parent->Name), &inserted);
                    if (inserted) {
                        it->value = uint32_t(m_names.size());
                        m_names.emplace_back(parent->Name);
                        m_parents.push_back(kNoParent);
                    }
                    // Repeated frame names can point back into the bone's own
                    // subtree; such a bone stays a root bone.
                    const int32_t p = int32_t(it->value);
                    if (!WouldCloseCycle(i, p)) m_parents[i] = p;
                }
            }
            m_localMatrices.push_back(local);
        }
        m_pLayout = new SkeletonLayout;
        m_pLayout->skin = d3d::ComPtr<ID3DXSkinInfo>(skin);
        m_pLayout->boneCount = m_nBoneCount;
        for (uint32_t i = 0; i < m_names.size(); ++i) m_pLayout->AddEntry(m_names[i], m_localMatrices[i], m_parents[i]);
    } catch (...) {
        m_pSkinInfo->Release();
        throw;
    }
}

SkinData::~SkinData()
{
    m_pSkinInfo->Release();
}

bool SkinData::WouldCloseCycle(uint32_t entry, int32_t parent) const
{
    // The links made so far form a forest, so the walk ends.
    for (int32_t p = parent; p != kNoParent; p = m_parents[size_t(p)])
        if (uint32_t(p) == entry) return true;
    return false;
}

int32_t SkinData::FindEntry(const NameKey& name) const
{
    auto it = m_index.Find(name);
    return it == m_index.end() ? kNoParent : int32_t(it->value);
}

} // namespace dx
