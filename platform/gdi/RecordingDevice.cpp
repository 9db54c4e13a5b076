/*
 * Logs drawing calls instead of carrying them out. A logged call goes through Add, which appends
 * an entry with the selected objects, colours and modes in force, and the calling method then
 * fills in its own arguments. Input that a method rejects returns before Add and leaves no entry.
 * StrokeAndFillPath logs the texts gathered in m_path and empties it.
 */
#include "platform/gdi/RecordingDevice.h"

#include "platform/gdi/TextLayout.h"

#include <cwchar>

namespace gdi {

RecordingDevice::RecordingDevice(const fw::DeviceCaps& caps, bool printing)
    : Device(caps, printing ? DT_RASPRINTER : DT_RASDISPLAY, printing)
{}

// Returns copies in call order, so the result outlives Clear and later drawing.
std::vector<DeviceCall> RecordingDevice::Calls(const std::string& op) const
{
    std::vector<DeviceCall> out;
    for (const DeviceCall& c : m_calls)
        if (c.op == op) out.push_back(c);
    return out;
}

RECT RecordingDevice::SurfaceRect() const
{
    return {0, 0, m_caps.horzRes, m_caps.vertRes};
}

// The reference points into m_calls and holds only until the next Add or Clear, so callers fill
// the entry at once. Colours are read now because the entry keeps bare handles.
DeviceCall& RecordingDevice::Add(const char* op)
{
    DeviceCall& c = m_calls.emplace_back();
    c.op = op;
    c.pen = m_pen;
    c.brush = m_brush;
    c.font = m_font;
    c.penColor = PenColor();
    // Without a brush the colour is 0, as for a black one; c.brush tells them apart.
    c.brushColor = m_brush ? BrushColor(*m_brush) : 0;
    c.textColor = m_textColor;
    c.rop2 = m_rop2;
    c.fillMode = m_fillMode;
    c.bkMode = m_bkMode;
    c.textAlign = m_textAlign;
    return c;
}

void RecordingDevice::OnStateChanged(const char* op)
{
    Add(op);
}

bool RecordingDevice::PolyPolyline(const POINT* pts, const uint32_t* counts, size_t polylines)
{
    if (!pts || !counts) return false;
    DeviceCall& c = Add("PolyPolyline");
    size_t total = 0;
    for (size_t i = 0; i < polylines; ++i) {
        c.counts.push_back(static_cast<int32_t>(counts[i]));
        total += counts[i];
    }
    c.points.assign(pts, pts + total);
    return true;
}

bool RecordingDevice::PolyPolygon(const POINT* pts, const int32_t* counts, size_t polygons)
{
    if (!pts || !counts) return false;
    DeviceCall& c = Add("PolyPolygon");
    size_t total = 0;
    for (size_t i = 0; i < polygons; ++i) {
        c.counts.push_back(counts[i]);
        // A negative count is logged as given but takes no points: counts 4, -1, 3 copy 7 points.
        total += static_cast<size_t>(counts[i] > 0 ? counts[i] : 0);
    }
    c.points.assign(pts, pts + total);
    return true;
}

bool RecordingDevice::FillRect(const RECT& rect, HBRUSH brush)
{
    if (!brush) return false;
    DeviceCall& c = Add("FillRect");
    c.rect = rect;
    // Replaces the selected brush that Add stored, as the fill uses the one passed in.
    c.brush = brush;
    c.brushColor = BrushColor(*brush);
    return true;
}

COLORREF RecordingDevice::SetPixel(int32_t x, int32_t y, COLORREF color)
{
    DeviceCall& c = Add("SetPixel");
    c.points.push_back({x, y});
    c.color = color & 0xFFFFFF;
    return color & 0xFFFFFF;
}

bool RecordingDevice::TextOutW(int32_t x, int32_t y, const wchar_t* text, int32_t length)
{
    if (!text || length < 0) return false;
    DeviceCall& c = Add(m_inPath ? "PathTextOut" : "TextOut");
    c.points.push_back({x, y});
    c.text.assign(text, text + length);
    AddTextToPath(x, y, text, length);
    return true;
}

bool RecordingDevice::StrokeAndFillPath()
{
    if (m_inPath) return false;
    DeviceCall& c = Add("StrokeAndFillPath");
    for (const PathText& t : m_path) {
        c.points.push_back(t.at);
        // Texts are joined without a separator: "AB" and "C" give "ABC" with two points.
        c.text += t.text;
    }
    m_path.clear();
    return true;
}

int32_t RecordingDevice::DrawTextW(const wchar_t* text, int32_t length, RECT* rect, uint32_t format)
{
    if (!text || !rect) return 0;
    // A negative length means the text runs to its terminating zero; TextOutW rejects one instead.
    if (length < 0) length = static_cast<int32_t>(std::wcslen(text));
    const TextMetrics m = MeasureText(m_font ? m_font->logFont : LOGFONTW{}, std::wstring_view(text, length));
    // Only measures and logs nothing: with left 10, a text 50 wide sets right to 60.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + m.width;
        rect->bottom = rect->top + m.height;
        return m.height;
    }
    DeviceCall& c = Add("DrawText");
    c.text.assign(text, text + length);
    c.rect = *rect;
    c.flags = format;
    return m.height;
}

bool RecordingDevice::Blit(int32_t x, int32_t y, int32_t w, int32_t h, const Bitmap* source, int32_t sx, int32_t sy,
                           int32_t sw, int32_t sh, uint32_t rop)
{
    DeviceCall& c = Add("Blit");
    c.rect = {x, y, x + w, y + h};
    // The source origin comes first, then the source size.
    c.points.push_back({sx, sy});
    c.points.push_back({sw, sh});
    c.image = source;
    c.flags = rop;
    return true;
}

bool RecordingDevice::DrawImage(const Bitmap& image, const PointF dest[3], const ImageAttributes* attributes)
{
    DeviceCall& c = Add("DrawImage");
    // Only the address is kept, so the bitmap must outlive any use of the entry's image.
    c.image = &image;
    c.imagePoints.assign(dest, dest + 3);
    if (attributes) {
        c.hasAttributes = true;
        c.attributes = *attributes;
    }
    return true;
}

} // namespace gdi
