/*
 * Builds the scene manager and camera the plan is drawn with and wires them to a borrowed viewport
 * and drawing context. The scene manager comes first, because a new camera takes whichever one
 * exists; either can be replaced later without the other.
 */
#include "program/windows/planview/PlanViewEngine.h"

#include "program/scene/Camera.h"
#include "program/scene/SceneManager.h"
#include "program/scene/Viewport.h"
#include "program/windows/view3d/DrawContextDX.h"

PlanViewEngine::PlanViewEngine(DrawContextDX& dc, dx::Viewport* viewport, dx::RenderQueueListener* listener)
    : m_dc(dc), m_pViewport(viewport), m_pListener(listener)
{}

PlanViewEngine::~PlanViewEngine()
{
    ReleaseCamera();
    m_pSceneManager.reset();
}

void PlanViewEngine::CreateSceneManager()
{
    auto manager = std::make_unique<dx::SceneManager>();
    if (m_pListener) manager->AddRenderQueueListener(m_pListener);
    // Repointed before the assignment below destroys the manager the camera still refers to.
    if (m_pCamera) m_pCamera->SetSceneManager(manager.get());
    m_pSceneManager = std::move(manager);
}

void PlanViewEngine::CreateCamera()
{
    util::ref_ptr<dx::Camera> camera = new dx::Camera;
    // The new camera already exists, so a failed allocation leaves the old one in place.
    ReleaseCamera();
    m_pCamera = camera;
    m_pCamera->SetSceneManager(m_pSceneManager.get());
    if (m_pViewport) m_pViewport->SetCamera(m_pCamera.get());
    m_dc.SetCamera(m_pCamera.get(), kNearLimit, kFarLimit);
    m_dc.SetTwoSidedLighting(false);
    m_dc.SetDepthCheck(false);
}

void PlanViewEngine::ReleaseCamera()
{
    if (!m_pCamera) return;
    // A different camera set there meanwhile is left alone.
    if (m_pViewport && m_pViewport->GetCamera() == m_pCamera.get()) m_pViewport->SetCamera(nullptr);
    if (m_dc.GetCamera() == m_pCamera.get()) m_dc.SetCamera(nullptr);
    m_pCamera->SetSceneManager(nullptr);
    m_pCamera = nullptr;
}
