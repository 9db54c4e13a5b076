/*
 * Keeps a viewport in its handler's linked list, forwards redraws to its window and holds the snap
 * modes and cursor text. The constructor links the viewport and the destructor takes it out of
 * every place that still points to it, so the handler must outlive its viewports. Active grips and
 * the grip set refer to entries of m_grips, which is why all three are emptied together.
 */
#include "zeichna/tools/Viewport.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/tensa/Units.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/tools/DrawHandler.h"

#include <cmath>

namespace Zeichna {

Viewport::Viewport(DrawContext& dc, DrawHandler& handler) : m_dc(dc), m_handler(handler)
{
    LinkToDH();
}

Viewport::~Viewport()
{
    // The handler must not keep a destroyed viewport as its active one.
    if (m_handler.m_pActiveViewport == this) m_handler.m_pActiveViewport = nullptr;
    // The drawing's main block would otherwise call a destroyed listener.
    if (CDxfDraw* draw = m_handler.GetDxfPointer())
        if (Block* main = draw->GetMainBlock()) main->RemoveRedrawListener(this);
    UnlinkFromDH();
}

void Viewport::LinkToDH()
{
    // New viewports go to the head of the list, so an iteration meets the newest first.
    m_pPrev = nullptr;
    m_pNext = m_handler.m_pFirstViewport;
    if (m_pNext) m_pNext->m_pPrev = this;
    m_handler.m_pFirstViewport = this;
}

void Viewport::UnlinkFromDH()
{
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    else if (m_handler.m_pFirstViewport == this)
        m_handler.m_pFirstViewport = m_pNext;
    if (m_pNext) m_pNext->m_pPrev = m_pPrev;
    m_pNext = m_pPrev = nullptr;
}

bool Viewport::RedrawNotify(const Tensa::AxisAlignedBox3f*, bool clearGrips)
{
    if (clearGrips) {
        // The pointers are dropped before the grips they point to.
        m_activeGrips.clear();
        m_grips.Clear();
        m_gripSet.Reset();
    }
    if (m_pWindow) m_pWindow->Invalidate();
    return true;
}

CDC* Viewport::GetDC()
{
    // Null without a window; a context obtained here goes back through ReleaseDC.
    return m_pWindow ? m_pWindow->AcquireDC() : nullptr;
}

void Viewport::ReleaseDC(CDC* dc)
{
    if (m_pWindow && dc) m_pWindow->ReleaseDC(dc);
}

bool Viewport::IsObjectSnapEnabled(int mode) const
{
    // One bit per mode, so mode 3 tests the value 8. The range check comes first because shifting
    // a 32-bit value by 32 or more is undefined.
    return mode >= 0 && mode < 32 && (m_nSnapModes >> mode & 1u) != 0;
}

void Viewport::EnableObjectSnap(int mode, bool on)
{
    if (mode < 0 || mode >= 32) return;
    if (on)
        m_nSnapModes |= 1u << mode;
    else
        m_nSnapModes &= ~(1u << mode);
}

void Viewport::ToggleObjectSnap(int mode)
{
    if (mode >= 0 && mode < 32) m_nSnapModes ^= 1u << mode;
}

void Viewport::ClearGrips()
{
    m_activeGrips.clear();
    m_grips.Clear();
    m_gripSet.Reset();
}

void Viewport::GetDefaultStatusText(std::wstring& text, bool withDelta) const
{
    const int p = GetLinearPrecision();
    const int a = GetAngularPrecision();
    const double f = g_LibSettings.GetLengthFactor();
    // One step of the last decimal shown: with 2 decimals 0.01, and a smaller z or dz is left out
    // of the text.
    const double eps = std::pow(10.0, -p);
    std::string s;
    if (std::fabs(m_lastPoint.z) < eps)
        s = KZVLib::FormatC("x = %.*f y = %.*f", p, m_lastPoint.x * f, p, m_lastPoint.y * f);
    else
        s = KZVLib::FormatC("x = %.*f y = %.*f z = %.*f", p, m_lastPoint.x * f, p, m_lastPoint.y * f, p,
                            m_lastPoint.z * f);
    if (withDelta) {
        // Widened to double before subtracting, which avoids float rounding in the difference.
        const double dx = (double(m_lastPoint.x) - m_basePoint.x) * f;
        const double dy = (double(m_lastPoint.y) - m_basePoint.y) * f;
        const double dz = (double(m_lastPoint.z) - m_basePoint.z) * f;
        // The angle and d2 lie in the xy plane. For dx = 3 and dy = 4 they are about 53.13 degrees
        // and 5; with dz = 12 the text gives d = 13, followed by the 5 in brackets.
        const double phi = std::atan2(dy, dx) * Tensa::kRadToDeg;
        const double d2 = std::sqrt(dx * dx + dy * dy);
        if (std::fabs(dz) < eps)
            s += KZVLib::FormatC(" dx = %.*f dy = %.*f \xCF\x86 = %.*f\xC2\xB0 d = %.*f ", p, dx, p, dy, a, phi, p, d2);
        else
            s += KZVLib::FormatC(" dx = %.*f dy = %.*f dz = %.*f \xCF\x86 = %.*f\xC2\xB0 d = %.*f (%.*f)", p, dx, p, dy,
                                 p, dz, a, phi, p, std::sqrt(d2 * d2 + dz * dz), p, d2);
    }
    text = fw::FromUtf8(s);
}

} // namespace Zeichna
