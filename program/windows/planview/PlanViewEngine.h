#pragma once
// The engine objects of the plan view's Direct3D drawing: a scene manager
// that tells the view's render-queue listener, and a camera that the drawing
// context sets over the world window with each mapping. Made when the view
// is created and made again when the device objects are.
#include "platform/util/RefBase.h"

#include <memory>

class DrawContextDX;
namespace dx {
class Camera;
class RenderQueueListener;
class SceneManager;
class Viewport;
} // namespace dx

class PlanViewEngine {
public:
    // The plan lies between these depths [m] in front of and behind the camera.
    static constexpr float kNearLimit = -1000.0f;
    static constexpr float kFarLimit = 200.0f;

    // None of the three is owned; viewport and listener may be null.
    PlanViewEngine(DrawContextDX& dc, dx::Viewport* viewport, dx::RenderQueueListener* listener);
    ~PlanViewEngine();
    PlanViewEngine(const PlanViewEngine&) = delete;
    PlanViewEngine& operator=(const PlanViewEngine&) = delete;

    // A new scene manager in place of the previous one; the camera moves over.
    void CreateSceneManager();
    // A new camera in the scene manager, the viewport and the drawing context.
    void CreateCamera();

    dx::SceneManager* GetSceneManager() const { return m_pSceneManager.get(); }
    dx::Camera* GetCamera() const { return m_pCamera.get(); }

private:
    // The viewport and the context let go of the camera before it goes.
    void ReleaseCamera();

    DrawContextDX& m_dc;
    dx::Viewport* m_pViewport;
    dx::RenderQueueListener* m_pListener;
    std::unique_ptr<dx::SceneManager> m_pSceneManager;
    util::ref_ptr<dx::Camera> m_pCamera;
};
