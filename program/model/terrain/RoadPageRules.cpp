/*
 * Converts a slope between its three forms and shares out the road width among the lanes. The
 * functions keep no state and overwrite the dependent values in place.
 */
#include "program/model/terrain/RoadPageRules.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
using Tensa::kDegToRad;
// The ratio's width never reaches 0.
constexpr double kMinRatioWidth = 0.01;
} // namespace

void SlopeFromAngle(SlopeTriple& slope)
{
    slope.percent = std::tan(slope.angle * kDegToRad) * 100.0;
    slope.height = slope.percent * slope.width / 100.0;
}

void SlopeFromPercent(SlopeTriple& slope)
{
    slope.angle = std::atan(slope.percent / 100.0) / kDegToRad;
    slope.height = slope.percent * slope.width / 100.0;
}

void SlopeFromRatio(SlopeTriple& slope)
{
    slope.width = std::max(slope.width, kMinRatioWidth);
    // A height of 1 over a width of 2 after -10 % gives -50 %, about -26.6 degrees.
    const double sign = slope.percent >= 0.0 ? 1.0 : -1.0;
    slope.percent = sign * std::fabs(slope.height / slope.width) * 100.0;
    slope.angle = std::atan(slope.percent / 100.0) / kDegToRad;
}

LaneLimits FitLanes(float width, float left, float right, int count, float lanes[6], float upperBound)
{
    LaneLimits limits;
    limits.maxRight = std::max(width - left, 0.0f);
    limits.maxLeft = std::max(width - right, 0.0f);
    for (float& m : limits.maxLane) m = upperBound;
    const int n = std::clamp(count, 1, 6);
    float used = left + right;
    float rest = std::max(width - used, 0.0f);
    // With width 8, margins of 0.5 and two lanes, the first wanting 4: it may take up to 7 and
    // gets 4, and the last lane gets 3.
    for (int k = 0; k < n - 1; ++k) {
        limits.maxLane[k] = rest;
        lanes[k] = std::min(lanes[k], rest);
        used += lanes[k];
        rest = std::max(width - used, 0.0f);
    }
    lanes[n - 1] = rest;
    return limits;
}
