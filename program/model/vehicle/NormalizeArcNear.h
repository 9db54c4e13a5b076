#pragma once
// The angle equal to a (modulo a full turn) that lies within half a turn of
// the reference angle b, in radians.
double NormalizeArcNear(double a, double b);
