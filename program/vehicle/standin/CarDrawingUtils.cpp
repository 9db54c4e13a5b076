/*
 * Gives each entity of a drawing the same colour; a CDxfObject also takes it as fill colour,
 * together with the filled flag.
 */
#include "program/vehicle/standin/CarDrawingUtils.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfObject.h"

void SetCarDrawingColors(Zeichna::CDxfDraw& drawing, uint32_t color, int filled)
{
    for (const auto& e : drawing.GetEntities()) {
        e->SetColor(color);
        if (auto* object = dynamic_cast<Zeichna::CDxfObject*>(e.get())) {
            object->SetFilled(filled);
            object->SetFillColor(color);
        }
    }
}
