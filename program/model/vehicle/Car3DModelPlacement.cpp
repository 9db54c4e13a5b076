// Placing a vehicle's 3D model: the fit into the vehicle's box, computed once
// per build, and one copy of the model and its wheels per pose.
#include "program/model/vehicle/Car3DModel.h"

#include "program/core/RefreshParams.h"
#include "program/scene/EngineMath.h"
#include "program/scene/Entity.h"
#include "program/scene/NameKey.h"
#include "program/scene/SceneNode.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DXCarParams.h"
#include "zeichna/document/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

// Works on a clone of the body tree, so each pose gets its own matrices and the model's nodes stay
// as built. A scale of zero means that the fit has not been computed yet; the first pose then runs
// FitInto, and later poses reuse its matrix and inverse scale.
void C3DCarModel::AddToScene(const CCar& car, const DXCarParams* pose, const D3DXMATRIX& world,
                             dx::SceneNode* parent) const
{
    if (!m_pBodyNode || m_BodyBounds.GetExtent() == dx::AxisAlignedBox::EXTENT_NULL || !parent || !pose) return;
    util::CopyOp op;
    util::ref_ptr<dx::SceneNode> copy(static_cast<dx::SceneNode*>(m_pBodyNode->CloneTree(op)));
    if (!copy) return;
    const bool rightHand = g_pRefreshParams && g_pRefreshParams->m_bRightHandDrivenCars;
    const bool motorcycle = car.m_nType == 4;
    if (m_fScale == 0) FitInto(car, copy->GetLocalMatrix(), rightHand);

    D3DXMATRIX placed;
    // Row vectors: the left factor acts first, so the model is fitted into the vehicle's box and
    // then moved to the pose.
    D3DXMatrixMultiply(&placed, &m_FitMatrix, &world);
    copy->SetLocalMatrix(placed);

    for (int i = 0; i < m_nXWheels; ++i) {
        dx::Node* wheel = copy->FindChild(dx::g_WheelNodeNames[i], 0);
        if (!wheel) continue;
        D3DXMATRIX m = m_XWheelMatrices[size_t(i)];
        // Tyre width and offsets are in vehicle units, but the wheel hangs below the fitted body
        // and is scaled with it; the inverse scale cancels that. With a scale of 0.02 a width of
        // 0.2 becomes 0.2 * 50 = 10, which the fit turns back into 0.2.
        const float width = float(GetTyreWidth(car.m_WheelData[i])) * m_fInvScale;
        m._31 *= width;
        m._32 *= width;
        m._33 *= width;
        m._34 *= width;
        const float* offset = pose->m_vWheelOffset[i];
        dx::MatrixPreTranslate(m, offset[0] * m_fInvScale, (offset[2] - pose->m_fTravel[i]) * m_fInvScale,
                               offset[1] * m_fInvScale);
        const float steer = rightHand && !motorcycle ? pose->m_fSteer[i] : -pose->m_fSteer[i];
        // The Pre calls put their matrix in front, so the last one acts first: the wheel spins
        // about its own z axis, then steers about the upright y axis, and then takes the offset.
        dx::MatrixPreRotateY(m, steer);
        dx::MatrixPreRotateZ(m, float(dNormalizeArc(-pose->m_fSpin[i], 0)));
        wheel->SetLocalMatrix(m);
    }
    if (m_pAnimatedEntity) m_pAnimatedEntity->SetAnimationTime(float(pose->m_dTime + 100));
    parent->AddChild(copy.get());
}

