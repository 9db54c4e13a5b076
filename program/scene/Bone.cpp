#include "program/scene/Bone.h"

#include "program/scene/MovableObject.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Skeleton.h"

namespace dx {

Node* Bone::GetParent() const
{
    if (m_pParent) return m_pParent;
    if (!m_pSkeleton) return nullptr;
    const MovableObject* owner = m_pSkeleton->GetOwner();
    return owner ? owner->GetNode() : nullptr;
}

void Bone::Invalidate()
{
    if (m_pSkeleton) m_pSkeleton->MarkDirty();
    Node::Invalidate();
}

void Bone::UpdateWorld()
{
    // The node's own update only follows bone links; a root bone takes the
    // entity's node as well.
    if (m_pParent) {
        Node::UpdateWorld();
        return;
    }
    if (Node* parent = GetParent())
        D3DXMatrixMultiply(&m_pMatrices->world, &m_pMatrices->local, &parent->GetWorldMatrix());
    else
        m_pMatrices->world = m_pMatrices->local;
    m_nFlags |= FLAG_WORLD_VALID;
}

} // namespace dx
