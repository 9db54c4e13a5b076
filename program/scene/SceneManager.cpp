#include "program/scene/SceneManager.h"

#include "program/scene/Camera.h"
#include "program/scene/Light.h"
#include "program/scene/MovableObject.h"

namespace dx {

void SceneManager::FindLightsAffecting(const D3DXVECTOR3&, float, std::vector<Light*>& lights) { lights.clear(); }

void SceneManager::RenderScene(Camera&, Viewport&) {}

void SceneManager::LinkObject(MovableObject* object)
{
    object->m_pPrevInManager = nullptr;
    object->m_pNextInManager = m_pFirstObject;
    if (m_pFirstObject) m_pFirstObject->m_pPrevInManager = object;
    m_pFirstObject = object;
}

void SceneManager::UnlinkObject(MovableObject* object)
{
    if (object->m_pPrevInManager)
        object->m_pPrevInManager->m_pNextInManager = object->m_pNextInManager;
    else if (m_pFirstObject == object)
        m_pFirstObject = object->m_pNextInManager;
    if (object->m_pNextInManager) object->m_pNextInManager->m_pPrevInManager = object->m_pPrevInManager;
    object->m_pNextInManager = object->m_pPrevInManager = nullptr;
}

void SceneManager::LinkCamera(Camera* camera)
{
    camera->m_pPrevCamera = nullptr;
    camera->m_pNextCamera = m_pFirstCamera;
    if (m_pFirstCamera) m_pFirstCamera->m_pPrevCamera = camera;
    m_pFirstCamera = camera;
    ++m_nCameras;
}

void SceneManager::UnlinkCamera(Camera* camera)
{
    if (camera->m_pPrevCamera)
        camera->m_pPrevCamera->m_pNextCamera = camera->m_pNextCamera;
    else if (m_pFirstCamera == camera)
        m_pFirstCamera = camera->m_pNextCamera;
    if (camera->m_pNextCamera) camera->m_pNextCamera->m_pPrevCamera = camera->m_pPrevCamera;
    camera->m_pNextCamera = camera->m_pPrevCamera = nullptr;
    --m_nCameras;
}

void SceneManager::LinkLight(Light* light)
{
    light->m_pPrevLight = nullptr;
    light->m_pNextLight = m_pFirstLight;
    if (m_pFirstLight) m_pFirstLight->m_pPrevLight = light;
    m_pFirstLight = light;
    ++m_nLights;
    ++m_nLightListVersion;
}

void SceneManager::UnlinkLight(Light* light)
{
    --m_nLights;
    ++m_nLightListVersion;
    if (light->m_pPrevLight)
        light->m_pPrevLight->m_pNextLight = light->m_pNextLight;
    else if (m_pFirstLight == light)
        m_pFirstLight = light->m_pNextLight;
    if (light->m_pNextLight) light->m_pNextLight->m_pPrevLight = light->m_pPrevLight;
    light->m_pNextLight = light->m_pPrevLight = nullptr;
}

} // namespace dx
