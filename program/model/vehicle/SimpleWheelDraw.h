#pragma once
// The unit wheels every view draws a wheel with: solids forming a cylinder of
// radius 1 between y = -1 and y = 1, scaled to each tyre. The simple wheel is
// grey throughout; the detailed one has a silver and black rim and a dark tyre.
namespace Zeichna {
class CDxfDraw;
}

extern Zeichna::CDxfDraw& g_SimpleWheelDraw;
extern Zeichna::CDxfDraw& g_DetailedWheelDraw;

// Builds the simple wheel when the drawing is still empty; whoever draws first builds it.
void BuildSimpleWheelDraw();

// Builds both unit wheels, each only while its drawing is still empty.
void CreateWheelDrawings();
