#pragma once
// A movable object that looks into the scene down its negative Z axis. Its
// world matrix, view, projection (depth -1..1), device projection (depth
// 0..1) and frustum are caches rebuilt when read; every change of view or
// projection tells the viewports that show it.
#include "program/scene/MovableObject.h"
#include "program/scene/PlaneSet.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dx {

class SceneNode;
class Viewport;

class Camera : public MovableObject {
public:
    enum ProjectionType : int32_t { PROJECTION_ORTHOGRAPHIC = 0, PROJECTION_PERSPECTIVE = 1 };
    enum Space : int32_t { SPACE_LOCAL = 0, SPACE_PARENT = 1, SPACE_WORLD = 2 };
    enum MatrixFlags : uint8_t { WORLD_VALID = 0x01, VIEW_VALID = 0x02, PROJECTION_VALID = 0x04 };

    Camera();
    // Shows in no viewport and is in no camera list until it joins a manager.
    Camera(const Camera& other);
    ~Camera() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return new Camera(*this); }
    void SetSceneManager(SceneManager* manager) override;
    void OnNodeMoved() override;
    void QueueRenderables(RenderQueue&) override {}
    virtual void InvalidateWorld();
    virtual void UpdateWorld();
    virtual void InvalidateView();
    virtual void UpdateView();
    virtual void InvalidateProjection();
    virtual void UpdateProjection();

    void SetPosition(float x, float y, float z);
    void SetOrientation(const D3DXQUATERNION& q);
    // Turns the camera to look along v, given in the camera's, the node's or world axes.
    void SetDirection(const D3DXVECTOR3& v, Space space);
    void UpdateTracking();
    void SetFieldOfView(float degrees);
    void SetNearDistance(float distance);
    // 0: no far plane.
    void SetFarDistance(float distance);
    // Makes the camera orthographic with field of view 0, unless nothing changes.
    void SetFrustumExtents(float left, float right, float bottom, float top, float nearDistance, float farDistance);
    D3DXVECTOR3 GetWorldPosition();
    D3DXVECTOR3 GetWorldDirection();
    void RenderScene(Viewport& viewport);
    void UpdateFrustum();

    void SetFixedYaw(bool fixed, const D3DXVECTOR3& axis = D3DXVECTOR3(0, 0, 1));
    void SetTrackingTarget(SceneNode* target, const D3DXVECTOR3& offset = D3DXVECTOR3());
    void SetUseRenderingDistances(bool use) { m_bUseRenderingDistances = use; }
    bool GetUseRenderingDistances() const { return m_bUseRenderingDistances; }
    void SetName(const std::wstring& name) { m_strName = name; }
    const std::wstring& GetName() const { return m_strName; }
    void SetPolygonMode(int32_t mode) { m_nPolygonMode = mode; }
    int32_t GetPolygonMode() const { return m_nPolygonMode; }
    void SetShadingMode(int32_t mode) { m_nShadingMode = mode; }
    int32_t GetShadingMode() const { return m_nShadingMode; }

    const D3DXQUATERNION& GetOrientation() const { return m_Orientation; }
    const D3DXVECTOR3& GetPosition() const { return m_Position; }
    ProjectionType GetProjectionType() const { return m_nProjectionType; }
    float GetFieldOfView() const { return m_fFieldOfView; }
    float GetNearDistance() const { return m_fNear; }
    float GetFarDistance() const { return m_fFar; }
    float GetAspectRatio() const { return m_fAspect; }
    uint8_t GetMatrixFlags() const { return m_nMatrixFlags; }
    bool IsFrustumValid() const { return m_bFrustumValid; }
    Viewport* GetFirstViewport() const { return m_pFirstViewport; }

    // Brought up to date first.
    const D3DXMATRIX& GetWorldMatrix();
    const D3DXMATRIX& GetViewMatrix();
    const D3DXMATRIX& GetProjectionMatrix();
    const D3DXMATRIX& GetDeviceProjectionMatrix();
    PlaneSet& GetFrustum();

private:
    friend class SceneManager;
    friend class Viewport;

    struct alignas(16) MatrixBlock {
        D3DXMATRIX world;
        D3DXMATRIX view;
        D3DXMATRIX projection;
        D3DXMATRIX deviceProjection;
    };

    // The frustum steps shared by the view and the projection.
    void ForgetFrustumAndTellViewports();

    Viewport* m_pFirstViewport = nullptr;
    std::wstring m_strName;
    int32_t m_nPolygonMode = 3; // solid
    int32_t m_nShadingMode = 2; // Gouraud
    bool m_bFixedYaw = false;
    D3DXVECTOR3 m_FixedYawAxis{0, 0, 1};
    bool m_bUseRenderingDistances = true;
    D3DXQUATERNION m_Orientation;
    D3DXVECTOR3 m_Position; // in the node's axes when attached
    SceneNode* m_pTrackingTarget = nullptr;
    D3DXVECTOR3 m_TrackingOffset; // in the target's axes
    ProjectionType m_nProjectionType = PROJECTION_PERSPECTIVE;
    float m_fFieldOfView = 45.0f; // full vertical angle [deg]; 0: the extents give the frustum
    float m_fNear = 10.0f;
    float m_fFar = 10000.0f;
    float m_fAspect = 4.0f / 3.0f; // width over height
    float m_fLeft = 0, m_fRight = 0, m_fBottom = 0, m_fTop = 0;
    bool m_bFrustumValid = false;
    uint8_t m_nMatrixFlags = 0;
    std::unique_ptr<MatrixBlock> m_pMatrices;
    PlaneSet m_Frustum;
};

} // namespace dx
