/*
 * Converts a device-independent bitmap to a wxImage once and draws its visible part, scaled, on
 * each paint. m_geometry holds the zoom, the visible rectangle, the offsets and the bar states;
 * the window feeds it client sizes, zoom values and scroll events and reads the results back.
 * SetDib, SetZoom, OnSize and OnScroll keep one order: geometry first, then SetScrollBars, then
 * Refresh, so that OnPaint finds the new state.
 */
#include "program/windows/frame/ui/PictureViewCtrl.h"

#include "platform/gdi/Gdi.h"

#include <wx/dcbuffer.h>

#include <algorithm>

namespace {

wxImage ToImage(const gdi::Bitmap& bitmap)
{
    // The memory is left uncleared because the loop writes all three bytes of each pixel.
    wxImage image(bitmap.Width(), bitmap.Height(), false);
    bitmap.Flush();
    unsigned char* out = image.GetData();
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* row = bitmap.Row(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            // 0x00123456 becomes the bytes 0x12, 0x34, 0x56 for red, green and blue; the top byte
            // is dropped.
            const uint32_t p = row[x];
            *out++ = static_cast<unsigned char>(p >> 16);
            *out++ = static_cast<unsigned char>(p >> 8);
            *out++ = static_cast<unsigned char>(p);
        }
    }
    return image;
}

ScrollCode CodeOf(const wxEventType type)
{
    if (type == wxEVT_SCROLLWIN_LINEUP) return ScrollCode::LineUp;
    if (type == wxEVT_SCROLLWIN_LINEDOWN) return ScrollCode::LineDown;
    if (type == wxEVT_SCROLLWIN_PAGEUP) return ScrollCode::PageUp;
    if (type == wxEVT_SCROLLWIN_PAGEDOWN) return ScrollCode::PageDown;
    if (type == wxEVT_SCROLLWIN_THUMBTRACK) return ScrollCode::ThumbTrack;
    // Thumb release, top and bottom are bound to OnScroll as well and arrive here.
    return ScrollCode::Other;
}

} // namespace

CPictureViewCtrl::CPictureViewCtrl(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxHSCROLL | wxVSCROLL | wxALWAYS_SHOW_SB)
{
    // wxAutoBufferedPaintDC needs this style; OnPaint then has to fill the whole background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const wxSize client = GetClientSize();
    m_geometry.SetClientSize(client.x, client.y);
    SetScrollbar(wxHORIZONTAL, 0, 0, 0);
    SetScrollbar(wxVERTICAL, 0, 0, 0);
    Bind(wxEVT_PAINT, &CPictureViewCtrl::OnPaint, this);
    Bind(wxEVT_SIZE, &CPictureViewCtrl::OnSize, this);
    Bind(wxEVT_SCROLLWIN_LINEUP, &CPictureViewCtrl::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, &CPictureViewCtrl::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEUP, &CPictureViewCtrl::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CPictureViewCtrl::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CPictureViewCtrl::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CPictureViewCtrl::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_TOP, &CPictureViewCtrl::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_BOTTOM, &CPictureViewCtrl::OnScroll, this);
    // The left button does nothing here.
    Bind(wxEVT_LEFT_DOWN, [](wxMouseEvent&) {});
    Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent&) {});
}

bool CPictureViewCtrl::SetDib(const BITMAPINFOHEADER& header, const RGBQUAD* colours, uint32_t colourCount,
                              const uint8_t* bits, size_t bitsBytes)
{
    const auto picture = PictureFromDib(header, colours, colourCount, bits, bitsBytes);
    // Tested before any member changes, which is how a rejected bitmap leaves the old picture in
    // place.
    if (!picture) return false;
    m_picture = ToImage(*picture);
    // The geometry gets the current client size before the picture, since the fitting zoom depends
    // on both.
    const wxSize client = GetClientSize();
    m_geometry.SetClientSize(client.x, client.y);
    m_geometry.SetPicture(picture->Width(), picture->Height());
    SetScrollBars();
    Refresh();
    return true;
}

void CPictureViewCtrl::SetZoom(double zoom)
{
    m_geometry.SetZoom(zoom);
    SetScrollBars();
    Refresh();
}

void CPictureViewCtrl::SetScrollBars()
{
    // The toolkit counts the range's positions, not its last one.
    const ScrollBarState h = m_geometry.HorizontalBar();
    const ScrollBarState v = m_geometry.VerticalBar();
    // A rangeEnd of 99 is passed as 100, for positions 0 to 99. Without a picture the range is 0
    // and there is nothing to scroll.
    SetScrollbar(wxHORIZONTAL, h.position, h.page, m_geometry.HasPicture() ? h.rangeEnd + 1 : 0);
    SetScrollbar(wxVERTICAL, v.position, v.page, m_geometry.HasPicture() ? v.rangeEnd + 1 : 0);
}

void CPictureViewCtrl::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize client = GetClientSize();
    // The size is recorded even without a picture; only the bars and the repaint are left out.
    m_geometry.OnSize(client.x, client.y);
    if (!m_geometry.HasPicture()) return;
    SetScrollBars();
    Refresh();
}

void CPictureViewCtrl::OnScroll(wxScrollWinEvent& event)
{
    const bool vertical = event.GetOrientation() == wxVERTICAL;
    // A result of 0 leaves the bars and the picture untouched.
    if (m_geometry.Scroll(vertical, CodeOf(event.GetEventType()), event.GetPosition()) == 0) return;
    SetScrollBars();
    Refresh();
    // Paints at once, so the picture keeps up with a dragged thumb.
    Update();
}

void CPictureViewCtrl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    // Cleared before the picture is tested, so an empty window is white.
    dc.Clear();
    if (!m_picture.IsOk()) return;
    const PictureRect& view = m_geometry.GetView();
    // A scrolled view may reach a pixel past the picture; only the picture is drawn.
    const wxRect source = wxRect(view.left, view.top, view.Width(), view.Height())
                              .Intersect(wxRect(0, 0, m_picture.GetWidth(), m_picture.GetHeight()));
    if (source.IsEmpty()) return;
    const double zoom = m_geometry.GetZoom();
    // At zoom 0.1 a strip 7 pixels wide gives 0.7, cut to 0, which Scale cannot take; it is drawn
    // 1 pixel wide.
    const int w = std::max(1, int(source.width * zoom));
    const int h = std::max(1, int(source.height * zoom));
    const wxSize client = GetClientSize();
    dc.SetClippingRegion(0, 0, client.x, client.y);
    // Nearest pixels, as the picture was stretched without smoothing.
    const wxImage shown = m_picture.GetSubImage(source).Scale(w, h, wxIMAGE_QUALITY_NEAREST);
    dc.DrawBitmap(wxBitmap(shown), m_geometry.OffsetX(), m_geometry.OffsetY());
}
