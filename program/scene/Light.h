#pragma once
// A movable object carrying one Direct3D light. Hung on a node, its position
// and direction are in the node's axes and follow it. Every change that can
// alter which lights reach which object advances its scene manager's
// light-list version.
#include "platform/d3d/D3D9Types.h"
#include "program/scene/MovableObject.h"
#include "program/scene/SceneLight.h"

namespace dx {

class Light : public MovableObject, public SceneLight {
public:
    Light();
    // The copy is in no scene manager.
    Light(const Light& other);
    ~Light() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return new Light(*this); }
    void SetSceneManager(SceneManager* manager) override;
    void SetVisible(bool visible) override;
    // The node moved.
    void OnNodeMoved() override;
    void QueueRenderables(RenderQueue&) override {}

    void SetType(D3DLIGHTTYPE type);
    // A NaN range always counts as a change.
    void SetRange(float range);
    void SetPosition(float x, float y, float z);
    void SetDirection(float x, float y, float z);
    // Outer clamped to 0 ... 179 degrees, then inner to 0 ... outer [rad].
    void SetSpotAngles(float inner, float outer);
    void UpdateWorldPosition();
    void UpdateWorldDirection();

    // Colours and attenuation are written straight into the record.
    D3DLIGHT9& GetRecord() { return m_Light; }
    const D3DLIGHT9& GetRecord() const { return m_Light; }
    const D3DXVECTOR3& GetPosition() const { return m_Position; }
    const D3DXVECTOR3& GetDirection() const { return m_Direction; }
    const D3DXVECTOR3& GetWorldPosition() const { return m_WorldPosition; }
    const D3DXVECTOR3& GetWorldDirection() const { return m_WorldDirection; }
    bool IsWorldPositionValid() const { return m_bWorldPositionValid; }
    bool IsWorldDirectionValid() const { return m_bWorldDirectionValid; }
    Light* GetNextLight() const { return m_pNextLight; }

    void SetLightType(Type type) override { SetType(static_cast<D3DLIGHTTYPE>(type)); }
    void SetLightPosition(float x, float y, float z) override { SetPosition(x, y, z); }
    void SetLightDirection(float x, float y, float z) override { SetDirection(x, y, z); }
    void SetDiffuseColour(float r, float g, float b) override;
    void SetAmbientColour(float r, float g, float b) override;
    void SetDistanceAttenuation(float linear, float quadratic) override;
    void SetConeAngle(float radians) override { SetSpotAngles(radians, radians); }
    void SetLightRange(float range) override { SetRange(range); }
    void SetShown(bool shown) override { SetVisible(shown); }

    // Written by the light selection: squared distance to the last object tested.
    float m_fSquaredDistance = 0.0f;

private:
    friend class SceneManager;

    void Advance();

    Light* m_pNextLight = nullptr;
    Light* m_pPrevLight = nullptr;
    D3DXVECTOR3 m_Position{0, 0, 0};
    D3DXVECTOR3 m_Direction{0, 0, 1}; // never normalised
    D3DXVECTOR3 m_WorldPosition;
    D3DXVECTOR3 m_WorldDirection;
    bool m_bWorldPositionValid = false;
    bool m_bWorldDirectionValid = false;
    D3DLIGHT9 m_Light;
};

} // namespace dx
