#pragma once
// Stands in for the rollover detector's contact ellipsoids as it places them
// for a step (world centre, velocity, rotation) until the detector places its
// own: the multibody contacts place each vehicle's stored set here instead.
#include "program/multibody/EllipsoidBase.h"

#include <cstdint>
#include <vector>

class CCar;

class MBVehicleEllipsoid final : public CEllipsoidBase {
public:
    MBVehicleEllipsoid() { m_dFrictionGround = 0.5; }
    void LocalToWorld(Tensa::Vector3d& v) const override { v = m_R * v; }
    void WorldToLocal(const Tensa::Vector3d& v, Tensa::Vector3d& out) const override { out = m_R.TransposeTimes(v); }
    Tensa::Vector3d* GetOmega() override { return &m_Omega; }
    Tensa::Vector3d* GetVelocity() override { return &m_Vel; }

    int32_t m_nWheelIndex = 1000; // 1000 fixed to the body, else the wheel it follows
    int32_t m_nCar = 0;           // vehicle table index of the owner
};

// Appends the vehicle's contact set placed at its current state: the one place
// that reads the detector's stored ellipsoids.
void PlaceVehicleEllipsoids(const CCar& car, int index, std::vector<MBVehicleEllipsoid>& out);
