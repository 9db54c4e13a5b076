#pragma once
// The part of an entity that the render queue holds: one sub-mesh of the
// entity's mesh, drawn with its own material and the entity's matrices.
#include "platform/util/RefBase.h"
#include "program/scene/MovableObject.h"
#include "program/scene/Renderable.h"

namespace dx {

class Entity;
class Material;
struct SubMesh;

class SubEntity : public Renderable, public OwnedRenderable {
public:
    // Takes the mesh's material of the sub-mesh's attribute id.
    SubEntity(uint32_t renderFlags, SubEntity* next, Entity* entity, const SubMesh* subMesh);
    ~SubEntity() override;

    Technique* GetTechnique() override;
    uint32_t GetNumWorldTransforms() override;
    D3DXMATRIX GetWorldTransforms(uint32_t index) override;
    void GetRenderOperation(RenderOperation& op) override;
    float GetSquaredViewDepth(Camera& camera) override;
    const std::vector<Light*>& GetLights() override;

    SubEntity* GetNext() const { return static_cast<SubEntity*>(m_pNextOwned); }
    Entity* GetEntity() const { return m_pEntity; }
    const SubMesh& GetSubMesh() const { return *m_pSubMesh; }
    Material* GetMaterial() const { return m_pMaterial.get(); }
    void SetMaterial(Material* material);
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool visible) { m_bVisible = visible; }

private:
    Entity* m_pEntity;
    const SubMesh* m_pSubMesh;
    util::ref_ptr<Material> m_pMaterial; // null when the mesh has none for the attribute
    bool m_bVisible = true;
};

} // namespace dx