// Leaves its result in m_fScale, m_fInvScale and m_FitMatrix. An animated model is turned by the
// side file's angles and scaled to the box height; the others are scaled from their untransformed
// bounds.
void C3DCarModel::FitInto(const CCar& car, const D3DXMATRIX& own, bool rightHand) const
{
    const D3DXVECTOR3 bmin = m_BodyBounds.GetMinimum(), bmax = m_BodyBounds.GetMaximum();
    const float x0 = car.m_ModelBoxMin[0], y0 = car.m_ModelBoxMin[1], z0 = car.m_ModelBoxMin[2];
    const float x1 = car.m_ModelBoxMax[0], y1 = car.m_ModelBoxMax[1], z1 = car.m_ModelBoxMax[2];
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const int type = car.m_nType;
    D3DXMATRIX f;
    D3DXMatrixIdentity(&f);
    float s = 1;
    if (m_pAnimation) {
        Tensa::Matrix3f r;
        r.RotZYX(m_XfrmAngles[0], m_XfrmAngles[1], m_XfrmAngles[2]);
        const Tensa::Vector3f t =
            r * Tensa::Vector3f(cy - (bmin.x + bmax.x) / 2, cx - (bmin.y + bmax.y) / 2, z0 - bmin.z);
        Zeichna::Convert::ToD3D(Tensa::AffineTransformation3f(r, t), f);
        D3DXVECTOR3 a, b;
        D3DXVec3TransformCoord(&a, &bmin, &f);
        D3DXVec3TransformCoord(&b, &bmax, &f);
        // The rotation can swap which corner is higher, hence the absolute value here and the
        // minimum below. With a.z = 1, b.z = 5 and a box 2 high the scale is 0.5, and taking off
        // 0.5 * 1 puts the lower corner at height 0.
        s = std::fabs(z1 - z0) / std::max(std::fabs(b.z - a.z), 0.001f);
        dx::MatrixScale(f, s, -s, s);
        f._41 += cx - s * (a.x + b.x) / 2;
        f._43 -= s * std::min(a.z, b.z);
    } else {
        // These two types are fitted by height, the others by length: a model 400 units long in a
        // box of 4 gets the scale 0.01.
        if (type == 3 || type == 11) {
            s = std::fabs(z1 - z0) / std::max(std::fabs(bmax.y - bmin.y), 0.001f);
        } else {
            const float e = bmax.x - bmin.x > 0.001f ? bmax.x - bmin.x : 0.001f;
            s = std::max(x1 - x0, 0.001f) / e;
        }
        if (m_nKind == kX) {
            float sx = s, sy = s, sz = s;
            if (car.m_bUserModelBox) {
                sx = std::max(x1 - x0, 0.001f) / std::max(bmax.x - bmin.x, 0.001f);
                sy = std::max(y1 - y0, 0.001f) / std::max(bmax.z - bmin.z, 0.001f);
                sz = std::max(z1 - z0, 0.001f) / std::max(bmax.y - bmin.y, 0.001f);
            }
            const float mz = (bmin.z + bmax.z) / 2;
            // Types 3 and 11 are centred in x, the others touch the front of the box: with x1 = 1,
            // sx = 0.01 and bmax.x = 200 the shift is -1, so the foremost point lands on 2 - 1 =
            // 1. In both cases the lowest model y lands on z0.
            if (type == 3 || type == 11)
                D3DXMatrixTranslation(&f, cx - sx * (bmin.x + bmax.x) / 2, cy - sy * mz, z0 - sz * bmin.y);
            else
                D3DXMatrixTranslation(&f, x1 - sx * bmax.x, rightHand ? -(cy - sy * mz) : cy - sy * mz,
                                      z0 - sz * bmin.y);
            if (rightHand && type != 4)
                dx::MatrixPreScale(f, sx, sy, sz);
            else
                dx::MatrixPreScale(f, sx, -sy, sz);
            // A quarter turn given as cosine 0 and sine 1, acting before the scale: model y
            // becomes z, and model z becomes -y, which the factor -sy turns positive again.
            dx::MatrixPreRotateX(f, 0.0f, 1.0f);
        } else {
            D3DXMatrixTranslation(&f, x1 - s * bmax.x, 0, z1 - s * bmax.z);
            dx::MatrixPreScale(f, s, s, s);
        }
        D3DXMATRIX g;
        // AddToScene overwrites the copy's local matrix, so the node's own transform has to be
        // folded into the fit here.
        D3DXMatrixMultiply(&g, &own, &f);
        f = g;
    }
    m_fScale = s;
    m_fInvScale = 1 / s;
    m_FitMatrix = f;
}

// Serves the kinds with one shared wheel node, cloned per call; the wheels of an X model are nodes
// of its body tree and are placed by AddToScene.
void C3DCarModel::AddWheelToScene(int wheel, const D3DXMATRIX& matrix, dx::SceneNode* parent) const
{
    if (m_nKind == kX || m_nBodyTriangles == 0 || !m_pWheelNode || !parent ||
        m_WheelBounds.GetExtent() == dx::AxisAlignedBox::EXTENT_NULL)
        return;
    util::CopyOp op;
    util::ref_ptr<dx::Node> copy = m_pWheelNode->CloneTree(op);
    if (!copy) return;
    copy->SetLocalMatrix(matrix);
    parent->AddChild(copy.get());
}
