#pragma once
// The rigid super-ellipsoid shared by multibody bodies and the vehicles'
// contact bodies: shape, contact parameters, colours and orientation.
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Quat4.h"
#include "platform/tensa/Vector3.h"

#include <cstdint>

constexpr uint32_t MBRgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

class CEllipsoidBase {
public:
    CEllipsoidBase() = default;
    // Copies everything but the contact flag: a copy touches nothing yet.
    CEllipsoidBase(const CEllipsoidBase& o);
    CEllipsoidBase& operator=(const CEllipsoidBase&) = default;
    // Not virtual: every object is destroyed through its own class.
    ~CEllipsoidBase() = default;

    double CalcRadius();
    // Each clamps (semi-axes to 0.001, the exponent to 1) and tells
    // ShapeChanged only when a stored value changed.
    void SetSemiAxisA(double a);
    void SetSemiAxisB(double b);
    void SetSemiAxisC(double c);
    void SetExponent(double n);
    void SetShape(double a, double b, double c, double n);

    virtual void ShapeChanged() {}
    virtual void SetPhiX(double phi) { m_InitPhi.x = phi; }
    virtual void SetPhiY(double phi) { m_InitPhi.y = phi; }
    virtual void SetPhiZ(double phi) { m_InitPhi.z = phi; }
    virtual void LocalToWorld(Tensa::Vector3d& v) const = 0;
    virtual void WorldToLocal(const Tensa::Vector3d& v, Tensa::Vector3d& out) const = 0;
    virtual Tensa::Vector3d* GetOmega() = 0;
    virtual Tensa::Vector3d* GetVelocity() = 0;

    double m_dFrictionGround = 0.6; // against ground, slope polygons and other bodies
    int32_t m_nContact = 0;         // touches something in this internal step
    double m_dStiffness = 0;        // contact stiffness [N/m]
    double m_dHysteresis = 0.1;     // k-factor of the contact model
    int32_t m_nContactEnabled = 1;
    Tensa::Vector3d m_Pos;                     // centre [m], world
    Tensa::Vector3d m_Vel;                     // [m/s], world
    Tensa::Vector3d m_Omega;                   // [rad/s], body axes
    uint32_t m_Colour1 = MBRgb(100, 149, 237); // 0x00BBGGRR
    uint32_t m_Colour2 = MBRgb(220, 220, 220);
    double m_dRadius = 1.7321;                 // circumscribed radius [m]
    double m_dA = 1.0, m_dB = 1.0, m_dC = 1.0; // semi-axes along body x, y, z [m]
    double m_dN = 2.0;                         // exponent: 2 an ellipsoid, larger towards a box
    Tensa::Vector3d m_InitPos;
    Tensa::Quat4d m_InitQuat;
    Tensa::Vector3d m_InitPhi; // ZYX angles [rad]
    Tensa::Quat4d m_Quat;
    Tensa::Vector3d m_Phi; // [rad]
    Tensa::Matrix3d m_R;   // body axes to world
};
