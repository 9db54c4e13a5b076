#pragma once
// The impulse two vehicles exchange at an impact point, and both bodies'
// motion right after it: in space or in the ground plane.
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"

#include <cstdint>

class CCar;

// Everything one impulse calculation needs; the vehicles are read, not changed.
struct ImpulseInputs {
    const CCar* car1 = nullptr;
    const CCar* car2 = nullptr;
    // Absolute; the planar model takes it in the ground plane.
    Tensa::Vector3d point;
    // Direction of the contact plane in the ground plane, and its tilt out of
    // the vertical [rad] (spatial model only).
    Tensa::Vector2d planeDir;
    double planePsi = 0.0;
    double restitution = 0.0;
    double friction = 0.0;
};

struct ImpulseResult {
    // False when declined: an incomplete pair (no vehicle, the same twice, no
    // mass, no inertia) or both at rest. Nothing else is then filled.
    bool calculated = false;
    // On vehicle 1; vehicle 2 receives its negative [N s].
    Tensa::Vector3d impulse;
    Tensa::Vector3d preVel1, preVel2;
    Tensa::Vector3d postVel1, postVel2;
    // Body frame; the planar model gives the yaw rate alone.
    Tensa::Vector3d postAVel1, postAVel2;
};

// The entry points of the impulse models: no shared state is read or written.
ImpulseResult SolveImpulse3D(const ImpulseInputs& in);
ImpulseResult SolveImpulse2D(const ImpulseInputs& in);

// The current impact (program/model/collision/ImpactState.h) through the entry
// points, while impact work is going on: 0 when the impact was calculated; 1
// when it was declined (incomplete pair, no impact work going on, both
// vehicles at rest). trial 1: an iteration of the impact sequence, without
// bookkeeping.
int CalcImpulse3D(int trial);
int CalcImpulse2D(int trial);
