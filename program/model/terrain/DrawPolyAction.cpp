/*
 * Supplies the polyline tool with a polygon of the target list to extend, and draws the unfinished
 * shape while the user works.
 */
#include "program/model/terrain/DrawPolyAction.h"

#include "program/core/ProgramState.h"
#include "zeichna/render/DrawContext.h"

SlopePolygonList::DrawPolyAction::DrawPolyAction(Zeichna::DrawHandler* handler, SlopePolygonList* target)
    : DrawPolylineAction(handler, true), m_pTarget(target)
{}

Zeichna::CDxfLine* SlopePolygonList::DrawPolyAction::CreateLine()
{
    // Both points start at m_start, so a new polygon begins as the two-point case that
    // DrawFeedback draws as an open edge.
    const Tensa::Vector3f points[2] = {m_start, m_start};
    auto* polygon = new SlopePolygon(m_pTarget, points, 2);
    polygon->m_dMue = g_dDefMue;
    return polygon;
}

void SlopePolygonList::DrawPolyAction::DrawFeedback(Zeichna::DrawContext& dc)
{
    Zeichna::CDxfLine* line = GetLine();
    // Without a line there is nothing to show.
    if (!line) return;
    // Two points enclose nothing yet: the edge alone, as a line.
    if (line->GetNumPoints() == 2) {
        const Tensa::Vector3d points[2] = {Tensa::Vector3d(line->GetWorldPoint(0)),
                                           Tensa::Vector3d(line->GetWorldPoint(1))};
        dc.DrawPolyline(2, points, false, 0);
        return;
    }
    DrawObject(dc, line, 0);
}
