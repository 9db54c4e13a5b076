#pragma once
// Stand-in for the plan view's crossing search until the plan view is built:
// the points of an overlap polygon that are corners of neither outline.
#include "program/vehicle/PolygonClip.h"

// At most two points of overlap that coincide with no corner of a or b and
// with no point already taken (squared distance below 1e-8); their count.
int FindOutlineCrossings(const PointVector2f& a, const PointVector2f& b, const PointVector2f& overlap,
                         Tensa::Vector2f out[2]);
