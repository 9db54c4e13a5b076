#pragma once
// What only the dynamic model and the run loops need of the vehicle record:
// the models' shared working state and the run's helpers. The record itself
// is in Car.h.
#include "platform/tensa/Vector3.h"
#include "program/model/vehicle/Car.h"

#include <cstdint>

// The per-wheel arrays and values the models share; copied as a whole.
struct CarSimState {
    double mu[kMaxWheels] = {};    // wheel friction coefficient
    double wetK = 0, wetN = 0;     // wet-friction phase coefficients
    double steer[kMaxWheels] = {}; // wheel steering angle [rad]
    int16_t value16 = 0;
    double level[kMaxWheels] = {}; // signed drive or braking demand, negative brakes
    uint16_t forceFlags = 0;       // 1 driving, 2 braking, 1024 anti-lock braking
    double zeroed[20] = {};
    // Coupling forces as vector times scale: in the trailer and in the towing role.
    Tensa::Vector3d hitchForceTrailer;
    double hitchScaleTrailer = 0;
    Tensa::Vector3d hitchForceTowing;
    double hitchScaleTowing = 0;
    // Hitch moments in the vehicle frame, in the towed and in the towing role.
    Tensa::Vector3d hitchMomentTrailer;
    Tensa::Vector3d hitchMomentTowing;
    Tensa::Vector3d wheelOffset[kMaxWheels]; // vehicle frame, added to each wheel's position
    // Tables of the general tyre model; a run starts them unset (-99999), zero and at the default friction.
    double tyreTables[3][22] = {};
    double wheelTables[3][kMaxWheels][22] = {};
};

// Run flags of the wheel forces: the corrected backward step, the replay of stored backward results.
constexpr int32_t kCorrectedBackwardStep = 0x400;
constexpr int32_t kReplayBackwardResults = 0x8000;
extern int32_t g_nWheelForceFlags;
// The angular velocity of src into dst, with withPose also position and Euler angles.
void CopyDynState(DynParams& dst, const DynParams& src, short withPose);
// Steers target's angular velocity against the orientation error of cur against ref over n steps.
void CorrectAngularVelocity(const DynParams& ref, const DynParams& cur, DynParams& target, unsigned short n);
// Occupants back to their start state on the ground.
void ResetOccupantCars();
