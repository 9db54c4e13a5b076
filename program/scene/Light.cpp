/*
 * Keeps a Direct3D light record in step with the light's place in the scene. A setter that changes
 * the type, range, position, direction, visibility or outer angle calls Advance, which moves on
 * the manager's light-list version. Position and direction are held in local form. A change or a
 * node move clears the matching valid flag, and the record gets the world form when
 * UpdateWorldPosition or UpdateWorldDirection runs, so the flags need checking before world values
 * are read.
 */
#include "program/scene/Light.h"

#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"

#include <algorithm>

namespace dx {

namespace {

constexpr float kMaxOuterAngle = 3.12414f; // 179 degrees [rad]

} // namespace

Light::Light()
{
    m_Light.Type = D3DLIGHT_POINT;
    m_Light.Diffuse = {1, 1, 1, 1};
    m_Light.Specular = {0.6f, 0.6f, 0.6f, 0};
    m_Light.Ambient = {0, 0, 0, 0};
    m_Light.Position = {0, 0, 0};
    m_Light.Direction = {0, 0, 1};
    m_Light.Range = 1000.0f;
    m_Light.Falloff = 1.0f;
    m_Light.Attenuation0 = 1.0f;
    m_Light.Attenuation1 = 0.0f;
    m_Light.Attenuation2 = 0.0f;
    m_Light.Theta = 0.5235988f; // 30 degrees
    m_Light.Phi = 0.6981317f;   // 40 degrees
}

// The list links are left out and start null, so the copy does not point into the list that holds
// the source.
Light::Light(const Light& other)
    : MovableObject(other), SceneLight(), m_Position(other.m_Position), m_Direction(other.m_Direction),
      m_WorldPosition(other.m_WorldPosition), m_WorldDirection(other.m_WorldDirection),
      m_bWorldPositionValid(other.m_bWorldPositionValid), m_bWorldDirectionValid(other.m_bWorldDirectionValid),
      m_Light(other.m_Light)
{}

Light::~Light()
{
    if (m_pSceneManager) m_pSceneManager->UnlinkLight(this);
}

std::unique_ptr<SceneLight> CreateSceneLight()
{
    return std::make_unique<Light>();
}

void Light::Advance()
{
    if (m_pSceneManager) m_pSceneManager->AdvanceLightListVersion();
}

void Light::SetSceneManager(SceneManager* manager)
{
    // Unlinking comes first, while m_pSceneManager still names the old manager. The early return
    // keeps a light from being linked twice to the same one.
    if (manager == m_pSceneManager) return;
    if (m_pSceneManager) m_pSceneManager->UnlinkLight(this);
    MovableObject::SetSceneManager(manager);
    if (manager) manager->LinkLight(this);
}

void Light::SetVisible(bool visible)
{
    if (visible == m_bVisible) return;
    m_bVisible = visible;
    Advance();
}

void Light::OnNodeMoved()
{
    m_bWorldPositionValid = false;
    m_bWorldDirectionValid = false;
    Advance();
}

void Light::SetType(D3DLIGHTTYPE type)
{
    if (type == m_Light.Type) return;
    m_Light.Type = type;
    Advance();
}

void Light::SetRange(float range)
{
    // A NaN compares unequal to everything, itself included.
    if (range == m_Light.Range) return;
    m_Light.Range = range;
    Advance();
}

void Light::SetPosition(float x, float y, float z)
{
    if (m_Position.x == x && m_Position.y == y && m_Position.z == z) return;
    m_Position = D3DXVECTOR3(x, y, z);
    m_bWorldPositionValid = false;
    Advance();
}

void Light::SetDirection(float x, float y, float z)
{
    if (m_Direction.x == x && m_Direction.y == y && m_Direction.z == z) return;
    m_Direction = D3DXVECTOR3(x, y, z);
    m_bWorldDirectionValid = false;
    Advance();
}

void Light::SetSpotAngles(float inner, float outer)
{
    // Outer goes first because it bounds inner: for inner 4 and outer 5, both end at 3.12414. A
    // new inner angle alone does not advance the version.
    outer = std::clamp(outer, 0.0f, kMaxOuterAngle);
    inner = std::clamp(inner, 0.0f, outer);
    m_Light.Theta = inner;
    if (outer != m_Light.Phi) {
        m_Light.Phi = outer;
        Advance();
    }
}

void Light::UpdateWorldPosition()
{
    D3DXVECTOR3 p = m_Position;
    if (m_pNode) D3DXVec3TransformCoord(&p, &m_Position, &m_pNode->GetWorldMatrix());
    m_WorldPosition = p;
    m_Light.Position = {p.x, p.y, p.z};
    m_bWorldPositionValid = true;
}

void Light::UpdateWorldDirection()
{
    D3DXVECTOR3 d = m_Direction;
    // The normal transform ignores the matrix's translation; a scaled node also scales the result,
    // as nothing normalises it.
    if (m_pNode) D3DXVec3TransformNormal(&d, &m_Direction, &m_pNode->GetWorldMatrix());
    m_WorldDirection = d;
    m_Light.Direction = {d.x, d.y, d.z};
    m_bWorldDirectionValid = true;
}

void Light::SetDiffuseColour(float r, float g, float b)
{
    m_Light.Diffuse = {r, g, b, 1.0f};
}

void Light::SetAmbientColour(float r, float g, float b)
{
    m_Light.Ambient = {r, g, b, 1.0f};
}

void Light::SetDistanceAttenuation(float linear, float quadratic)
{
    m_Light.Attenuation1 = linear;
    m_Light.Attenuation2 = quadratic;
}

} // namespace dx
