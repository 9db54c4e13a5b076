/*
 * Maps each preview direction to one component of an angle vector, and turns scroll bar requests
 * into whole degrees. Reading and writing use the same sign for a view, so an angle set by one
 * comes back from the other.
 */
#include "program/model/multibody/MBViewAngles.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/tensa/Units.h"

#include <cmath>

namespace {
using Tensa::kRadToDeg;
// The scroll bar's two ends, beside the window layer's step codes.
constexpr int kScrollLeftEnd = 6;
constexpr int kScrollRightEnd = 7;
} // namespace

double MBViewAngle(const Tensa::Vector3d& angles, int view)
{
    switch (view) {
    case kMBViewRight: return -angles.y;
    case kMBViewFront: return angles.x;
    default: return angles.z;
    }
}

void MBSetViewAngle(Tensa::Vector3d& angles, int view, double phi)
{
    switch (view) {
    case kMBViewRight: angles.y = -phi; break;
    case kMBViewFront: angles.x = phi; break;
    default: angles.z = phi; break;
    }
}

int MBAngleScrollDegrees(double phi)
{
    // Halves round upward, also below zero: 2.5 degrees gives 3 and -2.5 gives -2.
    return static_cast<int>(std::floor(phi * kRadToDeg + 0.5));
}

int MBAngleScrollPosition(int position, int code, int thumb)
{
    switch (code) {
    case ui::SB_LINEUP: position -= 1; break;
    case ui::SB_LINEDOWN: position += 1; break;
    case ui::SB_PAGEUP: position -= 10; break;
    case ui::SB_PAGEDOWN: position += 10; break;
    case ui::SB_THUMBPOSITION:
    case ui::SB_THUMBTRACK: position = thumb; break;
    case kScrollLeftEnd: return -180;
    case kScrollRightEnd: return 180;
    default: return position;
    }
    // One turn is enough for a step: 175 plus a page is 185, which becomes -175.
    if (position < -180) position += 360;
    if (position > 180) position -= 360;
    return position;
}
