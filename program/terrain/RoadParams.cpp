/*
 * Keeps a road's three surfaces in step with their intersectors and answers line queries on them.
 * Construction and destruction join and leave g_pRoadList when there is one. SetSurface and
 * TransformSurface both end in UpdateSurface, because an intersector is prepared for one state of
 * its surface.
 */
#include "program/terrain/RoadParams.h"

#include "program/terrain/RoadList.h"

CRoadParams::CRoadParams()
{
    if (g_pRoadList) g_pRoadList->AddRoad(this);
}

CRoadParams::CRoadParams(const CRoadParams& other)
    : util::RefBase(other), m_nRoadId(other.m_nRoadId), m_bUseBSplineSurface(other.m_bUseBSplineSurface)
{
    // The list links are not copied; the copy joins as a road of its own, though with the same
    // road number.
    if (g_pRoadList) g_pRoadList->AddRoad(this);
}

CRoadParams::~CRoadParams()
{
    if (g_pRoadList) g_pRoadList->RemoveRoad(this);
}

void CRoadParams::SetSurface(int slot, const util::ref_ptr<Geom::BSplineSurface>& surface)
{
    if (slot < 0 || slot >= SurfaceCount) return;
    m_surfaces[slot] = surface;
    UpdateSurface(slot);
}

void CRoadParams::UpdateSurface(int slot)
{
    if (slot < 0 || slot >= SurfaceCount) return;
    if (m_surfaces[slot]) m_intersectors[slot].Initialize(m_surfaces[slot]);
    else m_intersectors[slot].Reset();
}

void CRoadParams::TransformSurface(int slot, const Tensa::AffineTransformation3d& transform)
{
    if (slot < 0 || slot >= SurfaceCount || m_bTransformed[slot]) return;
    // The mark is set even for an empty slot, and further calls do nothing until ClearTransformed
    // resets it.
    m_bTransformed[slot] = 1;
    if (!m_surfaces[slot]) return;
    m_surfaces[slot]->Transform(transform);
    UpdateSurface(slot);
}

bool CRoadParams::IntersectLine(const gp::Lin& line, double* parameter, Tensa::Vector3d* point,
                                Tensa::Vector3d* normal)
{
    if (!m_bUseBSplineSurface) return false;
    // Slot order decides, not distance along the line: a hit on the carriageway wins over a slope
    // nearer the line's origin.
    for (int slot = 0; slot < SurfaceCount; ++slot) {
        if (!m_surfaces[slot]) continue;
        IntCurveSurface::Intersection& intersector = m_intersectors[slot];
        intersector.Perform(line);
        if (!intersector.IsDone() || intersector.NbPoints() < 1) continue;
        const IntCurveSurface::IntersectionPoint& hit = intersector.Point(0);
        if (parameter) *parameter = hit.W();
        if (point) *point = Tensa::Vector3d(hit.Pnt().X(), hit.Pnt().Y(), hit.Pnt().Z());
        if (normal) {
            gp::Pnt p;
            gp::Vec su, sv;
            m_surfaces[slot]->D1(hit.U(), hit.V(), p, su, sv);
            // u runs along the road; v runs rightwards on the carriageway and
            // outwards on each slope, so the left slope needs the other order.
            const gp::Vec c = slot == SurfaceLeftSlope ? su.Crossed(sv) : sv.Crossed(su);
            Tensa::Vector3d n(c.X(), c.Y(), c.Z());
            // Where the tangents give no usable normal, straight up stands in.
            if (!n.Normalize()) n = Tensa::Vector3d(0, 0, 1);
            *normal = n;
        }
        return true;
    }
    return false;
}
