#pragma once
// What the multibody sheet's settings page shows and sets: the place, the
// turn and the start velocity of one body or of a whole subsystem.
#include "platform/tensa/Vector3.h"

#include <cstdint>

class CMBSystem;

enum MBPlacementScope : int32_t { kMBOneBody = 0, kMBCurrentSystem = 1 };

struct MBPlacementTarget {
    int32_t scope = kMBOneBody;
    int32_t filter = -1;   // System number shown, -1 all bodies
    int32_t selected = -1; // body index, -1 none
};

// The subsystem's box minimum, or the selected body's initial position; a
// missing body leaves position as it is.
void MBLoadPosition(const CMBSystem& s, const MBPlacementTarget& target, Tensa::Vector3d& position);
// The first body's initial ZYX angles of the subsystem, or the selected body's [rad].
void MBLoadAngles(const CMBSystem& s, const MBPlacementTarget& target, Tensa::Vector3d& angles);
// The first body's initial velocity of the subsystem, or the selected body's [m/s].
void MBLoadVelocity(const CMBSystem& s, const MBPlacementTarget& target, Tensa::Vector3d& velocity);

// Moves the subsystem so that its box minimum lies at position, or sets the
// selected body's initial position.
void MBApplyPosition(CMBSystem& s, const MBPlacementTarget& target, const Tensa::Vector3d& position);
// Turns the subsystem about its first body, or sets the selected body's
// angles and assembles the joints on the initial state.
void MBApplyAngles(CMBSystem& s, const MBPlacementTarget& target, const Tensa::Vector3d& angles);
void MBApplyVelocity(CMBSystem& s, const MBPlacementTarget& target, const Tensa::Vector3d& velocity);

// The fields of a velocity: horizontal speed, direction of travel [rad] and
// vertical speed, and back.
struct MBTravel {
    double vxy = 0;
    double phiVel = 0;
    double vz = 0;
};
MBTravel MBTravelOf(const Tensa::Vector3d& velocity);
Tensa::Vector3d MBVelocityOf(const MBTravel& travel);
