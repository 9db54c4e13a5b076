#pragma once
// The unit wheel every view draws a wheel with: solids forming a cylinder of
// radius 1 between y = -1 and y = 1, scaled to each tyre.
namespace Zeichna {
class CDxfDraw;
}

extern Zeichna::CDxfDraw& g_SimpleWheelDraw;

// Builds the wheel when the drawing is still empty; whoever draws first builds it.
void BuildSimpleWheelDraw();
