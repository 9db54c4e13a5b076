#pragma once
// The small value types of the drawing device that code above it passes
// around: window points and rectangles (shared with the 3D device). The
// device context itself is declared here only; the device layer defines it.
#include "platform/util/PointRect.h"

#include <cstdint>

class CDC;
