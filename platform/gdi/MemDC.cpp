/*
 * Gives drawing code a bitmap to paint on and copies it to the target at destruction. For a
 * printing target it borrows that target's handles instead. In both cases the target must outlive
 * the object.
 */
#include "platform/gdi/MemDC.h"

namespace Zeichna {

CMemDC::CMemDC(CDC* target, const RECT* rect) : m_pDC(target), m_bMemDC(target && !target->IsPrinting())
{
    if (!target) return;
    if (rect)
        m_rect = *rect;
    else
        target->GetClipBox(&m_rect);
    if (m_bMemDC) {
        CreateCompatibleDC(target);
        // With the only mapping mode a logical unit is a device pixel.
        m_bitmap = gdi::CreateCompatibleBitmap(target->m_hDC, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
        m_oldBitmap = SelectObject(m_bitmap);
        SetMapMode(target->GetMapMode());
        const gdi::SIZE we = target->GetWindowExt(), ve = target->GetViewportExt();
        SetWindowExt(we.cx, we.cy);
        SetViewportExt(ve.cx, ve.cy);
        // Puts the rectangle's corner at bitmap pixel 0, 0, so drawing code keeps the target's
        // coordinates.
        SetWindowOrg(m_rect.left, m_rect.top);
    } else {
        m_bPrinting = target->m_bPrinting;
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
    }
    FillSolidRect(m_rect, target->GetBkColor());
}

CMemDC::~CMemDC()
{
    if (!m_pDC) return;
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, this,
                      m_rect.left, m_rect.top, gdi::SRCCOPY);
        // The bitmap is taken out of the device context before it is deleted below.
        if (m_oldBitmap) SelectObject(m_oldBitmap);
    } else {
        // These belong to the target.
        m_hDC = m_hAttribDC = nullptr;
    }
    m_owned.reset();
    m_hDC = m_hAttribDC = nullptr;
    gdi::DeleteObject(m_bitmap);
}

} // namespace Zeichna
