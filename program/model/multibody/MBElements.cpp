/*
 * Turns locked rotation axes into a joint type and back, and samples joints and spring-dampers
 * into histories. The type is the one stored value; the axis queries and the name are worked out
 * from it on each call, so the setter and the queries must agree. StoreHistory records whatever
 * force, torque and length were last left in the element, so it belongs after the step that sets
 * them.
 */
#include "program/model/multibody/MBElements.h"

// A member not named in this list takes its in-class initialiser, so a new field is not copied
// until it is added here.
CMBJoint::CMBJoint(const CMBJoint& o)
    : m_nType(o.m_nType), m_dLoLimit(o.m_dLoLimit), m_dHiLimit(o.m_dHiLimit), m_strName(o.m_strName),
      JointPos1(o.JointPos1), JointPos2(o.JointPos2), m_ReactionForce(o.m_ReactionForce),
      m_ReactionTorque(o.m_ReactionTorque), m_dFriction(o.m_dFriction), m_dStiffness(o.m_dStiffness)
{}

void CMBJoint::SetTypeFromLockedAxes(bool x, bool y, bool z)
{
    // Two locked axes give a hinge about the free one: x false, y and z true gives HINGE_X.
    // Exactly one locked axis matches no branch and keeps the present type.
    const int locked = int(x) + int(y) + int(z);
    if (locked == 0)
        m_nType = CMBJointType::BALL_SOCKET;
    else if (locked == 3)
        m_nType = CMBJointType::FIXED;
    else if (locked == 2)
        m_nType = !x ? CMBJointType::HINGE_X : (!y ? CMBJointType::HINGE_Y : CMBJointType::HINGE_Z);
}

namespace {
using T = CMBJointType;
} // namespace

bool CMBJoint::IsRotXLocked() const
{
    return m_nType == T::FIXED || m_nType == T::HINGE_Y || m_nType == T::HINGE_Z;
}
bool CMBJoint::IsRotYLocked() const
{
    return m_nType == T::FIXED || m_nType == T::HINGE_X || m_nType == T::HINGE_Z;
}
bool CMBJoint::IsRotZLocked() const
{
    return m_nType == T::FIXED || m_nType == T::HINGE_X || m_nType == T::HINGE_Y;
}

std::string CMBJoint::GetTypeName() const
{
    static const char* const names[] = {"BALL_SOCKET", "FIXED",   "HINGE_X", "HINGE_Y", "HINGE_Z",
                                        "TRANS_X",     "TRANS_Y", "TRANS_Z", "HINGE_2", "PISTON",
                                        "UNIVERSAL",   "PUJOINT", "PRJOINT"};
    // Type values start at 1, so HINGE_X, which is 3, reads names[2].
    const int t = static_cast<int>(m_nType);
    return t >= 1 && t <= 13 ? names[t - 1] : "";
}

void CMBJoint::StoreHistory(double t)
{
    // The negated comparison also refuses a time that is not a number once a record exists.
    if (!m_History.empty() && !(t > m_History.back()[0])) return;
    const Tensa::Vector3d& f = m_ReactionForce;
    const Tensa::Vector3d& m = m_ReactionTorque;
    m_History.push_back({t, f.x, f.y, f.z, m.x, m.y, m.z, 0.0});
}

CMBSpringDamper::CMBSpringDamper(const CMBSpringDamper& o)
    : m_strName(o.m_strName), JointPos1(o.JointPos1), JointPos2(o.JointPos2), m_dC1(o.m_dC1), m_dD1(o.m_dD1),
      m_dC2(o.m_dC2), m_dD2(o.m_dD2), m_dX1(o.m_dX1), m_dX2(o.m_dX2), m_RotC1(o.m_RotC1), m_RotD1(o.m_RotD1),
      m_RotC2(o.m_RotC2), m_RotD2(o.m_RotD2), m_RotSX1(o.m_RotSX1), m_RotDX1(o.m_RotDX1), m_dLength(o.m_dLength),
      m_dInitLength(o.m_dInitLength), m_Force(o.m_Force), m_Moment(o.m_Moment), m_dMaxForce(o.m_dMaxForce),
      m_dInitForce(o.m_dInitForce), m_nStrainOnly(o.m_nStrainOnly), m_nBroken(o.m_nBroken)
{}

void CMBSpringDamper::StoreHistory(double t)
{
    if (!m_History.empty() && !(t > m_History.back()[0])) return;
    const Tensa::Vector3d& f = m_Force;
    const Tensa::Vector3d& m = m_Moment;
    m_History.push_back({t, f.x, f.y, f.z, m.x, m.y, m.z, m_dLength - m_dInitLength});
}
