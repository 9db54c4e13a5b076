/*
 * Walks a drawing's entities once and adds a slope polygon for each selected line, built from the
 * line's world points. The drawing is only read; the new polygons go into the list, which hands
 * back a pointer through which the colours and fill style are set. Group numbers come from
 * ConvertedLineGroup, fed with the count of polygons added so far.
 */
#include "program/windows/planview/LinesToSlopePolygons.h"

#include "program/core/ProgramState.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"

#include <algorithm>
#include <vector>

uint16_t ConvertedLineGroup(uint32_t nextFreeGroup, size_t k)
{
    // Group numbers are 16 bits wide: counting on would wrap to "no group".
    const uint64_t g = uint64_t{nextFreeGroup} + Zeichna::CDxfDraw::kHighGroup + k;
    // With next free group 5 and k = 2 the result is 32007.
    return static_cast<uint16_t>(std::min<uint64_t>(g, 0xFFFF));
}

size_t AddSlopePolygonsFromSelectedLines(const Zeichna::CDxfDraw& drawing, SlopePolygonList& polygons)
{
    // Read once before the loop, so that added alone moves the numbers on, one per polygon.
    const uint32_t nextFree = polygons.GetNextGroupNr();
    const size_t n = static_cast<size_t>(drawing.GetNumEntities());
    size_t added = 0;
    util::PodVector<Tensa::Vector3f> world;
    std::vector<Tensa::Vector3d> points;
    for (size_t i = 0; i < n; ++i) {
        const Zeichna::Entity* e = drawing.GetEntity(i);
        // The class test has to pass before the static_cast below is valid.
        if (!e || !e->IsSelected() || !e->IsKindOf(Zeichna::CDxfLine::GetThisClass())) continue;
        const auto* line = static_cast<const Zeichna::CDxfLine*>(e);
        world.Clear();
        line->GetWorldPoints(world);
        points.clear();
        for (const Tensa::Vector3f& w : world) points.emplace_back(w);
        SlopePolygon* polygon = polygons.AddPolygonFromPoints(g_dDefMue, points.data(), static_cast<int>(points.size()),
                                                              ConvertedLineGroup(nextFree, added));
        polygon->SetColor(line->GetColor());
        polygon->SetFillColor(line->GetFillColor());
        polygon->SetFillStyle(line->GetFillStyle());
        ++added;
    }
    return added;
}
