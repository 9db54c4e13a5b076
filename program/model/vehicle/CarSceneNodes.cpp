// The per-frame nodes of one vehicle pose: a clone of the body prototype with
// one clone of a wheel prototype per tyre.
#include "program/core/RefreshParams.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DXCarParams.h"
#include "zeichna/document/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kBodyNode = 0;
constexpr int kSimpleWheelNode = 1;
constexpr int kDetailedWheelNode = 2;

} // namespace

// Fills out with one matrix per tyre and returns how many are set: 0 for a wheel index out of
// range, 1 for a single tyre, 2 for twins. Wheels come in left and right pairs, so i / 2 picks the
// radius of the axle.
int WheelTyreMatrices(const CCar& car, const DXCarParams& pose, int i, D3DXMATRIX out[2])
{
    if (i < 0 || i >= std::min(kPoseWheels, kMaxWheels)) return 0;
    const float r = static_cast<float>(car.m_dTireRadius[i / 2]);
    const float steer = pose.m_fSteer[i];
    const float* offset = pose.m_vWheelOffset[i];
    const float wx = static_cast<float>(car.m_dWheelX[i]);
    const float wy = static_cast<float>(car.m_dWheelY[i]);
    Tensa::Vector3f centre;
    Tensa::Vector3f lateral(0, 1, 0);
    float lift = offset[2];
    if (car.m_nType == 6 && i < 2) {
        // The turntable carries the first axle round; the wheel offsets do not apply.
        const float a = steer + std::numbers::pi_v<float> / 2;
        // With steer 0 the centre is (wx, wy); with steer pi/2 and wy = 1 it has swung to (wx - 1,
        // 0).
        centre = Tensa::Vector3f(wx + std::cos(a) * wy, std::sin(a) * wy, 0);
        lateral = Tensa::Vector3f(-std::sin(steer), std::cos(steer), 0);
        lift = 0;
    } else {
        centre = Tensa::Vector3f(wx + offset[0], wy + offset[1], 0);
    }
    // The wheel sinks by its travel, but by no more than GetDxStatic: with a limit of 0.08, travel
    // 0.05 lowers it by 0.05 and 0.12 by 0.08.
    centre.z = lift + r + std::max(-pose.m_fTravel[i], -static_cast<float>(car.GetDxStatic(i)));

    // Right wheels face the other way, so they turn by pi and spin backwards.
    const bool right = (i & 1) != 0;
    const float turn = right ? steer + std::numbers::pi_v<float> : steer;
    float spin = static_cast<float>(dNormalizeArc(pose.m_fSpin[i], 0));
    if (right) spin = -spin;

    const CarWheelData& data = car.m_WheelData[i];
    Tensa::Matrix3f scale;
    scale.SetIdentity();
    scale.m[0][0] = r;
    scale.m[1][1] = static_cast<float>(data.tireWidth) / 2;
    scale.m[2][2] = r;
    Tensa::Matrix3f rotY, rotZ;
    rotY.RotY(spin);
    rotZ.RotZ(turn);
    // Applied from right to left: size first, then spin about the wheel's own axle, then the turn.
    // Scaling later would distort the turned wheel.
    const Tensa::Matrix3f m = rotZ * rotY * scale;

    const int tyres = data.twinTires ? 2 : 1;
    for (int t = 0; t < tyres; ++t) {
        Tensa::Vector3f c = centre;
        if (t == 1) {
            // The twin is shifted along lateral towards the vehicle's centre line: against it for
            // a left wheel, with it for a right one.
            const float d = static_cast<float>(data.twinSpacing) * (right ? 1.0f : -1.0f);
            c = Tensa::Vector3f(centre.x + lateral.x * d, centre.y + lateral.y * d, centre.z + lateral.z * d);
        }
        Zeichna::Convert::ToD3D(Tensa::AffineTransformation3f(m, c), out[t]);
    }
    return tyres;
}

// Returns a node in any case: the drawing for this time, else a clone of the body prototype, else
// an empty node that can still carry the wheels.
util::ref_ptr<dx::SceneNode> CCar::CreateCarNode(const DXCarParams& pose) const
{
    util::ref_ptr<dx::SceneNode> node;
    // With models shown, the body drawing valid at the pose's time stands in for the prototype.
    if (g_pRefreshParams && (g_pRefreshParams->m_RefreshMode & 0x8))
        node = m_DxfTime.GetSceneNodeAt(pose.m_dTime, *this);
    if (!node && m_pNodes[kBodyNode]) {
        util::CopyOp op;
        node = static_cast<dx::SceneNode*>(m_pNodes[kBodyNode]->CloneTree(op));
    }
    if (!node) node = new dx::SceneNode;
    return node;
}

void CCar::CreateWheelNodes(dx::SceneNode& carNode, const DXCarParams& pose, int detailed) const
{
    if (!GetDrawWheels()) return;
    // The pose holds kPoseWheels wheels at most, so further wheels of the vehicle get no node.
    const int n = std::min(WheelCount(), kPoseWheels);
    const dx::SceneNode* proto = m_pNodes[detailed ? kDetailedWheelNode : kSimpleWheelNode].get();
    if (!proto) return;
    util::CopyOp op;
    for (int i = 0; i < n; ++i) {
        D3DXMATRIX m[2];
        const int tyres = WheelTyreMatrices(*this, pose, i, m);
        for (int t = 0; t < tyres; ++t) {
            util::ref_ptr<dx::Node> wheel = proto->CloneTree(op);
            if (!wheel) continue;
            wheel->SetLocalMatrix(m[t]);
            carNode.AddChild(wheel.get());
        }
    }
}
