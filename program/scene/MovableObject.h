#pragma once
// The base of everything that hangs on a scene node: cameras, lights,
// entities, the sky dome. Visible or not, bounded, culled by the frustum and
// by a rendering distance, with a cached list of the lights that reach it.
#include "platform/util/CopyOp.h"
#include "platform/util/RefBase.h"
#include "program/scene/AxisAlignedBox.h"

#include <cstdint>
#include <vector>

namespace dx {

class Camera;
class Light;
class RenderQueue;
class SceneManager;
class SceneNode;
class TriangleCollector;

// What an object owns of the renderables it hands to the render queue,
// deleted with the object.
class OwnedRenderable {
public:
    virtual ~OwnedRenderable() = default;
    OwnedRenderable* m_pNextOwned = nullptr;
};

class MovableObject : public util::RefBase {
public:
    enum RenderFlags : uint32_t {
        RENDER_IDENTITY_VIEW = 0x01,
        RENDER_IDENTITY_PROJECTION = 0x02,
        RENDER_CASTS_SHADOWS = 0x04,
        RENDER_REDUCE_POLYGON_MODE = 0x08,
        RENDER_REDUCE_SHADING_MODE = 0x10,
        RENDER_NORMALISE_NORMALS = 0x20,
    };

    MovableObject() = default;
    // No links, node or manager; an empty light list at version 0.
    MovableObject(const MovableObject& other);
    MovableObject& operator=(const MovableObject&) = delete;
    ~MovableObject() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return nullptr; }
    virtual bool IsEntity() const { return false; }
    virtual void SetSceneManager(SceneManager* manager);
    virtual void SetVisible(bool visible) { m_bVisible = visible; }
    virtual void OnNodeMoved();
    virtual bool IsCulled(Camera& camera);
    virtual void QueueRenderables(RenderQueue& queue) = 0;
    // Rebuilt when the scene's lights changed or the object moved.
    virtual const std::vector<Light*>& GetLights();
    // True when the object handed its triangles to the collector.
    virtual bool CollectTriangles(TriangleCollector&) { return false; }
    virtual void NotifyBoundsChanged();
    virtual void UpdateWorldBounds();
    virtual void UpdateLocalBounds();

    const AxisAlignedBox& GetWorldBoundingBox();
    const AxisAlignedBox& GetWorldBounds() const { return m_WorldBounds; }
    const AxisAlignedBox& GetLocalBounds() const { return m_LocalBounds; }
    bool AreWorldBoundsValid() const { return m_bWorldBoundsValid; }
    bool AreLocalBoundsValid() const { return m_bLocalBoundsValid; }

    SceneNode* GetNode() const { return m_pNode; }
    SceneManager* GetSceneManager() const { return m_pSceneManager; }
    MovableObject* GetNextInNode() const { return m_pNextInNode; }
    bool IsVisible() const { return m_bVisible; }
    float GetBoundingRadius() const { return m_fBoundingRadius; }
    // 0: unlimited.
    void SetRenderingDistance(float distance) { m_fRenderingDistance = distance; }
    void SetRenderQueueGroup(int32_t group) { m_nRenderQueueGroup = group; }
    int32_t GetRenderQueueGroup() const { return m_nRenderQueueGroup; }
    void SetRenderFlags(uint32_t flags) { m_nRenderFlags = flags; }
    uint32_t GetRenderFlags() const { return m_nRenderFlags; }
    uint64_t GetLightListVersion() const { return m_nLightListVersion; }

protected:
    friend class SceneManager;
    friend class SceneNode;

    MovableObject* m_pNextInManager = nullptr;
    MovableObject* m_pPrevInManager = nullptr;
    MovableObject* m_pNextInNode = nullptr;
    MovableObject* m_pPrevInNode = nullptr;
    SceneNode* m_pNode = nullptr;
    SceneManager* m_pSceneManager = nullptr;
    bool m_bVisible = true;
    bool m_bLocalBoundsValid = false;
    bool m_bWorldBoundsValid = false;
    AxisAlignedBox m_LocalBounds;
    AxisAlignedBox m_WorldBounds;
    float m_fBoundingRadius = 0.0f; // for the light selection
    float m_fRenderingDistance = 0.0f;
    int32_t m_nRenderQueueGroup = 0;
    std::vector<Light*> m_Lights;     // nearest first
    uint64_t m_nLightListVersion = 0; // the manager's version the list was built for
    OwnedRenderable* m_pOwnedRenderables = nullptr;
    uint32_t m_nRenderFlags = 0x3C;
};

} // namespace dx
