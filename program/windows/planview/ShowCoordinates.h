#pragma once
// The coordinate text that the plan view's own tools show in the status bar
// while they run: lengths in the user's unit with the drawing library's
// linear precision, angles in degrees with its angular precision.
#include <string>
#include "platform/tensa/Units.h"

enum CoordinateKind : int {
    kCoordAngle = 0,    // φ
    kCoordPoint = 1,    // x, y
    kCoordPointWay = 3, // x, y, dx, dy, the way's direction φ and length d
};

// Radians to the degrees the coordinate texts show.
using Tensa::kRadToDeg;

// The text of a kind; empty for a kind without one. Values in metres and degrees.
std::wstring FormatCoordinates(int kind, double x, double y, double dx, double dy, double angleDeg);
// Puts that text into pane 0 of the status bar.
void ShowCoordinates(int kind, double x, double y, double dx, double dy, double angleDeg);
