/*
 * Finds the subsystem whose box lies under a plan point, and draws such a box with a cross through
 * its reference point. Both functions take the box from GetSystemProperties in the subsystem's own
 * axes: the search turns the point into those axes, the drawing turns the corners out to the
 * world.
 */
#include "program/model/multibody/MBSystem.h"

#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>

int32_t CMBSystem::FindSubsystemAt(float x, float y, double& distance, bool& nearCentre) const
{
    std::vector<int32_t> ids;
    GetSubsystemIds(ids);
    int32_t found = -1;
    double best = 1e30;
    CMBSystemProps winner;
    for (const int32_t id : ids) {
        CMBSystemProps props;
        GetSystemProperties(props, id);
        // The point in the subsystem's heading frame.
        const double dx = x - props.m_InitPos.x, dy = y - props.m_InitPos.y;
        const double c = std::cos(props.m_InitPhi.z), s = std::sin(props.m_InitPhi.z);
        // A turn by minus the heading: at 90 degrees a point 2 m off along world y gets lx = 2, ly
        // = 0.
        const double lx = c * dx + s * dy, ly = -s * dx + c * dy;
        if (lx < props.m_BoxMin.x || lx > props.m_BoxMax.x || ly < props.m_BoxMin.y || ly > props.m_BoxMax.y) continue;
        const double d = std::hypot(dx, dy);
        // Boxes may overlap, so the nearest reference point wins; on a tie the lower id stays, as
        // ids ascend.
        if (d < best) {
            best = d;
            found = id;
            winner = props;
        }
    }
    distance = best;
    // A box of 4.5 by 1.8 m gives a radius of 0.72 m.
    nearCentre = found >= 0 && best < 0.4 * std::min(winner.m_dLength, winner.m_dWidth);
    return found;
}

void CMBSystem::DrawSubsystemBox(Zeichna::DrawContext& dc, int32_t key, bool selectedOnly) const
{
    if (m_Bodies.empty()) return;
    CMBSystemProps props;
    GetSystemProperties(props, key);
    // No body of the key: there is no box to draw.
    if (props.m_BoxMin.x > props.m_BoxMax.x) return;
    Tensa::Vector3d ref, phi;
    GetRefPosition(ref, false, selectedOnly);
    GetRefPhi(phi, false, selectedOnly);
    const double c = std::cos(phi.z), s = std::sin(phi.z);
    const auto world = [&](double lx, double ly) {
        return Tensa::Vector3d(ref.x + c * lx - s * ly, ref.y + s * lx + c * ly, ref.z);
    };
    const Tensa::Vector3d& lo = props.m_BoxMin;
    const Tensa::Vector3d& hi = props.m_BoxMax;
    const Tensa::Vector3d frame[4] = {world(lo.x, lo.y), world(hi.x, lo.y), world(hi.x, hi.y), world(lo.x, hi.y)};
    dc.DrawPolyline(4, frame, true, 0);
    const Tensa::Vector3d axes[4] = {world(lo.x, 0), world(hi.x, 0), world(0, lo.y), world(0, hi.y)};
    dc.DrawLines(2, axes);
}
