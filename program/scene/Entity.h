#pragma once
// A mesh placed in the scene: one sub-entity per sub-mesh for the render
// queue, bounds from the mesh (or from its skinned vertices), and for a
// skinned mesh its own skeleton, animation and, when the processor skins,
// its own vertex buffer.
#include "program/scene/EntitySkinning.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/MovableObject.h"

#include <memory>
#include <vector>

namespace dx {

class Mesh;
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
    void SetAnimation(EntityAnimation* animation) { m_pAnimation = animation; }
    EntityAnimation* GetAnimation() const { return m_pAnimation.get(); }

    Mesh* GetMesh() const { return m_pMesh.get(); }
    EntitySkinning* GetSkinning() const { return m_pSkinning.get(); }
    // Present while the processor skins this entity and it belongs to a scene manager.
    const VertexBuffer* GetSkinnedVertexBuffer() const { return m_pSkinnedVertices.get(); }
    uint32_t GetSubEntityCount() const { return uint32_t(m_subEntities.size()); }
    SubEntity* GetSubEntity(uint32_t index) const { return m_subEntities[index]; }
    Entity* GetNextOfMesh() const { return m_pNextOfMesh; }
    float GetBoundsScale() const { return m_fBoundsScale; }

private:
    void LinkIntoMesh();
    bool SkinsInSoftware() const;
    void FillSkinnedVertices();

    util::ref_ptr<Mesh> m_pMesh;
    Entity* m_pNextOfMesh = nullptr;
    Entity* m_pPrevOfMesh = nullptr;
    std::unique_ptr<EntitySkinning> m_pSkinning;
    util::ref_ptr<VertexBuffer> m_pSkinnedVertices;
    util::ref_ptr<EntityAnimation> m_pAnimation;
    std::vector<SubEntity*> m_subEntities; // sub-mesh order; owned through the renderable chain
    float m_fBoundsScale = 1.0f;
};

} // namespace dx
