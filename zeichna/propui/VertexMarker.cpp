/*
 * Collects the marker points of the dialog's proxies, maps them to pixels and draws one square for
 * each distinct pixel. The proxy list is held by reference, so it must outlive the action, and
 * each redraw reads it afresh.
 */
#include "zeichna/propui/VertexMarker.h"

#include "zeichna/render/DrawContext.h"

#include <algorithm>

namespace Zeichna {

PropertiesDlgModel::ShowVertex::ShowVertex(DrawHandler* handler, const std::vector<util::ref_ptr<TempObj>>& proxies)
    : DrawAction(handler), m_proxies(proxies)
{
    // Owned by the dialog; it never changes the drawing.
    m_bAutoDelete = false;
    m_bReadOnly = true;
}

void PropertiesDlgModel::ShowVertex::DrawFeedback(DrawContext& dc)
{
    std::vector<Tensa::Vector3f> points;
    for (const auto& proxy : m_proxies) proxy->AddMarkerPoints(points);
    if (points.empty()) return;
    std::vector<POINT> pixels(points.size());
    if (!dc.MapPoints(points.size(), points.data(), sizeof(Tensa::Vector3f), pixels.data(), sizeof(POINT))) return;
    // One mark per pixel: a second inverted mark would wipe the first.
    std::vector<POINT> marks;
    for (const POINT& p : pixels) {
        if (p.x == DrawContext::OutsidePoint) continue;
        // Three points that map to (10, 20), (10, 20) and (30, 20) leave two marks, the first and
        // the last.
        if (std::any_of(marks.begin(), marks.end(), [&](const POINT& m) { return m.x == p.x && m.y == p.y; })) continue;
        marks.push_back(p);
    }
    if (marks.empty()) return;
    dc.SetPen(PenStyle{0, 0, kColor});
    dc.DrawMarkersT(marks.size(), marks.data(), sizeof(POINT), kSize, DrawContext::MarkerSquare);
}

} // namespace Zeichna
