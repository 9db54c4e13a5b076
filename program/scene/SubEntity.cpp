/*
 * Answers the renderer's questions about one sub-mesh from the state of its entity. Matrices come
 * from the skeleton for a skinned mesh and from the scene node for a rigid one, with identity as
 * the fallback. Geometry comes from the sub-mesh, with the entity's own skinned vertices put in
 * where it has them. Entity and sub-mesh are held by plain pointers and must outlive this object.
 */
#include "program/scene/SubEntity.h"

#include "program/scene/Camera.h"
#include "program/scene/Entity.h"
#include "program/scene/Material.h"
#include "program/scene/Mesh.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Skeleton.h"
#include "program/scene/SubMesh.h"

namespace dx {

namespace {

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

} // namespace

SubEntity::SubEntity(uint32_t renderFlags, SubEntity* next, Entity* entity, const SubMesh* subMesh)
    : m_pEntity(entity), m_pSubMesh(subMesh)
{
    m_nRenderFlags = renderFlags;
    m_pNextOwned = next;
    const Mesh* mesh = entity->GetMesh();
    // A caller's mesh may write attribute ids it has no material for.
    if (subMesh->m_nAttribId < mesh->GetMaterialCount()) m_pMaterial = mesh->GetMaterial(subMesh->m_nAttribId);
}

SubEntity::~SubEntity() = default;

void SubEntity::SetMaterial(Material* material)
{
    m_pMaterial = material;
}

Technique* SubEntity::GetTechnique()
{
    return m_pMaterial ? m_pMaterial->GetBestTechnique() : nullptr;
}

uint32_t SubEntity::GetNumWorldTransforms()
{
    return m_pSubMesh->m_nBoneCount;
}

D3DXMATRIX SubEntity::GetWorldTransforms(uint32_t index)
{
    const Mesh* mesh = m_pEntity->GetMesh();
    if (mesh->GetSkinData() && m_pEntity->GetSkeleton()) {
        // Skinned on the processor, the vertices are already in world space.
        if (mesh->IsSoftwareSkinning()) return Identity();
        Skeleton& skeleton = *m_pEntity->GetSkeleton();
        // The index counts within the sub-mesh's bone list, not the skeleton: with m_boneIds {7,
        // 2}, index 1 fetches the matrix of bone 2. An index or bone id out of range gives
        // identity.
        if (index < m_pSubMesh->m_nBoneCount && m_pSubMesh->m_boneIds[index] < skeleton.GetBoneCount()) {
            // Bone matrices are brought up to date on demand, so this must come before the array
            // is read.
            if (skeleton.IsDirty()) skeleton.UpdateBoneMatrices();
            return skeleton.GetBoneMatrices()[m_pSubMesh->m_boneIds[index]];
        }
        return Identity();
    }
    if (SceneNode* node = m_pEntity->GetNode()) return node->GetWorldMatrix();
    return Identity();
}

void SubEntity::GetRenderOperation(RenderOperation& op)
{
    // The sub-mesh fills stream 0 through its mesh, so the skinned buffer can replace it only
    // afterwards.
    m_pSubMesh->FillRenderOperation(op);
    if (const VertexBuffer* skinned = m_pEntity->GetSkinnedVertexBuffer()) {
        op.m_pVertexBuffers[0] = skinned->GetDeviceObject();
        op.m_nStrides[0] = m_pEntity->GetMesh()->GetVertexSize();
        if (op.m_nStartVertex < 0) op.m_nStartVertex = 0;
    }
}

float SubEntity::GetSquaredViewDepth(Camera& camera)
{
    D3DXVECTOR3 centre(m_pSubMesh->m_centroid[0], m_pSubMesh->m_centroid[1], m_pSubMesh->m_centroid[2]);
    if (SceneNode* node = m_pEntity->GetNode()) {
        const D3DXMATRIX& w = node->GetWorldMatrix();
        const D3DXVECTOR3 p = centre;
        // Row vector times matrix, with the translation in row 3. A centroid (1, 0, 0) under a
        // node moved by (0, 0, 5) becomes (1, 0, 5); a camera at the origin then gets 1 + 25 = 26.
        auto row = [&](int c) { return p.x * w.m[0][c] + p.y * w.m[1][c] + p.z * w.m[2][c] + w.m[3][c]; };
        centre = D3DXVECTOR3(row(0), row(1), row(2));
    }
    const D3DXVECTOR3 d = centre - camera.GetWorldPosition();
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

const std::vector<Light*>& SubEntity::GetLights()
{
    return m_pEntity->GetLights();
}

} // namespace dx
