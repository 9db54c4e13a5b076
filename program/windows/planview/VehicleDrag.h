#pragma once
// Vehicle dragging: the state of a drag from one pick to the next, and what
// it reaches in subsystems built elsewhere: the multibody system's selection
// and initial state, and the vehicle base-values dialog. Without an installed
// dialog link nothing is shown.
#include "platform/tensa/Vector3.h"
#include "program/windows/planview/PlanViewLinks.h"

#include <cstdint>

// The picked vehicle, -1 for none; 0 while the multibody system is dragged.
extern int32_t g_nDragCar;
// The picked multibody subsystem, -1 for none or the whole system.
extern int32_t g_nDragMBSubsystem;
// For every vehicle: its heading less the picked vehicle's, at the pick [rad].
extern double g_DragHeadingOffset[32];
// Cursor less reference position when a move starts (x, y) [m].
extern double g_DragGrabOffset[2];
// Direction from the reference point to the cursor less the reference
// heading, when a turn starts [rad].
extern double g_DragGrabAngle;

// The multibody system as the positioning tool drags it; the default reaches
// the program's system.
class MultibodyDragLink {
public:
    virtual ~MultibodyDragLink() = default;
    // Marks the bodies of one subsystem selected; -1 with false: none.
    virtual void SelectSubsystem(int32_t subsystem, bool select);
    // Reference position [m] and ZYX angles [rad] of the selected bodies or of all.
    virtual Tensa::Vector3d GetRefPosition(bool selectedOnly);
    virtual Tensa::Vector3d GetRefPhi(bool selectedOnly);
    // Moves or turns the initial state of the selected bodies or of all;
    // update also turns their initial velocities.
    virtual void SetInitPosition(const Tensa::Vector3d& pos, bool selectedOnly);
    virtual void SetInitOrientation(const Tensa::Vector3d& phi, bool selectedOnly, bool update);
    // Closes the joints on the initial state (update) or the current one.
    virtual void AssembleJoints(bool update);
    // The system as the base-values dialog shows it: bodies, simulated time
    // [s], whether it takes part in the simulation, and the reference
    // velocity of one subsystem or of all (-1) [m/s].
    virtual int BodyCount();
    virtual double Time();
    virtual bool IsActive();
    virtual Tensa::Vector3d GetRefVelocity(int subsystem);
    virtual void SetInitVelocity(const Tensa::Vector3d& vel, int subsystem);
};

// The modeless vehicle base-values dialog.
class BaseValuesDlgLink {
public:
    virtual ~BaseValuesDlgLink() = default;
    // Reloads and shows the values of the open dialog; multibody: the multibody system's.
    virtual void UpdateBaseValuesDlg(bool multibody) { (void)multibody; }
};
