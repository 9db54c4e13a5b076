/*
 * Keeps the rectangle of a picture that is on view, in picture pixels, and derives from it the
 * scroll ranges and the scaled place of the whole picture. ZoomOut and SetVisible can leave the
 * rectangle past the picture's edges; UpdateScrollBars pulls it back inside and renews ranges and
 * positions. Scroll clamps against those stored ranges, so UpdateScrollBars has to run between a
 * zoom and the next scroll. FitImageRect uses none of this state.
 */
#include "program/windows/planview/ZoomView.h"

#include <algorithm>

namespace {
// Scroll requests as the platform numbers them.
enum : uint32_t { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4 };
} // namespace

void ZoomView::SetPicture(int32_t width, int32_t height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_rect = {0, 0, m_width, m_height};
    m_hMax = m_vMax = m_hPos = m_vPos = 0;
}

bool ZoomView::IsWhole() const
{
    return m_rect == RECT{0, 0, m_width, m_height};
}

void ZoomView::ZoomIn()
{
    // Whole-number tenths: 0..1000 becomes 100..900, while a side below 10 pixels gives a step of
    // 0 and stays.
    const int32_t dx = (m_rect.right - m_rect.left) / 10, dy = (m_rect.bottom - m_rect.top) / 10;
    m_rect = {m_rect.left + dx, m_rect.top + dy, m_rect.right - dx, m_rect.bottom - dy};
}

void ZoomView::ZoomOut()
{
    // The step comes from the current size, so this does not exactly undo ZoomIn: 1000 shrinks to
    // 800, then grows to 960.
    const int32_t dx = (m_rect.right - m_rect.left) / 10, dy = (m_rect.bottom - m_rect.top) / 10;
    m_rect = {m_rect.left - dx, m_rect.top - dy, m_rect.right + dx, m_rect.bottom + dy};
    if (m_rect.right - m_rect.left >= m_width || m_rect.bottom - m_rect.top >= m_height)
        m_rect = {0, 0, m_width, m_height};
}

bool ZoomView::CanZoomIn() const
{
    const int64_t w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    // A picture 1000 wide allows another step at 101 visible pixels, not at 100.
    return m_width < 10 * w && m_height < 10 * h;
}

bool ZoomView::CanZoomOut() const
{
    return !IsWhole();
}

bool ZoomView::Scroll(bool horizontal, uint32_t code, int32_t thumb)
{
    int32_t& low = horizontal ? m_rect.left : m_rect.top;
    int32_t& high = horizontal ? m_rect.right : m_rect.bottom;
    int32_t& pos = horizontal ? m_hPos : m_vPos;
    const int32_t max = horizontal ? m_hMax : m_vMax;
    const int32_t size = high - low;
    int32_t d = 0;
    if (code == kLineUp)
        d = -(size / 10);
    else if (code == kLineDown)
        d = size / 10;
    else if (code == kPageUp)
        d = -(size / 2);
    else if (code == kPageDown)
        d = size / 2;
    else if (code == kThumbPosition)
        d = thumb - pos;
    if (d == 0) return false;
    const int32_t next = std::clamp(low + d, 0, std::max(max, 0));
    // Must come before low changes, since it needs the old edge to keep the size.
    high += next - low;
    low = next;
    pos = next;
    return true;
}

bool ZoomView::UpdateScrollBars()
{
    // Read before the ranges are overwritten; both returns compare against it.
    const bool shown = m_hMax > 0 || m_vMax > 0;
    if (IsWhole()) {
        m_hMax = m_vMax = m_hPos = m_vPos = 0;
        return shown;
    }
    const int32_t w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    const int32_t left = std::clamp(m_rect.left, 0, std::max(m_width - w, 0));
    const int32_t top = std::clamp(m_rect.top, 0, std::max(m_height - h, 0));
    m_rect = {left, top, left + w, top + h};
    m_hMax = std::max(m_width - w, 0);
    m_vMax = std::max(m_height - h, 0);
    m_hPos = left;
    m_vPos = top;
    return !shown;
}

RECT ZoomView::PictureRect(int32_t frameWidth, int32_t frameHeight) const
{
    const int32_t w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    if (w <= 0 || h <= 0) return {};
    // The smaller scale lets the visible part fit both ways: 800 x 400 in a 400 x 400 frame gives
    // 0.5.
    const double s = std::min(static_cast<double>(frameWidth) / w, static_cast<double>(frameHeight) / h);
    const auto at = [s](double v) { return static_cast<int32_t>(v * s); };
    return {at(-m_rect.left), at(-m_rect.top), at(-m_rect.left + (m_width - 1.0)), at(-m_rect.top + (m_height - 1.0))};
}

RECT FitImageRect(const RECT& rect, int32_t width, int32_t height, bool centre)
{
    const int32_t rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    if (width < 1 || height < 1 || rw < 1 || rh < 1) return {};
    RECT out = rect;
    // A picture of 400 x 100 in 200 x 200 keeps the width, gets height 50 and, centred, starts 75
    // down.
    if (static_cast<double>(width) / height > static_cast<double>(rw) / rh) {
        const auto h = static_cast<int32_t>(static_cast<double>(rw) * height / width + 0.5);
        out.top = centre ? rect.top + (rh - h) / 2 : rect.top;
        out.bottom = out.top + h;
    } else {
        const auto w = static_cast<int32_t>(static_cast<double>(rh) * width / height + 0.5);
        out.left = centre ? rect.left + (rw - w) / 2 : rect.left;
        out.right = out.left + w;
    }
    return out;
}
