#pragma once
// The small value types of the drawing device that code above it passes
// around: window points and rectangles in device pixels (32-bit, as the
// platform had them). The device context itself is declared here only; the
// device layer defines it.
#include <cstdint>

struct POINT {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const POINT&) const = default;
};

// Window rectangles keep top above bottom: top < bottom on the screen.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool operator==(const RECT&) const = default;
};

class CDC;
