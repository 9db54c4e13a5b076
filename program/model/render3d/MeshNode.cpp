/*
 * Makes a model's root node keep exact matrices and signed scales. While a Mesh is linked,
 * matrices are snapped on the way in, and mirrored axes are noted in the Mesh by SetTransform and
 * put back by GetTransform; without one the node acts like its base class, apart from culling.
 */
#include "program/model/render3d/MeshNode.h"

#include "program/scene/Camera.h"
#include "program/model/render3d/Mesh.h"

#include <cmath>

namespace refact {

namespace {

float Snap(float v)
{
    constexpr float kTolerance = 1e-6f;
    if (std::fabs(v) < kTolerance) return 0.0f;
    if (std::fabs(v - 1.0f) < kTolerance) return 1.0f;
    if (std::fabs(v + 1.0f) < kTolerance) return -1.0f;
    return v;
}

} // namespace

MeshNode::~MeshNode()
{
    if (m_pMesh) m_pMesh->m_pNode = nullptr;
}

void MeshNode::SetLocalMatrix(const D3DXMATRIX& m)
{
    if (!m_pMesh) {
        dx::SceneNode::SetLocalMatrix(m);
        return;
    }
    D3DXMATRIX snapped = m;
    // The translation row keeps its small values; only rotation and scale are snapped.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) snapped.m[r][c] = Snap(m.m[r][c]);
    dx::SceneNode::SetLocalMatrix(snapped);
}

void MeshNode::SetTransform(const D3DXVECTOR3& scale, const D3DXQUATERNION& rotation, const D3DXVECTOR3& translation)
{
    dx::SceneNode::SetTransform(scale, rotation, translation);
    if (!m_pMesh) return;
    m_pMesh->m_Mirror[0] = scale.x < 0;
    m_pMesh->m_Mirror[1] = scale.y < 0;
    m_pMesh->m_Mirror[2] = scale.z < 0;
}

void MeshNode::GetTransform(D3DXVECTOR3& scale, D3DXQUATERNION& rotation, D3DXVECTOR3& translation) const
{
    dx::SceneNode::GetTransform(scale, rotation, translation);
    if (!m_pMesh) return;
    // The decomposition reports a mirror as a positive scale and a half turn about the axis.
    static const D3DXQUATERNION halfTurns[3] = {D3DXQUATERNION(1, 0, 0, 0), D3DXQUATERNION(0, 1, 0, 0),
                                                D3DXQUATERNION(0, 0, 1, 0)};
    float* components[3] = {&scale.x, &scale.y, &scale.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (!m_pMesh->m_Mirror[axis]) continue;
        D3DXQUATERNION turned;
        // A second half turn about the same axis cancels the reported one: (1, 0, 0, 0) times
        // itself is (0, 0, 0, -1), which turns nothing. The negated scale then carries the mirror.
        D3DXQuaternionMultiply(&turned, &halfTurns[axis], &rotation);
        rotation = turned;
        *components[axis] = -*components[axis];
    }
}

bool MeshNode::IsCulled(dx::Camera& camera)
{
    // Orthographic views cull the node whatever its bounds.
    if (camera.GetProjectionType() == dx::Camera::PROJECTION_ORTHOGRAPHIC) return true;
    return dx::SceneNode::IsCulled(camera);
}

} // namespace refact
