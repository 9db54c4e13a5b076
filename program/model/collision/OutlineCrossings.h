#pragma once
// Where the outlines of two overlapping vehicles cross: the points of their
// overlap polygon that are corners of neither outline.
#include "program/model/vehicle/PolygonClip.h"

// At most two points of overlap, in its order, that coincide with no corner
// of a or b and with no point already taken (squared distance below 1e-8);
// their count. With two, they are where the edges of a and b cross.
int FindOutlineCrossings(const PointVector2f& a, const PointVector2f& b, const PointVector2f& overlap,
                         Tensa::Vector2f out[2]);
