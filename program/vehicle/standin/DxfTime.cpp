#include "program/vehicle/standin/DxfTime.h"

#include "zeichna/document/DxfDraw.h"

Zeichna::CDxfDraw* CDxfTime::AddDrawing()
{
    drawings.push_back(std::make_shared<Zeichna::CDxfDraw>());
    return drawings.back().get();
}

Zeichna::CDxfDraw* CDxfTime::GetOrAddDrawing(int index)
{
    if (index < 0) return nullptr;
    while (DrawingCount() <= index) AddDrawing();
    return GetDrawing(index);
}

void CDxfTime::RemoveEmptyDrawings()
{
    drawingTimes.resize(drawings.size(), 0.0);
    drawingNames.resize(drawings.size());
    size_t kept = 0;
    for (size_t k = 0; k < drawings.size(); ++k) {
        if (drawings[k]->IsEmpty()) continue;
        drawings[kept] = std::move(drawings[k]);
        drawingTimes[kept] = drawingTimes[k];
        drawingNames[kept] = std::move(drawingNames[k]);
        ++kept;
    }
    drawings.resize(kept);
    drawingTimes.resize(kept);
    drawingNames.resize(kept);
}
