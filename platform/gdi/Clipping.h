#pragma once
// Geometry cut to a rectangle before it reaches cairo, whose fixed-point
// coordinates overflow far outside the surface.
#include "platform/gdi/GdiTypes.h"

#include <cstddef>
#include <vector>

namespace gdi {

struct PointD {
    double x = 0;
    double y = 0;
};

struct RectD {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

RectD Expand(const RECT& r, double margin);

// Cuts the segment to the rectangle; false when nothing of it is inside.
bool ClipSegment(PointD& a, PointD& b, const RectD& r);

// The polygon cut to the rectangle; winding numbers of the points inside
// the rectangle stay as they were.
std::vector<PointD> ClipPolygon(const POINT* pts, size_t count, const RectD& r);

} // namespace gdi
