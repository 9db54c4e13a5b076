/*
 * Ties a loaded mesh to one placement in the scene. Construction loads the mesh, builds the
 * skeleton and sub-entities and then joins the mesh's list of entities; the destructor undoes
 * this. The buffer for processor skinning appears only once a scene manager is set. From then on a
 * new animation time poses the skeleton, rewrites that buffer and reports changed bounds, while
 * the render queue receives the visible sub-entities.
 */
#include "program/scene/Entity.h"

#include "program/scene/AnimationController.h"
#include "program/scene/DxError.h"
#include "program/scene/Mesh.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Skeleton.h"
#include "program/scene/SkinData.h"
#include "program/scene/SubEntity.h"
#include "program/scene/TriangleCollector.h"

#include <cmath>
#include <vector>

namespace dx {

namespace {

// The end of a mesh lock on every way out.
class ScopedMeshLock {
public:
    ScopedMeshLock(Mesh& mesh, bool indices) : m_mesh(mesh), m_bIndices(indices)
    {
        // If the lock throws, the destructor does not run, so no unlock follows a lock that was
        // not taken.
        m_pData =
            indices ? mesh.LockIndexBuffer(D3DLOCK_READONLY).pData : mesh.LockVertexBuffer(D3DLOCK_READONLY).pData;
    }
    ~ScopedMeshLock()
    {
        if (m_bIndices)
            m_mesh.UnlockIndexBuffer();
        else
            m_mesh.UnlockVertexBuffer();
    }
    ScopedMeshLock(const ScopedMeshLock&) = delete;
    ScopedMeshLock& operator=(const ScopedMeshLock&) = delete;
    const void* Data() const { return m_pData; }

private:
    Mesh& m_mesh;
    bool m_bIndices;
    const void* m_pData;
};

} // namespace

Entity::Entity(Mesh* mesh) : m_pMesh(mesh)
{
    m_pMesh->Load();
    try {
        // Loading decides whether the processor skins.
        ResetSkeleton();
        BuildSubEntities();
    } catch (...) {
        // No destructor runs after a throwing constructor, so the load is given back here; linking
        // comes last so that the mesh's list cannot keep a dead entity.
        m_pMesh->Unload();
        throw;
    }
    LinkIntoMesh();
}

Entity::Entity(const Entity& other, const util::CopyOp&)
    : MovableObject(other), m_pMesh(other.m_pMesh), m_fBoundsScale(other.m_fBoundsScale)
{
    // The skeleton copy is bound to this entity, not the source. Skinned vertices are not copied;
    // SetSceneManager makes them.
    if (other.m_pSkeleton) m_pSkeleton = std::make_unique<Skeleton>(this, *other.m_pSkeleton);
    if (other.m_pAnimation) m_pAnimation = new AnimationController(*other.m_pAnimation);
    m_pMesh->Load();
    try {
        if (m_pSkeleton) m_pSkeleton->SetComputeNormalMatrices(NeedsNormalMatrices());
        BuildSubEntities();
    } catch (...) {
        m_pMesh->Unload();
        throw;
    }
    for (size_t i = 0; i < m_subEntities.size() && i < other.m_subEntities.size(); ++i)
        m_subEntities[i]->SetMaterial(other.m_subEntities[i]->GetMaterial());
    LinkIntoMesh();
}

Entity::~Entity()
{
    if (m_pPrevOfMesh)
        m_pPrevOfMesh->m_pNextOfMesh = m_pNextOfMesh;
    else
        m_pMesh->m_pFirstEntity = m_pNextOfMesh;
    if (m_pNextOfMesh) m_pNextOfMesh->m_pPrevOfMesh = m_pPrevOfMesh;
    ClearSubEntities();
    m_pMesh->Unload();
    m_pAnimation = nullptr;
    m_pSkinnedVertices = nullptr;
    m_pSkeleton.reset();
}

void Entity::ResetSkeleton()
{
    const SkinData* skin = m_pMesh->GetSkinData();
    if (!skin) {
        m_pSkeleton.reset();
        return;
    }
    // Built aside and stored when complete, so a throw up to that point leaves the old skeleton in
    // place.
    auto skeleton = std::make_unique<Skeleton>(this, skin->GetLayout());
    skeleton->SetComputeNormalMatrices(NeedsNormalMatrices());
    m_pSkeleton = std::move(skeleton);
    if (m_pAnimation) m_pAnimation->Apply(*m_pSkeleton);
    if (m_pSkinnedVertices) FillSkinnedVertices();
    NotifyBoundsChanged();
}

void Entity::SetAnimation(AnimationController* animation)
{
    // The pose stays as it is until SetAnimationTime gets a time that differs from the
    // controller's, or the skeleton is reset.
    m_pAnimation = animation;
}

void Entity::LinkIntoMesh()
{
    // New entities go to the front; m_pPrevOfMesh stays null, which marks the head for the
    // destructor.
    m_pNextOfMesh = m_pMesh->m_pFirstEntity;
    if (m_pNextOfMesh) m_pNextOfMesh->m_pPrevOfMesh = this;
    m_pMesh->m_pFirstEntity = this;
}

void Entity::BuildSubEntities()
{
    ClearSubEntities();
    const uint32_t count = m_pMesh->GetSubMeshCount();
    m_subEntities.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Each new sub-entity becomes the chain's head, so three sub-meshes give the chain 2, 1, 0
        // and the vector 0, 1, 2.
        auto* sub =
            new SubEntity(m_nRenderFlags, static_cast<SubEntity*>(m_pOwnedRenderables), this, &m_pMesh->GetSubMesh(i));
        m_pOwnedRenderables = sub;
        m_subEntities.push_back(sub);
    }
}

