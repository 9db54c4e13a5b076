#pragma once
// Small operations the simulation and its dialogs share.
#include "platform/tensa/Vector2.h"
#include "platform/util/PodVector.h"

#include <cstdint>

// Set when the user aborts a long loop with Esc.
extern int32_t g_bUserAbort;

// Moments of inertia [kg·m²] estimated from the kind and size of a vehicle.
void EstimateInertia(int type, double m, double wheelbase, double length, double width, double* roll, double* pitch,
                     double* yaw);

// Polled by every long loop between steps: true when the user pressed a mouse
// button or Esc, or when there is no main window.
bool CheckUserAbort();
// Whether the program has a main window; the main frame sets it.
void SetHasMainWindow(bool has);

// The body rectangle's corners of vehicle at the position and heading, in the
// order rear right, front right, front left, rear left, then the position; x
// and y each. False, leaving out unchanged, for a vehicle index not in use.
bool CalcCarBodyCorners(unsigned vehicle, const double pos[2], double heading, float out[10]);

// The vehicle whose position is nearest to the point; -1 and 1e30 for none.
void FindNearestCar(Tensa::Vector2f point, int* index, float* distance);

// The area of the outline, 0 for an empty one.
float OutlineArea(const util::PodVector<Tensa::Vector2f>& points);

// Scales the per-wheel values of the old global phase table by the friction
// phases before them (projects of the oldest formats).
void ApplyOldPhaseFriction();
