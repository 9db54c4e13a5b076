/*
 * Common behaviour of objects that hang on scene nodes: visibility tests, the list of affecting
 * lights and the bounds. World bounds and lights are caches, marked stale when the node moves and
 * rebuilt by the next query that needs them. An object is linked into its node's list and
 * registered with its scene manager, and its destructor undoes both.
 */
#include "program/scene/MovableObject.h"

#include "program/scene/Camera.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"

namespace dx {

// Copies settings and bounds but no connections: the copy has no node, scene manager or owned
// renderables taken from the other, and its reference count starts afresh.
MovableObject::MovableObject(const MovableObject& other)
    : util::RefBase(), m_bVisible(other.m_bVisible), m_bLocalBoundsValid(other.m_bLocalBoundsValid),
      m_bWorldBoundsValid(other.m_bWorldBoundsValid), m_LocalBounds(other.m_LocalBounds),
      m_WorldBounds(other.m_WorldBounds), m_fBoundingRadius(other.m_fBoundingRadius),
      m_fRenderingDistance(other.m_fRenderingDistance), m_nRenderQueueGroup(other.m_nRenderQueueGroup),
      m_nRenderFlags(other.m_nRenderFlags)
{}

MovableObject::~MovableObject()
{
    while (OwnedRenderable* r = m_pOwnedRenderables) {
        // The head moves on before the delete, as the next pointer dies with the renderable.
        m_pOwnedRenderables = r->m_pNextOwned;
        delete r;
    }
    if (m_pNode) {
        SceneNode* node = m_pNode;
        // At either end of the list there is no neighbour to patch, so the node's own first or
        // last pointer is moved instead.
        if (m_pPrevInNode)
            m_pPrevInNode->m_pNextInNode = m_pNextInNode;
        else
            node->m_pFirstObject = m_pNextInNode;
        if (m_pNextInNode)
            m_pNextInNode->m_pPrevInNode = m_pPrevInNode;
        else
            node->m_pLastObject = m_pPrevInNode;
        --node->m_nObjects;
    }
    if (m_pSceneManager) m_pSceneManager->UnlinkObject(this);
}

void MovableObject::SetSceneManager(SceneManager* manager)
{
    if (manager == m_pSceneManager) return;
    if (m_pSceneManager) m_pSceneManager->UnlinkObject(this);
    m_pSceneManager = manager;
    if (manager) manager->LinkObject(this);
}

void MovableObject::OnNodeMoved()
{
    // Bounds that are already stale need no second notice.
    if (m_bWorldBoundsValid) NotifyBoundsChanged();
    // Differs from the manager's version now: rebuilt on next use.
    --m_nLightListVersion;
}

bool MovableObject::IsCulled(Camera& camera)
{
    if (!m_bVisible) return true;
    if (!m_bWorldBoundsValid) UpdateWorldBounds();
    if (!camera.GetFrustum().ContainsBox(m_WorldBounds)) return true;
    // A rendering distance of 0 means no limit. The distance is measured to the centre of the box
    // and compared squared: with a limit of 100, a centre at (60, 0, 80) from the eye gives 10000,
    // which is not greater, so the object stays visible.
    if (camera.GetUseRenderingDistances() && m_fRenderingDistance > 0.0f) {
        const D3DXVECTOR3 eye = camera.GetWorldPosition();
        const D3DXVECTOR3 centre = m_WorldBounds.GetCenter();
        const D3DXVECTOR3 d = centre - eye;
        if (d.x * d.x + d.y * d.y + d.z * d.z > m_fRenderingDistance * m_fRenderingDistance) return true;
    }
    return false;
}

const std::vector<Light*>& MovableObject::GetLights()
{
    if (!m_pNode || !m_pSceneManager) {
        m_Lights.clear();
        return m_Lights;
    }
    const uint64_t version = m_pSceneManager->GetLightListVersion();
    if (m_nLightListVersion == version) return m_Lights;
    m_nLightListVersion = version;
    // Updating the bounds also sets m_fBoundingRadius, which the light search below uses.
    if (!m_bWorldBoundsValid) UpdateWorldBounds();
    const D3DXMATRIX& world = m_pNode->GetWorldMatrix();
    // The fourth row of the world matrix is its translation, so the search is centred on the
    // node's origin and not on the box.
    const D3DXVECTOR3 centre(world.m[3][0], world.m[3][1], world.m[3][2]);
    m_pSceneManager->FindLightsAffecting(centre, m_fBoundingRadius, m_Lights);
    return m_Lights;
}

void MovableObject::NotifyBoundsChanged()
{
    m_bWorldBoundsValid = false;
    // A node whose bounds are already invalid is not told again.
    if (m_pNode && (m_pNode->GetFlags() & Node::FLAG_WORLD_BOUNDS_VALID)) m_pNode->InvalidateBounds();
}

void MovableObject::UpdateWorldBounds()
{
    // With no geometry of its own the object gets an empty box and radius 0, marked valid so that
    // it is not rebuilt at each query.
    m_WorldBounds.SetNull();
    m_fBoundingRadius = 0.0f;
    m_bWorldBoundsValid = true;
}

void MovableObject::UpdateLocalBounds()
{
    m_LocalBounds.SetNull();
    m_bLocalBoundsValid = true;
}

const AxisAlignedBox& MovableObject::GetWorldBoundingBox()
{
    if (!m_bWorldBoundsValid) UpdateWorldBounds();
    return m_WorldBounds;
}

} // namespace dx