void Entity::ClearSubEntities()
{
    while (OwnedRenderable* r = m_pOwnedRenderables) {
        m_pOwnedRenderables = r->m_pNextOwned;
        delete r;
    }
    m_subEntities.clear();
}

// Normals are turned by the processor only; the device's blending needs none.
bool Entity::NeedsNormalMatrices() const
{
    return m_pMesh->IsSoftwareSkinning() && (m_pMesh->GetFVF() & D3DFVF_NORMAL);
}

bool Entity::SkinsInSoftware() const
{
    return m_pSkeleton && m_pMesh->IsSoftwareSkinning();
}

void Entity::SetSceneManager(SceneManager* manager)
{
    if (manager == m_pSceneManager) return;
    MovableObject::SetSceneManager(manager);
    m_pSkinnedVertices = nullptr;
    if (manager && SkinsInSoftware()) {
        util::ref_ptr<VertexBuffer> buffer(
            new VertexBuffer(m_pMesh->GetVertexSize(), m_pMesh->GetVertexCount(), D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT));
        // A default-pool buffer loses its contents on a device reset; as its listener the entity
        // refills it in OnRestored.
        buffer->AddListener(this);
        // Stored before the fill, because FillSkinnedVertices works on the member.
        m_pSkinnedVertices = buffer;
        FillSkinnedVertices();
    }
}

void Entity::FillSkinnedVertices()
{
    if (!m_pSkinnedVertices || !m_pSkeleton) return;
    const ScopedMeshLock source(*m_pMesh, false);
    void* target = m_pSkinnedVertices->Lock(0, 0, 0);
    try {
        ThrowIfFailed(m_pSkeleton->UpdateSkinnedMesh(source.Data(), target));
    } catch (...) {
        m_pSkinnedVertices->Unlock();
        throw;
    }
    m_pSkinnedVertices->Unlock();
}

void Entity::OnRestored(HardwareBuffer* buffer)
{
    if (buffer == m_pSkinnedVertices.get()) FillSkinnedVertices();
}

void Entity::OnNodeMoved()
{
    MovableObject::OnNodeMoved();
    if (m_pSkeleton) m_pSkeleton->Invalidate();
}

void Entity::SetAnimationTime(double seconds)
{
    // Times are compared as floats, the form SetTime receives; an equal one costs no new skinning.
    if (!m_pAnimation || float(seconds) == m_pAnimation->GetTime()) return;
    m_pAnimation->SetTime(float(seconds));
    if (!m_pSkeleton) return;
    m_pAnimation->Apply(*m_pSkeleton);
    FillSkinnedVertices();
    NotifyBoundsChanged();
}

void Entity::QueueRenderables(RenderQueue& queue)
{
    for (SubEntity* sub : m_subEntities)
        if (sub->IsVisible()) queue.AddRenderable(sub, m_nRenderQueueGroup, queue.m_nDefaultPriority);
}

bool Entity::CollectTriangles(TriangleCollector& collector)
{
    ID3DXMesh* mesh = m_pMesh->GetD3DXMesh();
    const bool wide = mesh && (mesh->GetOptions() & D3DXMESH_32BIT);
    const ScopedMeshLock vertices(*m_pMesh, false);
    const ScopedMeshLock indices(*m_pMesh, true);
    collector.AddVertices(vertices.Data(), m_pMesh->GetVertexCount(), m_pMesh->GetVertexSize());
    // Three indices a face, so 12 faces give 36. Both pointers end with the locks on return, so
    // the collector must have finished with them by then.
    collector.AddIndices(D3DPT_TRIANGLELIST, indices.Data(), m_pMesh->GetFaceCount() * 3, wide);
    return true;
}

void Entity::UpdateLocalBounds()
{
    // The bounds are kept in the mesh, so entities sharing it need not compute them again while
    // they stay valid.
    if (!m_pMesh->AreBoundsValid()) m_pMesh->ComputeBounds();
    m_LocalBounds = m_pMesh->GetBounds();
    m_bLocalBoundsValid = true;
}

void Entity::UpdateWorldBounds()
{
    if (m_pSkeleton) {
        // The skinned vertices are in world space already.
        const uint32_t count = m_pMesh->GetVertexCount(), size = m_pMesh->GetVertexSize();
        // Skinned into plain memory, as the entity's own vertex buffer is write-only and may not
        // exist. Widening to size_t first keeps the product from wrapping at 32 bits.
        std::vector<uint8_t> skinned(size_t(count) * size);
        {
            const ScopedMeshLock source(*m_pMesh, false);
            ThrowIfFailed(m_pSkeleton->UpdateSkinnedMesh(source.Data(), skinned.data()));
        }
        m_WorldBounds.SetFromPoints(skinned.data(), count, size);
    } else {
        if (!m_bLocalBoundsValid) UpdateLocalBounds();
        m_WorldBounds = m_LocalBounds;
        if (m_pNode) m_WorldBounds.Transform(m_pNode->GetWorldMatrix());
    }
    // A factor of 1 or less is ignored, so the box can grow but not shrink.
    if (m_fBoundsScale > 1.0f) m_WorldBounds.Scale(m_fBoundsScale);
    // A box that is not finite gets radius 0; half sizes 3, 4 and 12 give 13.
    const D3DXVECTOR3 half = m_WorldBounds.IsFinite() ? m_WorldBounds.GetHalfSize() : D3DXVECTOR3(0, 0, 0);
    m_fBoundingRadius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    m_bWorldBoundsValid = true;
}

} // namespace dx
