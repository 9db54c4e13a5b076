#pragma once
// The state of one rigid body in the world. Orientation is kept as Euler
// angles, quaternion and rotation matrix (with its inverse transform); each
// form is rebuilt from the valid source only when somebody asks for it.
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Quat4.h"
#include "platform/tensa/Vector3.h"

#include <cstdint>

class DynParams {
public:
    // Which cached forms are valid.
    enum : int32_t {
        kLocalToWorldValid = 1,
        kWorldToLocalValid = 2,
        kPhiValid = 4,
        kQuatValid = 8,
    };

    DynParams();
    DynParams(const DynParams&) = default;
    DynParams& operator=(const DynParams&) = default;

    int32_t GetFlags() const { return m_Flags; }

    const Tensa::Vector3d& GetPos() const { return m_LocalToWorld.translation; }
    const Tensa::Vector3d& GetPhi() const;
    const Tensa::Quat4d& GetQuat() const;
    const Tensa::AffineTransformation3d& GetLocalToWorldTransform() const;
    const Tensa::AffineTransformation3d& GetWorldToLocalTransform() const;
    const Tensa::Vector3d& GetVel() const { return m_Vel; }
    const Tensa::Vector3d& GetAcc() const { return m_Acc; }
    const Tensa::Vector3d& GetAVel() const { return m_AVel; }
    const Tensa::Vector3d& GetAAcc() const { return m_AAcc; }
    Tensa::Vector3d& GetVel() { return m_Vel; }
    Tensa::Vector3d& GetAcc() { return m_Acc; }
    Tensa::Vector3d& GetAVel() { return m_AVel; }
    Tensa::Vector3d& GetAAcc() { return m_AAcc; }
    // Velocity and acceleration in body axes; angular velocity in world axes.
    void GetLocVel(Tensa::Vector3d& out) const;
    void GetLocAcc(Tensa::Vector3d& out) const;
    void GetAbsAVel(Tensa::Vector3d& out) const;

    void SetPos(const Tensa::Vector3d& p) { SetPos(p.x, p.y, p.z); }
    void SetPos(double x, double y, double z);
    void SetPosXY(double x, double y);
    void SetPosZ(double z);
    void SetPhi(const Tensa::Vector3d& phi) { SetPhi(phi.x, phi.y, phi.z); }
    void SetPhi(double roll, double pitch, double yaw);
    void SetPhiX(double roll);
    void SetPhiY(double pitch);
    void SetPhiZ(double yaw);
    // The angles as given, however close to the stored ones: a start pose is
    // taken as it stands, where SetPhi would keep a pose within its
    // tolerance from whatever ran before.
    void SetPhiExactly(const Tensa::Vector3d& phi);
    void SetQuat(const Tensa::Quat4d& q);
    // SetVel(Vector3d), SetVelXY and SetAVel are defined out of line: user
    // dynamics libraries call them by their exported names.
    void SetVel(const Tensa::Vector3d& v);
    void SetVel(double x, double y, double z) { m_Vel.Set(x, y, z); }
    // x and y of the linear velocity [m/s]; z stays.
    void SetVelXY(double x, double y);
    void SetVelZ(double z) { m_Vel.z = z; }
    void SetAVel(const Tensa::Vector3d& w);
    void SetAcc(const Tensa::Vector3d& a) { m_Acc = a; }
    void SetAAcc(const Tensa::Vector3d& a) { m_AAcc = a; }

    // For motions computed backwards in time.
    void InvertBoundaryConditions();

    // One semi-implicit Euler step: velocities first, then position and the
    // orientation form chosen by useQuat with the new velocities.
    void Integrate(double dt, bool useQuat);

private:
    void UpdateLocalToWorld() const;
    void UpdateWorldToLocal() const;
    void UpdatePhi() const;
    void UpdateQuat() const;
    void InvalidateUsePhi() const { m_Flags = kPhiValid; }
    void InvalidateUseQuat() const { m_Flags = kQuatValid; }
    void InvalidateWorldToLocal() const { m_Flags &= ~kWorldToLocalValid; }

    mutable int32_t m_Flags;
    mutable Tensa::Vector3d m_Phi;
    mutable Tensa::Quat4d m_Quat;
    mutable Tensa::AffineTransformation3d m_LocalToWorld;
    mutable Tensa::AffineTransformation3d m_WorldToLocal;
    Tensa::Vector3d m_Vel;
    Tensa::Vector3d m_Acc;
    Tensa::Vector3d m_AVel;
    Tensa::Vector3d m_AAcc;
};
