/*
 * Drags the plan view with the mouse by moving the view centre. A left press saves the centre and
 * the pixel-to-world transform and sets the stage to 1; moves then recompute the centre from these
 * saved values, and the left release stores the earlier view and ends the drag. A right release or
 * Enter leaves the tool with the centre as it stands, while Escape puts the saved centre back
 * first.
 */
#include "program/windows/planview/PanAction.h"

#include "program/core/ProgramState.h"
#include "program/windows/planview/ShowCoordinates.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

namespace {

constexpr unsigned kKeyEnter = 13;
constexpr unsigned kKeyEscape = 27;

} // namespace

PanAction::PanAction(Zeichna::DrawHandler* handler, CViewParams* viewParams)
    : DrawAction(handler), m_pViewParams(viewParams)
{}

PanAction::~PanAction() = default;

bool PanAction::SnapPoint(Tensa::Vector3f&)
{
    return false;
}

Tensa::Vector2f PanAction::GrabbedWorld(POINT pixel) const
{
    Tensa::Vector2f world;
    // Uses the transform taken at the press and not the live one, which shifts as the centre moves
    // and would distort the measured way.
    m_wvt.DevToLog(pixel, world);
    return world;
}

void PanAction::Follow(POINT pixel)
{
    m_current = GrabbedWorld(pixel);
    const Tensa::Vector2f way = m_current - m_start;
    ShowCoordinates(kCoordPointWay, m_current.x, m_current.y, way.x, way.y, 0);
    // From a saved centre of (100, 50), a way of (3, 4) gives (97, 46), which keeps the grabbed
    // point under the pointer.
    m_pViewParams->centre = m_savedCentre - way;
    if (Zeichna::Viewport* viewport = m_pHandler->GetActiveViewport()) viewport->Redraw(true);
}

void PanAction::MousePressed(POINT pixel, const Tensa::Vector3f&, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModLeftButton) return;
    m_savedCentre = m_pViewParams->centre;
    if (Zeichna::Viewport* viewport = m_pHandler->GetActiveViewport()) m_wvt = viewport->GetDrawContext().GetWVT();
    m_start = m_current = GrabbedWorld(pixel);
    m_nStage = 1;
}

void PanAction::MouseMoved(POINT pixel, const Tensa::Vector3f&, uint32_t)
{
    if (m_nStage == 1) Follow(pixel);
}

void PanAction::MouseReleased(POINT pixel, const Tensa::Vector3f&, uint32_t modifiers)
{
    const uint32_t buttons = modifiers & ModButtons;
    if (buttons == ModLeftButton) {
        if (m_nStage != 1) return;
        // The view before the drag becomes the previous view.
        m_pViewParams->centre = m_savedCentre;
        m_pViewParams->SaveCurrent();
        // Brings the dragged centre back after it was reset for saving.
        Follow(pixel);
        m_nStage = 0;
    } else if (buttons == ModRightButton) {
        // Ends this tool: nothing of it may be touched afterwards.
        m_pHandler->PopAction();
    }
}

bool PanAction::KeyReleased(unsigned key, uint32_t modifiers)
{
    if (key == kKeyEnter) {
        m_pHandler->PopAction();
        return true;
    }
    if (key == kKeyEscape) {
        m_pViewParams->centre = m_savedCentre;
        if (Zeichna::Viewport* viewport = m_pHandler->GetActiveViewport()) viewport->Redraw(true);
        m_pHandler->PopAction();
        return true;
    }
    return DrawAction::KeyReleased(key, modifiers);
}
