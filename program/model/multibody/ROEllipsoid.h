#pragma once
// One contact body of a vehicle: a super-ellipsoid fixed to the vehicle body
// or to one of its wheels, placed in the world every step.
#include "program/model/multibody/EllipsoidBase.h"

#include <cstdint>

class CROEllipsoid final : public CEllipsoidBase {
public:
    // Wheel index of an ellipsoid fixed to the body.
    static constexpr int32_t kBodyEllipsoid = 1000;

    CROEllipsoid();
    CROEllipsoid(const CROEllipsoid& o);
    CROEllipsoid& operator=(const CROEllipsoid&) = default;

    void LocalToWorld(Tensa::Vector3d& v) const override { v = m_R * v; }
    void WorldToLocal(const Tensa::Vector3d& v, Tensa::Vector3d& out) const override { out = m_R.TransposeTimes(v); }
    Tensa::Vector3d* GetOmega() override { return &m_Omega; }
    Tensa::Vector3d* GetVelocity() override { return &m_Vel; }

    // Every member of the base, the contact flag and the rotation included;
    // wheel index and previous deflection stay the caller's.
    void CopyFrom(const CROEllipsoid& o);
    // R := vehicle rotation × own rotation; null stands for zero vehicle angles.
    void UpdateOrientation(const Tensa::Vector3d* vehicleAngles);
    Tensa::Vector3d RotateToWorld(const Tensa::Vector3d& v) const { return m_R * v; }
    Tensa::Vector3d RotateToLocal(const Tensa::Vector3d& v) const { return m_R.TransposeTimes(v); }
    bool IsBodyEllipsoid() const { return m_nWheelIndex == kBodyEllipsoid; }

    // kBodyEllipsoid, or the wheel (0 to 39) whose centre it follows.
    int32_t m_nWheelIndex = 0;
    // This ellipsoid's share of the deflection of its last contact with
    // another vehicle [m]; the energy-equivalent speed grows from it.
    double m_dPrevDeflection = 0;
};
