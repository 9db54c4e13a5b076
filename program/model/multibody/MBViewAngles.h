#pragma once
// The angle that the multibody sheet's previews turn about, and its scroll
// bar in whole degrees from -180 to 180.
#include "platform/tensa/Vector3.h"

enum MBViewDirection : int { kMBViewTop = 0, kMBViewRight = 1, kMBViewFront = 2 };

// The angle the view turns about, from ZYX Euler angles [rad]: the top view
// angle z, the right view minus angle y, the front view angle x.
double MBViewAngle(const Tensa::Vector3d& angles, int view);
// Phi [rad] replaces that angle.
void MBSetViewAngle(Tensa::Vector3d& angles, int view, double phi);

// The scroll bar's position for an angle [rad], rounded to whole degrees.
int MBAngleScrollDegrees(double phi);
// The position after a scroll request (the scroll codes of the window layer,
// 6 and 7 for the left and right end; thumb is the thumb's position): line steps of 1, page steps of 10, the
// ends at -180 and 180; beyond them a step comes round the other side.
int MBAngleScrollPosition(int position, int code, int thumb);
