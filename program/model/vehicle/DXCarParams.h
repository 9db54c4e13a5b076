#pragma once
// One pose of one vehicle as the 3D view places it, and the ordered set of
// poses the view walks each frame. Single precision: poses are rebuilt per frame.
#include "platform/d3d/D3DXMath.h"
#include "platform/tensa/AffineTransformation3.h"

#include <cstdint>
#include <set>

class CCar;
struct CDataSet;

constexpr int kPoseWheels = 40;

struct DXCarParams {
    int32_t m_nCar = 0;
    uint16_t m_nState = 0;
    float m_fDepth = 0;
    double m_dTime = 0;
    float m_vPos[3] = {};
    float m_vPhi[3] = {};
    float m_vVel[3] = {};
    float m_fSteer[kPoseWheels] = {};
    float m_fTravel[kPoseWheels] = {};
    float m_fSpin[kPoseWheels] = {};
    float m_vWheelOffset[kPoseWheels][3] = {};

    // The caller sets the vehicle index, position and depth.
    void Update(const CCar& car);
    void Update(const CDataSet& set);
};

// Nearest first; equal depth, vehicle and time are one key.
struct DXCarParamsLess {
    bool operator()(const DXCarParams& a, const DXCarParams& b) const
    {
        if (a.m_fDepth != b.m_fDepth) return a.m_fDepth < b.m_fDepth;
        if (a.m_nCar != b.m_nCar) return a.m_nCar < b.m_nCar;
        return a.m_dTime < b.m_dTime;
    }
};
using VehiclePoseSet = std::set<DXCarParams, DXCarParamsLess>;

// Distance of pos in front of the camera: along the third column of the view matrix.
float PoseDepth(const float pos[3], const D3DXMATRIX& view, const D3DXVECTOR3& eye);

// Builds the pose of a vehicle's live state or of one of its stored steps and
// inserts it; false when an equal key was already there.
bool AddVehiclePose(VehiclePoseSet& poses, int index, const CCar& car, const D3DXMATRIX& view, const D3DXVECTOR3& eye);
bool AddVehiclePose(VehiclePoseSet& poses, int index, const CDataSet& set, const D3DXMATRIX& view,
                    const D3DXVECTOR3& eye);

// The vehicle frame's origin lies the centre-of-gravity height below the
// centre of gravity, along the vehicle's own vertical axis.
Tensa::AffineTransformation3f VehicleTransform(const DXCarParams& pose, double cogHeight);
D3DXMATRIX VehicleWorldMatrix(const DXCarParams& pose, double cogHeight);

// The matrices that carry the unit wheel (radius 1, axle along y from -1 to 1)
// to wheel i's tyres in the vehicle frame: one, or two for twin tyres, the
// second towards the centre line. Returns the tyre count.
int WheelTyreMatrices(const CCar& car, const DXCarParams& pose, int wheel, D3DXMATRIX out[2]);
