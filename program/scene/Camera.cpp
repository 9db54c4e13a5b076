/*
 * Turns a camera's pose and lens settings into matrices and frustum planes, built lazily. Setters
 * store a value and clear the validity bits that depend on it; getters rebuild what is stale. The
 * world matrix feeds the view, and the view and projection feed the frustum, so a valid view
 * implies a valid world matrix and a valid frustum implies both its sources. Invalidation follows
 * the same path and ends by telling the linked viewports. Matrices act on row vectors: rows 0 to 2
 * hold the axes and row 3 the position.
 */
#include "program/scene/Camera.h"

#include "program/scene/EngineMath.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Viewport.h"

#include <cmath>

namespace dx {

namespace {

constexpr float kPi = 3.14159265358979323846f;

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 r;
    D3DXVec3Cross(&r, &a, &b);
    return r;
}

// The unit quaternion whose rotation matrix has rows x, y, z.
D3DXQUATERNION QuaternionFromRows(const D3DXVECTOR3& x, const D3DXVECTOR3& y, const D3DXVECTOR3& z)
{
    const float m00 = x.x, m01 = x.y, m02 = x.z;
    const float m10 = y.x, m11 = y.y, m12 = y.z;
    const float m20 = z.x, m21 = z.y, m22 = z.z;
    const float trace = m00 + m11 + m22;
    // A positive trace keeps s above 2, so the divisions stay accurate. The identity has trace 3
    // and s 4, which gives (0, 0, 0, 1).
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f; // 4 w
        return {(m12 - m21) / s, (m20 - m02) / s, (m01 - m10) / s, 0.25f * s};
    }
    // Otherwise the largest diagonal element picks the component to solve first, which keeps s
    // away from zero. Half a turn about X has the diagonal 1, -1, -1, so s is 4 and the result (1,
    // 0, 0, 0).
    if (m00 >= m11 && m00 >= m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f; // 4 x
        return {0.25f * s, (m01 + m10) / s, (m20 + m02) / s, (m12 - m21) / s};
    }
    if (m11 >= m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f; // 4 y
        return {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m20 - m02) / s};
    }
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f; // 4 z
    return {(m20 + m02) / s, (m12 + m21) / s, 0.25f * s, (m01 - m10) / s};
}

} // namespace

Camera::Camera() : m_pMatrices(std::make_unique<MatrixBlock>())
{
    m_Frustum.ClearPlanes();
}

// The caches are copied together with their validity bits, so the copy need not rebuild them. The
// matrix block is allocated anew because each camera owns its own, while the tracking target is
// shared.
Camera::Camera(const Camera& other)
    : MovableObject(other), m_strName(other.m_strName), m_nPolygonMode(other.m_nPolygonMode),
      m_nShadingMode(other.m_nShadingMode), m_bFixedYaw(other.m_bFixedYaw), m_FixedYawAxis(other.m_FixedYawAxis),
      m_bUseRenderingDistances(other.m_bUseRenderingDistances), m_Orientation(other.m_Orientation),
      m_Position(other.m_Position), m_pTrackingTarget(other.m_pTrackingTarget),
      m_TrackingOffset(other.m_TrackingOffset), m_nProjectionType(other.m_nProjectionType),
      m_fFieldOfView(other.m_fFieldOfView), m_fNear(other.m_fNear), m_fFar(other.m_fFar), m_fAspect(other.m_fAspect),
      m_fLeft(other.m_fLeft), m_fRight(other.m_fRight), m_fBottom(other.m_fBottom), m_fTop(other.m_fTop),
      m_bFrustumValid(other.m_bFrustumValid), m_nMatrixFlags(other.m_nMatrixFlags),
      m_pMatrices(std::make_unique<MatrixBlock>()), m_Frustum(other.m_Frustum)
{
    // A matrix whose bit is clear is rebuilt before it is read, so its contents need no copying.
    // One bit covers both projections.
    if (m_nMatrixFlags & WORLD_VALID) m_pMatrices->world = other.m_pMatrices->world;
    if (m_nMatrixFlags & VIEW_VALID) m_pMatrices->view = other.m_pMatrices->view;
    if (m_nMatrixFlags & PROJECTION_VALID) {
        m_pMatrices->projection = other.m_pMatrices->projection;
        m_pMatrices->deviceProjection = other.m_pMatrices->deviceProjection;
    }
}

