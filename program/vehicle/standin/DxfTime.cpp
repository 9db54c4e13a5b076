#include "program/vehicle/standin/DxfTime.h"

#include "zeichna/document/DxfDraw.h"

Zeichna::CDxfDraw* CDxfTime::AddDrawing()
{
    drawings.push_back(std::make_shared<Zeichna::CDxfDraw>());
    return drawings.back().get();
}
