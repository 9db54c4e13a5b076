/*
 * Lets the user drag out a rectangle and has the view zoom to it. A left press sets both corners
 * and stage 1, moves shift the second corner, and the release zooms and pops the action.
 */
#include "program/windows/planview/ZoomWindowAction.h"

#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ShowCoordinates.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawHandler.h"

ZoomWindowAction::ZoomWindowAction(Zeichna::DrawHandler* handler, CColvexView* view)
    : DrawAction(handler), m_pView(view)
{}

ZoomWindowAction::~ZoomWindowAction() = default;

bool ZoomWindowAction::SnapPoint(Tensa::Vector3f&)
{
    return false;
}

void ZoomWindowAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModLeftButton) return;
    m_corner1 = m_corner2 = Tensa::Vector2f(pos.x, pos.y);
    Show();
    m_nStage = 1;
}

void ZoomWindowAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t)
{
    Hide();
    m_corner2 = Tensa::Vector2f(pos.x, pos.y);
    const Tensa::Vector2f way = m_corner2 - m_corner1;
    ShowCoordinates(kCoordPointWay, m_corner2.x, m_corner2.y, way.x, way.y, 0.0);
    Show();
}

void ZoomWindowAction::MouseReleased(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // Without a press before it the stage is still 0, and the release is ignored.
    if ((modifiers & ModButtons) != ModLeftButton || m_nStage == 0) return;
    Hide();
    m_corner2 = Tensa::Vector2f(pos.x, pos.y);
    m_nStage = 0;
    // The stage is already 0 here, so a repaint caused by the zoom draws no rectangle. The corners
    // go over in the order of the drag.
    if (m_pView) m_pView->ZoomToRect(Zeichna::fRect(m_corner1.x, m_corner1.y, m_corner2.x, m_corner2.y));
    // Ends this tool: nothing of it may be touched afterwards.
    m_pHandler->PopAction();
}

void ZoomWindowAction::LineFeedback(Zeichna::DrawContext& dc)
{
    if (m_nStage != 0) dc.DrawRect(m_corner1, m_corner2);
}
