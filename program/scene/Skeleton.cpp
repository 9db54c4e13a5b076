/*
 * Builds the bones of one skinned mesh from a shared layout and turns their world matrices into
 * the palette that skins its vertices. All matrices live in one allocation of four equal blocks.
 * Movement only sets a dirty flag, and UpdateSkinnedMesh recomputes the blocks when it finds the
 * flag set.
 */
#include "program/scene/Skeleton.h"

#include "program/scene/EngineMath.h"

#include <cstring>
#include <new>

namespace dx {

uint32_t SkeletonLayout::AddEntry(const NameKey& name, const D3DXMATRIX& local, int32_t parent)
{
    // The three arrays grow together, so one index serves them all. A parent may be an entry added
    // later, since LinkParents runs once all bones exist.
    const uint32_t entry = uint32_t(names.size());
    names.push_back(name);
    locals.push_back(local);
    parents.push_back(parent);
    bool inserted = false;
    auto it = m_Index.FindOrInsert(name, &inserted);
    if (inserted) it->value = entry;
    return entry;
}

int32_t SkeletonLayout::Find(const NameKey& name) const
{
    auto it = m_Index.Find(name);
    return it == m_Index.end() ? -1 : int32_t(it->value);
}

// The alignment must match the one AllocateBlocks passes to operator new.
void Skeleton::AlignedFree::operator()(D3DXMATRIX* p) const
{
    ::operator delete(p, std::align_val_t(16));
}

void Skeleton::AllocateBlocks()
{
    // m_nBones must be final by now, as it fixes where each block starts: 20 bones give 80
    // matrices, with the offsets from index 60.
    const size_t count = size_t(m_nBones) * 4;
    auto* p = static_cast<D3DXMATRIX*>(::operator new(count * sizeof(D3DXMATRIX), std::align_val_t(16)));
    for (size_t i = 0; i < count; ++i) new (p + i) D3DXMATRIX();
    m_Blocks.reset(p);
    for (size_t i = 0; i < count; ++i) D3DXMatrixIdentity(p + i);
}

Skeleton::Skeleton(MovableObject* owner, SkeletonLayout* layout)
    : m_pOwner(owner), m_pLayout(layout), m_nBones(layout->boneCount)
{
    const uint32_t entries = layout->GetEntryCount();
    // A layout claiming more bones than entries has no bone for the rest.
    if (m_nBones > entries) m_nBones = entries;
    AllocateBlocks();
    m_Bones.reserve(entries);
    for (uint32_t i = 0; i < entries; ++i) {
        util::ref_ptr<Bone> bone(new Bone(this, i));
        bone->SetName(layout->names[i].GetName());
        bone->SetLocalMatrix(layout->locals[i]);
        m_Bones.push_back(bone);
    }
    // Only the skin's bones have offsets. One for which the skin gives none keeps the identity
    // from AllocateBlocks.
    if (layout->skin)
        for (uint32_t i = 0; i < m_nBones && i < layout->skin->GetNumBones(); ++i)
            if (const D3DXMATRIX* offset = layout->skin->GetBoneOffsetMatrix(i)) Block(3)[i] = *offset;
    LinkParents();
}

Skeleton::Skeleton(MovableObject* owner, const Skeleton& other)
    : m_pOwner(owner), m_pLayout(other.m_pLayout), m_nBones(other.m_nBones), m_bNormals(other.m_bNormals)
{
    AllocateBlocks();
    m_Bones.reserve(other.m_Bones.size());
    for (const auto& b : other.m_Bones) m_Bones.push_back(util::ref_ptr<Bone>(new Bone(*b, this)));
    const size_t n = m_nBones;
    std::memcpy(Block(3), other.m_Blocks.get() + 3 * n, n * sizeof(D3DXMATRIX));
    // The first three blocks are worth copying only when the other skeleton has them up to date;
    // the offsets above do not depend on the pose.
    if (!other.m_bDirty) std::memcpy(Block(0), other.m_Blocks.get(), 3 * n * sizeof(D3DXMATRIX));
    LinkParents();
    // The copied world matrices hang from the other entity's node.
    Invalidate();
}

Skeleton::~Skeleton()
{
    // Whoever still holds a bone must not reach back into a dead skeleton.
    for (auto& b : m_Bones) b->m_pSkeleton = nullptr;
}

void Skeleton::LinkParents()
{
    const std::vector<int32_t>& parents = m_pLayout->parents;
    for (uint32_t j = 0; j < m_Bones.size() && j < parents.size(); ++j) {
        const int32_t p = parents[j];
        if (p < 0 || uint32_t(p) >= m_Bones.size()) continue;
        // Repeated frame names can point a bone at its own subtree; that link
        // would close a cycle, so the bone stays a root bone.
        Node* child = m_Bones[j].get();
        // The walk starts at the parent itself, so a bone naming itself is caught too. With
        // parents {1, 0}, bone 0 goes under bone 1, then bone 1 finds itself above bone 0 and
        // stays a root.
        bool cycle = false;
        for (Node* up = m_Bones[uint32_t(p)].get(); up; up = static_cast<Bone*>(up)->GetParentBone())
            if (up == child) {
                cycle = true;
                break;
            }
        if (!cycle) m_Bones[uint32_t(p)]->AddChild(child);
    }
}

void Skeleton::SetComputeNormalMatrices(bool compute)
{
    // While normals were off their block was not filled, so switching them on forces an update.
    if (compute && !m_bNormals) m_bDirty = true;
    m_bNormals = compute;
}

void Skeleton::UpdateBoneMatrices()
{
    D3DXMATRIX* bones = Block(0);
    D3DXMATRIX* normals = Block(1);
    D3DXMATRIX* worlds = Block(2);
    const D3DXMATRIX* offsets = Block(3);
    for (uint32_t i = 0; i < m_nBones; ++i) {
        worlds[i] = m_Bones[i]->GetWorldMatrix();
        D3DXMatrixMultiply(&bones[i], &offsets[i], &worlds[i]);
        if (m_bNormals) {
            D3DXMATRIX inverse;
            // A singular bone leaves its normals with the bone matrix itself.
            if (!MatrixInvert(inverse, bones[i])) inverse = bones[i];
            // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of 2
            // on x becomes 0.5. Transposing moves the inverse's translation into the fourth
            // column, which is then cleared.
            D3DXMatrixTranspose(&normals[i], &inverse);
            for (int k = 0; k < 3; ++k) normals[i].m[k][3] = normals[i].m[3][k] = 0;
        }
    }
    m_bDirty = false;
}

void Skeleton::Invalidate()
{
    m_bDirty = true;
    // Bones with neither cached matrix valid have nothing to drop.
    for (auto& b : m_Bones)
        if (b->GetFlags() & (Node::FLAG_WORLD_VALID | Node::FLAG_INVERSE_VALID)) b->Invalidate();
}

HRESULT Skeleton::UpdateSkinnedMesh(const void* source, void* destination)
{
    if (!m_pLayout->skin) return D3DERR_INVALIDCALL;
    if (m_bDirty) UpdateBoneMatrices();
    return m_pLayout->skin->UpdateSkinnedMesh(Block(0), m_bNormals ? Block(1) : nullptr, source, destination);
}

Bone* Skeleton::FindBone(const NameKey& name) const
{
    const int32_t entry = m_pLayout->Find(name);
    // The layout is shared and may have gained entries since these bones were made, hence the
    // upper check.
    return entry < 0 || uint32_t(entry) >= m_Bones.size() ? nullptr : m_Bones[uint32_t(entry)].get();
}

} // namespace dx
