/*
 * Collects the corner points of the program's background pictures for the plan view's scene,
 * widened from float to double; without a picture list the result is empty.
 */
#include "program/planview/AppSceneLink.h"

#include "program/core/RasterImages.h"

std::vector<Tensa::Vector2d> AppSceneLink::RasterImageCorners()
{
    std::vector<Tensa::Vector2d> corners;
    if (!g_pRasterImages) return corners;
    for (RasterImage* p = g_pRasterImages->GetHead(); p; p = p->m_pNext) {
        // A picture without pixels has no corners.
        if (!p->HasTexture()) continue;
        Tensa::Vector2f c[4];
        p->GetCorners(c);
        for (const Tensa::Vector2f& v : c) corners.emplace_back(v.x, v.y);
    }
    return corners;
}
