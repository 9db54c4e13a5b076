#pragma once
// Stands in for the vehicle drawing utilities that are built beside this code
// (the part colours of a body drawing, the impact-detection shape and the
// sensor mark of a vehicle) until both are merged: the colour goes to every
// entity alike, and the shape and the mark draw nothing.
#include <cstdint>

namespace Zeichna {
class CDxfDraw;
class DrawContext;
}
class CCar;

void SetCarDrawingColors(Zeichna::CDxfDraw& drawing, uint32_t color, int filled);
// CCar::DrawRurovDetectShape and CCar::DrawSensorPos.
inline void DrawRurovDetectShapeOf(const CCar&, Zeichna::DrawContext&) {}
inline void DrawSensorPosOf(const CCar&, Zeichna::DrawContext&) {}
