#pragma once
// Selected lines of a drawing become slope polygons: the step that follows
// a triangulated survey or a point-cloud selection in the plan view.
#include <cstddef>
#include <cstdint>

class SlopePolygonList;
namespace Zeichna {
class CDxfDraw;
}

// Every selected line of the drawing, in drawing order, becomes a polygon
// with the default friction and the line's colour, fill colour and fill
// style. Group numbers count up from the list's next free group + 32000 and
// stop at 65535, which the rest then share. The lines stay; the count of
// new polygons is returned.
size_t AddSlopePolygonsFromSelectedLines(const Zeichna::CDxfDraw& drawing, SlopePolygonList& polygons);

// The group number of the k-th converted line (from 0) above that start.
uint16_t ConvertedLineGroup(uint32_t nextFreeGroup, size_t k);
