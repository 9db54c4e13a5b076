/*
 * A window that draws through an off-screen buffer. A paint refills the buffer through m_redraw
 * only when it is marked invalid, and otherwise just copies it to the screen. The nested Adapter
 * gives drawing code the buffer's device between AcquireDC and ReleaseDC, and outside a paint the
 * release shows the changed area at once. Mouse capture is counted in m_nCaptures, which the
 * adapter, the pop-up menus and the capture-lost event share.
 */
#include "platform/ui/DrawingSurface.h"

#include <wx/caret.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/menu.h>

#include <algorithm>

namespace ui {

DrawingSurface::DrawingSurface(wxWindow* parent, int id, const wxSize& size, long extraStyle)
    : wxWindow(parent, id, wxDefaultPosition, size, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | extraStyle)
{
    // The buffer covers every pixel: nothing is erased before a paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &DrawingSurface::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        Refresh(false);
        e.Skip();
    });
    // Another window took the mouse: every capture of ours has ended.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        // The count is cleared before the callback runs, so the callback already finds HasCapture
        // false.
        const bool held = m_nCaptures > 0;
        m_nCaptures = 0;
        if (held && m_captureLost) m_captureLost();
    });
}

DrawingSurface::~DrawingSurface()
{
    if (m_nCaptures > 0 && wxWindow::HasCapture()) ReleaseMouse();
}

RECT DrawingSurface::Client() const
{
    const wxSize size = GetClientSize();
    // Each side is at least 1, so a window without a client area still asks for a buffer of 1 by
    // 1.
    return RECT{0, 0, std::max(size.x, 1), std::max(size.y, 1)};
}

void DrawingSurface::EnsureBuffer()
{
    const RECT client = Client();
    // After a change of size the next paint has to draw the whole picture again.
    if (m_buffer.Resize(client.right, client.bottom)) m_bInvalid = true;
}

void DrawingSurface::ShowArea(const RECT& area)
{
    if (area.right <= area.left || area.bottom <= area.top) return;
    RefreshRect(wxRect(area.left, area.top, area.right - area.left, area.bottom - area.top), false);
    // Update paints now instead of waiting for the event loop, so feedback keeps up with the
    // mouse.
    Update();
}

void DrawingSurface::OnPaint(wxPaintEvent&)
{
    wxPaintDC paint(this);
    EnsureBuffer();
    if (m_bInvalid) {
        // Cleared before the redraw, so an Invalidate made during it stays in force for the next
        // paint.
        m_bInvalid = false;
        m_bPainting = true;
        ++m_nRedraws;
        if (CDC* dc = m_buffer.Acquire()) {
            const RECT client = Client();
            dc->FillSolidRect(client, gdi::RGB(255, 255, 255));
            // Devices taken meanwhile (the tool's feedback) are shown by this paint.
            if (m_redraw) m_redraw(*dc, client);
        }
        m_bPainting = false;
    }
    const gdi::Bitmap* pixels = m_buffer.GetPixels();
    if (!pixels) return;
    DrawPixels(paint, *pixels);
    m_buffer.MarkShown();
}

// Repacks each 32-bit pixel into the red, green and blue bytes wxImage expects and drops the top
// byte: 0x00FF8000 becomes 255, 128, 0.
void DrawPixels(wxDC& dc, const gdi::Bitmap& pixels)
{
    wxImage image(pixels.Width(), pixels.Height(), false);
    unsigned char* out = image.GetData();
    for (int32_t y = 0; y < pixels.Height(); ++y) {
        const uint32_t* row = pixels.Row(y);
        for (int32_t x = 0; x < pixels.Width(); ++x) {
            *out++ = static_cast<unsigned char>(row[x] >> 16);
            *out++ = static_cast<unsigned char>(row[x] >> 8);
            *out++ = static_cast<unsigned char>(row[x]);
        }
    }
    dc.DrawBitmap(wxBitmap(image), 0, 0);
}

bool DrawingSurface::ShowPopupMenu(wxMenu& menu, POINT pt)
{
    // A pop-up takes the mouse; a capture of ours would be lost to it anyway.
    if (m_nCaptures > 0 && wxWindow::HasCapture()) ReleaseMouse();
    m_nCaptures = 0;
    return PopupMenu(&menu, pt.x, pt.y);
}

int DrawingSurface::ChooseFromPopupMenu(wxMenu& menu, POINT pt)
{
    if (m_nCaptures > 0 && wxWindow::HasCapture()) ReleaseMouse();
    // The count goes to 0 however deep the captures were nested, so a later ReleaseCapture from
    // the drawing code does nothing.
    m_nCaptures = 0;
    return GetPopupMenuSelectionFromUser(menu, pt.x, pt.y);
}

CDC* DrawingSurface::Adapter::AcquireDC()
{
    m_owner.EnsureBuffer();
    return m_owner.m_buffer.Acquire();
}

void DrawingSurface::Adapter::ReleaseDC(CDC* dc)
{
    if (!dc) return;
    // Inside a paint the whole buffer is shown when the paint ends.
    if (m_owner.m_bPainting) return;
    m_owner.m_lastShown = m_owner.m_buffer.TakeChangedArea();
    m_owner.ShowArea(m_owner.m_lastShown);
}

void DrawingSurface::Adapter::Invalidate()
{
    m_owner.m_bInvalid = true;
    m_owner.Refresh(false);
}

// Captures nest: two calls take the mouse once and count 2, and only the second ReleaseCapture
// gives it back.
void DrawingSurface::Adapter::SetCapture()
{
    if (m_owner.m_nCaptures++ == 0 && !m_owner.wxWindow::HasCapture()) m_owner.CaptureMouse();
}

void DrawingSurface::Adapter::ReleaseCapture()
{
    // Without this check a release after a lost capture would take the count below 0.
    if (m_owner.m_nCaptures == 0) return;
    if (--m_owner.m_nCaptures == 0 && m_owner.wxWindow::HasCapture()) m_owner.ReleaseMouse();
}

bool DrawingSurface::Adapter::HasCapture() const
{
    return m_owner.m_nCaptures > 0;
}

void DrawingSurface::Adapter::WarpPointer(POINT pt)
{
    m_owner.WarpPointer(pt.x, pt.y);
}

void DrawingSurface::Adapter::CreateCaret(int32_t width, int32_t height)
{
    // The window owns its caret and deletes the one it replaces.
    m_owner.SetCaret(new wxCaret(&m_owner, width, height));
}

void DrawingSurface::Adapter::SetCaretPos(POINT pt)
{
    if (wxCaret* caret = m_owner.GetCaret()) caret->Move(pt.x, pt.y);
}

void DrawingSurface::Adapter::ShowCaret()
{
    // wxCaret counts its Show and Hide calls; testing the state first keeps repeated calls from
    // adding up, so one HideCaret is enough.
    if (wxCaret* caret = m_owner.GetCaret(); caret && !caret->IsVisible()) caret->Show();
}

void DrawingSurface::Adapter::HideCaret()
{
    if (wxCaret* caret = m_owner.GetCaret(); caret && caret->IsVisible()) caret->Hide();
}

void DrawingSurface::Adapter::DestroyCaret()
{
    m_owner.SetCaret(nullptr);
}

} // namespace ui
