/*
 * Turns a live vehicle or one stored step into a single-precision pose for the 3D view, and turns
 * a pose into the transform that places the body. AddVehiclePose sets index, position and depth
 * first, Update then fills in time, angles, velocity and wheels, and the finished pose goes into
 * the ordered set. Both sources share FillWheels, so live and replayed vehicles get the same wheel
 * layout.
 */
#include "program/model/vehicle/DXCarParams.h"

#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/document/GeometryHelpers.h"

#include <algorithm>

namespace {

void CopyVector(const Tensa::Vector3d& v, float out[3])
{
    out[0] = static_cast<float>(v.x);
    out[1] = static_cast<float>(v.y);
    out[2] = static_cast<float>(v.z);
}

template <class Wheels>
void FillWheels(DXCarParams& pose, int count, const Wheels& wheels)
{
    // A count of 50 fills the 40 slots and no more, and a negative one counts as 0. Slots from
    // count upwards are zeroed, so a pose updated again with fewer wheels keeps no old values.
    count = std::clamp(count, 0, kPoseWheels);
    for (int i = 0; i < kPoseWheels; ++i) {
        if (i < count) {
            pose.m_fSteer[i] = static_cast<float>(wheels.steer[i]);
            pose.m_fTravel[i] = static_cast<float>(wheels.state[i].travel);
            pose.m_fSpin[i] = static_cast<float>(wheels.state[i].phi);
            CopyVector(wheels.offset[i], pose.m_vWheelOffset[i]);
        } else {
            pose.m_fSteer[i] = pose.m_fTravel[i] = pose.m_fSpin[i] = 0;
            std::fill(pose.m_vWheelOffset[i], pose.m_vWheelOffset[i] + 3, 0.0f);
        }
    }
}

struct WheelArrays {
    const double* steer;
    const CarWheelState* state;
    const Tensa::Vector3d* offset;
};

} // namespace

void DXCarParams::Update(const CCar& car)
{
    const DynParams& dyn = car.GetDynParams();
    m_nState = car.m_Sim.forceFlags;
    m_dTime = car.m_dLocalTime;
    CopyVector(dyn.GetPhi(), m_vPhi); // computes the angles when they are stale
    CopyVector(dyn.GetVel(), m_vVel);
    FillWheels(*this, car.WheelCount(), WheelArrays{car.m_Sim.steer, car.m_WheelState, car.m_Sim.wheelOffset});
}

void DXCarParams::Update(const CDataSet& set)
{
    m_nState = set.forceMode;
    m_dTime = set.time;
    CopyVector(set.phi, m_vPhi);
    CopyVector(set.vel, m_vVel);
    FillWheels(*this, set.wheels, WheelArrays{set.steer, set.wheelState, set.wheelOffset});
}

// The value is signed: a point behind the eye gives a negative depth and so sorts before those in
// front.
float PoseDepth(const float pos[3], const D3DXMATRIX& view, const D3DXVECTOR3& eye)
{
    return (pos[0] - eye.x) * view.m[0][2] + (pos[1] - eye.y) * view.m[1][2] + (pos[2] - eye.z) * view.m[2][2];
}

bool AddVehiclePose(VehiclePoseSet& poses, int index, const CCar& car, const D3DXMATRIX& view, const D3DXVECTOR3& eye)
{
    DXCarParams pose;
    pose.m_nCar = index;
    CopyVector(car.GetCOGPos(), pose.m_vPos);
    pose.m_fDepth = PoseDepth(pose.m_vPos, view, eye);
    // Update supplies the time, which is part of the set's key, so it must run before the insert;
    // elements of a std::set cannot be changed afterwards.
    pose.Update(car);
    return poses.insert(pose).second;
}

bool AddVehiclePose(VehiclePoseSet& poses, int index, const CDataSet& set, const D3DXMATRIX& view,
                    const D3DXVECTOR3& eye)
{
    DXCarParams pose;
    pose.m_nCar = index;
    CopyVector(set.pos, pose.m_vPos);
    pose.m_fDepth = PoseDepth(pose.m_vPos, view, eye);
    pose.Update(set);
    return poses.insert(pose).second;
}

Tensa::AffineTransformation3f VehicleTransform(const DXCarParams& pose, double cogHeight)
{
    Tensa::Matrix3<float> r;
    r.RotZYX(pose.m_vPhi[0], pose.m_vPhi[1], pose.m_vPhi[2]);
    const float h = static_cast<float>(cogHeight);
    // The third column is the vehicle's own vertical axis in world axes. For a level vehicle with
    // its centre of gravity at z = 0.6 and a height of 0.6, the origin lands at z = 0.
    const Tensa::Vector3<float> up = r.GetColumn(2);
    const Tensa::Vector3<float> t(pose.m_vPos[0] - h * up.x, pose.m_vPos[1] - h * up.y, pose.m_vPos[2] - h * up.z);
    return Tensa::AffineTransformation3f(r, t);
}

D3DXMATRIX VehicleWorldMatrix(const DXCarParams& pose, double cogHeight)
{
    D3DXMATRIX m;
    Zeichna::Convert::ToD3D(VehicleTransform(pose, cogHeight), m);
    return m;
}
