#pragma once
// The one table of line styles and hatches: the dash lengths of the pen
// styles (device pixels, on first) and the 8 x 8 hatch patterns. Raster and
// vector devices both read it, so a dashed line or a hatch looks the same on
// the screen, in a picture and on paper.
#include <cstdint>

namespace gdi {

struct DashPattern {
    int count;          // entries used; 0 for a solid line
    uint8_t lengths[6]; // on, off, on, off ...
};

// By pen style 0 to 6 (PS_SOLID to PS_INSIDEFRAME); PS_NULL draws nothing.
const DashPattern& GetDashPattern(int32_t penStyle);

// Rows from the top; bit 7 of a row is its left pixel; a set bit is a pixel of
// the hatch lines. By hatch style 0 to 5 (HS_HORIZONTAL to HS_DIAGCROSS).
const uint8_t* GetHatchPattern(int32_t hatch);

// Whether pixel (x, y) of the device lies on the hatch's lines; the pattern
// is anchored at the device origin.
inline bool HatchPixel(const uint8_t* pattern, int32_t x, int32_t y)
{
    return (pattern[y & 7] >> (7 - (x & 7))) & 1;
}

} // namespace gdi
