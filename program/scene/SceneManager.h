#pragma once
// The scene manager's lists: every movable object, the cameras and the
// lights, and the light-list version that objects compare their cached light
// lists with. The scene tree, the render queue and the drawing come with the
// rest of the manager.
#include "platform/d3d/D3DXMath.h"

#include <cstdint>
#include <vector>

namespace dx {

class Camera;
class Light;
class MovableObject;
class Viewport;

class SceneManager {
public:
    SceneManager() = default;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    virtual ~SceneManager() = default;

    // The lights reaching a sphere, nearest first: the manager's light
    // selection, which the complete manager provides; this one finds none.
    virtual void FindLightsAffecting(const D3DXVECTOR3& centre, float radius, std::vector<Light*>& lights);
    // Draws the scene for the camera into the viewport; the complete manager does.
    virtual void RenderScene(Camera& camera, Viewport& viewport);

    MovableObject* GetFirstObject() const { return m_pFirstObject; }
    Camera* GetFirstCamera() const { return m_pFirstCamera; }
    int32_t GetCameraCount() const { return m_nCameras; }
    Light* GetFirstLight() const { return m_pFirstLight; }
    int32_t GetLightCount() const { return m_nLights; }
    uint64_t GetLightListVersion() const { return m_nLightListVersion; }
    void AdvanceLightListVersion() { ++m_nLightListVersion; }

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

    MovableObject* m_pFirstObject = nullptr;
    Camera* m_pFirstCamera = nullptr;
    int32_t m_nCameras = 0;
    Light* m_pFirstLight = nullptr;
    int32_t m_nLights = 0;
    uint64_t m_nLightListVersion = 0;
};

} // namespace dx