Camera::~Camera()
{
    // The viewports outlive the camera and just lose their link to it. The next pointer is taken
    // before the links are cleared, or the walk would end early.
    while (Viewport* v = m_pFirstViewport) {
        m_pFirstViewport = v->m_pNextInCamera;
        v->m_pCamera = nullptr;
        v->m_pNextInCamera = v->m_pPrevInCamera = nullptr;
    }
    if (m_pSceneManager) m_pSceneManager->UnlinkCamera(this);
}

// The camera leaves the old manager's list before it joins the new one. Passing null only takes it
// out.
void Camera::SetSceneManager(SceneManager* manager)
{
    if (manager == m_pSceneManager) return;
    if (m_pSceneManager) m_pSceneManager->UnlinkCamera(this);
    MovableObject::SetSceneManager(manager);
    if (manager) manager->LinkCamera(this);
}

void Camera::OnNodeMoved()
{
    // The node's world matrix is a factor of the camera's, so a cached one is stale as soon as the
    // node moves.
    if (m_nMatrixFlags & WORLD_VALID) InvalidateWorld();
    MovableObject::OnNodeMoved();
}

void Camera::SetPosition(float x, float y, float z)
{
    // The comparison is exact, so setting the same position every frame keeps the caches and does
    // not disturb the viewports.
    if (m_Position.x == x && m_Position.y == y && m_Position.z == z) return;
    m_Position = D3DXVECTOR3(x, y, z);
    if (m_nMatrixFlags & WORLD_VALID) InvalidateWorld();
}

void Camera::SetOrientation(const D3DXQUATERNION& q)
{
    if (m_Orientation == q) return;
    m_Orientation = q;
    if (m_nMatrixFlags & WORLD_VALID) InvalidateWorld();
}

// Works out the wanted Z axis, which is opposite to v because the camera looks down negative Z,
// and brings it into the node's axes, where m_Orientation is kept. A vector shorter than 1e-5 has
// no usable direction and leaves the camera as it was.
void Camera::SetDirection(const D3DXVECTOR3& v, Space space)
{
    if (D3DXVec3Length(&v) < 1e-5f) return;
    D3DXVECTOR3 z(-v.x, -v.y, -v.z);
    D3DXVec3Normalize(&z, &z);
    if (space == SPACE_LOCAL) {
        z = QuaternionRotateVector(z, m_Orientation);
    } else if (space == SPACE_WORLD && m_pNode) {
        // Only the upper 3x3 part is applied, since a direction must not pick up the node's
        // position. Without a node, world and parent axes are the same.
        const D3DXMATRIX& inv = m_pNode->GetInverseWorldMatrix();
        z = D3DXVECTOR3(z.x * inv.m[0][0] + z.y * inv.m[1][0] + z.z * inv.m[2][0],
                        z.x * inv.m[0][1] + z.y * inv.m[1][1] + z.z * inv.m[2][1],
                        z.x * inv.m[0][2] + z.y * inv.m[1][2] + z.z * inv.m[2][2]);
    }
    if (m_bFixedYaw) {
        // Taking X at right angles to the yaw axis keeps the camera from rolling. With axis (0, 0,
        // 1) and a view along +Y, z is (0, -1, 0), x becomes (1, 0, 0) and y (0, 0, 1). Looking
        // along the axis itself leaves X undefined, so the orientation stays.
        D3DXVECTOR3 x = Cross(m_FixedYawAxis, z);
        if (D3DXVec3Length(&x) < 1e-5f) return;
        D3DXVec3Normalize(&x, &x);
        const D3DXVECTOR3 y = Cross(z, x);
        m_Orientation = QuaternionFromRows(x, y, z);
    } else {
        D3DXMATRIX r;
        D3DXMatrixRotationQuaternion(&r, &m_Orientation);
        const D3DXVECTOR3 c(r.m[2][0], r.m[2][1], r.m[2][2]);
        const D3DXVECTOR3 sum = c + z;
        D3DXQUATERNION change;
        // Opposite unit vectors add up to nearly zero and define no single turning axis, so that
        // case needs an axis of its own.
        if (D3DXVec3Dot(&sum, &sum) < 5e-5f) {
            // Reversed: half a turn about the camera's own Y axis.
            const float s = std::sin(kPi * 0.5f);
            change = D3DXQUATERNION(r.m[1][0] * s, r.m[1][1] * s, r.m[1][2] * s, std::cos(kPi * 0.5f));
        } else {
            change = QuaternionFromTo(c, z);
        }
        D3DXQUATERNION turned;
        // The change is expressed in the node's axes and therefore has to follow the current
        // orientation; the other operand order would turn about the camera's own axes.
        D3DXQuaternionMultiply(&turned, &m_Orientation, &change);
        m_Orientation = turned;
    }
    if (m_nMatrixFlags & WORLD_VALID) InvalidateWorld();
}

