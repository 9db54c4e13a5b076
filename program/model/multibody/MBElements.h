#pragma once
// The connecting elements of a multibody model: joints between two bodies and
// spring-dampers between a body and a second body or a vehicle.
#include "program/model/multibody/MultiBodyElement.h"

#include <array>
#include <string>
#include <vector>

enum class CMBJointType : int32_t {
    BALL_SOCKET = 1,
    FIXED,
    HINGE_X,
    HINGE_Y,
    HINGE_Z,
    TRANS_X,
    TRANS_Y,
    TRANS_Z,
    HINGE_2,
    PISTON,
    UNIVERSAL,
    PUJOINT,
    PRJOINT,
};

// One history record: time, force x, y, z, moment x, y, z, and an eighth
// value (0 for a joint, the elongation for a spring-damper).
using CMBElementRecord = std::array<double, 8>;

class CMBJoint {
public:
    CMBJoint() = default;
    // The copy is unlinked and has no history: the owner re-links it.
    CMBJoint(const CMBJoint& o);
    CMBJoint& operator=(const CMBJoint&) = delete;

    CMBJointType GetType() const { return m_nType; }
    void SetTypeFromLockedAxes(bool x, bool y, bool z);
    bool IsRotXLocked() const;
    bool IsRotYLocked() const;
    bool IsRotZLocked() const;
    std::string GetTypeName() const;
    // Appends only after the last stored time.
    void StoreHistory(double t);
    void ClearHistory() { m_History.clear(); }
    size_t GetHistorySize() const { return m_History.size(); }
    bool HasBodies() const { return m_pBody1 && m_pBody2; }

    CMultiBodyElement* m_pBody1 = nullptr;
    CMultiBodyElement* m_pBody2 = nullptr;
    int32_t m_nBody1 = -1;
    int32_t m_nBody2 = -1;
    CMBJointType m_nType = CMBJointType::BALL_SOCKET;
    double m_dLoLimit = -1e30; // [rad] or [m]
    double m_dHiLimit = 1e30;
    std::wstring m_strName;
    Tensa::Vector3d JointPos1; // first-body axes [m]
    Tensa::Vector3d JointPos2; // second-body axes [m]
    Tensa::Vector3d m_ReactionForce;
    Tensa::Vector3d m_ReactionTorque;
    double m_dFriction = 0;  // [N m]
    double m_dStiffness = 0; // [N m/rad]
    Tensa::Quat4d m_InitRelQuat;
    std::vector<CMBElementRecord> m_History;
};

class CMBSpringDamper {
public:
    CMBSpringDamper() = default;
    CMBSpringDamper(const CMBSpringDamper& o);
    CMBSpringDamper& operator=(const CMBSpringDamper&) = delete;

    void StoreHistory(double t);
    void ClearHistory() { m_History.clear(); }
    size_t GetHistorySize() const { return m_History.size(); }

    CMultiBodyElement* m_pBody1 = nullptr;
    CMultiBodyElement* m_pBody2 = nullptr; // null: the second end is on a vehicle
    int32_t m_nBody1 = -1;
    int32_t m_nBody2 = -1; // a vehicle end is -(vehicle index + 1)
    std::wstring m_strName;
    Tensa::Vector3d JointPos1; // first-body axes [m]
    Tensa::Vector3d JointPos2; // second-body axes, or vehicle axes about its centre of gravity [m]
    double m_dC1 = 1000;       // [N/m] up to x1
    double m_dD1 = 100;        // [N s/m] up to x2
    double m_dC2 = 1000;
    double m_dD2 = 100;
    double m_dX1 = 0; // [m]
    double m_dX2 = 0; // [m/s]
    // Rotational laws: kept and stored, not used by any force.
    Tensa::Vector3d m_RotC1, m_RotD1, m_RotC2, m_RotD2, m_RotSX1, m_RotDX1;
    double m_dLength = 0;     // [m]
    double m_dInitLength = 0; // unstressed [m]
    Tensa::Vector3d m_Force;  // on the first body, world [N]
    Tensa::Vector3d m_Moment; // [N m]
    double m_dMaxForce = 1e9; // breaking force [N]
    double m_dInitForce = 0;  // pre-load [N]
    int32_t m_nStrainOnly = 0;
    int32_t m_nBroken = 0;
    std::vector<CMBElementRecord> m_History;
};
