/*
 * Shows finished pictures in a GL window. ShowPicture copies the pixels under m_lock and asks for
 * a repaint, through CallAfter when it runs off the GUI thread; OnPaint then has DrawPicture put
 * the copy in the back buffer, swaps, and lets the context go. ReadBack takes the same path but
 * reads the pixels before the swap. The canvas is registered as a present window from construction
 * to destruction.
 */
#include "platform/ui/D3DCanvas.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/thread.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstring>

namespace ui {

D3DCanvas::D3DCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxGLCanvas(parent, id, nullptr, pos, size, wxFULL_REPAINT_ON_RESIZE)
{
    const wxSize client = GetClientSize();
    m_width = uint32_t(std::max(0, client.x));
    m_height = uint32_t(std::max(0, client.y));
    const wxRect desktop = wxDisplay(0u).GetGeometry();
    if (desktop.width > 0 && desktop.height > 0) d3d::SetDesktopDisplayMode(UINT(desktop.width), UINT(desktop.height));
    Bind(wxEVT_PAINT, &D3DCanvas::OnPaint, this);
    Bind(wxEVT_SIZE, &D3DCanvas::OnSize, this);
    d3d::RegisterPresentWindow(this);
}

D3DCanvas::~D3DCanvas()
{
    d3d::UnregisterPresentWindow(this);
}

void D3DCanvas::ClientSize(uint32_t& width, uint32_t& height) const
{
    // Other threads get the size the last size event left.
    if (wxThread::IsMain()) {
        const wxSize client = GetClientSize();
        width = uint32_t(std::max(0, client.x));
        height = uint32_t(std::max(0, client.y));
        return;
    }
    width = m_width;
    height = m_height;
}

void D3DCanvas::ShowPicture(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch)
{
    {
        // Held for the copy alone and released before the repaint is requested; DrawPicture takes
        // the same lock while it reads the picture.
        std::lock_guard<std::mutex> lock(m_lock);
        // Rows are stored without padding, whatever the source pitch: with width 3 and pitch 16,
        // 12 bytes of each row are copied and 4 skipped. The pitch must be at least width * 4.
        m_picture.resize(size_t(width) * height * 4);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(&m_picture[size_t(y) * width * 4], pixels + size_t(y) * pitch, size_t(width) * 4);
        m_pictureWidth = width;
        m_pictureHeight = height;
    }
    // The canvas draws with GL on the GUI thread only.
    if (wxThread::IsMain())
        Refresh(false);
    else
        CallAfter([this] { Refresh(false); });
}

wxSize D3DCanvas::PictureSize() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return wxSize(int(m_pictureWidth), int(m_pictureHeight));
}

void D3DCanvas::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    m_width = uint32_t(std::max(0, client.x));
    m_height = uint32_t(std::max(0, client.y));
    Refresh(false);
    event.Skip();
}

bool D3DCanvas::DrawPicture()
{
    if (!IsShownOnScreen()) return false;
    // Made at the first drawing, after the check above has found the window on screen, and kept
    // for later ones.
    if (!m_context) m_context = std::make_unique<wxGLContext>(this);
    d3d::ReleaseCurrentContext();
    if (!m_context->IsOK() || !SetCurrent(*m_context)) return false;
    // GL counts physical pixels, so the client size is scaled: 400 by 300 at a factor of 2 gives a
    // viewport of 800 by 600.
    const wxSize client = GetClientSize() * GetContentScaleFactor();
    glViewport(0, 0, client.x, client.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pictureWidth && m_pictureHeight) {
        // The picture's rows lie top first; GL's rows go upwards from the bottom.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, client.x, 0, client.y, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // Starting at the top left with a negative vertical zoom draws downwards, so picture row 0
        // lands on the window's top line.
        glRasterPos2i(0, client.y);
        glPixelZoom(1.0f, -1.0f);
        glDrawPixels(GLsizei(m_pictureWidth), GLsizei(m_pictureHeight), GL_BGRA, GL_UNSIGNED_BYTE, m_picture.data());
        glPixelZoom(1.0f, 1.0f);
    }
    return true;
}

// The canvas's context is let go after each use: the drawing device's context
// cannot become current on a thread that holds it.
void D3DCanvas::ReleaseContext()
{
    if (glXGetCurrentContext()) glXMakeCurrent(glXGetCurrentDisplay(), None, nullptr);
}

void D3DCanvas::OnPaint(wxPaintEvent&)
{
    // The toolkit needs a paint DC in each paint handler, even when nothing gets drawn.
    wxPaintDC dc(this);
    if (DrawPicture()) SwapBuffers();
    ReleaseContext();
}

bool D3DCanvas::ReadBack(std::vector<uint32_t>& pixels, int& width, int& height)
{
    if (!DrawPicture()) return false;
    const wxSize client = GetClientSize() * GetContentScaleFactor();
    width = client.x;
    height = client.y;
    pixels.assign(size_t(width) * height, 0);
    std::vector<uint32_t> rows(pixels.size());
    // Read before SwapBuffers, because the back buffer's contents are undefined after a swap.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // Turns GL's bottom-first rows into top-first ones: with height 3, output row 0 comes from row
    // 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * width], &rows[size_t(height - 1 - y) * width], size_t(width) * 4);
    SwapBuffers();
    ReleaseContext();
    return true;
}

} // namespace ui