// Aims at the offset point carried along by the target's world matrix. Neither the target nor the
// camera triggers this when it moves, so it has to be called again after either does.
void Camera::UpdateTracking()
{
    if (!m_pTrackingTarget) return;
    const D3DXMATRIX& target = m_pTrackingTarget->GetWorldMatrix();
    D3DXVECTOR3 point;
    D3DXVec3TransformCoord(&point, &m_TrackingOffset, &target);
    SetDirection(point - GetWorldPosition(), SPACE_WORLD);
}

// A non-zero angle makes UpdateProjection ignore the stored extents, whatever the projection type,
// which is not changed here.
void Camera::SetFieldOfView(float degrees)
{
    if (m_fFieldOfView == degrees) return;
    m_fFieldOfView = degrees;
    if (m_nMatrixFlags & PROJECTION_VALID) InvalidateProjection();
}

void Camera::SetNearDistance(float distance)
{
    if (m_fNear == distance) return;
    m_fNear = distance;
    if (m_nMatrixFlags & PROJECTION_VALID) InvalidateProjection();
}

void Camera::SetFarDistance(float distance)
{
    if (m_fFar == distance) return;
    m_fFar = distance;
    if (m_nMatrixFlags & PROJECTION_VALID) InvalidateProjection();
}

void Camera::SetFrustumExtents(float left, float right, float bottom, float top, float nearDistance, float farDistance)
{
    if (m_fLeft == left && m_fRight == right && m_fBottom == bottom && m_fTop == top && m_fNear == nearDistance &&
        m_fFar == farDistance)
        return;
    m_fLeft = left;
    m_fRight = right;
    m_fBottom = bottom;
    m_fTop = top;
    m_fNear = nearDistance;
    m_fFar = farDistance;
    m_nProjectionType = PROJECTION_ORTHOGRAPHIC;
    m_fFieldOfView = 0.0f;
    if (m_nMatrixFlags & PROJECTION_VALID) InvalidateProjection();
}

// Takes effect at the next SetDirection; the present orientation is not corrected.
void Camera::SetFixedYaw(bool fixed, const D3DXVECTOR3& axis)
{
    m_bFixedYaw = fixed;
    m_FixedYawAxis = axis;
}

// Stores a plain pointer and does not turn the camera. The target must stay alive until it is
// replaced or set to null.
void Camera::SetTrackingTarget(SceneNode* target, const D3DXVECTOR3& offset)
{
    m_pTrackingTarget = target;
    m_TrackingOffset = offset;
}

const D3DXMATRIX& Camera::GetWorldMatrix()
{
    if (!(m_nMatrixFlags & WORLD_VALID)) UpdateWorld();
    return m_pMatrices->world;
}

const D3DXMATRIX& Camera::GetViewMatrix()
{
    if (!(m_nMatrixFlags & VIEW_VALID)) UpdateView();
    return m_pMatrices->view;
}

