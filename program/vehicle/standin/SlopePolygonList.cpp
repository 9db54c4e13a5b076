/*
 * Finds the polygon under a point by counting outline crossings; where polygons overlap, list
 * order decides.
 */
#include "program/vehicle/standin/SlopePolygonList.h"

SlopePolygonList g_SlopePolygons;
SlopePolygonList g_FrictionPolygons;

const SlopePolygon* SlopePolygonList::FindPolygonAt(double x, double y) const
{
    for (const SlopePolygon& poly : polygons) {
        const auto& pts = poly.outline;
        bool inside = false;
        // Edge j to i includes the closing edge. Horizontal edges fail the first comparison, so
        // the division never meets a zero height.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            if ((pts[i].y > y) != (pts[j].y > y) &&
                x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                inside = !inside;
        }
        if (inside) return &poly;
    }
    return nullptr;
}
