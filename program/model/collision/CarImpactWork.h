#pragma once
// What the impact sequence keeps in each vehicle while it calculates an
// impact: the motion before it and the impulse the vehicle's rear coupling
// took. The motion right after the impact stays in the vehicle's impact
// velocities, the coupling forces in its simulation state.
#include "platform/tensa/Vector3.h"

struct CarImpactWork {
    Tensa::Vector3d preVel;          // world, before the impact [m/s]
    Tensa::Vector3d preVelCopy;      // the same, kept for the velocity change [m/s]
    Tensa::Vector3d preAVel;         // body frame, before the impact [rad/s]
    Tensa::Vector3d finalVel;        // world, after restitution [m/s]
    Tensa::Vector3d couplingImpulse; // sum at the rear coupling in this calculation [N s]
};
