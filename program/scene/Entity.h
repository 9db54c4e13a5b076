#pragma once
// A mesh placed in the scene: one sub-entity per sub-mesh for the render
// queue, bounds from the mesh (or from its skinned vertices), and for a
// skinned mesh its own skeleton, animation and, when the processor skins,
// its own vertex buffer.
#include "program/scene/HardwareBuffer.h"
#include "program/scene/MovableObject.h"
#include "platform/util/RefBase.h"

#include <memory>
#include <vector>

namespace dx {

class AnimationController;
class Mesh;
class Skeleton;
class SubEntity;

class Entity : public MovableObject, public HardwareBufferListener {
public:
    // Loads the mesh once for the entity's life.
    explicit Entity(Mesh* mesh);
    // The same mesh; a copy of the skeleton and animation, the sub-entities
    // drawn with the source's materials.
    Entity(const Entity& other, const util::CopyOp& op);
    ~Entity() override;

    util::RefBase* Clone(const util::CopyOp& op) const override { return new Entity(*this, op); }
    bool IsEntity() const override { return true; }
    void SetSceneManager(SceneManager* manager) override;
    void OnNodeMoved() override;
    void QueueRenderables(RenderQueue& queue) override;
    bool CollectTriangles(TriangleCollector& collector) override;
    void UpdateWorldBounds() override;
    void UpdateLocalBounds() override;
    virtual void BuildSubEntities();
    virtual void ClearSubEntities();
    void OnRestored(HardwareBuffer* buffer) override;

    // Nothing without an animation; with skinning the skeleton is posed and
    // the skinned vertices and bounds follow.
    void SetAnimationTime(double seconds);
    void SetAnimation(AnimationController* animation);
    AnimationController* GetAnimation() const { return m_pAnimation.get(); }
    // The mesh took new skin information: the skeleton is built anew from it.
    void ResetSkeleton();

    Mesh* GetMesh() const { return m_pMesh.get(); }
    Skeleton* GetSkeleton() const { return m_pSkeleton.get(); }
    // Present while the processor skins this entity and it belongs to a scene manager.
    const VertexBuffer* GetSkinnedVertexBuffer() const { return m_pSkinnedVertices.get(); }
    uint32_t GetSubEntityCount() const { return uint32_t(m_subEntities.size()); }
    SubEntity* GetSubEntity(uint32_t index) const { return m_subEntities[index]; }
    Entity* GetNextOfMesh() const { return m_pNextOfMesh; }
    float GetBoundsScale() const { return m_fBoundsScale; }

private:
    void LinkIntoMesh();
    bool SkinsInSoftware() const;
    bool NeedsNormalMatrices() const;
    void FillSkinnedVertices();

    util::ref_ptr<Mesh> m_pMesh;
    Entity* m_pNextOfMesh = nullptr;
    Entity* m_pPrevOfMesh = nullptr;
    std::unique_ptr<Skeleton> m_pSkeleton;
    util::ref_ptr<VertexBuffer> m_pSkinnedVertices;
    util::ref_ptr<AnimationController> m_pAnimation;
    std::vector<SubEntity*> m_subEntities; // sub-mesh order; owned through the renderable chain
    float m_fBoundsScale = 1.0f;
};

} // namespace dx
