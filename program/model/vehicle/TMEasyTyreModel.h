#pragma once
// The TMEasy tyre: a combined-slip force characteristic (initial slope,
// maximum, sliding force) and a wheel-spin equation integrated over sub-steps
// with a linearly implicit Euler step.
#include "program/model/vehicle/TyreInput.h"

#include "program/model/vehicle/Car.h"

struct CarWheelState;

// Per-wheel characteristics handed in place of a vehicle's own tyre data (the
// tyre page draws with them), with each wheel's inertia. Sliding slip comes
// before the slip at the maximum here, unlike in CarWheelData.
struct TMEasyParams {
    double fy0p[kMaxWheels] = {};
    double fyMax[kMaxWheels] = {};
    double fySlip[kMaxWheels] = {};
    double sySlip[kMaxWheels] = {};
    double syMax[kMaxWheels] = {};
    double fx0p[kMaxWheels] = {};
    double fxMax[kMaxWheels] = {};
    double fxSlip[kMaxWheels] = {};
    double sxSlip[kMaxWheels] = {};
    double sxMax[kMaxWheels] = {};
    double inertia[kMaxWheels] = {}; // [kg·m²]
};

// One wheel's characteristic as coefficients of the load (forces) and plain
// fractions (slips), at friction 1.
struct TMEasyCurve {
    double fy0p = 0, fyMax = 0, fySlip = 0, syMax = 0, sySlip = 0;
    double fx0p = 0, fxMax = 0, fxSlip = 0, sxMax = 0, sxSlip = 0;

    static TMEasyCurve FromWheel(const CarWheelData& wheel);
    static TMEasyCurve FromParams(const TMEasyParams& params, int wheel);
};

// The combined force for slip s along the unit slip direction (ex, ey);
// writes fx = F·ex, fy = F·ey and returns dFx/domega for the implicit step.
double TMEasyCombinedForce(const TMEasyCurve& curve, double s, double fz, double mu, double ey, double ex, double* fx,
                           double* fy, double omega, double radius, double vLong, double vLat);

// Sub-steps of the wheel-spin integration: mass / inertia / 1000, at most 50, at least 25.
int TMEasySubSteps(double mass, double inertia);

// Writes the wheel's Fx, Fy, slip velocities, combined slip, spin and rotation
// angle; heldForce is the wheel's anti-lock braking force between updates.
void TMEasyTyreForces(const TyreInput& in, CarWheelState& state, double& heldForce);
