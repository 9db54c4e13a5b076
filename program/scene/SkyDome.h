#pragma once
// The sky: a textured half sphere around the camera, drawn first of all and
// never culled; its vertices are written again whenever the device makes its
// buffer anew.
#include "program/scene/HardwareBuffer.h"
#include "program/scene/Material.h"
#include "program/scene/MovableObject.h"
#include "program/scene/Renderable.h"
#include "program/scene/VertexDeclaration.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dx {

class ResourceGroup;

class SkyDome : public MovableObject, public HardwareBufferListener {
public:
    static constexpr int32_t kGroup = -900;

    class MyRenderable : public Renderable {
    public:
        MyRenderable(SkyDome& dome, Material* material) : m_pDome(&dome), m_pMaterial(material) { m_nRenderFlags = 0; }
        Technique* GetTechnique() override;
        D3DXMATRIX GetWorldTransforms(uint32_t index) override;
        void GetRenderOperation(RenderOperation& op) override;
        float GetSquaredViewDepth(Camera&) override { return 0.0f; }
        Material* GetMaterial() const { return m_pMaterial.get(); }

    private:
        SkyDome* m_pDome;
        util::ref_ptr<Material> m_pMaterial;
    };

    // radius [m]; segments around the vertical, rings from horizon to zenith.
    SkyDome(const std::wstring& textureFile, float radius, uint32_t segments, uint32_t rings, ResourceGroup* group);
    ~SkyDome() override;

    void SetSceneManager(SceneManager* manager) override;
    bool IsCulled(Camera&) override { return !IsVisible(); }
    void QueueRenderables(RenderQueue& queue) override;
    void UpdateWorldBounds() override;
    void OnRestored(HardwareBuffer* buffer) override;

    void WriteVertices();
    VertexBuffer& GetVertexBuffer() { return *m_pVertices; }
    MyRenderable& GetRenderable() { return *m_pRenderable; }
    static uint32_t VertexCount(uint32_t segments, uint32_t rings) { return segments * (6 * rings - 3); }

private:
    VertexDeclaration m_Declaration{0x102}; // XYZ | TEX1
    std::unique_ptr<VertexBuffer> m_pVertices;
    float m_fRadius;
    uint32_t m_nSegments;
    uint32_t m_nRings;
    std::unique_ptr<MyRenderable> m_pRenderable;
};

} // namespace dx
