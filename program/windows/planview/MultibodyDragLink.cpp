/*
 * Passes the vehicle drag's calls on to the global multibody system, which does the work; nothing
 * is stored here. The system must exist before any of these calls, since the pointer is used
 * directly. The position and orientation calls take a selectedOnly flag, while the velocity calls
 * take a subsystem number.
 */
#include "program/model/multibody/MBSystem.h"
#include "program/windows/planview/VehicleDrag.h"

void MultibodyDragLink::SelectSubsystem(int32_t subsystem, bool select)
{
    g_pMBSystem->SelectSubsystem(subsystem, select);
}

Tensa::Vector3d MultibodyDragLink::GetRefPosition(bool selectedOnly)
{
    // The system writes its answer into v, which is then returned by value.
    Tensa::Vector3d v;
    g_pMBSystem->GetRefPosition(v, false, selectedOnly);
    return v;
}

Tensa::Vector3d MultibodyDragLink::GetRefPhi(bool selectedOnly)
{
    Tensa::Vector3d v;
    g_pMBSystem->GetRefPhi(v, false, selectedOnly);
    return v;
}

void MultibodyDragLink::SetInitPosition(const Tensa::Vector3d& pos, bool selectedOnly)
{
    g_pMBSystem->SetInitPosition(pos, selectedOnly);
}

void MultibodyDragLink::SetInitOrientation(const Tensa::Vector3d& phi, bool selectedOnly, bool update)
{
    g_pMBSystem->SetInitOrientation(phi, selectedOnly, update);
}

void MultibodyDragLink::AssembleJoints(bool update)
{
    g_pMBSystem->AssembleJoints(update);
}

int MultibodyDragLink::BodyCount()
{
    return static_cast<int>(g_pMBSystem->BodyCount());
}

double MultibodyDragLink::Time()
{
    return g_pMBSystem->GetTime();
}

bool MultibodyDragLink::IsActive()
{
    return g_pMBSystem->IsActive();
}

Tensa::Vector3d MultibodyDragLink::GetRefVelocity(int subsystem)
{
    Tensa::Vector3d v;
    g_pMBSystem->GetRefVelocity(v, false, subsystem);
    return v;
}

void MultibodyDragLink::SetInitVelocity(const Tensa::Vector3d& vel, int subsystem)
{
    g_pMBSystem->SetInitVelocity(vel, subsystem);
}
