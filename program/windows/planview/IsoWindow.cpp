/*
 * Sets up a view rectangle with an identity orientation and scales it about its centre.
 */
#include "program/windows/planview/IsoWindow.h"

CIsoWindow::CIsoWindow() : m_ViewRect(-20.0f, 5.0f, 20.0f, -0.2f)
{
    m_Orientation.SetIdentity();
}

void CIsoWindow::Zoom(double factor)
{
    // Factor 0.5 turns the starting rectangle into left -10, top 3.7, right 10, bottom 1.1.
    const double cx = (double(m_ViewRect.left) + m_ViewRect.right) / 2;
    const double cy = (double(m_ViewRect.top) + m_ViewRect.bottom) / 2;
    const double hw = (double(m_ViewRect.right) - m_ViewRect.left) / 2 * factor;
    const double hh = (double(m_ViewRect.top) - m_ViewRect.bottom) / 2 * factor;
    m_ViewRect = Zeichna::fRect(float(cx - hw), float(cy + hh), float(cx + hw), float(cy - hh));
}
