#pragma once
// The default tyre: a friction circle with a lateral force linear in the sine
// of the slip angle up to the wheel's maximum slip angle, and a wheel that
// rolls, spins or locks without a spin equation of its own.
#include "program/model/vehicle/TyreInput.h"

struct CarWheelState;
struct CarWheelData;

// The wheel's maximum slip angle [rad], not below 0.01 deg; the side force
// rises by the sine of the slip angle over it.
double MaxSlipAngleRad(const CarWheelData& data);

// The slip angle [rad]; at zero forward speed a quarter turn of 1.570796327.
double DefaultTyreSlipAngle(double vx, double vy, double steer);

// Writes the wheel's Fx, Fy, spin and rotation angle. Between anti-lock
// updates above 5 km/h the forces of the previous step stay as they are.
void DefaultTyreForces(const TyreInput& in, CarWheelState& state);
