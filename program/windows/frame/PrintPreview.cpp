/*
 * Turns what is typed and dragged on a print preview into a new zoom, a new centre or a new scroll
 * position. The state object works directly on the view it is given: its constructor saves the
 * current section, and its destructor restores it. A drag runs through BeginDrag, MoveDrag and
 * EndDrag, but only EndDrag moves the picture, after PreviewDragToWorld has turned the pixels into
 * metres. Diagram scrolling goes through one link shared by the whole file, so without a link such
 * a drag changes nothing.
 */
#include "program/windows/frame/PrintPreview.h"

#include "program/core/ProgramState.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kMinScale = 0.001, kMaxScale = 1000000.0;
PrintDiagramLink* s_pDiagram = nullptr;

} // namespace

void SetPrintDiagramLink(PrintDiagramLink* link)
{
    s_pDiagram = link;
}

PrintDiagramLink* GetPrintDiagramLink()
{
    return s_pDiagram;
}

double ZoomForTypedScale(const std::wstring& text)
{
    std::string narrow;
    // A character outside ASCII becomes '?', which ends the number at that place instead of being
    // cut down to some other character.
    for (const wchar_t c : text) narrow += c < 128 ? static_cast<char>(c) : '?';
    const size_t first = narrow.find_first_not_of(" \t");
    // Stays 0 when no number can be read; the clamp below then lifts it to 0.001.
    double n = 0;
    if (first != std::string::npos) {
        // std::from_chars accepts a minus sign but no plus sign, so a plus is skipped here.
        const char* begin = narrow.data() + first + (narrow[first] == '+' ? 1 : 0);
        const auto [end, ec] = std::from_chars(begin, narrow.data() + narrow.size(), n);
        // Too large or too small a number still says which way it goes.
        if (ec == std::errc::result_out_of_range) n = *begin == '-' ? kMinScale : kMaxScale;
    }
    // from_chars also reads "inf" and "nan"; NaN fails the comparison and takes the lower limit.
    if (!std::isfinite(n)) n = n > 0 ? kMaxScale : kMinScale;
    n = std::clamp(n, kMinScale, kMaxScale);
    // "100" gives zoom 4; at the upper limit 400 / 1,000,000 would be 0.0004, so the minimum zoom
    // takes over.
    return std::max(400.0 / n, CViewParams::kMinZoom);
}

std::wstring ScaleTextForZoom(double zoom)
{
    if (zoom == 0 || !std::isfinite(zoom)) return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", 400.0 / zoom);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

Tensa::Vector2d PreviewDragToWorld(double dx, double dy, const RECT& page, double horzSizeMm, double vertSizeMm,
                                   double scaleNumber)
{
    const double width = std::max<double>(page.right - page.left, 1);
    const double height = std::max<double>(page.bottom - page.top, 1);
    // A drag of 100 pixels on a page 1000 pixels and 200 mm wide is 2 cm of paper; at 1:500 that
    // makes 10 m.
    return {dx / width * horzSizeMm / 10 * scaleNumber / 100, dy / height * vertSizeMm / 10 * scaleNumber / 100};
}

PrintPreviewState::PrintPreviewState(CViewParams& view, int kind) : m_view(view), m_nKind(kind)
{
    m_view.SaveCurrent();
}

PrintPreviewState::~PrintPreviewState()
{
    if (!m_view.restore) m_view.RestorePrevious();
}

void PrintPreviewState::ApplyTypedScale(const std::wstring& text)
{
    if (!ScaleEnabled()) return;
    m_view.zoom = ZoomForTypedScale(text);
}

bool PrintPreviewState::BeginDrag(POINT pt)
{
    if (!m_bMoveMode) return false;
    m_bDragging = true;
    m_ptStart = m_ptLast = pt;
    return true;
}

bool PrintPreviewState::MoveDrag(POINT pt)
{
    if (!m_bDragging) return false;
    m_ptLast = pt;
    return true;
}

bool PrintPreviewState::EndDrag(POINT pt, const RECT& page, double horzSizeMm, double vertSizeMm)
{
    if (!m_bMoveMode || !m_bDragging) return false;
    m_bDragging = false;
    // Zoom 0 has no usable scale number, so 400 stands in, the N that belongs to zoom 1.
    const double n = m_view.zoom != 0 ? m_view.GetScaleNumber() : 400.0;
    const Tensa::Vector2d d =
        PreviewDragToWorld(double(pt.x) - m_ptStart.x, double(pt.y) - m_ptStart.y, page, horzSizeMm, vertSizeMm, n);
    if (m_nKind == 1) {
        // Screen y runs down, world y up: the picture follows the mouse.
        m_view.centre.x = static_cast<float>(m_view.centre.x - d.x);
        m_view.centre.y = static_cast<float>(m_view.centre.y + d.y);
    } else if (m_nKind == 2 && s_pDiagram) {
        // The scroll position counts in percent of the data range: 5 units dragged right over a
        // range of 50 lower it by 10. The floor keeps an empty range from dividing by zero.
        const double r = std::max(s_pDiagram->DataRangeWidth(), 0.001);
        s_pDiagram->SetScrollPosition(s_pDiagram->ScrollPosition() - d.x / r * 100);
        s_pDiagram->Redraw();
    }
    return true;
}

void PrintPreviewState::PrintFromPreview(const std::function<void()>& print)
{
    // While this is set, the destructor leaves the section alone.
    m_view.restore = 1;
    if (print) print();
    // The print took the section the preview showed; the earlier one is back.
    m_view.RestorePrevious();
    m_view.restore = 0;
    // Saved anew so that closing the preview later still has the earlier section to go back to.
    m_view.SaveCurrent();
}
