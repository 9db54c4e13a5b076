#pragma once
// A bone of a skinned entity's skeleton: a node whose root bones hang from
// the scene node the entity is attached to, so they move with the entity.
#include "program/scene/Node.h"

#include <cstdint>

namespace dx {

class Skeleton;

class Bone : public Node {
public:
    Bone(Skeleton* skeleton, uint32_t entry) : m_pSkeleton(skeleton), m_nEntry(entry) {}
    // Name, matrices and entry copied; no links.
    Bone(const Bone& other, Skeleton* skeleton) : Node(other), m_pSkeleton(skeleton), m_nEntry(other.m_nEntry) {}

    util::RefBase* Clone(const util::CopyOp&) const override { return new Bone(*this, nullptr); }
    // The parent bone, or the entity's scene node for a root bone.
    Node* GetParent() const override;
    void Invalidate() override;
    void UpdateWorld() override;

    Skeleton* GetSkeleton() const { return m_pSkeleton; }
    uint32_t GetEntry() const { return m_nEntry; }
    // The bone link itself, without the entity's node.
    Node* GetParentBone() const { return m_pParent; }

private:
    friend class Skeleton;
    Skeleton* m_pSkeleton;
    uint32_t m_nEntry;
};

} // namespace dx
