/*
 * Loads a picture file when the path is set and draws it centred and scaled at each paint. The
 * loaded image stays at its full size, so every repaint scales from the original.
 */
#include "program/frame/ui/standin/BmpPreview.h"

#include "platform/fw/CodePage.h"

#include <wx/dcbuffer.h>
#include <wx/log.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

CBmpPreview::CBmpPreview(wxWindow* parent, int id, const wxSize& size)
    : wxPanel(parent, id, wxDefaultPosition, size, wxBORDER_SUNKEN)
{
    // wxAutoBufferedPaintDC requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CBmpPreview::OnPaint, this);
}

void CBmpPreview::SetPath(const std::wstring& path)
{
    m_path = path;
    // Dropped first, so an empty or missing path does not leave the previous picture standing.
    m_image = wxImage();
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(fw::ToUtf8(path), ec)) {
        // A file that is no picture leaves the preview empty, without a message.
        wxLogNull quiet;
        m_image.LoadFile(wxString(path));
    }
    Refresh(true);
}

void CBmpPreview::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (!m_image.IsOk()) return;
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0) return;
    // The smaller ratio keeps the proportions: 400 x 400 in a 200 x 100 client gives 0.25, drawn
    // 100 x 100 at x = 50. Small pictures are enlarged.
    const double scale = std::min(double(client.x) / m_image.GetWidth(), double(client.y) / m_image.GetHeight());
    // A very narrow picture could round to 0, which Scale does not accept.
    const int w = std::max(1, int(m_image.GetWidth() * scale));
    const int h = std::max(1, int(m_image.GetHeight() * scale));
    dc.DrawBitmap(wxBitmap(m_image.Scale(w, h)), (client.x - w) / 2, (client.y - h) / 2);
}
