#pragma once
// Stand-in for the vehicle drawing utilities' recolouring of a body drawing
// by its group numbers until that subsystem builds it: the drawing keeps its
// colours, and the last call is kept for tests.
#include <cstdint>

namespace Zeichna {
class CDxfDraw;
}

struct CarDrawingColorsCall {
    const Zeichna::CDxfDraw* drawing = nullptr;
    uint32_t color = 0;
    int is3D = 0;
};
inline CarDrawingColorsCall g_LastCarDrawingColors;

inline void SetCarDrawingColors(Zeichna::CDxfDraw* drawing, uint32_t color, int is3D)
{
    g_LastCarDrawingColors = {drawing, color, is3D};
}
