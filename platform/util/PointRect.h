#pragma once
// Points and rectangles in device pixels (32-bit, as the platform had them),
// shared by the 2D drawing device and the 3D device so that code using both
// sees one type of each.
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
