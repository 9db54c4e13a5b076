/*
 * Routes the reading and setting of start position, angles and velocity either to a whole
 * subsystem, picked by the target's filter, or to one selected body. Each load and apply function
 * tests the scope first and then, for one body, goes through SelectedBody, whose null result turns
 * the call into a no-op. The last two functions convert a velocity vector to horizontal speed,
 * direction and vertical speed, and back.
 */
#include "program/model/multibody/MBPlacement.h"

#include "program/model/multibody/MBSystem.h"

#include <cmath>

namespace {

// The selected body, when the one-body scope has one.
const CMultiBodyElement* SelectedBody(const CMBSystem& s, const MBPlacementTarget& target)
{
    // The default index -1 gives null here, and so does an index left over from a longer body
    // list.
    if (target.selected < 0 || static_cast<size_t>(target.selected) >= s.BodyCount()) return nullptr;
    return &s.Body(static_cast<size_t>(target.selected));
}

CMultiBodyElement* SelectedBody(CMBSystem& s, const MBPlacementTarget& target)
{
    return const_cast<CMultiBodyElement*>(SelectedBody(static_cast<const CMBSystem&>(s), target));
}

} // namespace

void MBLoadPosition(const CMBSystem& s, const MBPlacementTarget& target, Tensa::Vector3d& position)
{
    if (target.scope == kMBCurrentSystem) {
        position = s.GetSubsystemMinCorner(target.filter);
        return;
    }
    if (const CMultiBodyElement* b = SelectedBody(s, target)) position = b->m_InitPos;
}

void MBLoadAngles(const CMBSystem& s, const MBPlacementTarget& target, Tensa::Vector3d& angles)
{
    if (target.scope == kMBCurrentSystem) {
        angles = s.GetSubsystemInitAngles(target.filter);
        return;
    }
    if (const CMultiBodyElement* b = SelectedBody(s, target)) angles = b->m_InitPhi;
}

void MBLoadVelocity(const CMBSystem& s, const MBPlacementTarget& target, Tensa::Vector3d& velocity)
{
    if (target.scope == kMBCurrentSystem) {
        velocity = s.GetSubsystemInitVelocity(target.filter);
        return;
    }
    if (const CMultiBodyElement* b = SelectedBody(s, target)) velocity = b->m_InitVel;
}

void MBApplyPosition(CMBSystem& s, const MBPlacementTarget& target, const Tensa::Vector3d& position)
{
    if (target.scope == kMBCurrentSystem) {
        s.MoveSubsystemTo(target.filter, position);
        return;
    }
    if (CMultiBodyElement* b = SelectedBody(s, target)) b->SetInitPos(position);
}

void MBApplyAngles(CMBSystem& s, const MBPlacementTarget& target, const Tensa::Vector3d& angles)
{
    if (target.scope == kMBCurrentSystem) {
        s.RotateSubsystemTo(target.filter, angles);
        return;
    }
    CMultiBodyElement* b = SelectedBody(s, target);
    if (!b) return;
    b->SetInitPhi(angles);
    s.AssembleJoints(true);
}

void MBApplyVelocity(CMBSystem& s, const MBPlacementTarget& target, const Tensa::Vector3d& velocity)
{
    if (target.scope == kMBCurrentSystem) {
        s.SetSubsystemVelocity(target.filter, velocity);
        return;
    }
    if (CMultiBodyElement* b = SelectedBody(s, target)) b->SetInitVelocity(velocity);
}

MBTravel MBTravelOf(const Tensa::Vector3d& velocity)
{
    // A velocity of (3, 4, 1) gives vxy 5, phiVel about 0.927 and vz 1. Without horizontal motion
    // atan2(0, 0) returns 0, so the direction does not survive a stop.
    return {std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y), std::atan2(velocity.y, velocity.x),
            velocity.z};
}

Tensa::Vector3d MBVelocityOf(const MBTravel& travel)
{
    // A negative vxy is accepted and points opposite to phiVel; MBTravelOf then returns it as a
    // positive speed with the direction turned by pi.
    return {std::cos(travel.phiVel) * travel.vxy, std::sin(travel.phiVel) * travel.vxy, travel.vz};
}
