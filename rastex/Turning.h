#pragma once
// Turning a bitmap by any angle or a quarter turn, upside down, or mirrored
// left to right. Each returns a new bitmap of the source's depth and colour
// table; the source is left alone. 16- and 32-bit pixels are moved whole.
#include "platform/gdi/GdiTypes.h"
#include "rastex/Dib.h"

extern "C" {

// Turned by angle radians, counterclockwise as displayed, nearest neighbour
// on the background nearest to white. The point (column, height - stored row)
// is carried into the result; within 0.2 degrees of a quarter turn the exact
// quarter turn is taken and the point is left as it was. Null, silently, for
// no bitmap, no point, another header or run-length data.
HDIB RotateDIBBmp(HDIB dib, double angle, POINT* point);
// A quarter turn counterclockwise; width and height exchanged.
HDIB RotateFastDIBplus90(HDIB dib);
// A quarter turn clockwise; width and height exchanged.
HDIB RotateFastDIBminus90(HDIB dib);
HDIB FlipDIB(HDIB dib);
HDIB MirrorDIB(HDIB dib);

} // extern "C"