const D3DXMATRIX& Camera::GetProjectionMatrix()
{
    if (!(m_nMatrixFlags & PROJECTION_VALID)) UpdateProjection();
    return m_pMatrices->projection;
}

const D3DXMATRIX& Camera::GetDeviceProjectionMatrix()
{
    if (!(m_nMatrixFlags & PROJECTION_VALID)) UpdateProjection();
    return m_pMatrices->deviceProjection;
}

PlaneSet& Camera::GetFrustum()
{
    if (!m_bFrustumValid) UpdateFrustum();
    return m_Frustum;
}

D3DXVECTOR3 Camera::GetWorldPosition()
{
    const D3DXMATRIX& w = GetWorldMatrix();
    return {w.m[3][0], w.m[3][1], w.m[3][2]};
}

D3DXVECTOR3 Camera::GetWorldDirection()
{
    const D3DXMATRIX& w = GetWorldMatrix();
    // Not normalised, so any scale in the node's matrix shows in the length.
    return {-w.m[2][0], -w.m[2][1], -w.m[2][2]};
}

void Camera::RenderScene(Viewport& viewport)
{
    if (!m_pSceneManager) return;
    // The viewport's shape wins over the stored aspect. A camera shown in two viewports of
    // different shape rebuilds its projection at each switch between them.
    if (viewport.GetAspectRatio() != m_fAspect) {
        m_fAspect = viewport.GetAspectRatio();
        if (m_nMatrixFlags & PROJECTION_VALID) InvalidateProjection();
    }
    m_pSceneManager->RenderScene(*this, viewport);
}

void Camera::InvalidateWorld()
{
    m_nMatrixFlags &= ~WORLD_VALID;
    // If the view is already stale, the frustum was dropped and the viewports were told when that
    // happened.
    if (m_nMatrixFlags & VIEW_VALID) InvalidateView();
}

void Camera::UpdateWorld()
{
    // Rotation, then position, then the node: a camera at (0, 0, 5) on an unrotated, unscaled node
    // at (10, 0, 0) ends up at (10, 0, 5).
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &m_Orientation);
    m.m[3][0] = m_Position.x;
    m.m[3][1] = m_Position.y;
    m.m[3][2] = m_Position.z;
    if (m_pNode)
        D3DXMatrixMultiply(&m_pMatrices->world, &m, &m_pNode->GetWorldMatrix());
    else
        m_pMatrices->world = m;
    m_nMatrixFlags |= WORLD_VALID;
}

void Camera::ForgetFrustumAndTellViewports()
{
    // The bounds notice goes out only when a valid frustum is lost, but the viewports are told on
    // every call.
    if (m_bFrustumValid) {
        m_bFrustumValid = false;
        if (m_bWorldBoundsValid) NotifyBoundsChanged();
    }
    for (Viewport* v = m_pFirstViewport; v; v = v->m_pNextInCamera) v->OnCameraChanged();
}

void Camera::InvalidateView()
{
    m_nMatrixFlags &= ~VIEW_VALID;
    ForgetFrustumAndTellViewports();
}

void Camera::UpdateView()
{
    // The view undoes the world matrix. Fetching that through its getter rebuilds it first if
    // needed, which keeps the view from being valid on a stale base.
    MatrixInvertRigid(m_pMatrices->view, GetWorldMatrix());
    m_nMatrixFlags |= VIEW_VALID;
}

void Camera::InvalidateProjection()
{
    m_nMatrixFlags &= ~PROJECTION_VALID;
    ForgetFrustumAndTellViewports();
}

