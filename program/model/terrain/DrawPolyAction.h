#pragma once
// The tool that draws a new slope or friction polygon with the mouse: the
// polyline tool, closed, whose line is a polygon of the target list with the
// default road friction.
#include "program/model/terrain/SlopePolygonList.h"
#include "zeichna/tools/DrawPolylineAction.h"

class SlopePolygonList::DrawPolyAction : public Zeichna::DrawPolylineAction {
public:
    DrawPolyAction(Zeichna::DrawHandler* handler, SlopePolygonList* target);

    Zeichna::CDxfLine* CreateLine() override;
    void DrawFeedback(Zeichna::DrawContext& dc) override;

    SlopePolygonList* GetTarget() const { return m_pTarget; }

private:
    SlopePolygonList* m_pTarget; // not owned
};
