/*
 * Paints the viewport: the drawing, the grip markers over it, and the selection frame of a mouse
 * drag. Draw2D lets the traversal fill m_grips only while that list is empty, then draws the
 * markers from it, so a later screen repaint collects grips anew only once the list has been
 * emptied. DrawSelectionRect works outside the repaint, directly on the window's DC, and is meant
 * to be called in pairs with unchanged corners.
 */
#include "zeichna/tools/Viewport.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawHandler.h"

#include <vector>

namespace Zeichna {

namespace {

// Half the side of a grip marker [pixels].
constexpr int kGripMarkerSize = 4;

} // namespace

void Viewport::Draw2D(DrawContext& dc, uint32_t flags, const uint32_t* layerFilter)
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (!draw) return;
    if (m_handler.GetHighlight()) flags |= TravContext::FlagHighlightSelected;
    const CDC* cdc = dc.GetDC();
    // A printout shows no grips and leaves those of the screen alone.
    const bool printing = cdc && cdc->IsPrinting();
    util::PodVector<Grip>* grips = nullptr;
    if (m_grips.Empty() && !printing) grips = &m_grips;
    draw->Draw2D(dc, flags, layerFilter, grips);
    if (printing) {
        m_shown.entity = nullptr;
        return;
    }
    if (!m_grips.Empty()) {
        std::vector<POINT> at;
        at.reserve(m_grips.Size());
        for (const Grip& g : m_grips) at.push_back(POINT{g.x, g.y});
        dc.SetPen(PenStyle{0, 0, GetUnselectedGripColor()});
        dc.DrawMarkersT(at.size(), at.data(), sizeof(POINT), kGripMarkerSize, DrawContext::MarkerSquare);
    }
    if (!m_activeGrips.empty()) {
        dc.Flush();
        dc.SetPen(PenStyle{0, 0, GetSelectedGripColor()});
        // PickGrips keeps only grips that share one position, so the front one stands for them
        // all.
        const POINT first{m_activeGrips.front()->x, m_activeGrips.front()->y};
        dc.DrawMarkersT(1, &first, sizeof(POINT), kGripMarkerSize, DrawContext::MarkerSquare);
    }
    // The repaint has removed the snap glyph.
    m_shown.entity = nullptr;
}

void Viewport::DrawSelectionRect()
{
    // A flat frame is skipped both when drawn and when erased, so the pairs still match.
    if (m_ptPress.x == m_ptCurrent.x || m_ptPress.y == m_ptCurrent.y) return;
    CDC* cdc = GetDC();
    if (!cdc) return;
    gdi::HPEN pen = gdi::CreatePen(gdi::PS_DOT, 1, gdi::RGB(0, 0, 0));
    const gdi::HGDIOBJ oldBrush = cdc->SelectStockObject(gdi::NULL_BRUSH);
    const gdi::HGDIOBJ oldPen = cdc->SelectObject(pen);
    // With a black pen this inverts the pixels under the dots, so a second call with the same
    // corners restores them.
    const int32_t oldRop = cdc->SetROP2(gdi::R2_NOTXORPEN);
    cdc->Rectangle(m_ptPress.x, m_ptPress.y, m_ptCurrent.x, m_ptCurrent.y);
    cdc->SetROP2(oldRop);
    // The pen has to leave the DC before DeleteObject can free it.
    cdc->SelectObject(oldPen);
    cdc->SelectObject(oldBrush);
    gdi::DeleteObject(pen);
    ReleaseDC(cdc);
}

} // namespace Zeichna