void Camera::UpdateProjection()
{
    const float n = m_fNear, f = m_fFar;
    float left = m_fLeft, right = m_fRight, bottom = m_fBottom, top = m_fTop;
    // Half the angle gives the top edge on the near plane: 45 degrees at distance 10 gives about
    // 4.14, and an aspect of 4/3 puts the right edge at about 5.52. The results stay local, so the
    // stored extents survive.
    if (m_fFieldOfView != 0.0f) {
        top = std::tan(m_fFieldOfView * 0.5f * kPi / 180.0f) * n;
        right = top * m_fAspect;
        bottom = -top;
        left = -right;
    }
    // Opposite extents must differ, as their differences are divided by.
    const float w = 1.0f / (right - left);
    const float h = 1.0f / (top - bottom);
    D3DXMATRIX& p = m_pMatrices->projection;
    p = D3DXMATRIX();
    if (m_nProjectionType == PROJECTION_PERSPECTIVE) {
        p.m[0][0] = 2.0f * n * w;
        p.m[1][1] = 2.0f * n * h;
        p.m[2][0] = (left + right) * w;
        p.m[2][1] = (top + bottom) * h;
        // Makes w the distance in front of the camera, positive along negative Z.
        p.m[2][3] = -1.0f;
        p.m[3][3] = 0.0f;
        // Depth runs from -1 at the near plane to 1 at the far plane, which must not equal the
        // near one.
        if (f > 0.0f) {
            p.m[2][2] = -(f + n) / (f - n);
            p.m[3][2] = -2.0f * f * n / (f - n);
        } else {
            // Close to the limit for an endless far distance. The near plane still gives exactly
            // -1, while remote points approach 0.99999 and so stay below 1.
            p.m[2][2] = -0.99999f;
            p.m[3][2] = -1.99999f * n;
        }
    } else {
        p.m[0][0] = 2.0f * w;
        p.m[1][1] = 2.0f * h;
        p.m[3][0] = -(left + right) * w;
        p.m[3][1] = -(top + bottom) * h;
        p.m[2][3] = 0.0f;
        p.m[3][3] = 1.0f;
        if (f > 0.0f) {
            p.m[2][2] = -2.0f / (f - n);
            p.m[3][2] = -(f + n) / (f - n);
        } else {
            // Here depth grows linearly from -1 at the near plane and reaches 1 at about 200001
            // times the near distance, which must not be zero.
            p.m[2][2] = -0.00001f / n;
            p.m[3][2] = -1.00001f;
        }
    }
    D3DXMATRIX& d = m_pMatrices->deviceProjection;
    d = p;
    // Maps depth from -1..1 to 0..1 by replacing z with (z + w) / 2, so -w becomes 0 and w stays
    // w.
    for (int i = 0; i < 4; ++i) d.m[i][2] = (p.m[i][2] + p.m[i][3]) * 0.5f;
    m_nMatrixFlags |= PROJECTION_VALID;
}

void Camera::UpdateFrustum()
{
    const D3DXMATRIX& projection = GetProjectionMatrix();
    const D3DXMATRIX& view = GetViewMatrix();
    D3DXMATRIX m;
    D3DXMatrixMultiply(&m, &view, &projection);
    auto column = [&m](int j) { return D3DXPLANE(m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]); };
    auto plus = [](const D3DXPLANE& a, const D3DXPLANE& b) {
        return D3DXPLANE(a.a + b.a, a.b + b.b, a.c + b.c, a.d + b.d);
    };
    auto minus = [](const D3DXPLANE& a, const D3DXPLANE& b) {
        return D3DXPLANE(a.a - b.a, a.b - b.b, a.c - b.c, a.d - b.d);
    };
    // With row vectors each column yields one clip coordinate, so a point is inside when w + x and
    // w - x are not negative, and likewise for y and z. The normals therefore point inwards. Using
    // w + z for the near plane relies on the -1..1 projection, not the device one.
    const D3DXPLANE c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    D3DXPLANE planes[6] = {plus(c3, c0), minus(c3, c0), plus(c3, c1), minus(c3, c1), plus(c3, c2), minus(c3, c2)};
    // The far plane comes last so that a camera without one can simply leave it out.
    const int count = m_fFar > 0.0f ? 6 : 5;
    m_Frustum.ClearPlanes();
    for (int i = 0; i < count; ++i) {
        D3DXPlaneNormalize(&planes[i], &planes[i]);
        m_Frustum.AddPlane(planes[i]);
    }
    m_bFrustumValid = true;
}

} // namespace dx
