#pragma once
// One scene: the tree under its root node, the lists of its movable objects,
// cameras and lights, its ambient colour and fog, and the drawing of a frame
// for a camera: lights selected, the tree culled into the render queue, the
// queue drawn group by group with listeners that may skip or repeat a group.
#include "platform/d3d/D3DXMath.h"
#include "platform/util/RefBase.h"
#include "program/scene/BatchRenderer.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/RenderSystem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dx {

namespace ui {
class DrawContext;
}

class Camera;
class Light;
class MovableObject;
class Overlay;
class Pass;
class QueueGroup;
class Renderable;
class SceneManager;
class SceneNode;
class Viewport;

struct RenderQueueEvent {
    SceneManager* m_pSceneManager;
    int32_t m_nGroupId;
};

class RenderQueueListener {
public:
    virtual ~RenderQueueListener() = default;
    // False skips the group.
    virtual bool OnRenderQueueStarted(const RenderQueueEvent& event) = 0;
    // False draws the group once more.
    virtual bool OnRenderQueueEnded(const RenderQueueEvent& event) = 0;
};

// Lights by ascending sort value; the scratch array serves the merging.
void SortLightsByDistance(Light** lights, size_t count, std::vector<Light*>& scratch);

class SceneManager {
public:
    struct LineVertex {
        float x, y, z;
        D3DCOLOR colour;
    };
    static constexpr DWORD kLineVertexFormat = 0x42; // XYZ | DIFFUSE

    class MyLineRenderer : public BatchRenderer<LineVertex> {
    public:
        explicit MyLineRenderer(SceneManager& manager)
            : BatchRenderer<LineVertex>(1600, 200, D3DPT_LINELIST, kLineVertexFormat), m_pManager(&manager)
        {}
        void Flush() override;

    private:
        SceneManager* m_pManager;
    };

    class DefaultQueuedRenderableVisitor : public QueuedRenderableVisitor {
    public:
        explicit DefaultQueuedRenderableVisitor(SceneManager& manager) : m_pManager(&manager) {}
        bool VisitPass(Pass* pass) override;
        void VisitRenderable(Renderable* renderable) override;
        void EndPass() override {}

        bool m_bIterateLights = true;
        const std::vector<Light*>* m_pManualLights = nullptr;

    private:
        SceneManager* m_pManager;
        Pass* m_pPass = nullptr;
    };

    SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    virtual ~SceneManager();

    virtual void RenderScene(Camera& camera, Viewport& viewport);
    virtual void RenderGroup(QueueGroup& group);
    virtual void UpdateSkyNode();
    virtual void FindVisibleObjects(bool onlyShadowCasters);
    // Each attached overlay lays itself out for the viewport being drawn and queues its widgets.
    virtual void QueueOverlays();
    virtual void RenderQueue();

    // The lights reaching a sphere, nearest first; a directional light always does.
    virtual void FindLightsAffecting(const D3DXVECTOR3& centre, float radius, std::vector<Light*>& lights);
    // Rebuilt only when a light of the scene changed.
    void FindVisibleLights();
    void SetPass(Pass& pass);
    void RenderRenderable(Renderable& renderable, Pass& pass, bool iterateLights,
                          const std::vector<Light*>* manualLights);
    void DrawBoundingBox(SceneNode& node, D3DCOLOR colour);
    void SetSkyObject(MovableObject* object);

    // The draw context listens exactly while an overlay is attached.
    void AttachOverlay(Overlay* overlay);
    void DetachOverlay(Overlay* overlay);
    const std::vector<util::ref_ptr<Overlay>>& GetOverlays() const { return m_Overlays; }

    void AddRenderQueueListener(RenderQueueListener* listener) { m_Listeners.push_back(listener); }
    void RemoveRenderQueueListener(RenderQueueListener* listener);
    // False when a listener refused; then the group is skipped.
    bool FireRenderQueueStarted(int32_t group);
    // False when a listener asks for the group again.
    bool FireRenderQueueEnded(int32_t group);

