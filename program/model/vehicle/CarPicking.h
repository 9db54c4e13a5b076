#pragma once
// What the plan view asks of the vehicle table when the user points at or
// drags a vehicle.
#include "platform/tensa/Vector2.h"

// Moves vehicle i by -s times its follow-point offset in world axes.
void ShiftCarByFollowOffset(int i, double s);

// The vehicle whose body point (a corner, kind 0, or the centre of gravity,
// kind 1) lies nearest to q in its start position (n = 0) or in its target
// position n; -1 when none lies within 20 m, or when a multibody subsystem
// (only asked when subsystem is given) lies nearer.
int PickCarAt(Tensa::Vector2f q, int n, double& distance, int& kind, int* subsystem = nullptr);
