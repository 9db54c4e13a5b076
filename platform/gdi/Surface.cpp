/*
 * Finds what to show again by comparing the device's pixels with m_shown, a copy of what the
 * screen last got. Resize makes both, Acquire hands out the device with its state reset, and
 * TakeChangedArea returns the bounds of the differences and updates the copy. OffscreenSurface
 * runs this cycle through AcquireDC and ReleaseDC and counts the requests it gets.
 */
#include "platform/gdi/Surface.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/RasterDevice.h"

#include <algorithm>
#include <cstring>

namespace gdi {

bool BackBuffer::Resize(int32_t width, int32_t height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (m_dc && width == m_width && height == m_height) return false;
    // The old device is destroyed here, so pointers from an earlier Acquire or GetPixels must not
    // be used after a change of size.
    m_dc = std::make_unique<CDC>(std::make_unique<RasterDevice>(width, height));
    m_width = width;
    m_height = height;
    // Nothing of the new buffer is on the screen yet.
    m_shown.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return true;
}

// The same device is handed out each time, so whatever the last user selected or set would
// otherwise carry over.
CDC* BackBuffer::Acquire()
{
    if (!m_dc) return nullptr;
    CDC& dc = *m_dc;
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
    dc.SelectStockObject(SYSTEM_FONT);
    dc.SetROP2(R2_COPYPEN);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(255, 255, 255));
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetPolyFillMode(ALTERNATE);
    dc.SetTextAlign(0);
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.SelectClipRgn(nullptr);
    dc.MoveTo(0, 0);
    return &dc;
}

const Bitmap* BackBuffer::GetPixels() const
{
    if (!m_dc) return nullptr;
    const Bitmap* b = m_dc->GetSafeHdc()->GetPixels();
    if (b) b->Flush();
    return b;
}

RECT BackBuffer::TakeChangedArea()
{
    RECT changed{0, 0, 0, 0};
    const Bitmap* b = GetPixels();
    if (!b) return changed;
    // Inverted bounds, which the first differing row replaces.
    int32_t left = m_width, top = m_height, right = 0, bottom = 0;
    for (int32_t y = 0; y < m_height; ++y) {
        const uint32_t* row = b->Row(y);
        const uint32_t* shown = m_shown.data() + static_cast<size_t>(y) * m_width;
        if (std::memcmp(row, shown, sizeof(uint32_t) * static_cast<size_t>(m_width)) == 0) continue;
        // The rows are known to differ, so both scans stop inside the row. If pixels 3 and 6
        // differ, x0 is 3, x1 is 6 and right becomes 7.
        int32_t x0 = 0;
        while (row[x0] == shown[x0]) ++x0;
        int32_t x1 = m_width - 1;
        while (row[x1] == shown[x1]) --x1;
        left = std::min(left, x0);
        right = std::max(right, x1 + 1);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (bottom == 0) return changed;
    changed = RECT{left, top, right, bottom};
    // Outside the rectangle both copies already agree, so a second call without drawing returns an
    // empty area.
    for (int32_t y = top; y < bottom; ++y)
        std::memcpy(m_shown.data() + static_cast<size_t>(y) * m_width + left, b->Row(y) + left,
                    sizeof(uint32_t) * static_cast<size_t>(right - left));
    return changed;
}

void BackBuffer::MarkShown()
{
    const Bitmap* b = GetPixels();
    if (!b) return;
    for (int32_t y = 0; y < m_height; ++y)
        std::memcpy(m_shown.data() + static_cast<size_t>(y) * m_width, b->Row(y),
                    sizeof(uint32_t) * static_cast<size_t>(m_width));
}

OffscreenSurface::OffscreenSurface(int32_t width, int32_t height)
{
    m_buffer.Resize(width, height);
    // Without this the first release would also report pixels nobody drew, as Resize fills the
    // screen's copy with zeros.
    m_buffer.MarkShown();
}

CDC* OffscreenSurface::AcquireDC()
{
    ++m_acquired;
    return m_buffer.Acquire();
}

void OffscreenSurface::ReleaseDC(CDC* dc)
{
    if (!dc) return;
    ++m_released;
    m_lastShown = m_buffer.TakeChangedArea();
}

void OffscreenSurface::ReleaseCapture()
{
    // The count stays at zero or above; a release after LoseCapture counts as unbalanced.
    if (m_captures > 0)
        --m_captures;
    else
        ++m_unbalancedReleases;
}

std::vector<uint32_t> OffscreenSurface::Pixels() const
{
    std::vector<uint32_t> out;
    const Bitmap* b = m_buffer.GetPixels();
    if (!b) return out;
    out.reserve(static_cast<size_t>(b->Width()) * static_cast<size_t>(b->Height()));
    // Pixel (x, y) lands at y * width + x, without its top byte.
    for (int32_t y = 0; y < b->Height(); ++y)
        for (int32_t x = 0; x < b->Width(); ++x) out.push_back(b->Row(y)[x] & 0xFFFFFFu);
    return out;
}

} // namespace gdi