    void UseIdentityView(bool on);
    void UseIdentityProjection(bool on);

    SceneManager* GetNextManager() const { return m_pNextManager; }
    SceneNode* GetRootNode() const { return m_pRootNode.get(); }
    SceneNode* GetSkyNode() const { return m_pSkyNode; }
    Camera* GetCurrentCamera() const { return m_pCurrentCamera; }
    Viewport* GetCurrentViewport() const { return m_pCurrentViewport; }
    bool GetShowBoundingBoxes() const { return m_bShowBoundingBoxes; }
    void SetShowBoundingBoxes(bool show) { m_bShowBoundingBoxes = show; }
    const std::vector<Light*>& GetVisibleLights() const { return m_VisibleLights; }
    MyLineRenderer& GetLineBatch() { return m_LineBatch; }
    ui::DrawContext& GetDrawContext() { return *m_pDrawContext; }
    QueuedRenderableVisitor* GetCurrentVisitor() const { return m_pCurrentVisitor; }
    void SetCurrentVisitor(QueuedRenderableVisitor* visitor) { m_pCurrentVisitor = visitor; }
    DefaultQueuedRenderableVisitor& GetDefaultVisitor() { return m_DefaultVisitor; }

    MovableObject* GetFirstObject() const { return m_pFirstObject; }
    int32_t GetCameraCount() const { return m_nCameras; }
    Light* GetFirstLight() const { return m_pFirstLight; }
    int32_t GetLightCount() const { return m_nLights; }
    uint64_t GetLightListVersion() const { return m_nLightListVersion; }
    void AdvanceLightListVersion() { ++m_nLightListVersion; }

    // Bits 30 and 31 belong to the sky; 31 is set while it shows.
    uint32_t m_nVisibilityMask = 0x3FFFFFFFu;
    uint32_t m_nNodeMaskOverride = 0;
    FogParameters m_Fog;
    D3DCOLOR m_nAmbient = 0;
    uint8_t m_nTextureMatrixStages = 0; // stages holding a pass's texture matrix

private:
    friend class Camera;
    friend class Light;
    friend class MovableObject;

    void LinkObject(MovableObject* object);
    void UnlinkObject(MovableObject* object);
    void LinkCamera(Camera* camera);
    void UnlinkCamera(Camera* camera);
    void LinkLight(Light* light);
    void UnlinkLight(Light* light);
    void DrawIteration(const RenderOperation& op, Pass& pass, bool setLights, const std::vector<Light*>& lights);

    SceneManager* m_pNextManager = nullptr; // the root's list
    SceneManager* m_pPrevManager = nullptr;
    MovableObject* m_pFirstObject = nullptr;
    int32_t m_nCameras = 0;
    Light* m_pFirstLight = nullptr;
    int32_t m_nLights = 0;
    Camera* m_pCurrentCamera = nullptr;
    Viewport* m_pCurrentViewport = nullptr;
    std::vector<RenderQueueListener*> m_Listeners;
    bool m_bShowBoundingBoxes = false;
    bool m_bIdentityView = false;
    bool m_bIdentityProjection = false;
    uint64_t m_nLightListVersion = 0;
    std::vector<Light*> m_VisibleLights;
    uint64_t m_nVisibleLightVersion = 0;
    std::vector<Light*> m_ScratchLights;
    util::ref_ptr<SceneNode> m_pRootNode;
    SceneNode* m_pSkyNode = nullptr;
    DefaultQueuedRenderableVisitor m_DefaultVisitor;
    QueuedRenderableVisitor* m_pCurrentVisitor;
    MyLineRenderer m_LineBatch;
    std::unique_ptr<ui::DrawContext> m_pDrawContext;
    std::vector<util::ref_ptr<Overlay>> m_Overlays;
};

} // namespace dx
