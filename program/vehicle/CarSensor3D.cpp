/*
 * Both sensor drawing calls are empty, so calling them draws nothing.
 */
#include "program/vehicle/Car.h"

void CCar::DXDrawSensorPos(Zeichna::DrawContext&) const {}
void CCar::DXDrawSensorCone(Zeichna::DrawContext&) const {}
