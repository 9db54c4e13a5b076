/*
 * Builds a bitmap from a caller's header and pixel rows, and keeps track of which part of a
 * picture a window shows. The view rectangle is in picture pixels, while the client size and
 * scroll positions are in window pixels; the zoom converts between them. SetPicture needs the
 * client size beforehand to find the fitting zoom. After that SetZoom and OnSize recompute the
 * view and derive the scroll positions from it, whereas Scroll moves the position first and lets
 * the view follow.
 */
#include "program/windows/frame/PictureView.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Larger pictures are refused rather than allocated: the header is the
// caller's and may claim any size.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

} // namespace

uint64_t DibImageBytes(const BITMAPINFOHEADER& h)
{
    if (h.biWidth <= 0 || h.biHeight == 0) return 0;
    // The negation is done in 64 bits because the smallest int32_t has no positive counterpart.
    const uint64_t height = h.biHeight < 0 ? uint64_t(-int64_t{h.biHeight}) : uint64_t(h.biHeight);
    // Rows are padded to 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 × 4 = 16. A bit count
    // of 0 gives 0 bytes, which PictureFromDib refuses.
    return (uint64_t(h.biBitCount) * uint64_t(h.biWidth) + 31) / 32 * 4 * height;
}

std::unique_ptr<gdi::Bitmap> PictureFromDib(const BITMAPINFOHEADER& header, const RGBQUAD* colours,
                                            uint32_t colourCount, const uint8_t* bits, size_t bitsBytes)
{
    const uint64_t bytes = DibImageBytes(header);
    if (bytes == 0 || !bits) return nullptr;
    const uint64_t height = header.biHeight < 0 ? uint64_t(-int64_t{header.biHeight}) : uint64_t(header.biHeight);
    if (uint64_t(header.biWidth) * height > kMaxPixels) return nullptr;
    std::vector<uint8_t> rows;
    try {
        // The buffer has the full size the header claims and starts zeroed, so a short input is
        // filled up before BitmapFromDib gets it.
        rows.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::memcpy(rows.data(), bits, static_cast<size_t>(std::min<uint64_t>(bytes, bitsBytes)));
    try {
        return std::unique_ptr<gdi::Bitmap>(
            gdi::BitmapFromDib(&header, colours, colourCount, rows.data(), rows.size()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void PictureViewGeometry::SetPicture(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
    m_view = {0, 0, width, height};
    m_posX = m_posY = 0;
    if (!HasPicture()) return;
    // The smaller ratio lets both sides fit: 1000 × 1000 in a 500 × 400 window gives 0.4. The
    // limits of SetZoom do not apply here.
    const double fit = std::min(double(m_clientH) / height, double(m_clientW) / width);
    // A window without a client area yet fits nothing: the picture is shown
    // at its own size, as a zoom of 0 would divide by zero later.
    m_zoom = fit > 0 ? fit : 1.0;
}

void PictureViewGeometry::SetZoom(double zoom)
{
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (!HasPicture()) return;
    // Two spare picture pixels cover those cut at the window's edges. A 400-pixel window at zoom 2
    // gives 202, so a view centred on 500 runs from 399 to 601.
    const double w = m_clientW / m_zoom + 2;
    const double h = m_clientH / m_zoom + 2;
    const int32_t cx = (m_view.left + m_view.right) / 2;
    const int32_t cy = (m_view.top + m_view.bottom) / 2;
    m_view.left = int32_t(std::max(0.0, cx - w / 2));
    m_view.top = int32_t(std::max(0.0, cy - h / 2));
    m_view.right = int32_t(std::min(m_view.left + w, double(m_width)));
    m_view.bottom = int32_t(std::min(m_view.top + h, double(m_height)));
    // Where the far edge was cut off at the picture's end, the near edge moves back to fill the
    // window.
    m_view.left = int32_t(std::max(0.0, m_view.right - w));
    m_view.top = int32_t(std::max(0.0, m_view.bottom - h));
    m_posX = int32_t(m_view.left * m_zoom);
    m_posY = int32_t(m_view.top * m_zoom);
}

void PictureViewGeometry::OnSize(int32_t cx, int32_t cy)
{
    m_clientW = cx;
    m_clientH = cy;
    if (!HasPicture()) return;
    const double w = cx / m_zoom + 2;
    const double h = cy / m_zoom + 2;
    m_view.right = int32_t(std::min(m_view.left + w, double(m_width)));
    m_view.bottom = int32_t(std::min(m_view.top + h, double(m_height)));
    // The near edge stays put unless the view reaches the picture's end: with left 700, width
    // 1000, zoom 1 and 400 client pixels, left drops to 598.
    if (m_view.right == m_width) m_view.left = int32_t(std::max(0.0, m_view.right - w));
    if (m_view.bottom == m_height) m_view.top = int32_t(std::max(0.0, m_view.bottom - h));
    m_posX = int32_t(m_view.left * m_zoom);
    m_posY = int32_t(m_view.top * m_zoom);
}

ScrollBarState PictureViewGeometry::Bar(bool vertical) const
{
    ScrollBarState bar;
    if (!HasPicture()) return bar;
    const double extent = (vertical ? m_height : m_width) * m_zoom;
    bar.rangeEnd = std::max(0, int32_t(extent - 1));
    bar.page = vertical ? m_clientH : m_clientW;
    bar.position = vertical ? m_posY : m_posX;
    return bar;
}

int32_t PictureViewGeometry::Scroll(bool vertical, ScrollCode code, int32_t trackPosition)
{
    if (!HasPicture()) return 0;
    const ScrollBarState bar = Bar(vertical);
    // The furthest position, negative when the picture fits in the window; LineDown, PageDown and
    // ThumbTrack then do nothing.
    const int32_t last = bar.rangeEnd - bar.page;
    int32_t delta = 0;
    switch (code) {
    case ScrollCode::LineUp:
        if (bar.position > 0) delta = -1;
        break;
    case ScrollCode::LineDown:
        if (bar.position < last) delta = 1;
        break;
    case ScrollCode::PageUp: delta = -std::min(bar.position, 10); break;
    case ScrollCode::PageDown: {
        const int32_t rest = last - bar.position;
        if (rest > 0) delta = std::min(rest, 10);
        break;
    }
    case ScrollCode::ThumbTrack:
        if (trackPosition >= 0 && trackPosition <= last) delta = trackPosition - bar.position;
        break;
    case ScrollCode::Other: break;
    }
    if (delta == 0) return 0;
    int32_t& position = vertical ? m_posY : m_posX;
    position += delta;
    // The view keeps its extent; its leading edge follows the bar.
    const int32_t edge = int32_t(position / m_zoom);
    if (vertical) {
        // The far edge has to move first, as the shift is measured from the old near edge.
        m_view.bottom += edge - m_view.top;
        m_view.top = edge;
    } else {
        m_view.right += edge - m_view.left;
        m_view.left = edge;
    }
    return delta;
}

int32_t PictureViewGeometry::OffsetX() const
{
    return std::max(0, int32_t((m_clientW - m_view.Width() * m_zoom) / 2));
}

int32_t PictureViewGeometry::OffsetY() const
{
    return std::max(0, int32_t((m_clientH - m_view.Height() * m_zoom) / 2));
}
